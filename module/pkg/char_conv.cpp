#include "pkg/char_conv.h"

#include <windows.h>

#include "pkg/package_exception.h"

namespace pkg::CharConv {

// Each direction asks for the length first, then converts into a buffer of
// that length; the length counts the terminating NUL, which is cut off.

std::u16string FromUtf8(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0) throw PackageException("string is not UTF8");
    std::u16string out(size_t(length), u'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), length) != length)
        throw PackageException("string is not UTF8");
    out.resize(size_t(length) - 1);
    return out;
}

std::string ToUtf8(const char16_t* utf16) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) throw PackageException("string cannot be converted to UTF8");
    std::string out(size_t(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, utf16, -1, out.data(), length, nullptr, nullptr) != length)
        throw PackageException("string cannot be converted to UTF8");
    out.resize(size_t(length) - 1);
    return out;
}

}  // namespace pkg::CharConv
