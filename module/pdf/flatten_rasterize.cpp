// Rasterising a transparent element's area of the scratch page into an
// opaque image:
//
//   image XObject << /Width W /Height H /BitsPerComponent 8
//                    /ColorSpace blending space, or
//                                [/Indexed base hival lookup-stream]
//                    /Filter by the settings' code (Flate for Indexed) >>
//   placed by [W' 0 0 H' left bottom] (turned with the page's /Rotate),
//   clipped to the element's own box.
#include <cmath>
#include <cstring>
#include <vector>

#include "pdf/flatten_context.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"

namespace {

constexpr float kDctQFactor[5] = {2.4f, 1.3f, 0.76f, 0.4f, 0.15f};
constexpr int32_t kJpxQuality[6] = {5, 10, 15, 20, 30, 30};

// The compression codes of ImageSettings.
enum : uint32_t { kNone = 0, kJpx = 3, kFlate = 5, kCcittG4 = 6, kCcittG3 = 7, kRunLength = 8 };

struct FilterChoice {
    uint32_t code;
    uint32_t quality;
    uint32_t tile;
};

FilterChoice ChooseFilter(const FlattenContext* ctx, const PDEImageAttrs& attrs, bool indexed) {
    const ImageSettings& s = *ctx->settings;
    if (indexed) return {kFlate, 2, 256};
    if (ctx->blendComponents == 1) {
        if (attrs.bitsPerComponent == 1) return {s.monoCompression, 2, 256};
        return {s.grayCompression, s.grayQuality, s.grayTileSize};
    }
    return {s.colorCompression, s.colorQuality, s.colorTileSize};
}

CosObj Dict(CosDoc doc, bool indirect, int32_t capacity) { return CosNewDict(doc, indirect, capacity); }
void PutInt(CosObj d, const char* key, int32_t v) { CosDictPut(d, A(key), CosNewInteger(CosObjGetDoc(d), false, v)); }

// The enumerated colour spaces of JPEG 2000 (ISO 15444-1 I.5.3.3).
int32_t JpxMethod(int32_t components) {
    switch (components) {
        case 1:
            return 17;
        case 3:
            return 16;
        case 4:
            return 12;
        default:
            return 0;
    }
}

}  // namespace

int32_t RenderingIntentCode(FlattenContext*, FolioAtom intent) {
    if (intent == A("Perceptual")) return 0;
    if (intent == A("Saturation")) return 2;
    if (intent == A("AbsoluteColorimetric")) return 3;
    return 1;
}

void PageRectToDeviceRect(FlattenContext* ctx, const float p[4], float s, float out[4]) {
    const float left = p[0], top = p[1], right = p[2], bottom = p[3];
    switch (PDPageGetRotate(ctx->scratchPage)) {
        case 90:
            out[0] = s * bottom, out[1] = s * right, out[2] = s * top, out[3] = s * left;
            break;
        case 180:
            out[0] = -s * right, out[1] = s * top, out[2] = -s * left, out[3] = s * bottom;
            break;
        case 270:
            out[0] = -s * top, out[1] = -s * left, out[2] = -s * bottom, out[3] = -s * right;
            break;
        default:
            out[0] = s * left, out[1] = -s * bottom, out[2] = s * right, out[3] = -s * top;
            break;
    }
}

void RotateImageMatrix(FlattenContext* ctx, FixedMatrix* m, const float p[4]) {
    const Fixed left = FloatToFixed(p[0]), top = FloatToFixed(p[1]), right = FloatToFixed(p[2]),
                bottom = FloatToFixed(p[3]);
    const Fixed w = right - left, h = top - bottom;
    switch (PDPageGetRotate(ctx->scratchPage)) {
        case 90:
            *m = {0, h, -w, 0, right, bottom};
            break;
        case 180:
            *m = {-w, 0, 0, -h, right, top};
            break;
        case 270:
            *m = {0, -h, w, 0, left, top};
            break;
        default:
            break;
    }
}

bool PackRows(FlattenContext*, uint8_t* bytes, int32_t* size, int32_t rowBits, int32_t height) {
    if (!bytes) return false;
    const int64_t tight = (int64_t(rowBits) + 7) / 8, stride = ((int64_t(rowBits) + 31) / 32) * 4;
    if (tight * height > *size) return false;
    for (int64_t r = 1; r < height; ++r) std::memmove(bytes + r * tight, bytes + r * stride, size_t(tight));
    *size = int32_t(tight * height);
    return true;
}

int32_t FindPaletteEntry(FlattenContext* ctx, const uint8_t* pixel, const uint8_t* palette, int32_t count) {
    const size_t n = size_t(ctx->blendComponents);
    for (int32_t i = 0; i < count; ++i)
        if (std::memcmp(palette + size_t(i) * n, pixel, n) == 0) return i;
    return -1;
}

CosObj MakeIndexedColorSpace(FlattenContext* ctx, CosDoc doc, CosObj base, int32_t hival, const uint8_t* lookup) {
    CosObj out = CosNewNull();
    FolioError error = FolioErrorFrame([&] {
        CosObj array = CosNewArray(doc, true, 4);
        if (CosObjGetType(base) == kCosNull) return;
        CosArrayPut(array, 0, CosNewName(doc, false, A("Indexed")));
        const bool local = CosObjIsIndirect(base) && CosObjGetDoc(base) == doc;
        CosArrayPut(array, 1, local ? base : CosObjCopy(base, doc, true));
        CosArrayPut(array, 2, CosNewInteger(doc, false, hival));
        const int64_t length = int64_t(hival + 1) * ctx->blendComponents;
        LSStm data = LSStmNewFromMemory(lookup, size_t(length));
        CosObj table = CosNewStream(doc, true, data, 0, true, CosNewNull(), CosNewNull(), length);
        LSStmClose(data);
        CosArrayPut(array, 3, table);
        out = array;
    });
    return error ? CosNewNull() : out;
}

void MakeIndexedImage(FlattenContext* ctx, CosObj* space, std::vector<uint8_t>* bytes, int32_t* size,
                      const PDEImageAttrs& attrs) {
    *space = CosNewNull();
    const size_t n = size_t(ctx->blendComponents), w = size_t(attrs.width), h = size_t(attrs.height);
    if (bytes->size() < w * h * n || size_t(*size) < w * h * n) return;
    std::vector<uint8_t> palette(256 * n, 0), index(w * h, 0);
    int32_t colours = 0;
    for (size_t p = 0; p < w * h; ++p) {
        const uint8_t* pixel = bytes->data() + p * n;
        int32_t at = FindPaletteEntry(ctx, pixel, palette.data(), colours);
        if (at < 0) {
            if (colours == 256) return;  // too many colours: the image stays in direct colour
            std::memcpy(palette.data() + size_t(colours) * n, pixel, n);
            at = colours++;
        }
        index[p] = uint8_t(at);
    }
    CosObj indexed = CosNewNull();
    FolioErrorFrame([&] {
        indexed = MakeIndexedColorSpace(ctx, PDDocGetCosDoc(ctx->document), ctx->blendColorSpace, colours - 1,
                                        palette.data());
    });
    if (CosObjGetType(indexed) == kCosNull) return;
    *bytes = std::move(index);
    *size = int32_t(w * h);
    *space = indexed;
}

PDEFilterArray* BuildImageFilter(FlattenContext* ctx, const PDEImageAttrs& attrs, bool indexed) {
    FilterChoice f = ChooseFilter(ctx, attrs, indexed);
    // CCITT codes take 1-bit samples (ISO 32000 7.4.6): an 8-bit image is
    // kept lossless with Flate instead.
    if ((f.code == kCcittG4 || f.code == kCcittG3) && attrs.bitsPerComponent != 1) f.code = kFlate;
    if (f.code == kNone) return nullptr;
    // Only index 5 asks for lossless JPEG 2000; an index past the table is
    // taken as the best lossy one.
    if (f.quality > 5) f.quality = 4;
    const bool lossless = f.quality == 5;
    CosDoc doc = PDDocGetCosDoc(ctx->document);
    auto* list = static_cast<PDEFilterArray*>(LSCalloc(1, sizeof(PDEFilterArray)));
    list->count = 1;
    PDEFilterSpec& filter = list->entries[0];
    filter.encodeParms = CosNewNull();
    filter.decodeParms = CosNewNull();
    switch (f.code) {
        case kJpx:
        case kJpx + 1: {
            CosObj d = Dict(doc, false, 12);
            CosDictPut(d, A("ColorTransform"), CosNewBoolean(doc, false, true));
            PutInt(d, "Height", attrs.height);
            PutInt(d, "Width", attrs.width);
            PutInt(d, "BitsPerComponent", 8);
            PutInt(d, "Colors", ctx->blendComponents);
            PutInt(d, "Quality", kJpxQuality[f.quality]);
            CosDictPut(d, A("EncodeLosslessly"), CosNewBoolean(doc, false, lossless));
            PutInt(d, "ResProgressionSize", 5);
            PutInt(d, "TileWidth", int32_t(f.tile));
            PutInt(d, "TileHeight", int32_t(f.tile));
            CosObj method = Dict(doc, false, 1);
            if (const int32_t m = JpxMethod(ctx->blendComponents)) PutInt(method, "Method", m);
            CosObj spaces = CosNewArray(doc, false, 1);
            CosArrayPut(spaces, 0, method);
            CosDictPut(d, A("ColorSpace"), spaces);
            filter.decodeParms = d;
            filter.name = A("JPXDecode");
            break;
        }
        case kFlate:
            filter.name = A("FlateDecode");
            break;
        case kCcittG4:
        case kCcittG3: {
            CosObj d = Dict(doc, false, 3);
            PutInt(d, "K", f.code == kCcittG4 ? -1 : 0);
            PutInt(d, "Columns", attrs.width);
            PutInt(d, "Rows", attrs.height);
            filter.decodeParms = d;
            filter.name = A("CCITTFaxDecode");
            break;
        }
        case kRunLength:
            filter.name = A("RunLengthDecode");
            break;
        default: {  // 1, 2 and any other code: JPEG
            CosObj d = Dict(doc, true, 4);
            PutInt(d, "Columns", attrs.width);
            PutInt(d, "Rows", attrs.height);
            PutInt(d, "Colors", ctx->blendComponents);
            CosDictPut(d, A("QFactor"),
                       CosNewFixed(doc, false, FloatToFixed(kDctQFactor[f.quality <= 4 ? f.quality : 2])));
            filter.encodeParms = d;
            filter.decodeParms = d;
            filter.name = A("DCTDecode");
            break;
        }
    }
    return list;
}

PDEImage RasterizeElement(FlattenContext* ctx, PDEElement element) {
    PDPage scratch = ctx->scratchPage;
    FixedMatrix def;
    PDPageGetDefaultMatrix(scratch, &def);
    def.h = def.v = 0;
    const uint32_t resolution = ctx->blendComponents == 1 ? ctx->settings->grayResolution
                                                          : ctx->settings->colorResolution;
    const float s = (float(resolution) - 1.0f) / 72.0f;

    // The element's box in page space (inside a form, its box there
    // carried out by the forms' matrices), widened to whole points.
    FixedRect own;
    PDEElementGetBBox(element, &own);
    const FixedRect box = ctx->toPage.identity() ? own : ctx->toPage.map(own);
    const float area[4] = {std::floor(FixedToFloat(box.left)) - 2, std::ceil(FixedToFloat(box.top)) + 2,
                           std::ceil(FixedToFloat(box.right)) + 2, std::floor(FixedToFloat(box.bottom)) - 2};
    float device[4];
    PageRectToDeviceRect(ctx, area, s, device);

    PDEGraphicState state{};
    PDEElementGetGState(element, &state, sizeof state);
    int32_t intent = RenderingIntentCode(ctx, state.renderingIntent);
    PDPageDrawParams params{};
    params.size = sizeof params;
    params.colorSpace = A(ctx->blendComponents == 1   ? "DeviceGray"
                          : ctx->blendComponents == 4 ? "DeviceCMYK"
                                                      : "DeviceRGB");
    params.profile = ctx->blendProfile;
    params.renderingIntent = &intent;
    params.bitsPerComponent = 8;
    params.option1 = 1;
    params.option2 = 7;
    params.optionDefault = int32_t(PDPageDrawGetOptionDefault());
    const float da = FixedToFloat(def.a), db = FixedToFloat(def.b), dc = FixedToFloat(def.c), dd = FixedToFloat(def.d);
    const float matrix[6] = {s * da, s * db, s * dc, s * dd, 0, 0};
    std::memcpy(params.matrix, matrix, sizeof matrix);
    std::memcpy(params.deviceRect, device, sizeof device);
    std::memcpy(params.pageArea, area, sizeof area);
    const int32_t need = PDPageDrawToMemory(scratch, CosNewNull(), &params, 0);

    const int32_t width = int32_t(std::ceil(device[2]) - std::floor(device[0]));
    const int32_t height = int32_t(std::ceil(device[1]) - std::floor(device[3]));
    const int32_t rowBits = width * ctx->blendComponents * 8;
    if (need <= 0 || int64_t(need) != ((int64_t(rowBits) + 31) / 32) * 4 * height) return nullptr;
    std::vector<uint8_t> pixels(static_cast<size_t>(need));
    params.buffer = pixels.data();
    params.bufferSize = uint32_t(need);
    if (PDPageDrawToMemory(scratch, CosNewNull(), &params, 0) != need) return nullptr;
    int32_t size = need;
    if (!PackRows(ctx, pixels.data(), &size, rowBits, height)) return nullptr;

    PDEImageAttrs attrs{};
    attrs.flags = 1;
    attrs.width = width;
    attrs.height = height;
    attrs.bitsPerComponent = 8;
    CosObj indexed = CosNewNull();
    MakeIndexedImage(ctx, &indexed, &pixels, &size, attrs);
    const bool isIndexed = CosObjGetType(indexed) != kCosNull;

    FixedMatrix m = {FloatToFixed(area[2] - area[0]),
                     0,
                     0,
                     FloatToFixed(area[1] - area[3]),
                     FloatToFixed(area[0]),
                     FloatToFixed(area[3])};
    RotateImageMatrix(ctx, &m, area);
    if (!ctx->toPage.identity()) {  // placed in the form's space
        const Affine inForm = Affine{FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c),
                                     FixedToDouble(m.d), FixedToDouble(m.h), FixedToDouble(m.v)}
                                  .then(ctx->toPage.inverse());
        m = {DoubleToFixed(inForm.a), DoubleToFixed(inForm.b), DoubleToFixed(inForm.c),
             DoubleToFixed(inForm.d), DoubleToFixed(inForm.e), DoubleToFixed(inForm.f)};
    }

    PDEColorSpace space = PDEColorSpaceCreateFromCosObj(isIndexed ? indexed : ctx->blendColorSpace);
    PDEFilterArray* filters = BuildImageFilter(ctx, attrs, isIndexed);
    PDEImage image = nullptr;
    FolioError error = FolioErrorFrame([&] {
        image = PDEImageCreate(&attrs, sizeof attrs, &m, space, filters, PDDocGetCosDoc(ctx->document), pixels.data(),
                               size);
    });
    if (filters) LSFree(filters);
    if (error || !image || PDEObjectGetType(image) != kPDEImage) {
        if (image) PDERelease(image);
        PDERelease(space);
        return nullptr;
    }
    FolioErrorFrame([&] {
        PDEClip clip = PDEClipCreate();
        PDEPath path = PDEPathCreate();
        PDEPathAddSegment(path, kPDERect, own.left, own.bottom, own.right - own.left, own.top - own.bottom, 0, 0);
        PDEPathSetPaintOp(path, kPDEFill);
        PDEClipAddElem(clip, FOLIO_AFTER_LAST, path);
        PDEElementSetClip(image, clip);
        PDERelease(path);
        PDERelease(clip);
    });
    PDERelease(space);
    return image;
}
