/*
 * Turns a PDF font dictionary into a FontInfo that tells how a string splits into character codes,
 * how wide a code is and which Unicode text it stands for. font_info() drives the reading: it
 * takes the composite or the simple path, lays the ToUnicode map over the result and, for an
 * indirect font with a document, keeps it in that document's font_cache. After that, split() cuts
 * the bytes into codes, and width() and unicode() look those codes up. Missing or mistyped entries
 * in the dictionary generally fall back to defaults instead of raising an error.
 */
#include "pde_font.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include <cstring>
#include <unordered_map>

namespace folio {
namespace {

double number(QPDFObjectHandle h, double fallback) { return h.isNumber() ? h.getNumericValue() : fallback; }

// Packs up to four bytes big-endian, so <0141> becomes 0x141; further bytes are ignored. The
// length is lost, so <41> and <0041> give the same code, and codespace ranges store their byte
// count separately.
uint32_t code_of(const std::string& s) {
    uint32_t v = 0;
    for (size_t i = 0; i < s.size() && i < 4; ++i) v = (v << 8) | uint8_t(s[i]);
    return v;
}
// Takes the bytes in pairs; an odd byte at the end is dropped.
std::u16string utf16be(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out += char16_t((uint8_t(s[i]) << 8) | uint8_t(s[i + 1]));
    return out;
}
// Gives the nth target of a bfrange by raising only the last UTF-16 unit: "A" plus 2 is "C". An
// empty target stays empty.
std::u16string plus(std::u16string s, uint32_t n) {
    if (!s.empty()) s.back() = char16_t(s.back() + n);
    return s;
}

// A CMap (ISO 32000 9.7.5, 9.10.3): codespace ranges and the bf mappings of
// a ToUnicode map. Anything else in it is skipped.
void read_cmap(const std::string& data, FontInfo& f, bool unicode) {
    // With unicode false the data is the font's /Encoding CMap and its codespace ranges are taken.
    // With unicode true it is the ToUnicode map, whose codespace serves a composite font only when
    // /Encoding supplied none.
    auto input = std::make_shared<BufferInputSource>("cmap", data);
    QPDFTokenizer tok;
    tok.allowEOF();
    std::vector<QPDFTokenizer::Token> args;
    std::string section;
    int guard = 0;
    // Bounds the number of tokens read, so huge or malformed data cannot hold the loop
    // indefinitely.
    while (++guard < 2000000) {
        QPDFTokenizer::Token t = tok.readToken(input, "cmap", true);
        auto type = t.getType();
        if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad) break;
        if (type == QPDFTokenizer::tt_word) {
            const std::string& w = t.getValue();
            if (w == "begincodespacerange" || w == "beginbfchar" || w == "beginbfrange")
                section = w;
            else if (w.rfind("end", 0) == 0)
                section.clear();
            // Operands collected before a keyword never carry over, so an incomplete pair at the
            // end of one section cannot shift the entries of the next.
            args.clear();
            continue;
        }
        if (section.empty()) continue;
        args.push_back(t);
        if (section == "begincodespacerange" && args.size() == 2) {
            if (args[0].getType() == QPDFTokenizer::tt_string && args[1].getType() == QPDFTokenizer::tt_string) {
                int n = int(args[0].getValue().size());
                if (n >= 1 && n <= 4 && !unicode)
                    f.codespace.push_back({n, code_of(args[0].getValue()), code_of(args[1].getValue())});
                if (n >= 1 && n <= 4 && unicode && f.composite && f.codespace.empty())
                    f.codespace.push_back({n, code_of(args[0].getValue()), code_of(args[1].getValue())});
            }
            args.clear();
        } else if (section == "beginbfchar" && args.size() == 2) {
            if (args[0].getType() == QPDFTokenizer::tt_string && args[1].getType() == QPDFTokenizer::tt_string)
                f.to_unicode[code_of(args[0].getValue())] = utf16be(args[1].getValue());
            args.clear();
        } else if (section == "beginbfrange") {
            // The third operand opens an array, so tokens go on collecting until its closing
            // bracket arrives.
            if (args.size() == 3 && args[2].getType() == QPDFTokenizer::tt_array_open) continue;
            if (args.size() >= 3 && args[2].getType() == QPDFTokenizer::tt_array_open) {
                if (args.back().getType() != QPDFTokenizer::tt_array_close) continue;
                uint32_t lo = code_of(args[0].getValue());
                // Index 3 is the first element after the bracket, and the last token is the
                // closing bracket. <41> <43> [<0061> <0062> <0063>] maps 0x41 to a, 0x42 to b and
                // 0x43 to c.
                for (size_t i = 3; i + 1 < args.size() && i - 3 < 65536; ++i)
                    f.to_unicode[lo + uint32_t(i - 3)] = utf16be(args[i].getValue());
                args.clear();
            } else if (args.size() == 3) {
                uint32_t lo = code_of(args[0].getValue()), hi = code_of(args[1].getValue());
                std::u16string dst = utf16be(args[2].getValue());
                // <20> <22> <0041> maps 0x20 to A, 0x21 to B and 0x22 to C. The cap of 65536
                // entries keeps a range with a huge upper bound from filling memory.
                for (uint32_t c = lo; c <= hi && c - lo < 65536; ++c) f.to_unicode[c] = plus(dst, c - lo);
                args.clear();
            }
        }
    }
}

// A missing or undecodable stream gives empty text, which read_cmap() treats as a map without
// entries, so the font stays usable.
std::string stream_text(QPDFObjectHandle s) {
    if (!s.isStream()) return {};
    try {
        auto b = s.getStreamData(qpdf_dl_generalized);
        return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    } catch (...) {
        return {};
    }
}

// Overwrites only what the descriptor states; the ascent, descent and box otherwise keep their
// present values. Without a descriptor nothing changes.
void read_descriptor(QPDFObjectHandle d, FontInfo& f) {
    if (!d.isDictionary()) return;
    f.ascent = number(d.getKey("/Ascent"), f.ascent);
    f.descent = number(d.getKey("/Descent"), f.descent);
    f.missing_width = number(d.getKey("/MissingWidth"), 0);
    if (d.getKey("/Flags").isInteger()) f.flags = int32_t(d.getKey("/Flags").getIntValue());
    QPDFObjectHandle b = d.getKey("/FontBBox");
    if (b.isArray() && b.getArrayNItems() == 4)
        for (int i = 0; i < 4; ++i) f.bbox[i] = number(b.getArrayItem(i), f.bbox[i]);
    f.embedded = d.hasKey("/FontFile") || d.hasKey("/FontFile2") || d.hasKey("/FontFile3");
}

// The base encodings of simple fonts (ISO 32000 annex D). StandardEncoding
// differs from WinAnsi in the printable ASCII range only by its quotes.
void base_encoding(const std::string& name, FontInfo& f) {
    for (int c = 0; c < 256; ++c) {
        std::string byte(1, char(c));
        std::string u8;
        // An unrecognised name ends up in the last branch and is read as WinAnsi from 0x20
        // upwards.
        if (name == "MacRomanEncoding")
            u8 = QUtil::mac_roman_to_utf8(byte);
        else if (name == "PDFDocEncoding")
            u8 = QUtil::pdf_doc_to_utf8(byte);
        else if (name == "WinAnsiEncoding" || c >= 0x20)
            u8 = QUtil::win_ansi_to_utf8(byte);
        // Control codes get no text, whichever encoding was named.
        if (c < 0x20) u8.clear();
        f.simple_unicode[c] = utf8_to_utf16(u8);
    }
    if (name == "StandardEncoding") {
        f.simple_unicode[0x27] = u"\u2019";
        f.simple_unicode[0x60] = u"\u2018";
    }
}

void read_simple(QPDFObjectHandle font, FontInfo& f) {
    f.codespace = {{1, 0, 0xFF}};
    QPDFObjectHandle enc = font.getKey("/Encoding");
    // The encoding assumed when the font names none. encoding_name below stays empty in that case,
    // so it records what the file said, not what was assumed.
    std::string base = f.subtype == "TrueType" ? "WinAnsiEncoding" : "StandardEncoding";
    if (enc.isName())
        base = enc.getName().substr(1);
    else if (enc.isDictionary() && enc.getKey("/BaseEncoding").isName())
        base = enc.getKey("/BaseEncoding").getName().substr(1);
    f.encoding_name = enc.isName() ? base : (enc.isDictionary() ? "Custom" : "");
    base_encoding(base, f);
    if (enc.isDictionary() && enc.getKey("/Differences").isArray()) {
        // In [65 /eacute /egrave], the number sets the position, so 65 becomes U+00E9 and 66
        // becomes U+00E8. A name that cannot be translated keeps the base character but still uses
        // up its code.
        int code = 0;
        for (QPDFObjectHandle item : enc.getKey("/Differences").aitems()) {
            if (item.isInteger())
                code = int(item.getIntValue());
            else if (item.isName() && code >= 0 && code < 256) {
                std::u16string u = glyph_name_unicode(item.getName().substr(1));
                if (!u.empty()) f.simple_unicode[code] = u;
                ++code;
            }
        }
    }
    QPDFObjectHandle first = font.getKey("/FirstChar"), w = font.getKey("/Widths");
    f.first_char = first.isInteger() ? int(first.getIntValue()) : 0;
    if (w.isArray()) {
        int i = 0;
        // With /FirstChar 32 and /Widths [278 333], code 32 gets 278, code 33 gets 333 and
        // last_char becomes 33.
        for (QPDFObjectHandle x : w.aitems()) f.widths[uint32_t(f.first_char + i++)] = number(x, 0);
        f.last_char = f.first_char + i - 1;
    }
    read_descriptor(font.getKey("/FontDescriptor"), f);
    // Has to follow read_descriptor(), which is what sets missing_width.
    f.default_width = f.missing_width;
    if (!w.isArray()) {
        double widths[256] = {};
        // The glyphs are looked up by Unicode value, so this must come after /Differences has been
        // applied. It also replaces the ascent and descent. Codes without a positive width are
        // left to default_width.
        if (standard_font_metrics(f.base_font, f.simple_unicode, widths, f.ascent, f.descent))
            for (uint32_t c = 0; c < 256; ++c)
                if (widths[c] > 0) f.widths[c] = widths[c];
    }
}

void read_composite(QPDFObjectHandle font, FontInfo& f) {
    f.composite = true;
    QPDFObjectHandle enc = font.getKey("/Encoding");
    if (enc.isName()) {
        f.encoding_name = enc.getName().substr(1);
        // Names of vertical CMaps end in "-V", as in Identity-V.
        f.vertical = f.encoding_name.size() > 2 && f.encoding_name.compare(f.encoding_name.size() - 2, 2, "-V") == 0;
        f.codespace = {{2, 0, 0xFFFF}};
    } else if (enc.isStream()) {
        f.encoding_name = "Custom";
        read_cmap(stream_text(enc), f, false);
        QPDFObjectHandle wm = enc.getDict().getKey("/WMode");
        f.vertical = wm.isInteger() && wm.getIntValue() == 1;
    }
    QPDFObjectHandle kids = font.getKey("/DescendantFonts");
    QPDFObjectHandle cid = kids.isArray() && kids.getArrayNItems() > 0 ? kids.getArrayItem(0) : QPDFObjectHandle();
    if (!cid.isDictionary()) return;
    // 1000 is the default the PDF format gives for /DW.
    f.default_width = number(cid.getKey("/DW"), 1000);
    read_descriptor(cid.getKey("/FontDescriptor"), f);
    // /W: c [w1 w2 ...] or c_first c_last w (ISO 32000 9.7.4.3).
    QPDFObjectHandle w = cid.getKey("/W");
    if (!w.isArray()) return;
    int n = w.getArrayNItems();
    // For [1 [500 600] 10 12 700], code 1 gets 500 and 2 gets 600, then 10 to 12 get 700; i
    // advances by 2 and then by 3. A malformed entry ends the loop and the widths read so far
    // remain.
    for (int i = 0; i < n;) {
        QPDFObjectHandle a = w.getArrayItem(i);
        if (!a.isInteger()) break;
        uint32_t c = uint32_t(a.getIntValue());
        QPDFObjectHandle b = i + 1 < n ? w.getArrayItem(i + 1) : QPDFObjectHandle::newNull();
        if (b.isArray()) {
            uint32_t k = 0;
            for (QPDFObjectHandle x : b.aitems()) f.widths[c + k++] = number(x, f.default_width);
            i += 2;
        } else if (b.isInteger() && i + 2 < n) {
            uint32_t last = uint32_t(b.getIntValue());
            double width = number(w.getArrayItem(i + 2), f.default_width);
            for (uint32_t k = c; k <= last && k - c < 65536; ++k) f.widths[k] = width;
            i += 3;
        } else {
            break;
        }
    }
}

}  // namespace

// Takes ranges 00-80 (one byte) and 8140-FEFE (two bytes) as an example: 41 matches at length 1,
// while 81 40 fails there and matches at length 2 as 0x8140.
int FontInfo::code_length(const uint8_t* p, size_t left) const {
    if (!composite) return 1;
    // The shortest codespace range the bytes fall into (ISO 32000 9.7.6.2).
    for (int n = 1; n <= 4 && size_t(n) <= left; ++n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
        for (const Range& r : codespace)
            if (r.bytes == n && v >= r.lo && v <= r.hi) return n;
    }
    // No range fits, so the length of the first range is used, or 2 without any, cut to the bytes
    // that remain so a truncated string is not read past its end.
    int fallback = codespace.empty() ? 2 : codespace.front().bytes;
    return int(std::min<size_t>(size_t(fallback), left));
}

std::vector<FontInfo::Code> FontInfo::split(const std::string& bytes) const {
    std::vector<Code> out;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        // At least one byte is consumed each time, so the loop always ends. The entry records the
        // code, its offset in the string and its byte length.
        int n = std::max(1, code_length(p + i, bytes.size() - i));
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) v = (v << 8) | p[i + size_t(k)];
        out.push_back({v, i, n});
        i += size_t(n);
    }
    return out;
}

double FontInfo::width(uint32_t code) const {
    // The flat table answers for simple fonts without a map lookup, but only once font_info() has
    // filled it and set the flag.
    if (code < 256 && byte_widths_ready) return byte_widths[code];
    auto it = widths.find(code);
    return it != widths.end() ? it->second : default_width;
}

std::u16string FontInfo::unicode(uint32_t code) const {
    // The ToUnicode map takes precedence over the encoding. A composite font has no second source,
    // so an unmapped code gives empty text.
    auto it = to_unicode.find(code);
    if (it != to_unicode.end()) return it->second;
    if (!composite && code < 256) return simple_unicode[code];
    return {};
}

std::shared_ptr<const FontInfo> font_info(QPDFObjectHandle font, CosDocRec* doc) {
    // Only an indirect font has an object number that identifies it, so a direct one is read anew
    // on every call.
    if (doc && font.isIndirect()) {
        auto it = doc->font_cache.find(font.getObjGen());
        if (it != doc->font_cache.end()) return std::static_pointer_cast<const FontInfo>(it->second);
    }
    auto f = std::make_shared<FontInfo>();
    if (font.isDictionary()) {
        if (font.getKey("/BaseFont").isName()) f->base_font = font.getKey("/BaseFont").getName().substr(1);
        if (font.getKey("/Subtype").isName()) f->subtype = font.getKey("/Subtype").getName().substr(1);
        if (f->subtype == "Type0")
            read_composite(font, *f);
        else
            read_simple(font, *f);
        if (f->subtype == "Type3") {
            f->embedded = true;
            QPDFObjectHandle m = font.getKey("/FontMatrix");
            // The first matrix element converts glyph space to text space. A zero would make every
            // width vanish, so the existing scale is kept instead.
            if (m.isArray() && m.getArrayNItems() == 6 && m.getArrayItem(0).isNumber() &&
                m.getArrayItem(0).getNumericValue() != 0)
                f->glyph_scale = m.getArrayItem(0).getNumericValue();
            // A Type 3 font's box is in glyph space too; ascent and descent
            // (kept in thousandths of text space) follow it.
            QPDFObjectHandle b = font.getKey("/FontBBox");
            if (b.isArray() && b.getArrayNItems() == 4 && b.getArrayItem(1).isNumber() &&
                b.getArrayItem(3).isNumber()) {
                // Uses the scale set just above: at 0.01, a box from -20 to 80 gives an ascent of
                // 800 and a descent of -200.
                f->ascent = b.getArrayItem(3).getNumericValue() * f->glyph_scale * 1000;
                f->descent = b.getArrayItem(1).getNumericValue() * f->glyph_scale * 1000;
            }
        }
        // Runs after the composite or simple reading, because read_cmap() checks composite and
        // codespace and its entries replace any mappings left by an encoding CMap.
        read_cmap(stream_text(font.getKey("/ToUnicode")), *f, true);
    } else {
        f->codespace = {{1, 0, 0xFF}};
        base_encoding("StandardEncoding", *f);
    }
    if (!f->composite) {
        // width() must still take its answers from the map here, so the ready flag is set only
        // after the loop.
        for (uint32_t c = 0; c < 256; ++c) f->byte_widths[c] = f->width(c);
        f->byte_widths_ready = true;
    }
    if (doc && font.isIndirect()) doc->font_cache[font.getObjGen()] = f;
    return f;
}

std::u16string glyph_name_unicode(const std::string& name) {
    static const std::unordered_map<std::string, char16_t> names = {
        {"space", 0x20},
        {"exclam", 0x21},
        {"quotedbl", 0x22},
        {"numbersign", 0x23},
        {"dollar", 0x24},
        {"percent", 0x25},
        {"ampersand", 0x26},
        {"quotesingle", 0x27},
        {"quoteright", 0x2019},
        {"parenleft", 0x28},
        {"parenright", 0x29},
        {"asterisk", 0x2A},
        {"plus", 0x2B},
        {"comma", 0x2C},
        {"hyphen", 0x2D},
        {"minus", 0x2212},
        {"period", 0x2E},
        {"slash", 0x2F},
        {"zero", 0x30},
        {"one", 0x31},
        {"two", 0x32},
        {"three", 0x33},
        {"four", 0x34},
        {"five", 0x35},
        {"six", 0x36},
        {"seven", 0x37},
        {"eight", 0x38},
        {"nine", 0x39},
        {"colon", 0x3A},
        {"semicolon", 0x3B},
        {"less", 0x3C},
        {"equal", 0x3D},
        {"greater", 0x3E},
        {"question", 0x3F},
        {"at", 0x40},
        {"bracketleft", 0x5B},
        {"backslash", 0x5C},
        {"bracketright", 0x5D},
        {"asciicircum", 0x5E},
        {"underscore", 0x5F},
        {"grave", 0x60},
        {"quoteleft", 0x2018},
        {"braceleft", 0x7B},
        {"bar", 0x7C},
        {"braceright", 0x7D},
        {"asciitilde", 0x7E},
        {"bullet", 0x2022},
        {"endash", 0x2013},
        {"emdash", 0x2014},
        {"quotedblleft", 0x201C},
        {"quotedblright", 0x201D},
        {"quotesinglbase", 0x201A},
        {"quotedblbase", 0x201E},
        {"ellipsis", 0x2026},
        {"Euro", 0x20AC},
        {"trademark", 0x2122},
        {"copyright", 0xA9},
        {"registered", 0xAE},
        {"degree", 0xB0},
        {"nbspace", 0xA0},
        {"section", 0xA7},
        {"paragraph", 0xB6},
        {"dagger", 0x2020},
        {"daggerdbl", 0x2021},
        {"fi", 0xFB01},
        {"fl", 0xFB02},
        {"ff", 0xFB00},
        {"ffi", 0xFB03},
        {"ffl", 0xFB04},
        {"periodcentered", 0xB7},
        {"multiply", 0xD7},
        {"divide", 0xF7},
        {"germandbls", 0xDF},
        {"adieresis", 0xE4},
        {"odieresis", 0xF6},
        {"udieresis", 0xFC},
        {"Adieresis", 0xC4},
        {"Odieresis", 0xD6},
        {"Udieresis", 0xDC},
        {"eacute", 0xE9},
        {"egrave", 0xE8},
        {"agrave", 0xE0},
        {"ccedilla", 0xE7},
    };
    // A single letter names itself, which is why the table holds no plain letters.
    if (name.size() == 1 && std::isalpha(uint8_t(name[0]))) return std::u16string(1, char16_t(name[0]));
    auto it = names.find(name);
    if (it != names.end()) return std::u16string(1, it->second);
    // Accepts upper-case hex digits only and requires the full length. On failure out may hold a
    // partial value, which the callers below do not use.
    auto hex = [](const std::string& s, size_t from, size_t len, uint32_t& out) {
        if (s.size() < from + len) return false;
        out = 0;
        for (size_t i = from; i < from + len; ++i) {
            char c = s[i];
            int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (v < 0) return false;
            out = out * 16 + uint32_t(v);
        }
        return true;
    };
    uint32_t v;
    if (name.rfind("uni", 0) == 0 && name.size() == 7 && hex(name, 3, 4, v)) return std::u16string(1, char16_t(v));
    if (name.rfind("u", 0) == 0 && (name.size() == 5 || name.size() == 7) && hex(name, 1, name.size() - 1, v)) {
        if (v < 0x10000) return std::u16string(1, char16_t(v));
        if (v <= 0x10FFFF) {
            // Splits a value above U+FFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which gives 0xD83D and 0xDE00.
            v -= 0x10000;
            return {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
        }
    }
    // An empty result means the name is unknown, which read_simple() takes as the sign to keep the
    // base encoding's character.
    return {};
}

}  // namespace folio
