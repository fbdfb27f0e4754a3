// libVividwave.so: the Vividwave player control as the system installs it,
// reduced to the automation a presentation's player reads and media
// insertion writes: the movie URL ("player?source=media&skin=skin") in
// Movie, and in VWRemote the poster bitmap path with its "?" marker; its
// version, the base location its relative URLs start from, whether an SWF
// movie is kept inside the control, and how the movie scales into its frame.
// It keeps these in its container's document as a property bag.
//
// The version comes from the class's registration (HKCR\CLSID\{...}\Version,
// "major.minor"; 11.0 when absent). A kill bit for the class (0x400 in
// "Compatibility Flags" under the class's key in the ActiveX Compatibility
// key of HKLM's Internet Explorer settings) makes the class refuse to start,
// with E_ACCESSDENIED, as a blocked control does.
#include <ocidl.h>

#include <string>

#include "win/class_factory.h"
#include "win/dispatch_table.h"
#include "win/registry.h"

namespace {

// {6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}
constexpr CLSID kClsidVividwave = {0x6C3B0F21, 0x9A4E, 0x4D57, {0xB2, 0xC8, 0x1E, 0x5F, 0x7A, 0x9D, 0x3B, 0x61}};
constexpr const char16_t* kClassKey = u"CLSID\\{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}";
constexpr const char16_t* kKillBitKey =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}";
constexpr DWORD kKillBit = 0x400;

std::u16string registry_text(HKEY root, const char16_t* key, const char16_t* value) {
    char16_t buffer[64] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
    return buffer;
}

// Major version in the high 16 bits, minor in the low, as the control reports it.
long registered_version() {
    std::u16string text = registry_text(HKEY_CLASSES_ROOT, kClassKey, u"Version");
    if (text.empty()) return 11L << 16;
    long major = 0, minor = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) major = major * 10 + (text[i] - u'0');
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) minor = minor * 10 + (text[i] - u'0');
    return ((major & 0xFFFF) << 16) | (minor & 0xFFFF);
}

bool killed() {
    DWORD flags = 0, size = sizeof flags;
    return RegGetValueW(HKEY_LOCAL_MACHINE, kKillBitKey, u"Compatibility Flags", RRF_RT_REG_DWORD, nullptr, &flags,
                        &size) == ERROR_SUCCESS &&
           (flags & kKillBit);
}

class VividwaveControl : public win::DispatchObject<VividwaveControl, IDispatch, IPersistPropertyBag> {
public:
    static const win::DispatchTable<VividwaveControl>& dispatch_table() {
        using S = VividwaveControl;
        static const win::DispatchTable<S> table{
            {u"Movie", 102, win::getter([](S& s) { return s.movie_; }),
             win::setter([](S& s, std::u16string v) { s.movie_ = std::move(v); })},
            {u"VWRemote", 103, win::getter([](S& s) { return s.remote_; }),
             win::setter([](S& s, std::u16string v) { s.remote_ = std::move(v); })},
            {u"Playing", 104, win::getter([](S& s) { return s.playing_; }),
             win::setter([](S& s, bool v) { s.playing_ = v; })},
            {u"Loop", 105, win::getter([](S& s) { return s.loop_; }), win::setter([](S& s, bool v) { s.loop_ = v; })},
            {u"Play", 106, win::method([](S& s) { s.playing_ = true; })},
            {u"Stop", 107, win::method([](S& s) { s.playing_ = false; })},
            {u"PlayerVersion", 108, win::method([](S&) { return registered_version(); })},
            {u"LoadMovie", 109, win::method([](S& s, long layer, std::u16string url) {
                 // Layer 0 is the movie itself; higher layers are not kept.
                 if (layer == 0) s.movie_ = std::move(url);
             }),
             win::params(u"layer", u"url")},
            {u"Base", 110, win::getter([](S& s) { return s.base_; }),
             win::setter([](S& s, std::u16string v) { s.base_ = std::move(v); })},
            {u"EmbedMovie", 111, win::getter([](S& s) { return s.embed_; }),
             win::setter([](S& s, bool v) { s.embed_ = v; })},
            {u"ScaleMode", 112, win::getter([](S& s) { return s.scale_mode_; }),
             win::setter([](S& s, long v) { s.scale_mode_ = v; })},
        };
        return table;
    }

    STDMETHODIMP GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = kClsidVividwave;
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override {
        if (!bag) return E_POINTER;
        read(bag, log, u"Movie", movie_);
        read(bag, log, u"VWRemote", remote_);
        read(bag, log, u"Base", base_);
        read_flag(bag, log, u"Loop", loop_);
        read_flag(bag, log, u"EmbedMovie", embed_);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 0;
        if (SUCCEEDED(bag->Read(u"ScaleMode", &v, log)) && v.vt == VT_I4) scale_mode_ = v.lVal;
        VariantClear(&v);
        return S_OK;
    }
    STDMETHODIMP Save(IPropertyBag* bag, BOOL, BOOL) override {
        if (!bag) return E_POINTER;
        HRESULT hr = S_OK;
        auto write = [&](const char16_t* name, _variant_t v) {
            if (SUCCEEDED(hr)) hr = bag->Write(name, &v);
        };
        write(u"Movie", _variant_t(movie_.c_str()));
        write(u"VWRemote", _variant_t(remote_.c_str()));
        write(u"Base", _variant_t(base_.c_str()));
        write(u"Loop", _variant_t(long(loop_ ? -1 : 0)));
        write(u"EmbedMovie", _variant_t(long(embed_ ? -1 : 0)));
        write(u"ScaleMode", _variant_t(scale_mode_));
        return hr;
    }

private:
    // The type asked for goes in with an empty value: a bag that lacks the
    // property leaves the variant as it was, and it is cleared after.
    static void read(IPropertyBag* bag, IErrorLog* log, const char16_t* name, std::u16string& out) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = nullptr;
        if (SUCCEEDED(bag->Read(name, &v, log)) && v.vt == VT_BSTR)
            out.assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
        VariantClear(&v);
    }
    static void read_flag(IPropertyBag* bag, IErrorLog* log, const char16_t* name, bool& out) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_FALSE;
        if (SUCCEEDED(bag->Read(name, &v, log)) && v.vt == VT_BOOL) out = v.boolVal != VARIANT_FALSE;
        VariantClear(&v);
    }

    std::u16string movie_;
    std::u16string remote_;
    std::u16string base_;
    bool playing_ = false;
    bool loop_ = true;
    bool embed_ = false;
    long scale_mode_ = 0;
};

// A class whose kill bit is set is refused.
HRESULT MakeVividwave(IUnknown** object) {
    if (killed()) return E_ACCESSDENIED;
    return win::MakeNew<VividwaveControl>(object);
}

win::StaticClassFactory g_factory(&MakeVividwave);

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != kClsidVividwave) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }
