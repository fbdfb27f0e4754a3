// The OLE picture object over a GDI handle: IPicture for typed callers,
// IPictureDisp (Handle, hPal, Type, Width, Height by dispatch) for the rest.
// The GDI functions belong to another part of the platform; they are looked
// up weakly so that this library does not depend on their presence.
#include <new>

#include "olectl.h"
#include "win/dispatch_table.h"

extern "C" {
// Weak, so when no loaded library defines them their addresses are null; each use below tests the
// function before calling it.
int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) __attribute__((weak));
BOOL WINAPI DeleteObject(HANDLE ho) __attribute__((weak));
}

namespace {

// The head of the GDI BITMAP record.
struct BitmapHead {
    // GetObjectW fills this record as raw bytes, so field order and types must stay as they are.
    // Only the width and height are read afterwards.
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Pixels at 96 per inch to HIMETRIC (0.01 mm).
LONG himetric(LONG pixels) { return LONG((long long)pixels * 2540 / 96); }

// Typed methods and the dispatch table draw on the same private helpers, so both kinds of caller
// see the same values.
class Picture : public win::DispatchObject<Picture, IPictureDisp, IPicture> {
public:
    // Copies the description but not the GDI object it names: with own false, the caller must keep
    // that object alive as long as the picture.
    Picture(const PICTDESC& desc, bool own) : desc_(desc), own_(own) {}
    ~Picture() override {
        if (own_ && handle() && DeleteObject) DeleteObject(handle());
    }

    // Built on first use and shared by all pictures, hence getters that take the picture as a
    // parameter. Handles pass through LONG, so a 32-bit value with the top bit set comes out
    // negative: 0xFFFFFFFF reads as -1.
    static const win::DispatchTable<Picture>& dispatch_table() {
        static const win::DispatchTable<Picture> table{
            {u"Handle", DISPID_PICT_HANDLE, win::getter([](Picture& p) { return long(LONG(p.short_handle())); })},
            {u"hPal", DISPID_PICT_HPAL, win::getter([](Picture& p) { return long(LONG(p.short_palette())); })},
            {u"Type", DISPID_PICT_TYPE, win::getter([](Picture& p) { return short(p.desc_.picType); })},
            {u"Width", DISPID_PICT_WIDTH, win::getter([](Picture& p) { return long(p.size().cx); })},
            {u"Height", DISPID_PICT_HEIGHT, win::getter([](Picture& p) { return long(p.size().cy); })},
        };
        return table;
    }

    STDMETHODIMP get_Handle(OLE_HANDLE* out) override { return give(out, short_handle()); }
    STDMETHODIMP get_hPal(OLE_HANDLE* out) override { return give(out, short_palette()); }
    // Narrowing keeps the uninitialized type recognizable: 0xFFFFFFFF becomes -1.
    STDMETHODIMP get_Type(SHORT* out) override { return give(out, SHORT(desc_.picType)); }
    STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* out) override { return give(out, size().cx); }
    STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* out) override { return give(out, size().cy); }
    STDMETHODIMP Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC, OLE_XSIZE_HIMETRIC,
                        OLE_YSIZE_HIMETRIC, LPCRECT) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
    // SelectPicture is not implemented, so no device context is ever current and null is the
    // answer.
    STDMETHODIMP get_CurDC(HDC* out) override { return give(out, HDC(nullptr)); }
    STDMETHODIMP SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_KeepOriginalFormat(BOOL* out) override { return give(out, BOOL(keep_)); }
    STDMETHODIMP put_KeepOriginalFormat(BOOL keep) override {
        // Only remembered for get_KeepOriginalFormat; nothing else reads it.
        keep_ = keep != FALSE;
        return S_OK;
    }
    // Nothing is cached, since size() asks GDI again on each call, so there is nothing to refresh.
    STDMETHODIMP PictureChanged() override { return S_OK; }
    STDMETHODIMP SaveAsFile(IStream*, BOOL, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Attributes(DWORD* out) override { return give(out, DWORD(0)); }

private:
    PICTDESC desc_;
    bool own_;
    bool keep_ = false;

    // picType decides which union member is valid. Empty and uninitialized pictures give null,
    // which the destructor takes as nothing to delete.
    HANDLE handle() const {
        switch (desc_.picType) {
            case PICTYPE_BITMAP:
                return desc_.bmp.hbitmap;
            case PICTYPE_METAFILE:
                return desc_.wmf.hmeta;
            case PICTYPE_ICON:
                return desc_.icon.hicon;
            case PICTYPE_ENHMETAFILE:
                return desc_.emf.hemf;
            default:
                return nullptr;
        }
    }
    // OLE_HANDLE is 32 bits; the platform's handles are small integers.
    OLE_HANDLE short_handle() const { return OLE_HANDLE(reinterpret_cast<UINT_PTR>(handle())); }
    // Only the bitmap member has a palette; for other types the same bytes may hold something
    // else, such as a metafile's extent.
    OLE_HANDLE short_palette() const {
        return desc_.picType == PICTYPE_BITMAP ? OLE_HANDLE(reinterpret_cast<UINT_PTR>(desc_.bmp.hpal)) : 0;
    }
    // Metafile extents are returned as stored, while bitmap pixels are converted: 96 by -48 gives
    // 2540 by 1270, the sign of the height being dropped. Icons, enhanced metafiles and a failed
    // or absent GetObjectW give 0 by 0.
    SIZE size() const {
        if (desc_.picType == PICTYPE_METAFILE) return SIZE{desc_.wmf.xExt, desc_.wmf.yExt};
        BitmapHead bm{};
        if (desc_.picType == PICTYPE_BITMAP && GetObjectW && GetObjectW(handle(), sizeof bm, &bm))
            return SIZE{himetric(bm.bmWidth), himetric(bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight)};
        return SIZE{0, 0};
    }
    template <class T>
    static HRESULT give(T* out, T value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

}  // namespace

extern "C" {

HRESULT WINAPI OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj) {
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    // These defaults stand when no description is passed: the picture then has a null handle and
    // zero size.
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = UINT(PICTYPE_UNINITIALIZED);
    if (lpPictDesc) {
        if (lpPictDesc->cbSizeofstruct < sizeof(UINT) * 2 + sizeof(void*)) return E_INVALIDARG;
        desc = *lpPictDesc;
        // picType is unsigned, so the uninitialized value, -1, compares as the largest number and
        // needs its own exemption; 5 is refused.
        if (desc.picType > PICTYPE_ENHMETAFILE && desc.picType != UINT(PICTYPE_UNINITIALIZED)) return E_INVALIDARG;
    }
    Picture* picture = new (std::nothrow) Picture(desc, fOwn != FALSE);
    if (!picture) return E_OUTOFMEMORY;
    HRESULT hr = picture->QueryInterface(riid, lplpvObj);
    // Drops the creation reference, leaving the caller's from QueryInterface; if that call failed,
    // the picture is destroyed here.
    picture->Release();
    return hr;
}

}  // extern "C"
