// The GDI object table, device contexts and object selection.
#include <map>
#include <mutex>

#include "gdi_objects.h"
#include "window_table.h"

namespace win::gdi {
namespace {

// The mutex guards the map and the counter, not the fields of the objects. Entries are shared
// pointers, so an object fetched by get() stays alive for its user even if another thread removes
// the handle meanwhile.
struct Table {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<Object>> objects;
    uint32_t next = 1;
};

// Allocated once and never destroyed, so handles still resolve while other static objects are
// being torn down at exit.
Table& table() {
    static Table* t = new Table;
    return *t;
}

// Handle values carry the object kind in their upper bits, as GDI's do, and
// a counter below; freed values are not reused until the counter wraps.
uintptr_t tag_of(DWORD type) {
    switch (type) {
        case OBJ_DC:
            return 0x01;
        // Both DC kinds share one tag, so the handle value alone cannot tell them apart; type()
        // has to be asked.
        case OBJ_MEMDC:
            return 0x01;
        case OBJ_BITMAP:
            return 0x05;
        case OBJ_BRUSH:
            return 0x10;
        case OBJ_PEN:
            return 0x30;
        case OBJ_FONT:
            return 0x0A;
        case OBJ_PAL:
            return 0x08;
        case OBJ_ENHMETAFILE:
            return 0x46;
        default:
            return 0x7F;
    }
}

}  // namespace

// Registers the object and gives the table its own reference. The low 24 bits come from one
// counter shared by all kinds: the first object, if a bitmap, becomes 0x05000001. The counter
// skips 0 when it wraps, and the loop passes over values still in use.
HGDIOBJ add(std::shared_ptr<Object> object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    uintptr_t value;
    do {
        value = tag_of(object->type()) << 24 | (t.next++ & 0xFFFFFF);
        if (t.next > 0xFFFFFF) t.next = 1;
    } while (t.objects.count(value));
    t.objects[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<Object> get(HGDIOBJ h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(uintptr_t(h));
    return it == t.objects.end() ? nullptr : it->second;
}

// Drops only the table's reference. If that was the last one, the destructor runs while the mutex
// is held, so an object's destructor must not call back into the table.
bool remove(HGDIOBJ h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.objects.erase(uintptr_t(h)) > 0;
}

std::shared_ptr<Bitmap> make_bitmap(int width, int height, bool top_down, const PixelFormat& format, int align) {
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t stride = row_bytes(width, format.bpp, align);
    // Caps the pixels at 1 GiB, and by dividing avoids an overflow in stride * height. With a
    // stride of 131072, 8192 rows just pass; for 8193 the quotient is 131055 and the request is
    // refused.
    if (stride > (size_t(1) << 30) / size_t(height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_shared<Bitmap>();
    b->width = width;
    b->height = height;
    b->top_down = top_down;
    b->format = format;
    b->stride = stride;
    try {
        // Pixels start as zero. Even below the cap the allocation can fail, and the exception must
        // not escape through the C entry points.
        b->bits.assign(stride * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return b;
}

HBITMAP default_bitmap() {
    // Built on first use; the static initializer runs once even with several threads. All memory
    // DCs share this one handle, which is why it is marked stock: SelectObject then never records
    // an owner for it, and DeleteObject leaves it in place.
    static HBITMAP h = [] {
        PixelFormat mono;
        mono.bpp = 1;
        mono.palette = default_palette(1);
        auto b = make_bitmap(1, 1, true, mono, 2);
        b->stock = true;
        return static_cast<HBITMAP>(add(b));
    }();
    return h;
}

bool is_bitmap(HGDIOBJ h) { return get_as<Bitmap>(h) != nullptr; }
bool is_enhmetafile(HENHMETAFILE h) { return get_as<EnhMetaFile>(h) != nullptr; }

namespace {

// Creates each stock object on first request and then returns the same handle for that index. The
// lock covers lookup and creation together, so two threads cannot register the same index twice.
// It is held while add() takes the table's mutex, so code holding that mutex must not call here.
HGDIOBJ stock_object(int i) {
    static std::mutex m;
    static std::map<int, HGDIOBJ> objects;
    std::lock_guard lock(m);
    auto it = objects.find(i);
    if (it != objects.end()) return it->second;
    DWORD type;
    switch (i) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
            type = OBJ_BRUSH;
            break;
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            type = OBJ_PEN;
            break;
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT:
        case 10:
        case 11:
        case 12:
        case 16:
            type = OBJ_FONT;
            break;
        case DEFAULT_PALETTE:
            type = OBJ_PAL;
            break;
        default:
            // Unknown indexes are not cached and add nothing to the table.
            return nullptr;
    }
    HGDIOBJ h = add(std::make_shared<StockObject>(type));
    objects[i] = h;
    return h;
}

HDC new_dc(bool memory, HWND window) {
    auto dc = std::make_shared<DeviceContext>();
    dc->memory = memory;
    dc->window = window;
    // A window DC has no bitmap, while a memory DC starts with the shared 1x1 monochrome one. The
    // slots are filled from the start so that the first SelectObject has a previous handle to
    // return.
    dc->bitmap = memory ? default_bitmap() : nullptr;
    dc->brush = stock_object(WHITE_BRUSH);
    dc->pen = stock_object(BLACK_PEN);
    dc->font = stock_object(SYSTEM_FONT);
    dc->palette = stock_object(DEFAULT_PALETTE);
    return static_cast<HDC>(add(dc));
}

}  // namespace
}  // namespace win::gdi

using namespace win;
using gdi::Bitmap;
using gdi::DeviceContext;

extern "C" {

HDC WINAPI GetDC(HWND hWnd) {
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Each call makes a new DC, also for a null window, and it stays in the table until ReleaseDC
    // or DeleteDC removes it.
    return gdi::new_dc(false, hWnd);
}

HDC WINAPI GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int WINAPI ReleaseDC(HWND, HDC hDC) {
    auto dc = gdi::get_as<DeviceContext>(hDC);
    // Memory DCs are refused here; DeleteDC is the call that ends them.
    if (!dc || dc->memory) return 0;
    gdi::remove(hDC);
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc && !gdi::get_as<DeviceContext>(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The given DC is only checked, and none of its selections carry over.
    return gdi::new_dc(true, nullptr);
}

BOOL WINAPI DeleteDC(HDC hdc) {
    auto dc = gdi::get_as<DeviceContext>(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Frees the bitmap from its DC. Without this it would name a dead DC as its owner, could not
    // be selected into another one, and DeleteObject would keep refusing it.
    if (auto b = gdi::get_as<Bitmap>(dc->bitmap); b && !b->stock) b->selected_in = nullptr;
    gdi::remove(hdc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    if (!gdi::get_as<DeviceContext>(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZSIZE:
            // 25.4 mm per inch over 96 dots per inch is 254/960. Multiplying first matters in
            // integer arithmetic: 1920 pixels give 508, whereas 254 / 960 alone would be 0.
            return wnd::kScreenWidth * 254 / 960;  // millimetres at 96 dpi
        case VERTSIZE:
            return wnd::kScreenHeight * 254 / 960;
        case HORZRES:
        case DESKTOPHORZRES:
            return wnd::kScreenWidth;
        case VERTRES:
        case DESKTOPVERTRES:
            return wnd::kScreenHeight;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1;
        case NUMFONTS:
            return 0;
        case RASTERCAPS:
            return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The diagonal of the 36 by 36 aspect above: the square root of 2592 is about 50.9.
            return 51;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case VREFRESH:
            return 60;
        default:
            return 0;
    }
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = gdi::get_as<DeviceContext>(hdc);
    auto object = gdi::get(h);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot;
    switch (object->type()) {
        case OBJ_BITMAP: {
            // Bitmaps go into memory DCs only, and into one at a time.
            auto b = std::static_pointer_cast<Bitmap>(object);
            // Selecting a bitmap again into the DC that already holds it is allowed. A refusal
            // leaves the DC unchanged.
            if (!dc->memory || (b->selected_in && b->selected_in != hdc)) return nullptr;
            // The old bitmap is released before the new one is claimed. When both are the same
            // bitmap, the reverse order would wipe the owner just set.
            if (auto old = gdi::get_as<Bitmap>(dc->bitmap); old && !old->stock) old->selected_in = nullptr;
            if (!b->stock) b->selected_in = hdc;
            slot = &dc->bitmap;
            break;
        }
        case OBJ_BRUSH:
            slot = &dc->brush;
            break;
        case OBJ_PEN:
            slot = &dc->pen;
            break;
        case OBJ_FONT:
            slot = &dc->font;
            break;
        case OBJ_PAL:
            slot = &dc->palette;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
    // The caller gets the replaced handle so it can select it back later, which is also how a
    // bitmap is freed for DeleteObject.
    HGDIOBJ previous = *slot;
    *slot = h;
    return previous;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    auto dc = gdi::get_as<DeviceContext>(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_BITMAP:
            return dc->bitmap;
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_PEN:
            return dc->pen;
        case OBJ_FONT:
            return dc->font;
        case OBJ_PAL:
            return dc->palette;
        default:
            return nullptr;
    }
}

HGDIOBJ WINAPI GetStockObject(int i) { return gdi::stock_object(i); }

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    auto object = gdi::get(ho);
    // DCs and enhanced metafiles are not deleted through this call.
    if (!object || object->type() == OBJ_DC || object->type() == OBJ_MEMDC || object->type() == OBJ_ENHMETAFILE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object reports success but keeps it, since its handle is shared and cached.
    if (object->stock) return TRUE;
    // A bitmap still selected into a DC stays alive; another must be selected in its place, or the
    // DC deleted, first.
    if (auto b = std::dynamic_pointer_cast<Bitmap>(object); b && b->selected_in) return FALSE;
    gdi::remove(ho);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    auto object = gdi::get(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->type();
}

int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
    auto b = gdi::get_as<Bitmap>(h);
    if (!b) {
        // Tells a live handle of another kind from one that is not in the table.
        SetLastError(gdi::get(h) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAP bm{
        0, b->width, b->height, LONG(b->stride), 1, WORD(b->format.bpp), b->dib_section ? b->bits.data() : nullptr};
    // A null buffer asks for the size needed. The pixel pointer in bm is set only for DIB sections
    // and points into the bitmap's own storage, so it is valid no longer than the bitmap.
    if (!pv) return b->dib_section ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
    // A DIB section queried with a buffer that holds only a BITMAP falls through and gets just
    // that part.
    if (b->dib_section && c >= int(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = b->dib_header;
        if (b->format.compression == BI_BITFIELDS)
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b->format.masks[i];
        *static_cast<DIBSECTION*>(pv) = ds;
        return sizeof(DIBSECTION);
    }
    if (c >= int(sizeof(BITMAP))) {
        *static_cast<BITMAP*>(pv) = bm;
        return sizeof(BITMAP);
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
}

// Bitmap descriptions contain no text, so both forms share one layout.
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) { return GetObjectW(h, c, pv); }

BOOL WINAPI GdiFlush() { return TRUE; }

}  // extern "C"
