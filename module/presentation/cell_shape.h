// Table cells: a text shape under a table, written as "TD" inside its row.
#pragma once

#include "presentation/text_shape.h"

class CCellShape : public CTextShape {
public:
    CCellShape();
    ~CCellShape() override;

    int CreateStructElem(PDSElement parent, PDSElement* out) override;
    int AddLayoutAttributes(PDSElement element) override;
    void Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options) override;
    int InsertStructElem(PDSElement element, PDSElement parent, PDSElement link, int32_t index,
                         PDSElement* out) override;
    int HasFillTransparency() override;

    int32_t row = -1;
    int32_t column = -1;  // -1 also for a position covered by a merge
    int32_t cellCount = 0;
    int32_t startsNewRow = 0;
    // For a covered position: the first cell of the merged area that covers
    // it, which takes whatever prints there. Not owned.
    CCellShape* origin = nullptr;
};
