// Usage: scribex_window_fixture <class> <title> <message name>
// Exit codes name the first check that failed (0: all passed).
#include <unistd.h>

#include <string>

#include "windows.h"

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    std::u16string cls = win::to_utf16(argv[1]), title = win::to_utf16(argv[2]), name = win::to_utf16(argv[3]);
    HWND hwnd = FindWindowW(cls.c_str(), nullptr);
    if (!hwnd || FindWindowW(nullptr, title.c_str()) != hwnd) return 2;
    WCHAR text[64] = {};
    if (GetWindowTextW(hwnd, text, 64) != int(title.size()) || title != text) return 3;
    if (GetClassNameW(hwnd, text, 64) != int(cls.size()) || cls != text) return 4;
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(hwnd, &pid) || pid != DWORD(getppid())) return 5;
    UINT message = RegisterWindowMessageW(name.c_str());
    if (!PostMessageW(hwnd, message, message, 4242)) return 6;
    if (SendMessageW(hwnd, WM_APP + 7, 6, 0) != 42) return 7;
    return 0;
}
