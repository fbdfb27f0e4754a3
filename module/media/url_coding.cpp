/*
 * Turns BSTR text into UTF-8 bytes, runs one escaping or unescaping step over them and turns the
 * result back into UTF-16. UrlEncodeBstr and UrlDecodeBstr differ only in the step they hand to
 * Recode, which does the strict conversions on both sides and answers any exception with the input
 * text. Working byte by byte is sound because the four escaped characters are ASCII and never
 * occur inside a multi-byte UTF-8 sequence.
 */
#include "media/url_coding.h"

#include <windows.h>

#include <cstring>

#include "win/text.h"

namespace {

// One below the largest int, so that length + 1, with the terminator, still fits the int the
// Windows calls take.
constexpr int kMaxCodedLength = 2147483646;
constexpr DWORD kWideErrInvalidChars = 0x80;  // WC_ERR_INVALID_CHARS
constexpr DWORD kMbErrInvalidChars = 0x8;     // MB_ERR_INVALID_CHARS

bool IsEscaped(unsigned char c) { return c == '%' || c == '&' || c == '+' || c == '='; }

[[noreturn]] void RaiseLastError() {
    DWORD error = GetLastError();
    // A failure that left no error code still has to raise something, hence E_FAIL for 0.
    _com_issue_error(error ? HRESULT_FROM_WIN32(error) : E_FAIL);
}

}  // namespace

std::string PercentEncodeUtf8(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (!IsEscaped(c)) {
            out += ch;
            continue;
        }
        out += '%';
        // High half first: "&" is 0x26 and becomes %26.
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

std::string PercentDecodeUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Two more bytes must follow, so "%2" at the end is copied as it is. Decoded bytes are not
        // looked at again: "%2541" gives "%41", not "A".
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            int high = win::hex_digit_value(bytes[i + 1]);
            int low = win::hex_digit_value(bytes[i + 2]);
            // %00 stays as it stands: a NUL would cut the path short.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // Not an escape: kept, so that encoding and decoding stay inverse.
        out += bytes[i];
    }
    return out;
}

std::string WideToUtf8Strict(const char16_t* text) {
    if (!text || !*text) return std::string();
    size_t length = wcsnlen(text, size_t(kMaxCodedLength));
    if (length >= size_t(kMaxCodedLength)) _com_issue_error(E_INVALIDARG);
    // The terminator is converted too, and the resize below cuts it off again.
    int count = int(length) + 1;
    int size = WideCharToMultiByte(CP_UTF8, kWideErrInvalidChars, text, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) RaiseLastError();
    std::string out(size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, kWideErrInvalidChars, text, count, out.data(), size, nullptr, nullptr) <= 0)
        RaiseLastError();
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::u16string Utf8ToWideStrict(const char* text) {
    if (!text || !*text) return std::u16string();
    size_t length = strnlen(text, size_t(kMaxCodedLength));
    if (length >= size_t(kMaxCodedLength)) _com_issue_error(E_INVALIDARG);
    int count = int(length) + 1;
    int size = MultiByteToWideChar(CP_UTF8, kMbErrInvalidChars, text, count, nullptr, 0);
    if (size <= 0) RaiseLastError();
    std::u16string out(size_t(size), u'\0');
    if (MultiByteToWideChar(CP_UTF8, kMbErrInvalidChars, text, count, out.data(), size) <= 0) RaiseLastError();
    out.resize(wcslen(out.c_str()));
    return out;
}

namespace {

template <class Step>
_bstr_t Recode(const _bstr_t& text, Step step) {
    try {
        const char16_t* wide = static_cast<const char16_t*>(text);
        std::string bytes = step(WideToUtf8Strict(wide ? wide : u""));
        return _bstr_t(Utf8ToWideStrict(bytes.c_str()).c_str());
    } catch (...) {
        // Also reached when decoding yields bytes that are not UTF-8: "%FF" comes back as "%FF".
        return text;
    }
}

}  // namespace

_bstr_t UrlEncodeBstr(_bstr_t text) { return Recode(text, PercentEncodeUtf8); }

_bstr_t UrlDecodeBstr(_bstr_t text) { return Recode(text, PercentDecodeUtf8); }
