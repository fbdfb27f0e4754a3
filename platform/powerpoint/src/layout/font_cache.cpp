#include "powerpoint/layout/font_cache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <hb.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "win/unicode.h"

namespace powerpoint::layout {

namespace {

// The metric-compatible faces Debian ships for the deck fonts PowerPoint
// uses most; symbol fonts go to OpenSymbol, which covers their bullets.
std::string substitute(const std::string& family) {
    static const std::map<std::u16string, std::string> table = {{u"calibri", "Carlito"},
                                                                {u"calibri light", "Carlito"},
                                                                {u"cambria", "Caladea"},
                                                                {u"arial", "Liberation Sans"},
                                                                {u"helvetica", "Liberation Sans"},
                                                                {u"times new roman", "Liberation Serif"},
                                                                {u"courier new", "Liberation Mono"},
                                                                {u"wingdings", "OpenSymbol"},
                                                                {u"symbol", "OpenSymbol"},
                                                                {u"wingdings 2", "OpenSymbol"},
                                                                {u"wingdings 3", "OpenSymbol"}};
    auto it = table.find(win::fold_case(win::to_utf16(family)));
    return it == table.end() ? family : it->second;
}

class FtFace : public Face {
public:
    FtFace(FT_Face f, std::string file, int index, std::string family)
        : face_(f), file_(std::move(file)), index_(index), family_(std::move(family)) {
        double upem = face_->units_per_EM ? face_->units_per_EM : 1000;
        metrics_.ascent = face_->ascender / upem;
        metrics_.descent = -face_->descender / upem;
        metrics_.line_gap = std::max(0.0, face_->height / upem - metrics_.ascent - metrics_.descent);
        upem_ = upem;
    }
    ~FtFace() override {
        if (shaper_) hb_font_destroy(shaper_);
        FT_Done_Face(face_);
    }
    const std::string& file() const override { return file_; }
    int index() const override { return index_; }
    const std::string& family() const override { return family_; }
    bool is_bold() const override { return face_->style_flags & FT_STYLE_FLAG_BOLD; }
    bool is_italic() const override { return face_->style_flags & FT_STYLE_FLAG_ITALIC; }
    FontMetrics metrics() const override { return metrics_; }
    std::uint32_t glyph(char32_t c) const override {
        std::uint32_t g = FT_Get_Char_Index(face_, c);
        // Symbol fonts map their characters into the private-use area at F000.
        if (!g && c < 0x100) g = FT_Get_Char_Index(face_, 0xF000 + c);
        return g;
    }
    bool has(char32_t c) const override { return FT_Get_Char_Index(face_, c) != 0; }
    hb_font_t* shaper() const override {
        std::call_once(shaper_once_, [this] {
            hb_blob_t* blob = hb_blob_create_from_file_or_fail(file_.c_str());
            hb_face_t* face = hb_face_create(blob ? blob : hb_blob_get_empty(), static_cast<unsigned>(index_));
            shaper_ = hb_font_create(face);
            hb_font_set_scale(shaper_, static_cast<int>(upem_), static_cast<int>(upem_));
            hb_face_destroy(face);
            if (blob) hb_blob_destroy(blob);
        });
        return shaper_;
    }
    double units_per_em() const override { return upem_; }
    double advance(std::uint32_t glyph) const override {
        auto it = advances_.find(glyph);
        if (it != advances_.end()) return it->second;
        double a = 0;
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
            a = face_->glyph->advance.x / upem_;
        advances_[glyph] = a;
        return a;
    }
    double kerning(std::uint32_t l, std::uint32_t r) const override {
        if (!FT_HAS_KERNING(face_)) return 0;
        FT_Vector k;
        if (FT_Get_Kerning(face_, l, r, FT_KERNING_UNSCALED, &k)) return 0;
        return k.x / upem_;
    }

private:
    FT_Face face_;
    std::string file_;
    int index_;
    std::string family_;
    FontMetrics metrics_;
    double upem_ = 1000;
    mutable std::map<std::uint32_t, double> advances_;
    mutable std::once_flag shaper_once_;
    mutable hb_font_t* shaper_ = nullptr;
};

}  // namespace

struct FontCache::Impl {
    FT_Library ft = nullptr;
    std::map<std::string, std::unique_ptr<FtFace>> by_file;
    std::map<std::string, FaceMatch> by_request;
    // Faces fallback chose before, by weight and slant (tried first), and the
    // answer for each character fontconfig was asked about.
    std::map<int, std::vector<const FtFace*>> fallbacks;
    std::map<std::pair<char32_t, int>, const FtFace*> fallback_of;

    // fontconfig's faces in order of closeness: the first Noto Sans face that
    // has `c` (the Noto families are drawn for their scripts, and their
    // glyphs' advances are what they are drawn at), else the first that has it.
    const FtFace* face_with(char32_t c, bool bold, bool italic) {
        FcPattern* pat = FcPatternCreate();
        FcCharSet* set = FcCharSetCreate();
        FcCharSetAddChar(set, c);
        FcPatternAddCharSet(pat, FC_CHARSET, set);
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcFontSet* fonts = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
        FcPattern* chosen = nullptr;
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (int i = 0; fonts && i < fonts->nfont && !chosen; ++i) {
                FcPattern* f = fonts->fonts[i];
                FcCharSet* has = nullptr;
                FcChar8* fam = nullptr;
                if (FcPatternGetCharSet(f, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c)) continue;
                const bool noto = FcPatternGetString(f, FC_FAMILY, 0, &fam) == FcResultMatch &&
                                  std::string(reinterpret_cast<char*>(fam)).rfind("Noto Sans", 0) == 0;
                if (pass == 1 || noto) chosen = f;
            }
        }
        const FtFace* out = nullptr;
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int index = 0;
        if (chosen && FcPatternGetString(chosen, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(chosen, FC_INDEX, 0, &index);
            std::string got;
            if (FcPatternGetString(chosen, FC_FAMILY, 0, &fam) == FcResultMatch) got = reinterpret_cast<char*>(fam);
            const FtFace* face = open(reinterpret_cast<char*>(file), index, got);
            if (face && face->has(c)) out = face;
        }
        if (fonts) FcFontSetDestroy(fonts);
        FcCharSetDestroy(set);
        FcPatternDestroy(pat);
        return out;
    }

    const FtFace* open(const std::string& file, int index, const std::string& family) {
        std::string key = file + "#" + std::to_string(index);
        auto it = by_file.find(key);
        if (it != by_file.end()) return it->second.get();
        FT_Face f = nullptr;
        if (FT_New_Face(ft, file.c_str(), index, &f)) return nullptr;
        auto face = std::make_unique<FtFace>(f, file, index, family);
        const FtFace* out = face.get();
        by_file[key] = std::move(face);
        return out;
    }

    // fontconfig's best match, and whether its family is the one asked for.
    const FtFace* match(const std::string& family, bool bold, bool italic, bool* exact) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* m = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        if (!m) return nullptr;
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int index = 0;
        const FtFace* out = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            std::string got;
            if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch) got = reinterpret_cast<char*>(fam);
            *exact = win::equal_no_case(win::to_utf16(got), win::to_utf16(family));
            out = open(reinterpret_cast<char*>(file), index, got);
        }
        FcPatternDestroy(m);
        return out;
    }
};

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {
    FcInit();
    FT_Init_FreeType(&impl_->ft);
}

FontCache::~FontCache() {
    impl_->by_file.clear();
    if (impl_->ft) FT_Done_FreeType(impl_->ft);
}

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

FaceMatch FontCache::find(const std::string& family, bool bold, bool italic) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto it = impl_->by_request.find(key);
    if (it != impl_->by_request.end()) return it->second;
    FaceMatch result;
    bool exact = false;
    std::string want = substitute(family);
    result.face = impl_->match(want, bold, italic, &exact);
    if (!result.face || !exact) {
        bool dummy = false;
        const Face* fallback = impl_->match("Liberation Sans", bold, italic, &dummy);
        if (fallback) result.face = fallback;
        result.fell_back = true;
        std::fprintf(stderr, "warning: font \"%s\" is not installed; using Liberation Sans\n", family.c_str());
    }
    impl_->by_request[key] = result;
    return result;
}

const Face* FontCache::fallback(char32_t c, bool bold, bool italic) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int style = (bold ? 1 : 0) | (italic ? 2 : 0);
    auto& tried = impl_->fallbacks[style];
    for (const FtFace* f : tried)
        if (f->has(c)) return f;
    auto key = std::make_pair(c, style);
    if (auto it = impl_->fallback_of.find(key); it != impl_->fallback_of.end()) return it->second;
    const FtFace* face = impl_->face_with(c, bold, italic);
    impl_->fallback_of[key] = face;
    if (face && std::find(tried.begin(), tried.end(), face) == tried.end()) tried.push_back(face);
    return face;
}

}  // namespace powerpoint::layout
