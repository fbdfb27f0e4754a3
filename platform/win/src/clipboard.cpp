// The process's clipboard: formats in the order they were set, each with the
// handle the clipboard owns, plus the formats it can make from them.
#include "win/clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "message_atoms.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/unicode.h"
#include "window_table.h"

namespace {

struct Entry {
    UINT format;
    HANDLE data;  // null: not rendered yet (delayed rendering) and never will be here
    bool synthesized;
};

struct Clipboard {
    std::recursive_mutex mutex;
    bool open = false;
    DWORD open_thread = 0;
    HWND open_window = nullptr;
    HWND owner = nullptr;
    std::vector<Entry> entries;
    DWORD sequence = 1;
};

Clipboard& clipboard() {
    static Clipboard* c = new Clipboard;
    return *c;
}

bool is_gdi_format(UINT format) {
    return format == CF_BITMAP || format == CF_ENHMETAFILE || format == CF_PALETTE ||
           (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}

void free_data(UINT format, HANDLE data) {
    if (!data) return;
    if (format == CF_ENHMETAFILE)
        DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
    else if (is_gdi_format(format))
        DeleteObject(data);
    else if (!(format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST))
        GlobalFree(data);
}

Entry* find(Clipboard& c, UINT format) {
    for (Entry& e : c.entries)
        if (e.format == format) return &e;
    return nullptr;
}

// The formats one stored format gives without being set.
std::vector<UINT> synthesized_from(UINT format) {
    switch (format) {
        case CF_BITMAP:
            return {CF_DIB, CF_DIBV5};
        case CF_DIB:
            return {CF_BITMAP, CF_DIBV5};
        case CF_DIBV5:
            return {CF_BITMAP, CF_DIB};
        case CF_UNICODETEXT:
            return {CF_TEXT, CF_OEMTEXT};
        case CF_TEXT:
            return {CF_UNICODETEXT, CF_OEMTEXT};
        default:
            return {};
    }
}

// Every format the clipboard can give, in enumeration order: the stored
// ones first, then those made from them.
std::vector<UINT> available(const Clipboard& c) {
    std::vector<UINT> out;
    for (const Entry& e : c.entries)
        if (!e.synthesized) out.push_back(e.format);
    for (const Entry& e : c.entries) {
        if (e.synthesized) continue;
        for (UINT f : synthesized_from(e.format))
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
    return out;
}

// Windows-1252 for the text conversions.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char to_ansi(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return char(0x80 + i);
    return '?';
}

char16_t from_ansi(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c); }

HGLOBAL text_to_ansi(HGLOBAL wide) {
    auto* p = static_cast<const char16_t*>(GlobalLock(wide));
    if (!p) return nullptr;
    size_t units = GlobalSize(wide) / 2;
    std::string s;
    for (size_t i = 0; i < units && p[i]; ++i) s += to_ansi(p[i]);
    GlobalUnlock(wide);
    return win::memory::global_from_bytes(s.c_str(), s.size() + 1);
}

HGLOBAL text_to_wide(HGLOBAL ansi) {
    auto* p = static_cast<const unsigned char*>(GlobalLock(ansi));
    if (!p) return nullptr;
    size_t n = GlobalSize(ansi);
    std::u16string s;
    for (size_t i = 0; i < n && p[i]; ++i) s += from_ansi(p[i]);
    GlobalUnlock(ansi);
    return win::memory::global_from_bytes(s.c_str(), (s.size() + 1) * 2);
}

// A packed DIB with a BITMAPV5HEADER from one with an info header.
HGLOBAL dib_to_v5(HGLOBAL dib) {
    auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
    if (!p) return nullptr;
    size_t size = GlobalSize(dib);
    HGLOBAL out = nullptr;
    BITMAPINFOHEADER h;
    if (size >= sizeof h) {
        std::memcpy(&h, p, sizeof h);
        size_t skip = h.biSize + (h.biSize == 40 && h.biCompression == BI_BITFIELDS ? 12 : 0);
        if (h.biSize >= 40 && skip <= size) {
            BITMAPV5HEADER v5{};
            std::memcpy(&v5, &h, sizeof h);
            v5.bV5Size = sizeof v5;
            if (h.biCompression == BI_BITFIELDS) std::memcpy(&v5.bV5RedMask, p + 40, 12);
            v5.bV5CSType = 0x73524742;  // LCS_sRGB
            v5.bV5Intent = 4;           // LCS_GM_IMAGES
            std::vector<uint8_t> bytes(sizeof v5 + size - skip);
            std::memcpy(bytes.data(), &v5, sizeof v5);
            std::memcpy(bytes.data() + sizeof v5, p + skip, size - skip);
            out = win::memory::global_from_bytes(bytes.data(), bytes.size());
        }
    }
    GlobalUnlock(dib);
    return out;
}

HBITMAP dib_to_bitmap(HGLOBAL dib) {
    auto* p = GlobalLock(dib);
    if (!p) return nullptr;
    HBITMAP b = win::gdi::bitmap_from_packed_dib(p, GlobalSize(dib));
    GlobalUnlock(dib);
    return b;
}

HANDLE synthesize(Clipboard& c, UINT format) {
    auto stored = [&](UINT f) -> HANDLE {
        Entry* e = find(c, f);
        return e && !e->synthesized ? e->data : nullptr;
    };
    switch (format) {
        case CF_DIB:
            if (HANDLE b = stored(CF_BITMAP)) return win::gdi::packed_dib_from_bitmap(static_cast<HBITMAP>(b));
            if (HANDLE v5 = stored(CF_DIBV5)) {
                HBITMAP b = dib_to_bitmap(v5);
                HGLOBAL d = b ? win::gdi::packed_dib_from_bitmap(b) : nullptr;
                if (b) DeleteObject(b);
                return d;
            }
            return nullptr;
        case CF_DIBV5: {
            HANDLE dib = stored(CF_DIB);
            bool made = false;
            if (!dib)
                if (HANDLE b = stored(CF_BITMAP)) {
                    dib = win::gdi::packed_dib_from_bitmap(static_cast<HBITMAP>(b));
                    made = true;
                }
            HGLOBAL v5 = dib ? dib_to_v5(dib) : nullptr;
            if (made) GlobalFree(dib);
            return v5;
        }
        case CF_BITMAP:
            if (HANDLE d = stored(CF_DIB)) return dib_to_bitmap(d);
            if (HANDLE d = stored(CF_DIBV5)) return dib_to_bitmap(d);
            return nullptr;
        case CF_TEXT:
        case CF_OEMTEXT:
            if (HANDLE w = stored(CF_UNICODETEXT)) return text_to_ansi(w);
            if (format == CF_OEMTEXT)
                if (HANDLE a = stored(CF_TEXT)) {
                    void* p = GlobalLock(a);
                    HGLOBAL copy = p ? win::memory::global_from_bytes(p, GlobalSize(a)) : nullptr;
                    GlobalUnlock(a);
                    return copy;
                }
            return nullptr;
        case CF_UNICODETEXT:
            if (HANDLE a = stored(CF_TEXT)) return text_to_wide(a);
            if (HANDLE a = stored(CF_OEMTEXT)) return text_to_wide(a);
            return nullptr;
        default:
            return nullptr;
    }
}

bool opened_by_caller(Clipboard& c) { return c.open && c.open_thread == win::wnd::current_thread_id(); }

}  // namespace

extern "C" {

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (c.open && c.open_thread != win::wnd::current_thread_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.open_thread = win::wnd::current_thread_id();
    c.open_window = hWndNewOwner;
    return TRUE;
}

BOOL WINAPI CloseClipboard() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!opened_by_caller(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    c.open = false;
    c.open_window = nullptr;
    return TRUE;
}

BOOL WINAPI EmptyClipboard() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!opened_by_caller(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (const Entry& e : c.entries) free_data(e.format, e.data);
    c.entries.clear();
    c.owner = c.open_window;
    ++c.sequence;
    return TRUE;
}

// Windows refuses data from a clipboard opened without a window; here the
// data is taken all the same, since nothing else could render it later.
HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!opened_by_caller(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (uFormat == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (hMem) {
        bool valid = uFormat == CF_ENHMETAFILE ? win::gdi::is_enhmetafile(static_cast<HENHMETAFILE>(hMem))
                     : is_gdi_format(uFormat)  ? GetObjectType(hMem) != 0
                                               : (uFormat >= CF_PRIVATEFIRST && uFormat <= CF_PRIVATELAST) ||
                                                    GlobalFlags(hMem) != GMEM_INVALID_HANDLE;
        if (!valid) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    if (Entry* e = find(c, uFormat)) {
        if (e->data != hMem) free_data(e->format, e->data);
        e->data = hMem;
        e->synthesized = false;
    } else {
        c.entries.push_back(Entry{uFormat, hMem, false});
    }
    // Formats made earlier from the old data are stale now.
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        if (it->synthesized) {
            free_data(it->format, it->data);
            it = c.entries.erase(it);
        } else {
            ++it;
        }
    }
    ++c.sequence;
    return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!opened_by_caller(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (Entry* e = find(c, uFormat)) return e->data;
    auto formats = available(c);
    if (std::find(formats.begin(), formats.end(), uFormat) == formats.end()) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    // A synthesised format is made once and then owned like a stored one.
    HANDLE made = synthesize(c, uFormat);
    if (made) c.entries.push_back(Entry{uFormat, made, true});
    return made;
}

UINT WINAPI EnumClipboardFormats(UINT format) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!opened_by_caller(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    auto formats = available(c);
    SetLastError(ERROR_SUCCESS);
    if (format == 0) return formats.empty() ? 0 : formats.front();
    auto it = std::find(formats.begin(), formats.end(), format);
    return it == formats.end() || it + 1 == formats.end() ? 0 : *(it + 1);
}

int WINAPI CountClipboardFormats() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return int(available(c).size());
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    auto formats = available(c);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

UINT WINAPI RegisterClipboardFormatW(LPCWSTR lpszFormat) {
    if (!lpszFormat) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return win::atoms::add(lpszFormat);
}

UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat) {
    if (!lpszFormat) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name;
    for (const char* p = lpszFormat; *p; ++p) name += from_ansi(static_cast<unsigned char>(*p));
    return win::atoms::add(name);
}

int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount) {
    auto name = win::atoms::name_of(format);
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);  // predefined formats have no name
        return 0;
    }
    if (!lpszFormatName || cchMaxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    int n = std::min<int>(int(name->size()), cchMaxCount - 1);
    std::memcpy(lpszFormatName, name->data(), size_t(n) * 2);
    lpszFormatName[n] = 0;
    return n;
}

HWND WINAPI GetClipboardOwner() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.owner;
}

HWND WINAPI GetOpenClipboardWindow() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.open ? c.open_window : nullptr;
}

DWORD WINAPI GetClipboardSequenceNumber() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.sequence;
}

}  // extern "C"
