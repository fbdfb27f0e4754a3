#include "support/file_extension.h"

std::string RemoveExtensionA(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::u16string RemoveExtensionW(const std::u16string& name) {
    size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0) return name;
    return name.substr(0, dot);
}
