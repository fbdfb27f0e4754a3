// PDSysFont: system fonts found through fontconfig, measured with FreeType
// and made into simple TrueType fonts (ISO 32000 9.6.3):
//
//   << /Type /Font /Subtype /TrueType /BaseFont /Name /Encoding /WinAnsiEncoding
//      /FirstChar 32 /LastChar 255 /Widths [..] /ToUnicode cmap
//      /FontDescriptor << /FontName /Flags /FontBBox /Ascent /Descent
//                         /CapHeight /ItalicAngle /StemV /FontFile2 file >> >>
//
// A PostScript name that no installed font carries takes the metric-
// compatible font: Times New Roman -> Liberation Serif, Arial -> Liberation
// Sans, Courier New -> Liberation Mono, Calibri -> Carlito, Cambria ->
// Caladea; the name's style suffix picks bold and italic.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <qpdf/QUtil.hh>

#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "pde_object.h"

// The record behind a PDSysFont handle, which is simply its address. find_sys_font() fills in the
// file, index and style from the name, measure() adds the rest, and font_dict() and
// sys_font_attrs() read it afterwards. Metrics are held in thousandths of the em.
struct PDSysFontRec {
    std::string file, ps_name;
    int index = 0;
    bool bold = false, italic = false, fixed_pitch = false;
    // Indexed directly by code. Codes below 32, and codes for which the face has no glyph, keep
    // the initial 0.
    double widths[256] = {};  // WinAnsi codes, glyph units
    double ascent = 0, descent = 0, cap_height = 0, bbox[4] = {};
    double italic_angle = 0;
};

namespace folio {
namespace {

// Guards the live set and the fontconfig calls. find_sys_font() holds it for its whole search, and
// a std::mutex cannot be taken twice by one thread, so nothing called from there may call
// checked().
std::mutex lock;
// The set of handles given out so far. It is allocated once and not deleted, so it still exists
// while other static objects are being destroyed.
std::unordered_set<PDSysFontRec*>& live() {
    static auto* s = new std::unordered_set<PDSysFontRec*>;
    return *s;
}
// Looks the pointer up by value before anyone reads through it, so a null or unknown handle raises
// an error instead of being dereferenced.
PDSysFontRec* checked(PDSysFont f) {
    std::lock_guard g(lock);
    if (!f || !live().count(f)) raise(kFolioErrBadParameter);
    return f;
}

// Reduces a name to lower-case letters and digits so that spelling variants compare alike:
// "TimesNewRomanPS-BoldMT" becomes "timesnewromanpsboldmt", which starts with "timesnewroman" and
// contains "bold".
std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(uint8_t(c))) out += char(std::tolower(uint8_t(c)));
    return out;
}

struct Substitute {
    const char* prefix;  // squeezed PostScript name prefix
    const char* family;
};
// Searched from the top, and the first matching prefix wins. A longer prefix must therefore stand
// before a shorter one it begins with, or it would not be reached if the two ever named different
// families.
const Substitute kSubstitutes[] = {
    {"timesnewroman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"couriernew", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"calibri", "Carlito"},
    {"cambria", "Caladea"},
};

// Asks fontconfig for a pattern; answers the file and face index.
bool match(FcPattern* pattern, std::string& file, int& index) {
    // Both substitution steps have to run before FcFontMatch: they apply the configured aliases
    // and fill in the properties the caller left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // This returns the nearest font rather than an exact one, so a successful match does not prove
    // that the requested family is installed.
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    FcChar8* path = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the found pattern, so it is copied out before that pattern is
        // destroyed below.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        ok = true;
    }
    if (found) FcPatternDestroy(found);
    return ok;
}

// Uses FcFontList, which filters the installed fonts without substitution, so an empty set really
// means that no font has this PostScript name. If several have it, the first one listed is taken.
bool exact_ps_name(const std::string& ps, std::string& file, int& index) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(ps.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, p, os);
    bool ok = false;
    if (set && set->nfont > 0) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[0], FC_FILE, 0, &path) == FcResultMatch) {
            file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(set->fonts[0], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            ok = true;
        }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    return ok;
}

// Opens the face and fills in its metrics, scaled to 1000 units per em: with 2048 units per em, an
// advance of 1139 becomes 1139 * 1000 / 2048 = 556.15, rounded to 556. Answers false if FreeType
// cannot start or cannot open the file.
bool measure(PDSysFontRec& f) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    bool ok = FT_New_Face(lib, f.file.c_str(), f.index, &face) == 0;
    if (ok) {
        const double em = face->units_per_EM ? face->units_per_EM : 1000;
        auto units = [&](double v) { return std::round(v * 1000.0 / em); };
        // The face's own name is stored, so a substituted font reports and writes the name of the
        // substitute, not the one that was asked for.
        if (const char* ps = FT_Get_Postscript_Name(face)) f.ps_name = ps;
        f.ascent = units(face->ascender);
        f.descent = units(face->descender);
        // An estimate from the ascent, not a value read from the font: an ascent of 900 gives 630.
        f.cap_height = f.ascent * 0.7;
        f.bbox[0] = units(face->bbox.xMin);
        f.bbox[1] = units(face->bbox.yMin);
        f.bbox[2] = units(face->bbox.xMax);
        f.bbox[3] = units(face->bbox.yMax);
        f.fixed_pitch = FT_IS_FIXED_WIDTH(face);
        // The style found in the requested name is kept even when the face does not flag it; the
        // face can add a style but not remove one.
        f.bold = f.bold || (face->style_flags & FT_STYLE_FLAG_BOLD);
        f.italic = f.italic || (face->style_flags & FT_STYLE_FLAG_ITALIC);
        if (f.italic) f.italic_angle = -12;
        for (int c = 32; c < 256; ++c) {
            std::string u8 = QUtil::win_ansi_to_utf8(std::string(1, char(c)));
            std::u16string u = utf8_to_utf16(u8);
            FT_UInt glyph = u.empty() ? 0 : FT_Get_Char_Index(face, u[0]);
            // FT_LOAD_NO_SCALE delivers the advance in font units, which is what units() expects
            // and why no character size is set on the face beforehand.
            if (glyph && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0) f.widths[c] = units(face->glyph->advance.x);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return ok;
}

// Bad arguments raise an error, while a font that cannot be found or measured gives a null handle.
// The exact PostScript name is tried first; the substitute table is consulted only when that
// fails.
PDSysFont find_sys_font(const PDEFontAttrs* attrs, size_t size, uint32_t) {
    if (!attrs) raise(kFolioErrBadParameter);
    if (size != sizeof(PDEFontAttrs)) raise(kFolioErrBadRecordSize);
    const char* n = atom_string(attrs->name);
    if (!n || !*n) raise(kFolioErrBadParameter);
    std::string ps = n;
    std::lock_guard g(lock);
    if (!FcInit()) return nullptr;
    auto f = std::make_unique<PDSysFontRec>();
    std::string s = squeeze(ps);
    // Read from the name before any lookup, because the substitute pattern below needs the weight
    // and slant to pick the right face of the family.
    f->bold = s.find("bold") != std::string::npos;
    f->italic = s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos;
    if (!exact_ps_name(ps, f->file, f->index)) {
        const char* family = nullptr;
        for (const auto& sub : kSubstitutes)
            if (s.rfind(sub.prefix, 0) == 0) {
                family = sub.family;
                break;
            }
        if (!family) return nullptr;
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(p, FC_WEIGHT, f->bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(p, FC_SLANT, f->italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        bool ok = match(p, f->file, f->index);
        FcPatternDestroy(p);
        if (!ok) return nullptr;
    }
    if (!measure(*f)) return nullptr;
    // Only a fully measured record leaves the unique_ptr and becomes a live handle; on the earlier
    // returns it is freed.
    PDSysFontRec* r = f.release();
    live().insert(r);
    return r;
}

void sys_font_attrs(PDSysFont font, PDEFontAttrs* out, size_t size) {
    if (!out) raise(kFolioErrBadParameter);
    if (size != sizeof(PDEFontAttrs)) raise(kFolioErrBadRecordSize);
    PDSysFontRec* f = checked(font);
    *out = PDEFontAttrs{};
    out->name = atom(f->ps_name.c_str());
    out->type = atom("TrueType");
    out->encoding = atom("WinAnsiEncoding");
    // Bits of the PDF font descriptor flags: 1 fixed pitch, 32 nonsymbolic, 64 italic, 0x40000
    // force bold. A proportional bold italic gives 32 + 64 + 0x40000 = 0x40060. font_dict() leaves
    // the bold bit out.
    out->flags = (f->fixed_pitch ? 1u : 0u) | 32u | (f->italic ? 64u : 0u) | (f->bold ? 0x40000u : 0u);
    out->fontBBox[0] = int32_t(f->bbox[0]);
    // The vertical order is turned round here: this array runs left, top, right, bottom, while the
    // record holds xMin, yMin, xMax, yMax.
    out->fontBBox[1] = int32_t(f->bbox[3]);
    out->fontBBox[2] = int32_t(f->bbox[2]);
    out->fontBBox[3] = int32_t(f->bbox[1]);
    out->ascent = int16_t(f->ascent);
    out->descent = int16_t(f->descent);
    out->capHeight = int16_t(f->cap_height);
    out->italicAngle = int16_t(f->italic_angle);
    out->firstChar = 32;
    out->lastChar = 255;
}
FolioAtom sys_font_name(PDSysFont font) { return atom(checked(font)->ps_name.c_str()); }

// Writes one bfchar line for each code from 32 to 255 that has a Unicode value, such as "<41>
// <0041>" for A. One UTF-16 unit is enough because the WinAnsi characters all lie below U+10000.
std::string to_unicode_cmap() {
    std::string m =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n";
    std::string body;
    int n = 0;
    for (int c = 32; c < 256; ++c) {
        std::u16string u = utf8_to_utf16(QUtil::win_ansi_to_utf8(std::string(1, char(c))));
        if (u.empty()) continue;
        char line[32];
        std::snprintf(line, sizeof line, "<%02X> <%04X>\n", c, unsigned(u[0]));
        body += line;
        // A CMap block may hold at most 100 entries, so a full one is flushed and a new one begun.
        if (++n == 100) {
            m += "100 beginbfchar\n" + body + "endbfchar\n";
            body.clear();
            n = 0;
        }
    }
    // The count must equal the number of lines that follow. If all 224 codes map, the blocks hold
    // 100, 100 and 24 entries.
    if (n) m += std::to_string(n) + " beginbfchar\n" + body + "endbfchar\n";
    return m + "endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// The font dictionary, its descriptor and ToUnicode map; the font program
// is added when the font is embedded.
QPDFObjectHandle font_dict(PDSysFontRec* f, QPDF* q) {
    std::vector<QPDFObjectHandle> widths;
    // Element 0 belongs to code 32, so this loop has to stay in step with /FirstChar and /LastChar
    // below.
    for (int c = 32; c < 256; ++c) widths.push_back(QPDFObjectHandle::newInteger(int64_t(f->widths[c])));
    std::string name = "/" + (f->ps_name.empty() ? std::string("Font") : f->ps_name);
    auto num = [](double v) { return QPDFObjectHandle::newInteger(int64_t(v)); };
    QPDFObjectHandle desc = QPDFObjectHandle::newDictionary(
        {{"/Type", QPDFObjectHandle::newName("/FontDescriptor")},
         {"/FontName", QPDFObjectHandle::newName(name)},
         {"/Flags", QPDFObjectHandle::newInteger((f->fixed_pitch ? 1 : 0) | 32 | (f->italic ? 64 : 0))},
         {"/FontBBox",
          QPDFObjectHandle::newArray({num(f->bbox[0]), num(f->bbox[1]), num(f->bbox[2]), num(f->bbox[3])})},
         {"/ItalicAngle", num(f->italic_angle)},
         {"/Ascent", num(f->ascent)},
         {"/Descent", num(f->descent)},
         {"/CapHeight", num(f->cap_height)},
         {"/StemV", num(f->bold ? 120 : 80)}});
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary(
        {{"/Type", QPDFObjectHandle::newName("/Font")},
         {"/Subtype", QPDFObjectHandle::newName("/TrueType")},
         {"/BaseFont", QPDFObjectHandle::newName(name)},
         {"/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding")},
         {"/FirstChar", QPDFObjectHandle::newInteger(32)},
         {"/LastChar", QPDFObjectHandle::newInteger(255)},
         {"/Widths", QPDFObjectHandle::newArray(widths)}});
    // Indirect objects and streams need an owning document. Without one the descriptor stays
    // direct and /ToUnicode is left out until embed_sys_font() supplies both.
    if (q) {
        font.replaceKey("/FontDescriptor", q->makeIndirectObject(desc));
        font.replaceKey("/ToUnicode", q->newStream(to_unicode_cmap()));
        return q->makeIndirectObject(font);
    }
    font.replaceKey("/FontDescriptor", desc);
    return font;
}

PDEFont from_sys_font_in_doc(PDSysFont font, uint32_t, CosDoc doc) {
    PDSysFontRec* f = checked(font);
    CosDocRec* d = doc ? cos_doc_checked(doc) : nullptr;
    return guarded([&] {
        auto* r = new PDEFontRec;
        r->doc = d;
        r->dict = font_dict(f, d ? d->qpdf.get() : nullptr);
        // Keeping the path is what marks the font as embeddable: embed_sys_font() reads the
        // program from it later and ignores fonts whose path is empty.
        r->file = f->file;
        return static_cast<PDEFont>(r);
    });
}
PDEFont from_sys_font(PDSysFont font, uint32_t flags) { return from_sys_font_in_doc(font, flags, nullptr); }

PDSysFontHFTRec make() {
    PDSysFontHFTRec t{};
    init_header(t, "PDSysFont", kFolioPublicHFTVersion, kPDSysFontEntryCount);
    t.PDFindSysFont = &find_sys_font;
    t.PDSysFontGetAttrs = &sys_font_attrs;
    t.PDSysFontGetName = &sys_font_name;
    t.PDEFontCreateFromSysFont = &from_sys_font;
    t.PDEFontCreateFromSysFontInDoc = &from_sys_font_in_doc;
    return t;
}

}  // namespace

// Embeds the whole font file as FontFile2 (ISO 32000 9.9); a font made
// outside a document moves into it first.
void embed_sys_font(PDEFontRec* font, CosDocRec* d) {
    // An empty path means the font did not come from a system font, so there is nothing to embed.
    if (font->file.empty()) return;
    QPDF& q = *d->qpdf;
    if (!font->doc) {
        font->doc = d;
        QPDFObjectHandle desc = font->dict.getKey("/FontDescriptor");
        font->dict.replaceKey("/FontDescriptor", q.makeIndirectObject(desc));
        font->dict.replaceKey("/ToUnicode", q.newStream(to_unicode_cmap()));
        // Comes last, since from here on the handle refers to the indirect object that pages will
        // share.
        font->dict = q.makeIndirectObject(font->dict);
    }
    QPDFObjectHandle desc = font->dict.getKey("/FontDescriptor");
    // A font that already carries its program is left alone, so repeated calls do not add a second
    // copy.
    if (!desc.isDictionary() || desc.hasKey("/FontFile2")) return;
    std::ifstream in(font->file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    if (bytes.empty()) raise(kFileErrRead);
    QPDFObjectHandle file = q.newStream(bytes);
    // /Length1 is the length of the TrueType program before any compression, hence the size of the
    // raw file.
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(int64_t(bytes.size())));
    desc.replaceKey("/FontFile2", file);
}

// The standard 14 fonts need no widths in the file (ISO 32000 9.6.2.2);
// their metrics come from the metric-compatible fonts installed here.
bool standard_font_metrics(const std::string& base, const std::u16string (&unicode)[256], double (&widths)[256],
                           double& ascent, double& descent) {
    // Fills the widths from the installed counterpart of a standard font and answers false for
    // other names. Codes without text or glyph keep what the caller put into the array.
    std::string s = squeeze(base);
    const char* family = s.rfind("helvetica", 0) == 0 || s.rfind("arial", 0) == 0 ? "Liberation Sans"
                         : s.rfind("times", 0) == 0                               ? "Liberation Serif"
                         : s.rfind("courier", 0) == 0                             ? "Liberation Mono"
                                                                                  : nullptr;
    if (!family) return false;
    std::string file;
    int index = 0;
    {
        // The lock covers only the fontconfig part; the FreeType work below uses a library
        // instance of its own.
        std::lock_guard g(lock);
        if (!FcInit()) return false;
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        bool bold = s.find("bold") != std::string::npos,
             italic = s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos;
        FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        bool ok = match(p, file, index);
        FcPatternDestroy(p);
        if (!ok) return false;
    }
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    bool ok = FT_New_Face(lib, file.c_str(), index, &face) == 0;
    if (ok) {
        const double em = face->units_per_EM ? face->units_per_EM : 1000;
        ascent = std::round(face->ascender * 1000.0 / em);
        descent = std::round(face->descender * 1000.0 / em);
        for (int c = 0; c < 256; ++c) {
            FT_UInt glyph = unicode[c].empty() ? 0 : FT_Get_Char_Index(face, unicode[c][0]);
            if (glyph && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0)
                widths[c] = std::round(face->glyph->advance.x * 1000.0 / em);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return ok;
}

const PDSysFontHFTRec* pd_sys_font_table() {
    // Built on the first call and shared by later ones, so callers receive the same pointer for
    // the life of the process.
    static const PDSysFontHFTRec t = make();
    return &t;
}

}  // namespace folio
