// Drawing a page into memory (CoreTool PDPageDrawToMemory).
//
// The document is written out and read by poppler, which renders the page
// onto a cairo image surface (RGB on white paper); the pixels are then
// converted to the asked device space with the asked profile and rendering
// intent through lcms2, and laid out in rows of 8-bit samples padded to 32
// bits. The record's matrix maps user space to device space; the device
// rectangle {x0, y1, x1, y0} picks the pixels: the image is
// ceil(x1) - floor(x0) wide and ceil(y1) - floor(y0) high.
//
// A sizing call (no buffer) writes the page as a file of its own and keeps
// it; the drawing call that follows renders from the kept bytes, so both see
// one page. The record's option default (PDPageDrawGetOptionDefault) is
// the library's smoothing: 0 draws without anti-aliasing.
#include <cairo.h>
#include <lcms2.h>
#include <poppler.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstring>

#include "pd_doc.h"
#include "pde_object.h"

namespace folio {
namespace {

struct Geometry {
    int x, y, width, height;
};
Geometry geometry(const PDPageDrawParams& p) {
    double x0 = std::floor(p.deviceRect[0]), y0 = std::floor(p.deviceRect[3]);
    double w = std::ceil(p.deviceRect[2]) - x0, h = std::ceil(p.deviceRect[1]) - y0;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || w > 30000 || h > 30000)
        raise(kFolioErrBadParameter);
    return {int(x0), int(y0), int(w), int(h)};
}
int components(const std::string& space) {
    if (space == "DeviceGray") return 1;
    if (space == "DeviceRGB") return 3;
    if (space == "DeviceCMYK") return 4;
    raise(kFolioErrBadParameter);
}

// The object as a one-page file holds it: indirect objects are copied with
// what they reach, direct ones rebuilt around such copies.
QPDFObjectHandle local_copy(QPDF& target, QPDFObjectHandle h, int depth) {
    if (h.isIndirect()) return target.copyForeignObject(h);
    if (depth > 32) return QPDFObjectHandle::newNull();
    if (h.isArray()) {
        std::vector<QPDFObjectHandle> items;
        for (QPDFObjectHandle x : h.aitems()) items.push_back(local_copy(target, x, depth + 1));
        return QPDFObjectHandle::newArray(items);
    }
    if (h.isDictionary()) {
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        for (const auto& key : h.getKeys()) d.replaceKey(key, local_copy(target, h.getKey(key), depth + 1));
        return d;
    }
    return h;
}

// Writes a file of the one page, so that a drawing costs what the page
// holds, not what the document does. The page keeps what it draws with:
// its boxes and rotation (inherited ones made its own, ISO 32000 7.7.3.4),
// resources, contents and group; no annotations, which are not drawn.
std::string serialise_page(QPDFObjectHandle page) {
    QPDF q;
    q.emptyPDF();
    QPDFPageObjectHelper helper(page);
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
        QPDFObjectHandle v = helper.getAttribute(key, false);
        if (!v.isNull()) dict.replaceKey(key, local_copy(q, v, 0));
    }
    for (const char* key : {"/Contents", "/Group"}) {
        QPDFObjectHandle v = page.getKey(key);
        if (!v.isNull()) dict.replaceKey(key, local_copy(q, v, 0));
    }
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(dict)), false);
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    auto b = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// Renders the page's user space through matrix m into an RGB24 surface.
cairo_surface_t* render(const std::string& pdf, int page_index, const Matrix& m, const Geometry& g, bool smooth) {
    GError* err = nullptr;
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, &err);
    g_bytes_unref(bytes);
    if (!doc) {
        if (err) g_error_free(err);
        raise(kPDErrBadFile);
    }
    PopplerPage* page = poppler_document_get_page(doc, page_index);
    if (!page) {
        g_object_unref(doc);
        raise(kPDErrBadPageIndex);
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g.width, g.height);
    cairo_t* cr = cairo_create(s);
    if (!smooth) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e - g.x, m.f - g.y);
    cairo_set_matrix(cr, &cm);
    poppler_page_render_for_printing(page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    g_object_unref(page);
    g_object_unref(doc);
    return s;
}

cmsHPROFILE default_profile(int comps) {
    if (comps == 3) return cmsCreate_sRGBProfile();
    if (comps == 1) {
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        cmsHPROFILE h = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
        cmsFreeToneCurve(gamma);
        return h;
    }
    return cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r");
}

void convert_rows(cairo_surface_t* s, const Geometry& g, int comps, LCProfile profile, int intent, uint8_t* out,
                  size_t stride) {
    const uint8_t* px = cairo_image_surface_get_data(s);
    const int in_stride = cairo_image_surface_get_stride(s);
    std::vector<uint8_t> rgb(size_t(g.width) * 3);
    cmsHPROFILE target = nullptr;
    bool own_target = false;
    if (profile) {
        size_t n = lumo_color_table()->LCProfileGetDataSize(profile);
        std::string data(n, '\0');
        lumo_color_table()->LCProfileCopyData(profile, data.data(), n);
        target = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(n));
        own_target = true;
    }
    if (!target && comps != 3) {
        target = default_profile(comps);
        own_target = true;
    }
    cmsHTRANSFORM x = nullptr;
    cmsHPROFILE srgb = nullptr;
    if (target) {
        srgb = cmsCreate_sRGBProfile();
        cmsUInt32Number fo = comps == 1 ? TYPE_GRAY_8 : comps == 3 ? TYPE_RGB_8 : TYPE_CMYK_8;
        if (cmsChannelsOf(cmsGetColorSpace(target)) == cmsUInt32Number(comps))
            x = cmsCreateTransform(srgb, TYPE_RGB_8, target, fo, cmsUInt32Number(std::clamp(intent, 0, 3)), 0);
    }
    for (int row = 0; row < g.height; ++row) {
        const uint8_t* in = px + size_t(row) * size_t(in_stride);
        for (int col = 0; col < g.width; ++col) {  // RGB24: B, G, R, unused in memory on little-endian
            rgb[size_t(col) * 3] = in[col * 4 + 2];
            rgb[size_t(col) * 3 + 1] = in[col * 4 + 1];
            rgb[size_t(col) * 3 + 2] = in[col * 4];
        }
        uint8_t* dst = out + size_t(row) * stride;
        if (x) {
            cmsDoTransform(x, rgb.data(), dst, cmsUInt32Number(g.width));
        } else if (comps == 3) {
            std::memcpy(dst, rgb.data(), rgb.size());
        } else if (comps == 1) {  // no profile could be made: luma
            for (int col = 0; col < g.width; ++col)
                dst[col] = uint8_t(
                    (299 * rgb[size_t(col) * 3] + 587 * rgb[size_t(col) * 3 + 1] + 114 * rgb[size_t(col) * 3 + 2]) /
                    1000);
        } else {
            for (int col = 0; col < g.width; ++col) {
                uint8_t c = 255 - rgb[size_t(col) * 3], m = 255 - rgb[size_t(col) * 3 + 1],
                        y = 255 - rgb[size_t(col) * 3 + 2], k = std::min({c, m, y});
                uint8_t* o = dst + col * 4;
                o[0] = uint8_t(c - k);
                o[1] = uint8_t(m - k);
                o[2] = uint8_t(y - k);
                o[3] = k;
            }
        }
    }
    if (x) cmsDeleteTransform(x);
    if (srgb) cmsCloseProfile(srgb);
    if (own_target && target) cmsCloseProfile(target);
}

}  // namespace

int32_t page_draw_to_memory(PDPage page, CosObj, PDPageDrawParams* params, int32_t) {
    PDPageRec* p = page_checked(page);
    if (!params) raise(kFolioErrBadParameter);
    if (params->size != sizeof(PDPageDrawParams)) raise(kFolioErrBadRecordSize);
    if (params->bitsPerComponent != 8) raise(kFolioErrBadParameter);
    const char* space = atom_string(params->colorSpace);
    int comps = components(space ? space : "");
    Geometry g = geometry(*params);
    size_t stride = ((size_t(g.width) * size_t(comps) * 8 + 31) / 32) * 4;
    size_t need = stride * size_t(g.height);
    if (need > size_t(INT32_MAX)) raise(kFolioErrBadParameter);
    PDDocRec* d = p->doc;
    if (!params->buffer) {
        d->draw_image = guarded([&] { return serialise_page(p->page); });
        return int32_t(need);
    }
    if (params->bufferSize < need) return int32_t(need);
    if (d->draw_image.empty()) d->draw_image = guarded([&] { return serialise_page(p->page); });
    std::string pdf = std::move(d->draw_image);
    d->draw_image.clear();
    const float* f = params->matrix;
    Matrix m{f[0], f[1], f[2], f[3], f[4], f[5]};
    // poppler renders from the page as shown: the default matrix's space.
    FixedMatrix fdef;
    pd_model_table()->PDPageGetDefaultMatrix(page, &fdef);
    Matrix to_user = from_fixed(fdef).inverse();
    int intent = params->renderingIntent ? *params->renderingIntent : 1;
    cairo_surface_t* s = render(pdf, 0, to_user.then(m), g, params->optionDefault != 0);
    convert_rows(s, g, comps, params->profile, intent, static_cast<uint8_t*>(params->buffer), stride);
    cairo_surface_destroy(s);
    return int32_t(need);
}

}  // namespace folio
