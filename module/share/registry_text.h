// Registry reads of the sharing and image-editing features.
#pragma once

#include <string>

#include <windows.h>

// Sets text to the default, then reads root\subkey's string value; true
// only when the key opened and the value was read.
bool RegReadStringValue(HKEY root, LPCWSTR subkey, LPCWSTR name, std::u16string& text, const std::u16string& fallback);
