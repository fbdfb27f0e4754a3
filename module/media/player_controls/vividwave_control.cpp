// libVividwave.so: the Vividwave player control as the system installs it,
// reduced to the automation a presentation's player reads and media
// insertion writes: the movie URL ("player?source=media&skin=skin") in
// Movie, and in VWRemote the poster bitmap path with its "?" marker.
#include <string>

#include "player_control_factory.h"
#include "win/dispatch_table.h"

namespace {

// {6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}
constexpr CLSID kClsidVividwave = {0x6C3B0F21, 0x9A4E, 0x4D57, {0xB2, 0xC8, 0x1E, 0x5F, 0x7A, 0x9D, 0x3B, 0x61}};

class VividwaveControl : public win::DispatchObject<VividwaveControl> {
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
        };
        return table;
    }

private:
    std::u16string movie_;
    std::u16string remote_;
    bool playing_ = false;
    bool loop_ = true;
};

player_controls::ControlFactory<VividwaveControl> g_factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != kClsidVividwave) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }
