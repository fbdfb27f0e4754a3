// Rendering of shapes whose look the printed content cannot carry
// (transparency, gradients, effects): a substitute shape, rasterised or
// opacity-wrapped, takes the shape's place in the output.
#pragma once

#include <cstdint>

#include "powerpoint/om/msppt.h"

class CShape;

// Render kinds; a substitute carries its kind as its class code.
inline constexpr int32_t kRenderTransparency = 0x10033;
inline constexpr int32_t kRenderGradientRaster = 0x10034;
inline constexpr int32_t kRenderEffectRaster = 0x10035;

struct RenderRecord {
    CShape* substitute = nullptr;  // owned
    int32_t isRaster = 0;
    int32_t substituteElementCount = 0;
    int32_t outlineShape = 0;
    int32_t lineHidden = 0;
};

struct AlphaPair {
    float fillTransparency = 0;
    float shadowTransparency = 0;
};

// Deletes the substitute and the record.
void DeleteRenderRecord(RenderRecord* record);

int RasterizeShapeToPng(CShape* shape, PowerPoint::ShapePtr& pptShape, int32_t kind);
int SplitForTransparency(CShape* shape, int elementCount, int* fillCount, int* shadowCount);
int CountFillElements(CShape* shape, int elementCount);
int ApplyShadowTransparency(CShape* shape, int elementCount, int shadowCount);
int ApplyFillTransparency(CShape* shape, int elementCount, int fillCount, int firstIndex);
int GroupShadowElements(CShape* shape, int* elementCount, int* shadowCount);
int GetZOrderRange(CShape* shape, long* first, long* last);
