#include "share/uri_escape.h"

#include <cstring>

namespace {

bool kept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!'()*+,-.[]_", c) != nullptr;
}

}  // namespace

int EscapeUri(const char* input, size_t length, char* output, size_t* size, int) {
    if (!size) return kEscapeNoSize;
    static const char* hex = "0123456789ABCDEF";
    const size_t room = output ? *size : 0;
    size_t written = 0;
    auto put = [&](char c) {
        if (written < room) output[written] = c;
        ++written;
    };
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(input[i]);
        if (kept(c)) {
            put(char(c));
            continue;
        }
        put('%');
        put(hex[c >> 4]);
        put(hex[c & 15]);
    }
    *size = written;
    return !output || written > room ? kEscapeBufferTooSmall : kEscapeDone;
}

void EscapeUriToString(const std::string& text, std::string& out) {
    size_t size = 0;
    EscapeUri(text.data(), text.size(), nullptr, &size, 0);
    std::string escaped(size, '\0');
    if (EscapeUri(text.data(), text.size(), escaped.data(), &size, 0) == kEscapeDone) out += escaped;
}
