// Image shapes: pictures, and shapes whose look comes from a picture fill
// or effects and that are re-rendered as a picture.
#pragma once

#include <vector>

#include <comdef.h>

#include "presentation/shape.h"

// The alpha-plane file of a re-rendered picture; deleting the record deletes
// the file when the path is not empty.
struct PngFileRecord {
    _bstr_t path;
    int32_t size = 0;
    int32_t pngWidth = 0;
    int32_t pngHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    ~PngFileRecord();
};

struct ImageRecord {
    PDEImage element = nullptr;
    PDEImageAttrs attrs{};
    PDEPath precedingPath = nullptr;
    int32_t firstRow = -1;
    int32_t lastRow = -1;
};

// What ExportPictureToPng reports of the clipboard PNG.
struct PngExportInfo {
    int32_t width = 0;
    int32_t height = 0;
    // The clipboard PNG's pHYs resolution (0 without one in metres).
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
};

class CImageShape : public CShape {
public:
    explicit CImageShape(int isPicture);
    ~CImageShape() override;

    int CreateStructElem(PDSElement parent, PDSElement* out) override;
    int AddContentToPage() override;
    int CollectContentElements(std::vector<PDEElement>& out) override;
    int RenderContent(uint32_t* flags, int unused) override;
    int ApplyTransparency() override;

    bool NeedsRerender();
    int SelectForCopy(PowerPoint::ShapePtr& picture);
    int RerenderPicture(PowerPoint::Shape** out);
    int CollectImageRecords(PngExportInfo* info);
    int CropAlpha(const uint8_t* alpha, int32_t size, uint8_t** out, int32_t* outSize);
    void ComputePictureRect();
    void AssignRows(const PngExportInfo* info);
    int SetSoftMask(const uint8_t* alpha, int32_t size, int recordIndex);
    void ConvertStencilToIndexed(PDEImage image, uint32_t* attrFlags, PDEPath precedingPath);

    PngFileRecord* m_pngFile = nullptr;
    int32_t m_rerenderState = -2;  // -2 undecided, -1 wanted, 0 not
    std::vector<ImageRecord*> m_images;
    SlideRect m_pictureRect{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
};

bool ExportPictureToPng(CImageShape* shape, _bstr_t* alphaPath, _bstr_t* pngPath, int32_t* size, PngExportInfo* info);
