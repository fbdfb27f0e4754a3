// libMediaPlayer.so: the system's media player control, reduced to the
// automation a presentation's player reads: the clip in FileName (a path,
// or a file:// URL as the control's property page writes it).
#include <string>

#include "win/class_factory.h"
#include "win/dispatch_table.h"

namespace {

// {6C3B0F22-9A4E-4D57-B2C8-1E5F7A9D3B62}
constexpr CLSID kClsidMediaPlayer = {0x6C3B0F22, 0x9A4E, 0x4D57, {0xB2, 0xC8, 0x1E, 0x5F, 0x7A, 0x9D, 0x3B, 0x62}};

class MediaPlayerControl : public win::DispatchObject<MediaPlayerControl> {
public:
    static const win::DispatchTable<MediaPlayerControl>& dispatch_table() {
        using S = MediaPlayerControl;
        static const win::DispatchTable<S> table{
            {u"FileName", 1, win::getter([](S& s) { return s.fileName_; }),
             win::setter([](S& s, std::u16string v) { s.fileName_ = std::move(v); })},
            {u"AutoStart", 2, win::getter([](S& s) { return s.autoStart_; }),
             win::setter([](S& s, bool v) { s.autoStart_ = v; })},
            {u"Play", 3, win::method([](S&) {})},
            {u"Stop", 4, win::method([](S&) {})},
        };
        return table;
    }

private:
    std::u16string fileName_;
    bool autoStart_ = true;
};

win::StaticClassFactory g_factory(&win::MakeNew<MediaPlayerControl>);

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != kClsidMediaPlayer) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }
