// The 3D annotation's poster (ISO 32000 13.6.2: the normal appearance a
// viewer shows until the 3D content is activated): the control's picture
// as an RGB image, or one white pixel stretched over the annotation, in a
// form XObject turned with the page.
//
//   image << /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 /Width w /Height h >>
//   form  << /BBox [placed box] /Matrix [1 0 0 1 -left -bottom] /Resources ... >>
//   annot /AP << /N form >> /F 68
#include <windows.h>

#include <comdef.h>

#include <vector>

#include "media/bitmap_rgb_stream.h"
#include "media/u3d_annot_data.h"
#include "pdf/cos_form_helpers.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"

namespace {

CosObj FixedArray(CosDoc doc, std::initializer_list<Fixed> values) {
    CosObj array = CosNewArray(doc, false, int32_t(values.size()));
    int32_t i = 0;
    for (Fixed v : values) CosArrayPut(array, i++, CosNewFixed(doc, false, v));
    return array;
}

}  // namespace

// The result is built in r first, so out may be the same array as a or b; PlaceElementInBox relies
// on this. Order matters: a move by 5 followed by a scaling by 2 gives an offset of 5 * 2 = 10,
// the other way round it stays 5.
void ConcatMatrix2x3(const float* a, float* out, const float* b) {
    const float r[6] = {
        a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],        a[2] * b[0] + a[3] * b[2],
        a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5],
    };
    for (int i = 0; i < 6; ++i) out[i] = r[i];
}

// Asks the control for its picture, turns the bitmap behind it into RGB bytes and wraps them in an
// image XObject. A null control, or one without I3DControl, is no error: pictureHandle keeps its
// value, and if that is 0 the white pixel is used. The caller releases the image.
PDEImage U3DAnnotData::CreatePosterImage(IDispatch* control) {
    I3DControlPtr typed;
    if (control) {
        const HRESULT hr = control->QueryInterface(uuid_of<I3DControl>(), reinterpret_cast<void**>(&typed));
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    if (typed) {
        _variant_t picture = InvokeByIdOrThrow(typed, l3d::kDispPoster, DISPATCH_PROPERTYGET, {});
        if (picture.vt == VT_DISPATCH && picture.pdispVal) {
            _variant_t handle;
            // Only a 32-bit integer handle is taken; another type, or a failed read, leaves
            // pictureHandle as it was.
            if (SUCCEEDED(GetPropertyByName(picture.pdispVal, u"Handle", &handle)) && handle.vt == VT_I4)
                pictureHandle = int64_t(handle.lVal);
        }
    }

    std::vector<uint8_t> rgb;
    int32_t width = 1, height = 1, length = 3;
    float displayWidth = 1.0f, displayHeight = 1.0f;
    const bool bitmap = pictureHandle != 0 && BitmapToRgbStream(reinterpret_cast<HBITMAP>(uintptr_t(pictureHandle)),
                                                                rgb, &width, &height, &length) == 1;
    if (!bitmap) {
        // All values are set again, so nothing a failed conversion left in them counts. The single
        // pixel is three bytes of 0xFF, and its display size is the annotation's rectangle in
        // points.
        rgb.assign(3, 0xFF);
        width = height = 1;
        length = 3;
        displayWidth = FixedToFloat(annotRect.right - annotRect.left);
        displayHeight = FixedToFloat(annotRect.top - annotRect.bottom);
    }

    CosObj dict = CosNewDict(document, false, 6);
    CosDictPut(dict, A("Subtype"), CosNewName(document, false, A("Image")));
    CosDictPut(dict, A("ColorSpace"), CosNewName(document, false, A("DeviceRGB")));
    CosDictPut(dict, A("BitsPerComponent"), CosNewInteger(document, false, 8));
    CosDictPut(dict, A("Width"), CosNewInteger(document, false, width));
    CosDictPut(dict, A("Height"), CosNewInteger(document, false, height));
    LSStm stm = LSStmNewFromMemory(rgb.data(), rgb.size());
    CosObj xobject{};
    const FolioError error = FolioErrorFrame(
        [&] { xobject = CosNewStream(document, true, stm, 0, false, dict, CosNewNull(), length); });
    // Closed before the error check, so a failed stream creation does not leave it open.
    LSStmClose(stm);
    if (error) RaiseFolioError(error);

    // A PDF image fills the unit square, so the matrix alone sets its size: for a white pixel on a
    // 202 by 102 point annotation it is [202 0 0 102 0 0].
    const FixedMatrix matrix{FloatToFixed(displayWidth), 0, 0, FloatToFixed(displayHeight), 0, 0};
    return PDEImageCreateFromCosObj(xobject, &matrix, nullptr);
}

// Places the image in an empty content, turns that content into a form XObject and hands the form
// to SetNormalAppearance. Library errors end in false instead of being raised. The image stays the
// caller's.
bool U3DAnnotData::SetPosterAppearance(PDAnnot annot, PDEImage image, int16_t rotation) {
    bool result = false;
    PDEContent content = nullptr;
    PDEForm form = nullptr;
    if (CosObjGetType(PDAnnotGetCosObj(annot)) != kCosDict) return false;
    const FolioError error = FolioErrorFrame([&] {
        content = PDEContentCreate();
        if (!content) RaiseFolioError(2);
        FixedRect rect{};
        PDAnnotGetRect(annot, &rect);
        // The annotation's box moved to the origin, in the order left, top, right, bottom: a
        // rectangle from (99, 199) to (301, 301) becomes 0, 102, 202, 0.
        const FixedRect box{0, rect.top - rect.bottom, rect.right - rect.left, 0};
        FixedRect r{};
        // Vertical 2 and horizontal 0 put the image in the lower left corner as seen after
        // turning; scale and opacity stay 1. r receives the box the image really takes up, which
        // the form is cut to.
        PlaceElementInBox(image, content, &box, rotation, pictureHandle == 0, 0, 0.0f, 2, 0.0f, 0, 1.0f, 1.0, nullptr,
                          &r);

        CosObj stream{}, resources{};
        PDEContentToCosObj(content, kPDEContentToForm, document, &stream, &resources);
        CosObj dict = CosStreamDict(stream);
        CosDictPut(dict, A("BBox"), FixedArray(document, {r.left, r.bottom, r.right, r.top}));
        // Moves the lower left corner of the placed box to the origin: with r.left = 10 and
        // r.bottom = 20 the offsets are -10 and -20.
        CosDictPut(dict, A("Matrix"),
                   FixedArray(document, {FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, -r.left, -r.bottom}));

        const FixedMatrix identity{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 0};
        form = PDEFormCreateFromCosObj(stream, resources, &identity);
        const FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, r.left, r.bottom};
        PDEElementSetMatrix(form, &at);
        result = SetNormalAppearance(annot, PDEFormGetCosObj(form));
    });
    // An error can come after result was set, so it overrides it.
    if (error) result = false;
    // A frame of its own, so that the form and the content are released whether or not the first
    // one failed.
    FolioErrorFrame([&] {
        if (form) PDERelease(form);
        if (content) PDERelease(content);
    });
    return result;
}

bool U3DAnnotData::SetNormalAppearance(PDAnnot annot, CosObj form) {
    CosObj dict = PDAnnotGetCosObj(annot);
    if (CosObjGetType(dict) != kCosDict || CosObjGetType(form) != kCosStream) return false;
    CosDictPut(dict, A("F"), CosNewInteger(document, false, 68));
    // An existing /AP dictionary is kept and only its /N replaced, so its other entries survive.
    CosObj ap = CosDictGet(dict, A("AP"));
    if (CosObjGetType(ap) != kCosDict) {
        ap = CosNewDict(document, false, 1);
        CosDictPut(dict, A("AP"), ap);
    }
    // An object can be referred to only within its own document, so a form from another one is
    // copied over first.
    if (CosObjGetDoc(form) != document) form = CosObjCopy(form, document, true);
    CosDictPut(ap, A("N"), form);
    return true;
}

// Puts a copy of the element into the content, scaled, aligned in the box and turned. Horizontal
// alignment is 0 left, 1 centre, 2 right, 3 stretched; vertical is 0 top, 1 middle, 2 bottom, 3
// stretched, both along the element's own axes before turning. A negative scale fits the element
// into the box and keeps its proportions. Without a box the element's own box is used. A null
// element or content gives false; library errors are raised.
bool U3DAnnotData::PlaceElementInBox(PDEElement element, PDEContent content, const FixedRect* box, int16_t rotation,
                                     int16_t addAfterLast, int16_t relativeOffsets, float yOffset,
                                     int16_t verticalAlignment, float xOffset, int16_t horizontalAlignment, float scale,
                                     double opacity, PDEElement* outElement, FixedRect* outRect) {
    if (!element || !content) return false;
    const FixedRect e = PlacedElementBox(element);
    const FixedRect b = box ? *box : e;

    // On a quarter turn the element's width runs along the box's height, so bw and bh are swapped
    // to stay on the element's axes.
    const bool quarter = rotation == 90 || rotation == 270;
    const float bw = FixedToFloat(quarter ? b.top - b.bottom : b.right - b.left);
    const float bh = FixedToFloat(quarter ? b.right - b.left : b.top - b.bottom);
    float ew = FixedToFloat(e.right - e.left), eh = FixedToFloat(e.top - e.bottom);

    float sx = scale, sy = scale;
    if (verticalAlignment == 3 || scale < 0) sy = bh / eh;
    if (horizontalAlignment == 3 || scale < 0) sx = bw / ew;
    // The smaller factor keeps both sides inside: a 50 x 20 element in a 200 x 100 box has factors
    // 4 and 5, takes 4 and becomes 200 x 80.
    if (scale < 0) sx = sy = std::min(sx, sy);
    ew *= sx;
    eh *= sy;

    // Relative offsets are fractions of the box: 0.1 with bw = 200 is 20 points. They act before
    // the turn, so they too follow the element's axes.
    const float dx = relativeOffsets ? xOffset * bw : xOffset, dy = relativeOffsets ? yOffset * bh : yOffset;
    // c brings the scaled element's lower left corner to the origin, and a is the point of the box
    // it is then moved to. Each case below shifts both, so that the chosen edge or middle of the
    // element meets that of the box.
    float cx = -FixedToFloat(e.left) * sx + dx, cy = -FixedToFloat(e.bottom) * sy + dy;
    float ax = FixedToFloat(b.left), ay = FixedToFloat(b.bottom);
    float r[4] = {1, 0, 0, 1};
    switch (rotation) {
        case 90:
            // With a 200 x 100 box at the origin, a 50 x 20 element at the origin, horizontal 0
            // and vertical 2, a becomes (200, 0) and c stays (0, 0). The corner (50, 20) turns to
            // (-20, 50) and lands on (180, 50), so the element's bottom lies on the box's right
            // edge.
            r[0] = 0, r[1] = 1, r[2] = -1, r[3] = 0;
            if (horizontalAlignment == 1) ay += bw / 2, cx -= ew / 2;
            if (horizontalAlignment == 2) ay += bw, cx -= ew;
            if (verticalAlignment == 2) ax += bh, cy += eh;
            if (verticalAlignment == 1) ax += bh / 2, cy += eh / 2;
            cy -= eh;
            break;
        case 180:
            r[0] = -1, r[1] = 0, r[2] = 0, r[3] = -1;
            if (horizontalAlignment == 1) ax += bw / 2, cx += ew / 2;
            if (horizontalAlignment == 0) ax += bw, cx += ew;
            if (verticalAlignment == 2) ay += bh, cy += eh;
            if (verticalAlignment == 1) ay += bh / 2, cy += eh / 2;
            cx -= ew;
            cy -= eh;
            break;
        case 270:
            r[0] = 0, r[1] = -1, r[2] = 1, r[3] = 0;
            if (horizontalAlignment == 1) ay += bw / 2, cx += ew / 2;
            if (horizontalAlignment == 0) ay += bw, cx += ew;
            if (verticalAlignment == 0) ax += bh, cy -= eh;
            if (verticalAlignment == 1) ax += bh / 2, cy -= eh / 2;
            cx -= ew;
            break;
        default:
            if (horizontalAlignment == 1) ax += bw / 2, cx -= ew / 2;
            if (horizontalAlignment == 2) ax += bw, cx -= ew;
            if (verticalAlignment == 0) ay += bh, cy -= eh;
            if (verticalAlignment == 1) ay += bh / 2, cy -= eh / 2;
            break;
    }

    // A point is scaled, moved by c, turned and moved to the anchor: each
    // step goes in front of what was combined before.
    float m[6] = {1, 0, 0, 1, 0, 0};
    // Listed from the last step to the first, since the loop puts each one in front.
    const float steps[4][6] = {
        {1, 0, 0, 1, ax, ay}, {r[0], r[1], r[2], r[3], 0, 0}, {1, 0, 0, 1, cx, cy}, {sx, 0, 0, sy, 0, 0}};
    for (const float* step : steps) ConcatMatrix2x3(step, m, m);
    const FixedMatrix placement{FloatToFixed(m[0]), FloatToFixed(m[1]), FloatToFixed(m[2]),
                                FloatToFixed(m[3]), FloatToFixed(m[4]), FloatToFixed(m[5])};
    if (outRect) FixedMatrixTransformRect(outRect, &placement, &e);

    PDEElement copy = nullptr;
    bool handedOut = false;
    const FolioError error = FolioErrorFrame([&] {
        copy = PDEElementCopy(element, 0);
        FixedMatrix own{}, combined{};
        PDEElementGetMatrix(copy, &own);
        // The element's own matrix first, then the placement.
        FixedMatrixConcat(&combined, &own, &placement);
        PDEElementSetMatrix(copy, &combined);
        PDEGraphicState state{};
        PDEElementGetGState(copy, &state, sizeof state);
        PDEExtGState made = nullptr;
        // A new graphics state is made only when the copy has none; made remembers it, so that
        // only a state created here is released.
        if (!state.extGState) state.extGState = made = PDEExtGStateCreateNew(document);
        PDEExtGStateSetOpacityStroke(state.extGState, DoubleToFixed(opacity));
        PDEExtGStateSetOpacityFill(state.extGState, DoubleToFixed(opacity));
        PDEElementSetGState(copy, &state, sizeof state);
        PDEContentAddElem(content, addAfterLast ? FOLIO_AFTER_LAST : FOLIO_BEFORE_FIRST, copy);
        if (made) PDERelease(made);
        if (outElement) {
            *outElement = copy;
            // From here the caller holds the copy's reference and has to release it; without
            // outElement it is dropped below.
            handedOut = true;
        }
    });
    if (copy && !handedOut) PDERelease(copy);
    if (error) RaiseFolioError(error);
    return true;
}
