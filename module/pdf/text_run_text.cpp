/*
 * Turns the bytes of text runs into Unicode and answers questions about scripts and font names.
 * Library calls that may raise run inside FolioErrorFrame, and each function turns an error into
 * its own plain result: -11, false or null. IsSubsetFont applies the name test of IsSubsetFontName
 * to a font's dictionary and then to its first descendant.
 */
#include "pdf/text_run_text.h"

#include <cstring>
#include <initializer_list>
#include <memory>

#include "pdf/folio_tables.h"

namespace {

// Both ends belong to the range.
struct Range {
    char16_t first, last;
};
bool InAny(char16_t u, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges)
        if (u >= r.first && u <= r.last) return true;
    return false;
}

// The ranges do not overlap, so the order of the tests does not affect the result. Units are
// judged singly: each half of a surrogate pair matches no range and gives kScriptOther.
uint32_t ScriptOf(char16_t u) {
    if (InAny(u, {{0x0001, 0x04FF},
                  {0x0530, 0x058F},
                  {0x10A0, 0x10FF},
                  {0x1680, 0x16FF},
                  {0x1E00, 0x204D},
                  {0xFB00, 0xFB17}}))
        return 0;
    if (InAny(u, {{0x0590, 0x074F}, {0x0780, 0x07BF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}})) return kScriptRtl;
    if (InAny(u, {{0x2190, 0x28FF}})) return kScriptSymbols;
    if (InAny(u, {{0x2E80, 0x2EFF}, {0x3100, 0x312F}, {0xA000, 0xA4CF}})) return kScriptYi;
    if (InAny(u, {{0x3040, 0x30FF}, {0x3190, 0x319F}})) return kScriptKana;
    if (InAny(u, {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xAC00, 0xD7AF}})) return kScriptHangul;
    if (InAny(u, {{0x3000, 0x303F}, {0x3200, 0x9FFF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}}))
        return kScriptCjk;
    if (InAny(u, {{0x0900, 0x109F}, {0x1780, 0x17FF}})) return kScriptIndic;
    if (InAny(u, {{0x1800, 0x18AF}})) return kScriptMongolian;
    if (InAny(u, {{0x1200, 0x137F}, {0x13A0, 0x13FF}})) return kScriptEthiopic;
    return kScriptOther;
}

bool BaseFontIsSubset(CosObj dict) {
    CosObj base = CosDictGet(dict, AtomFromString("BaseFont"));
    return CosObjGetType(base) == kCosName && IsSubsetFontName(CosNameValue(base));
}

}  // namespace

int GetTextRunUnicode(std::u16string* out, PDEText text, uint32_t flags, int32_t index) {
    std::u16string result;
    FolioError error = FolioErrorFrame([&] {
        PDFont font = PDFontFromCosObj(PDEFontGetCosObj(PDETextGetFont(text, flags, index)));
        const int32_t length = PDETextGetText(text, flags, index, nullptr);
        auto bytes = std::make_unique<char[]>(size_t(length > 0 ? length : 0) + 2);
        if (length > 0) PDETextGetText(text, flags, index, bytes.get());
        // The first call only asks for the size in bytes. Zero or less is not an error: the
        // function then returns 0 with an empty string.
        const int32_t size = PDFontTranslateToUnicode(font, bytes.get(), length, nullptr, 0);
        if (size <= 0) return;
        auto unicode = std::make_unique<unsigned char[]>(size_t(size) + 2);
        PDFontTranslateToUnicode(font, bytes.get(), length, reinterpret_cast<char*>(unicode.get()), size);
        // The mark is looked for in the translation: the run's own bytes
        // are in the font's encoding and say nothing of it.
        int32_t start = size >= 2 && unicode[0] == 0xFE && unicode[1] == 0xFF ? 2 : 0;
        // Units are big-endian byte pairs: 0x30 0x42 becomes U+3042. An odd last byte is dropped,
        // and a zero unit ends the text.
        for (int32_t i = start; i + 1 < size; i += 2) {
            char16_t u = char16_t(unicode[i] << 8 | unicode[i + 1]);
            if (u == 0) break;
            result.push_back(u);
        }
    });
    // The text is gathered in a local string, so a failure halfway leaves *out as it was.
    if (error) return -11;
    *out = std::move(result);
    return 0;
}

uint32_t ClassifyTextScripts(_bstr_t text) {
    uint32_t bits = 0;
    const char16_t* s = static_cast<const char16_t*>(text);
    // A null string gives 0, as does purely Latin text. "A" followed by U+3042 gives 0 | 0x20, so
    // only kScriptKana is set.
    for (; s && *s; ++s) bits |= ScriptOf(*s);
    return bits;
}

bool IsSubsetFontName(FolioAtom name) {
    const char* s = AtomGetString(name);
    if (!s) return false;
    if (*s == '@') ++s;
    // Eight is six capitals, the plus sign and at least one character of the name. "ABCDEF+Arial"
    // passes, with or without a leading '@'; "ABCDE+Arial" fails because its seventh character is
    // not '+'.
    if (std::strlen(s) < 8 || s[6] != '+') return false;
    for (int i = 0; i < 6; ++i)
        if (s[i] < 'A' || s[i] > 'Z') return false;
    return true;
}

bool IsSubsetFont(PDEFont font) {
    bool subset = false;
    FolioErrorFrame([&] {
        // A font that is not embedded is never reported as a subset, whatever its name.
        if (!PDEFontIsEmbedded(font)) return;
        CosObj dict = PDEFontGetCosObj(font);
        if (BaseFontIsSubset(dict)) {
            subset = true;
            return;
        }
        // A composite font may carry the tag only on its descendant, so that is checked when the
        // font's own name has none.
        CosObj descendants = CosDictGet(dict, AtomFromString("DescendantFonts"));
        if (CosObjGetType(descendants) != kCosArray) return;
        CosObj first = CosArrayGet(descendants, 0);
        subset = CosObjGetType(first) == kCosDict && BaseFontIsSubset(first);
    });
    return subset;
}

char16_t* GetCosNameWide(CosObj object, int16_t format) {
    char16_t* wide = nullptr;
    LSText text = nullptr;
    FolioErrorFrame([&] {
        if (CosObjGetType(object) != kCosName) return;
        const char* name = AtomGetString(CosNameValue(object));
        text = LSTextFromBytes(name, int32_t(std::strlen(name)), LSEncodingUTF8);
        wide = static_cast<char16_t*>(LSTextGetUnicodeCopy(text, format));
    });
    // Destroyed in a frame of its own, since the conversion above may raise after text was
    // created. The wide copy is separate and passes to the caller.
    if (text) FolioErrorFrame([&] { LSTextDestroy(text); });
    return wide;
}
