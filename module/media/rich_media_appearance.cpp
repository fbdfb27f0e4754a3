// The normal appearance of a RichMedia annotation (ISO 32000 12.5.5): one
// form XObject turned with the page's rotation, drawing
//
//   the poster image (or a white 1 x 1 image) scaled over [0 0 W H]
//   a 1-point black frame inside that rectangle
//   the play icon: four paths in DeviceCMYK near the lower left corner
//
//   form << /BBox [0 0 W H] /Matrix [cos sin -sin cos 0 0] /Resources ... >>
//   annot /AP << /N form >> /F 68
#include <windows.h>

#include <cmath>
#include <vector>

#include "media/bitmap_rgb_stream.h"
#include "media/rich_media_builder.h"
#include "pdf/cos_form_helpers.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"

namespace {

// False for an empty path, since an empty _bstr_t gives a null pointer, and false for a directory.
// CreatePosterImage uses the answer to decide whether to load the poster; BuildAppearance uses it
// only to choose where the image is inserted.
bool FileExists(const _bstr_t& path) {
    const char16_t* p = static_cast<const char16_t*>(path);
    if (!p || !*p) return false;
    DWORD attributes = GetFileAttributesW(p);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One path operator with its coordinates. A move or line uses the first two numbers, a curve all
// six (two control points, then the end point), a close none; the unused ones are zero from
// aggregate initialisation.
struct IconSegment {
    int32_t op;
    double p[6];
};

// The paint operator decides whether cmyk becomes the fill or the stroke colour. lineWidth goes
// into the graphics state either way but shows only on a stroked path.
struct IconPath {
    int32_t paint;
    double cmyk[4];
    double lineWidth;
    std::vector<IconSegment> segments;
};

// A square with rounded corners, 8.25 to 27.75 across and 8 to 27.5005 up. The corners have a
// radius of 3.75: the first curve runs from (12, 8) to (8.25, 11.75). The black fill and the white
// outline share these points, so the two stay aligned.
const std::vector<IconSegment>& OuterSquare() {
    static const std::vector<IconSegment> segments = {
        {kPDEMoveTo, {12, 8}},         {kPDECurveTo, {9.92875, 8.001, 8.2505, 9.67925, 8.25, 11.75}},
        {kPDELineTo, {8.25, 23.7505}}, {kPDECurveTo, {8.2505, 25.822, 9.92875, 27.5, 12, 27.5005}},
        {kPDELineTo, {24, 27.5005}},   {kPDECurveTo, {26.07125, 27.5, 27.7495, 25.822, 27.75, 23.7505}},
        {kPDELineTo, {27.75, 11.75}},  {kPDECurveTo, {27.7495, 9.67925, 26.07125, 8.001, 24, 8}},
        {kPDEClosePath, {}},
    };
    return segments;
}

// The order is the painting order, each path covering the ones before it: black square, white
// 0.5-point outline, half-grey inner panel, black triangle pointing right. Moving the panel to the
// end would hide the triangle.
const std::vector<IconPath>& IconPaths() {
    static const std::vector<IconPath> paths = {
        {kPDEFill, {0, 0, 0, 1}, 1.0, OuterSquare()},
        {kPDEStroke, {0, 0, 0, 0}, 0.5, OuterSquare()},
        {kPDEFill,
         {0, 0, 0, 0.5},
         0.5,
         {
             {kPDEMoveTo, {9.874875, 11.750975}},
             {kPDECurveTo, {9.876375, 10.578225, 10.826125, 9.628475, 11.999375, 9.625475}},
             {kPDELineTo, {23.999875, 9.625975}},
             {kPDECurveTo, {25.173625, 9.628475, 26.122875, 10.577725, 26.125125, 11.750475}},
             {kPDELineTo, {26.125125, 23.750225}},
             {kPDECurveTo, {26.122875, 24.923975, 25.173625, 25.873725, 24.000125, 25.875225}},
             {kPDELineTo, {11.999875, 25.875225}},
             {kPDECurveTo, {10.826125, 25.873725, 9.876375, 24.923975, 9.874875, 23.750225}},
             {kPDEClosePath, {}},
         }},
        {kPDEFill,
         {0, 0, 0, 1},
         0.5,
         {
             {kPDEMoveTo, {14.19885, 22.8899}},
             {kPDELineTo, {23.1011, 17.7504}},
             {kPDELineTo, {14.19885, 12.6109}},
             {kPDEClosePath, {}},
         }},
    };
    return paths;
}

// Count must match the colour space, 3 for DeviceRGB and 4 for DeviceCMYK, and must fit the comps
// array. The space is only stored here, so the caller keeps its reference until the state has been
// set on an element.
void SetColor(PDEColorSpec& colour, PDEColorSpace space, const double* values, int32_t count) {
    colour.space = space;
    colour.value.count = count;
    for (int32_t i = 0; i < count; ++i) colour.value.comps[i] = DoubleToFixed(values[i]);
}

// Adds the path after the content's last element; the content keeps it.
void AddPath(PDEContent content, PDEPath path) {
    PDEContentAddElem(content, FOLIO_AFTER_LAST, path);
    PDERelease(path);
}

}  // namespace

// Falls back to a single white pixel when the poster is absent, cannot be loaded or cannot be
// converted, so a bad poster still leaves an image for the frame and icon to be drawn over.
PDEImage CRichMediaBuilder::CreatePosterImage() {
    std::vector<uint8_t> rgb;
    int32_t width = 0, height = 0, length = 0;
    bool converted = false;
    if (FileExists(posterPath)) {
        // Zero sizes without LR_DEFAULTSIZE keep the file's own dimensions, and
        // LR_CREATEDIBSECTION keeps its pixels from being converted to the screen's format.
        HANDLE image = LoadImageW(nullptr, static_cast<const char16_t*>(posterPath), IMAGE_BITMAP, 0, 0,
                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (image) {
            converted = BitmapToRgbStream(static_cast<HBITMAP>(image), rgb, &width, &height, &length) == 1;
            DeleteObject(image);
        }
    }
    // Replaces whatever a failed conversion left in the buffer and the sizes: one pixel of three
    // components gives length 3.
    if (!converted) {
        rgb.assign(3, 0xFF);
        width = height = 1;
        length = 3;
    }

    // Describes unfiltered 8-bit RGB, for which a PDF reader expects width * 3 bytes a row without
    // padding, unlike the DWORD-aligned rows of a BMP.
    CosObj dict = CosNewDict(cosDoc, false, 5);
    CosDictPut(dict, A("Subtype"), CosNewName(cosDoc, false, A("Image")));
    CosDictPut(dict, A("ColorSpace"), CosNewName(cosDoc, false, A("DeviceRGB")));
    CosDictPut(dict, A("BitsPerComponent"), CosNewInteger(cosDoc, false, 8));
    CosDictPut(dict, A("Width"), CosNewInteger(cosDoc, false, width));
    CosDictPut(dict, A("Height"), CosNewInteger(cosDoc, false, height));
    // The library reads the stream at once: the bytes are the document's
    // when the stream is closed.
    LSStm stm = LSStmNewFromMemory(rgb.data(), rgb.size());
    CosObj xobject{};
    // The error is held back so that the memory stream is closed first, then raised again.
    FolioError error = FolioErrorFrame(
        [&] { xobject = CosNewStream(cosDoc, true, stm, 0, false, dict, CosNewNull(), length); });
    LSStmClose(stm);
    if (error) RaiseFolioError(error);

    // Scales the unit square of the image to the slide rectangle's size. PlaceElement sets another
    // matrix on its copy, so this one does not decide the size in the appearance.
    const FixedMatrix matrix{FloatToFixed(slideRight - slideLeft), 0, 0, FloatToFixed(slideBottom - slideTop), 0, 0};
    return PDEImageCreateFromCosObj(xobject, &matrix, nullptr);
}

// Library errors end here as false, including those PlaceElement raises again. The annotation must
// already have its Rect, because the size of the form is taken from it.
bool CRichMediaBuilder::BuildAppearance(PDEImage image) {
    if (CosObjGetType(PDAnnotGetCosObj(annotation)) != kCosDict) return false;
    PDEContent content = nullptr;
    bool result = false;
    FolioError error = FolioErrorFrame([&] {
        content = PDEContentCreate();
        FixedRect rect{};
        PDAnnotGetRect(annotation, &rect);
        Fixed w = rect.right - rect.left;
        Fixed h = rect.top - rect.bottom;
        // The form is drawn upright and then turned by its Matrix, so a quarter turn swaps the
        // sides. A 200 x 100 Rect on a page rotated by 90 gives a 100 x 200 form, which covers 200
        // x 100 once turned.
        if (pageRotation == 90 || pageRotation == 270) {
            w = rect.top - rect.bottom;
            h = rect.right - rect.left;
        }
        const FixedRect target{0, h, w, 0};
        FixedRect placed{};
        // The content is still empty, so the image becomes its first element with either value of
        // append. The frame and the icon are added after it and therefore lie on top.
        PlaceElement(image, content, &target, !FileExists(posterPath), 1.0, nullptr, &placed);
        DrawBorder(content, 1, placed);
        DrawDefaultIcon(content);

        CosObj form{}, resources{};
        PDEContentToCosObj(content, kPDEContentToForm, cosDoc, &form, &resources);
        CosObj dict = CosStreamDict(form);
        CosObj bbox = CosNewArray(cosDoc, false, 4);
        // FixedRect holds left, top, right, bottom, while a PDF rectangle is written left, bottom,
        // right, top.
        const Fixed box[] = {placed.left, placed.bottom, placed.right, placed.top};
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(bbox, i, CosNewFixed(cosDoc, false, box[i]));
        CosDictPut(dict, A("BBox"), bbox);
        // 3.1415926535 / 180, the factor the rotation has always been turned with.
        const double angle = double(pageRotation) * 0.017453292519444445;
        // A counter-clockwise turn, which cancels the clockwise rotation of the page so that the
        // poster appears upright. For 90 degrees the entries are about 0 1 -1 0 0 0.
        const double values[] = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
        CosObj matrix = CosNewArray(cosDoc, false, 6);
        for (int32_t i = 0; i < 6; ++i) CosArrayPut(matrix, i, CosNewFixed(cosDoc, false, DoubleToFixed(values[i])));
        CosDictPut(dict, A("Matrix"), matrix);

        const FixedMatrix identity{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 0};
        PDEForm element = PDEFormCreateFromCosObj(form, resources, &identity);
        // The target starts at 0 0, so this offset is zero and the matrix equals the identity.
        const FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, placed.left, placed.bottom};
        PDEElementSetMatrix(element, &at);
        CosObj formObject = PDEFormGetCosObj(element);
        PDERelease(element);
        result = SetNormalAppearance(formObject);
    });
    if (content) PDERelease(content);
    if (error) return false;
    return result;
}

// Works on a copy, so the element passed in stays unchanged and with its caller. Returns false for
// a null element or content, leaving both outputs untouched; library errors are raised again after
// the copy is released.
bool CRichMediaBuilder::PlaceElement(PDEElement element, PDEContent content, const FixedRect* target, bool append,
                                     double opacity, PDEElement* outElement, FixedRect* outRect) {
    if (!element || !content) return false;
    const FixedRect bounds = PlacedElementBox(element);
    const FixedRect used = target ? *target : bounds;
    // Holds a scale and no offset, so the copy starts at 0 0, as the target from BuildAppearance
    // does. Without a target the element's own box gives the size.
    const FixedMatrix scale{used.right - used.left, 0, 0, used.top - used.bottom, 0, 0};
    // Fixed values as a matrix entry: 1.0 is FOLIO_FIXED_ONE, so a width of
    // W points scales the unit square to W.
    if (outRect) *outRect = used;

    PDEElement copy = nullptr;
    bool handedOut = false;
    FolioError error = FolioErrorFrame([&] {
        copy = PDEElementCopy(element, 0);
        PDEElementSetMatrix(copy, &scale);
        PDEGraphicState state{};
        PDEElementGetGState(copy, &state, sizeof state);
        // Remembers an extended state created here, so that only that one is released below and
        // not one the element already had.
        PDEExtGState made = nullptr;
        if (!state.extGState) state.extGState = made = PDEExtGStateCreateNew(cosDoc);
        PDEExtGStateSetOpacityFill(state.extGState, DoubleToFixed(opacity));
        PDEExtGStateSetOpacityStroke(state.extGState, DoubleToFixed(opacity));
        PDEElementSetGState(copy, &state, sizeof state);
        if (made) PDERelease(made);
        PDEContentAddElem(content, append ? FOLIO_AFTER_LAST : FOLIO_BEFORE_FIRST, copy);
        // With outElement the caller takes over the reference and must release it. The flag is set
        // only after the element was added, so a failed add still releases the copy.
        if (outElement) {
            *outElement = copy;
            handedOut = true;
        }
    });
    if (copy && !handedOut) PDERelease(copy);
    if (error) RaiseFolioError(error);
    return true;
}

// A stroke is centred on its path, so the rectangle is inset by half the line width to stay within
// the BBox. Width 1 on 200 x 100 gives a rectangle at 0.5 0.5 of 199 x 99, and the line covers the
// outermost point on each side.
void CRichMediaBuilder::DrawBorder(PDEContent content, int32_t width, const FixedRect& rect) {
    if (width == 0) return;
    const Fixed w = IntToFixed(width);
    const Fixed half = FixedDiv(w, IntToFixed(2));
    PDEPath path = PDEPathCreate();
    PDEPathAddSegment(path, kPDERect, rect.left + half, rect.bottom + half, rect.right - rect.left - w,
                      rect.top - rect.bottom - w, 0, 0);
    PDEPathSetPaintOp(path, kPDEStroke);
    PDEGraphicState state{};
    PDEDefaultGState(&state, sizeof state);
    PDEColorSpace rgb = PDEColorSpaceCreateFromName(A("DeviceRGB"));
    const double black[] = {0, 0, 0};
    SetColor(state.strokeColor, rgb, black, 3);
    state.lineWidth = w;
    PDEElementSetGState(path, &state, sizeof state);
    PDERelease(rgb);
    AddPath(content, path);
}

// The icon has a fixed size in points from the form's corner and does not scale with the
// annotation. With its outline it reaches 28 points across, so the BBox clips it in a narrower
// annotation.
void CRichMediaBuilder::DrawDefaultIcon(PDEContent content) {
    PDEColorSpace cmyk = PDEColorSpaceCreateFromName(A("DeviceCMYK"));
    for (const IconPath& icon : IconPaths()) {
        PDEPath path = PDEPathCreate();
        for (const IconSegment& s : icon.segments)
            PDEPathAddSegment(path, s.op, DoubleToFixed(s.p[0]), DoubleToFixed(s.p[1]), DoubleToFixed(s.p[2]),
                              DoubleToFixed(s.p[3]), DoubleToFixed(s.p[4]), DoubleToFixed(s.p[5]));
        PDEPathSetPaintOp(path, icon.paint);
        PDEGraphicState state{};
        PDEDefaultGState(&state, sizeof state);
        // Only the colour matching the paint operator is set; the other keeps the library's
        // default.
        SetColor(icon.paint == kPDEStroke ? state.strokeColor : state.fillColor, cmyk, icon.cmyk, 4);
        state.lineWidth = DoubleToFixed(icon.lineWidth);
        PDEElementSetGState(path, &state, sizeof state);
        AddPath(content, path);
    }
    PDERelease(cmyk);
}

// Returns false before changing anything unless the annotation is a dictionary and the form a
// stream.
bool CRichMediaBuilder::SetNormalAppearance(CosObj form) {
    CosObj annot = PDAnnotGetCosObj(annotation);
    if (CosObjGetType(annot) != kCosDict || CosObjGetType(form) != kCosStream) return false;
    CosDictPut(annot, A("F"), CosNewInteger(cosDoc, false, 68));
    CosObj ap = CosDictGet(annot, A("AP"));
    // An existing AP is kept, so its other entries survive and only N is replaced.
    if (CosObjGetType(ap) != kCosDict) {
        ap = CosNewDict(cosDoc, false, 1);
        CosDictPut(annot, A("AP"), ap);
    }
    // An object can be placed only in containers of its own document, so a form from elsewhere is
    // copied into this one first.
    if (CosObjGetDoc(form) != cosDoc) form = CosObjCopy(form, cosDoc, true);
    CosDictPut(ap, A("N"), form);
    return true;
}
