// The clipboard while the module reads a shape's picture from it: opened
// once, emptied and closed when the scope ends, however it ends.
#pragma once

#include <windows.h>

class OpenedClipboard {
public:
    OpenedClipboard() : open_(OpenClipboard(nullptr) != FALSE) {}
    ~OpenedClipboard() {
        if (!open_) return;
        EmptyClipboard();
        CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return open_; }

    // The format registered as "PNG", 0 when the clipboard holds none.
    UINT FindPngFormat() const {
        const UINT format = RegisterClipboardFormatW(u"PNG");
        return format != 0 && IsClipboardFormatAvailable(format) ? format : 0;
    }

private:
    bool open_;
};
