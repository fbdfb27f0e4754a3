// Effect tests of PowerPoint shapes, their effect-inclusive bounds, and the
// saved shape format that lets a render step take a shape's rotation, line
// or shadow away and give back exactly what it took.
#pragma once

#include <cstdint>

#include "pdf/slide_page_map.h"
#include "powerpoint/om/msppt.h"

class CScribex;
struct ConversionOptions;

struct SavedShapeFormat {
    uint32_t flags = 0;  // bit 0 rotation, bit 1 line, bit 2 shadow
    float rotation = 0;
    int32_t lineVisible = 0;
    int32_t lineBackColor = 0;
    int32_t lineForeColor = 0;
    float lineWeight = 0;
    int32_t lineDashStyle = -2;
    int32_t lineStyle = -2;
    int32_t beginArrowheadLength = -2;
    int32_t beginArrowheadStyle = -2;
    int32_t beginArrowheadWidth = -2;
    int32_t endArrowheadLength = -2;
    int32_t endArrowheadStyle = -2;
    int32_t endArrowheadWidth = -2;
    int32_t linePattern = -2;
    int16_t insetPen = 0;
    // Which of the colours, the weight and "InsetPen" the save could read
    // (kSavedLine* bits): the restore writes back only those.
    uint32_t lineReadMask = 0;
};

// SavedShapeFormat::flags
inline constexpr uint32_t kSaveRotation = 0x1;
inline constexpr uint32_t kSaveLine = 0x2;
inline constexpr uint32_t kSaveShadow = 0x4;

// SavedShapeFormat::lineReadMask
inline constexpr uint32_t kSavedLineBackColor = 0x1;
inline constexpr uint32_t kSavedLineForeColor = 0x2;
inline constexpr uint32_t kSavedLineWeight = 0x4;
inline constexpr uint32_t kSavedInsetPen = 0x8;

// Both take over the caller's reference of the shape and release it.
void SaveAndClearShapeFormat(SavedShapeFormat* saved, PowerPoint::ShapePtr& shape);
void RestoreShapeFormat(SavedShapeFormat* saved, PowerPoint::ShapePtr& shape);

int GetShapeEffectBounds(PowerPoint::Shape* shape, int32_t shapeType, SlideRect* out, CScribex* owner,
                         ConversionOptions* options, int reflectionArea);
int GetRotatedBounds(PowerPoint::Shape* shape, double angle, const SlideRect* rect, const SlidePoint* centre,
                     SlideRect* out);

bool IsFillVisible(PowerPoint::FillFormat* fill);
bool IsLineVisible(PowerPoint::LineFormat* line);
bool IsShadowVisible(PowerPoint::ShadowFormat* shadow);
bool FillHasTransparency(PowerPoint::FillFormat* fill);
bool IsPictureShape(PowerPoint::Shape* shape, int32_t shapeType);
bool DuplicateIsPicture(PowerPoint::Shape* shape);
bool ShapeHasTransparencyEffects(PowerPoint::Shape* shape, PowerPoint::LineFormat* line, PowerPoint::FillFormat* fill,
                                 bool lineVisible, bool fillVisible);
bool TextHasEffects(PowerPoint::Shape* shape, int* reflection);
bool FontHasEffects(IDispatch* font, int* reflection);
