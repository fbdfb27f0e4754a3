// PDModel's font entries: a font as its Cos dictionary, and the Unicode
// text of its codes.
#include <cstring>

#include "pd_doc.h"
#include "pde_font.h"

namespace folio {
namespace {

QPDFObjectHandle font_dict(PDFont f) {
    QPDFObjectHandle h = handle_of(f.cos);
    if (!h.isDictionary()) raise(kCosErrBadType);
    return h;
}

PDFont font_from_cos(CosObj dict) {
    font_dict(PDFont{dict});
    return PDFont{dict};
}
CosObj font_cos(PDFont f) { return f.cos; }
bool font_embedded(PDFont f) {
    QPDFObjectHandle d = font_dict(f);
    return guarded([&] { return font_info(d, doc_of(f.cos))->embedded; });
}

// Answers the bytes of the UTF-16BE text (no byte order mark, no
// terminator); copies it when out has room for all of it.
int32_t font_to_unicode(PDFont f, const char* bytes, int32_t length, char* out, int32_t out_size) {
    if ((!bytes && length > 0) || length < 0) raise(kFolioErrBadParameter);
    QPDFObjectHandle d = font_dict(f);
    std::string be = guarded([&] {
        auto info = font_info(d, doc_of(f.cos));
        std::string text;
        for (const auto& c : info->split(std::string(bytes ? bytes : "", size_t(length))))
            for (char16_t u : info->unicode(c.code)) {
                text += char(u >> 8);
                text += char(u & 0xFF);
            }
        return text;
    });
    if (out && out_size >= int32_t(be.size())) std::memcpy(out, be.data(), be.size());
    return int32_t(be.size());
}

}  // namespace

void fill_pd_model_fonts(PDModelHFTRec& t) {
    t.PDFontFromCosObj = &font_from_cos;
    t.PDFontGetCosObj = &font_cos;
    t.PDFontIsEmbedded = &font_embedded;
    t.PDFontTranslateToUnicode = &font_to_unicode;
}

}  // namespace folio
