// LSExtra: text objects, and the UTF conversions the library shares.
#include <qpdf/QUtil.hh>

#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"
#include "win/unicode.h"

// What an LSText points to. References from text_of lead into this record and end with t_destroy.
struct LSTextRec {
    std::u16string text;
};

namespace folio {

// The platform's conversions: ill-formed input becomes U+FFFD both ways.
std::string utf16_to_utf8(const std::u16string& s) { return win::to_utf8(s); }
std::u16string utf8_to_utf16(const std::string& s) { return win::to_utf16(s); }

// The caller owns the new record and releases it through t_destroy.
LSText text_new(std::u16string s) { return new LSTextRec{std::move(s)}; }
const std::u16string& text_of(LSText t) {
    if (!t) raise(kFolioErrBadParameter);
    return t->text;
}

namespace {

// Brings each supported encoding to UTF-16. Null or non-positive length gives empty text before
// the encoding is looked at, so an unknown encoding raises only when there are bytes to convert.
std::u16string from_bytes(const char* bytes, int32_t length, int32_t encoding) {
    if (!bytes || length <= 0) return {};
    std::string raw(bytes, size_t(length));
    switch (encoding) {
        case LSEncodingHost:
            return utf8_to_utf16(QUtil::win_ansi_to_utf8(raw));
        case LSEncodingPDFDoc:
            return utf8_to_utf16(QUtil::pdf_doc_to_utf8(raw));
        case LSEncodingUTF8:
            return utf8_to_utf16(raw);
        case LSEncodingUTF16BE: {
            // Skips a leading byte order mark; without one the bytes are still read as big-endian.
            size_t start = (raw.size() >= 2 && uint8_t(raw[0]) == 0xFE && uint8_t(raw[1]) == 0xFF) ? 2 : 0;
            std::u16string out;
            // Takes whole pairs only: FE FF 00 41 42 gives "A", and the odd last byte is dropped.
            for (size_t i = start; i + 1 < raw.size(); i += 2)
                out += char16_t((uint8_t(raw[i]) << 8) | uint8_t(raw[i + 1]));
            return out;
        }
        default:
            raise(kTextErrBadEncoding);
    }
}

LSText t_new() { return text_new({}); }
LSText t_from_cstring(const char* s) {
    return text_new(s ? from_bytes(s, int32_t(std::strlen(s)), LSEncodingHost) : u"");
}
LSText t_from_bytes(const char* b, int32_t n, int32_t enc) { return text_new(from_bytes(b, n, enc)); }
LSText t_from_wide(const char16_t* w) { return text_new(w ? std::u16string(w) : u""); }
LSText t_from_unicode(const void* data, int32_t format) {
    if (!data) return text_new({});
    switch (format) {
        case LSUnicodeUTF16BE: {
            auto* p = static_cast<const uint8_t*>(data);
            // Steps by pairs up to a zero unit, since single zero bytes are normal in UTF-16: 00
            // 41 00 00 gives n = 2. The data must therefore end with two zero bytes.
            size_t n = 0;
            while (p[n] || p[n + 1]) n += 2;
            return text_new(from_bytes(reinterpret_cast<const char*>(p), int32_t(n), LSEncodingUTF16BE));
        }
        case LSUnicodeUTF16Host:
            return text_new(std::u16string(static_cast<const char16_t*>(data)));
        case LSUnicodeUTF8:
            return text_new(utf8_to_utf16(static_cast<const char*>(data)));
        default:
            raise(kTextErrBadEncoding);
    }
}

void* copy_out(const void* data, size_t n) {
    // malloc(0) may return null, which would be taken for lack of memory, so at least one byte is
    // asked for.
    void* out = std::malloc(n ? n : 1);
    if (!out) raise(kFolioErrNoMemory);
    std::memcpy(out, data, n);
    return out;
}

// Gives a new malloc'd block, ended by a zero of the format's unit size; the record keeps its own
// text.
void* t_unicode_copy(LSText t, int16_t format) {
    const std::u16string& s = text_of(t);
    switch (format) {
        case LSUnicodeUTF16BE: {
            std::string b = "\xFE\xFF";
            for (char16_t c : s) {
                b += char(c >> 8);
                b += char(c & 0xFF);
            }
            // Terminates with one zero UTF-16 unit: "A" comes out as FE FF 00 41 00 00.
            b.append(2, '\0');
            return copy_out(b.data(), b.size());
        }
        case LSUnicodeUTF16Host:
            return copy_out(s.c_str(), (s.size() + 1) * sizeof(char16_t));
        case LSUnicodeUTF8: {
            std::string u = utf16_to_utf8(s);
            return copy_out(u.c_str(), u.size() + 1);
        }
        default:
            raise(kTextErrBadEncoding);
    }
}
char* t_host_copy(LSText t) {
    std::string a;
    // Characters that WinAnsi can't hold become '?'.
    QUtil::utf8_to_win_ansi(utf16_to_utf8(text_of(t)), a, '?');
    return static_cast<char*>(copy_out(a.c_str(), a.size() + 1));
}
// A PDF text string (ISO 32000 7.9.2.2): PDFDocEncoding when it can hold the
// text, else UTF-16BE with its mark.
char* t_pdf_text_copy(LSText t, int32_t* length) {
    std::string out;
    // A false result means some character didn't fit; the text with '?' in it is then replaced by
    // the UTF-16BE form.
    if (!QUtil::utf8_to_pdf_doc(utf16_to_utf8(text_of(t)), out, '?'))
        out = QUtil::utf8_to_utf16(utf16_to_utf8(text_of(t)));
    // The length leaves out the terminator. Callers need it for the UTF-16BE form, whose zero
    // bytes would end a C string early.
    if (length) *length = int32_t(out.size());
    return static_cast<char*>(copy_out(out.c_str(), out.size() + 1));
}
// Counts UTF-16 units, so a character outside the basic plane counts as 2.
int32_t t_length(LSText t) { return int32_t(text_of(t).size()); }
void t_cat(LSText t, LSText tail) {
    // Copied first, so that t and tail may be the same text; a null tail raises before t changes.
    std::u16string add = text_of(tail);
    const_cast<std::u16string&>(text_of(t)) += add;
}
void t_copy(LSText target, LSText source) {
    std::u16string s = text_of(source);
    const_cast<std::u16string&>(text_of(target)) = s;
}
// Replaces the first match only: "aba" with "a" to "x" becomes "xba". Returns false, leaving t as
// it was, when find is empty or absent.
bool t_replace(LSText t, LSText find, LSText replacement) {
    auto& s = const_cast<std::u16string&>(text_of(t));
    const std::u16string& f = text_of(find);
    if (f.empty()) return false;
    size_t at = s.find(f);
    if (at == std::u16string::npos) return false;
    s.replace(at, f.size(), text_of(replacement));
    return true;
}
// Null counts as empty here, where text_of would raise.
bool t_is_empty(LSText t) { return !t || t->text.empty(); }
void t_destroy(LSText t) { delete t; }

LSExtraHFTRec make() {
    LSExtraHFTRec t{};
    // The stubs must go in first: the assignments below overwrite them, and an entry left as a
    // stub raises kFolioErrNotImplemented when called.
    FOLIO_LS_EXTRA_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "LSExtra", kFolioPublicHFTVersion, kLSExtraEntryCount);
    t.LSTextNew = &t_new;
    t.LSTextFromCString = &t_from_cstring;
    t.LSTextFromBytes = &t_from_bytes;
    t.LSTextFromWide = &t_from_wide;
    t.LSTextFromUnicode = &t_from_unicode;
    t.LSTextGetUnicodeCopy = &t_unicode_copy;
    t.LSTextGetHostCopy = &t_host_copy;
    t.LSTextGetPDFTextCopy = &t_pdf_text_copy;
    t.LSTextLength = &t_length;
    t.LSTextCat = &t_cat;
    t.LSTextCopy = &t_copy;
    t.LSTextReplace = &t_replace;
    t.LSTextIsEmpty = &t_is_empty;
    t.LSTextDestroy = &t_destroy;
    return t;
}

}  // namespace

const LSExtraHFTRec* ls_extra_table() {
    // Built on the first call and shared afterwards, so the returned pointer stays valid for the
    // rest of the run.
    static const LSExtraHFTRec t = make();
    return &t;
}

}  // namespace folio
