// U3DAnnotData: the record through which one 3D shape becomes a 3D
// annotation (ISO 32000 13.6): what the 3D control gave (its data, data
// type, start-up script, current view and poster picture) and what was
// written (the annotation, its rectangle). The shape that made the record
// keeps it, and its structure element points at the annotation.
//
//   annot << /Type /Annot /Subtype /3D /Rect [...] /F 68
//            /3DA << /DIS /I >>
//            /3DD stream3D  /3DV view  /AP << /N form >> >>
//   stream3D << /Filter /FlateDecode /Type /3D /Subtype /U3D /Length n
//               /VA [ view ... ]  /OnInstantiate script >>   the model's bytes
//   script << /Filter /FlateDecode /Length n >>                the script's bytes
#pragma once

#include <comdef.h>

#include <cstdint>

#include "folio/folio.h"
#include "l3d_control/l3d_control.h"
#include "pdf/slide_page_map.h"

class CScribex;

_COM_SMARTPTR_TYPEDEF(I3DControl, uuid_of<I3DControl>());
_COM_SMARTPTR_TYPEDEF(I3DDataObject, uuid_of<I3DDataObject>());
_COM_SMARTPTR_TYPEDEF(I3DViewObject, uuid_of<I3DViewObject>());
_COM_SMARTPTR_TYPEDEF(I3DNodeObject, uuid_of<I3DNodeObject>());
_COM_SMARTPTR_TYPEDEF(I3DCrossSectionObject, uuid_of<I3DCrossSectionObject>());

struct U3DAnnotData {
    _bstr_t dataType;
    int32_t controlValue = 0;
    uint64_t dataSize = 0;
    uint64_t scriptSize = 0;
    uint8_t* dataBytes = nullptr;  // malloc
    int64_t pictureHandle = 0;
    PDAnnot annotation{};
    CosDoc document = nullptr;
    uint8_t* scriptBytes = nullptr;     // malloc
    float shapeRect[4] = {0, 0, 0, 0};  // left, top, right, bottom in slide points
    FixedRect annotRect{};
    CosObj defaultView{};
    CScribex* conversion = nullptr;

    // A fresh record for the shape's rectangle and the running conversion.
    void Init(float left, float top, float right, float bottom, CScribex* owner);
    // Frees the bytes and the data type.
    void Release();

    // The control's content: its integer property, 3D data with its type and
    // current view, and start-up script. 0 with data bytes, -13 without.
    // A failed call of the control raises _com_error.
    int ReadFromControl(I3DControl* control);

    // The 3D annotation on the conversion's current page (3D data bytes
    // needed). contentBox is the shape's content box: widened by and then
    // set to the annotation's rectangle. Library errors before the poster
    // step and _com_errors of the views raise; the control is released.
    void WriteAnnotation(FixedRect* contentBox, I3DControlPtr control);

    // Views.
    void ReadDefaultView(IDispatch* view);
    static CosObj BuildView(IDispatch* view, CosDoc doc);
    static CosObj BuildViewsArray(I3DControl* control, CosDoc doc);
    static CosObj BuildNodeArray(I3DViewObject* view, CosDoc doc);
    static CosObj BuildCrossSectionArray(I3DViewObject* view, CosDoc doc);
    static CosObj BuildNode(IDispatch* node, CosDoc doc);
    static CosObj BuildNodeRenderMode(I3DNodeObject* node, CosDoc doc);
    static CosObj BuildProjection(I3DViewObject* view, CosDoc doc);
    static CosObj BuildCrossSection(IDispatch* section, CosDoc doc);

    // Poster.
    PDEImage CreatePosterImage(IDispatch* control);
    bool SetPosterAppearance(PDAnnot annot, PDEImage image, int16_t rotation);
    bool PlaceElementInBox(PDEElement element, PDEContent content, const FixedRect* box, int16_t rotation,
                           int16_t addAfterLast, int16_t relativeOffsets, float yOffset, int16_t verticalAlignment,
                           float xOffset, int16_t horizontalAlignment, float scale, double opacity,
                           PDEElement* outElement, FixedRect* outRect);
    bool SetNormalAppearance(PDAnnot annot, CosObj form);
};

// out = A followed by B, for matrices [a b c d e f].
void ConcatMatrix2x3(const float* a, float* out, const float* b);
// The value of a VT_I4 variant, or the variant changed to VT_I4 (a failed
// change raises _com_error).
int32_t VariantToInt32(const VARIANT& value);
