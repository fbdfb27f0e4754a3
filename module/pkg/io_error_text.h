// The C library's error text for a failed Windows file call. The C runtime
// maps the thread's last Windows error to an errno value when one of its
// wide-path file functions fails; the file layer reports the text of that
// errno, as strerror gives it.
#pragma once

#include <cstdint>
#include <string>

namespace pkg {

int ErrnoFromWin32(uint32_t win32_error);
std::string LastErrorText();

}  // namespace pkg
