// ActiveX controls read from a deck, as the object model hands them out:
// Type 12, the ProgID the registry gives their class, and OLEFormat.Object
// started in-process with the properties the deck saved.
#include <objbase.h>

#include "om_fixture.h"
#include "win/dispatch_table.h"
#include "win/registry.h"

namespace om_test {
namespace {

constexpr const char16_t* kPlayerClsid = u"{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}";

// A stand-in for the player the deck names: the properties it saved, and
// one (Loop) that only converts from text.
class PlayerStandIn : public win::DispatchObject<PlayerStandIn> {
public:
    static const win::DispatchTable<PlayerStandIn>& dispatch_table() {
        using S = PlayerStandIn;
        static const win::DispatchTable<S> table{
            {u"Movie", 1, win::getter([](S& s) { return s.movie_; }),
             win::setter([](S& s, std::u16string v) { s.movie_ = std::move(v); })},
            {u"VWRemote", 2, win::getter([](S& s) { return s.remote_; }),
             win::setter([](S& s, std::u16string v) { s.remote_ = std::move(v); })},
            {u"Loop", 3, win::getter([](S& s) { return s.loop_; }), win::setter([](S& s, bool v) { s.loop_ = v; })},
        };
        return table;
    }

private:
    std::u16string movie_;
    std::u16string remote_;
    bool loop_ = true;
};

class PlayerFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        auto* player = new PlayerStandIn;
        HRESULT hr = player->QueryInterface(riid, ppv);
        player->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

class OleControlsTest : public OmTest {
protected:
    void SetUp() override {
        OmTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // The player is registered (ProgID both ways); the media player's
        // class has no entry (whatever the install registers), the gauge none at all.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{6C3B0F22-9A4E-4D57-B2C8-1E5F7A9D3B62}");
        std::string error;
        ASSERT_TRUE(win::registry::import_text(
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CLASSES_ROOT\\Vividwave.Vividwave.1\\CLSID]\n@=\"{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}\"\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}\\ProgID]\n@=\"Vividwave.Vividwave.1\"\n",
            &error))
            << error;
        CLSID clsid;
        ASSERT_EQ(CLSIDFromString(kPlayerClsid, &clsid), S_OK);
        ASSERT_EQ(CoRegisterClassObject(clsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_), S_OK);
        pres->Close();
        pres.Attach(app->GetPresentations()->Open(windows(fixtures::build_deck("controls"))).Detach());
    }
    void TearDown() override {
        CoRevokeClassObject(cookie_);
        OmTest::TearDown();
        CoUninitialize();
    }
    IDispatchPtr control(const std::u16string& name) {
        IDispatchPtr shapes = obj(slide(1), u"Shapes");
        return obj(shapes, u"Item", {_variant_t(name.c_str())});
    }

    PlayerFactory factory_;
    DWORD cookie_ = 0;
};

TEST_F(OleControlsTest, ControlsAnswerTypeTwelveAndTheRegisteredProgId) {
    struct Case {
        const char16_t* name;
        const char16_t* prog_id;
    } cases[] = {
        {u"Vividwave1", u"Vividwave.Vividwave.1"},
        {u"MediaPlayer1", u""},
        {u"Gauge1", u""},
    };
    for (const Case& c : cases) {
        IDispatchPtr shape = control(c.name);
        ASSERT_TRUE(shape) << win::to_utf8(c.name);
        EXPECT_EQ(long(get(shape, u"Type")), 12L) << win::to_utf8(c.name);
        _bstr_t prog(get(obj(shape, u"OLEFormat"), u"ProgID"));
        EXPECT_EQ(std::u16string(prog.length() ? static_cast<const char16_t*>(prog) : u""), c.prog_id)
            << win::to_utf8(c.name);
    }
    // The module's own check: the ProgID it reads resolves back to a class.
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Vividwave.Vividwave.1", &clsid), S_OK);
}

TEST_F(OleControlsTest, ObjectStartsTheControlWithItsSavedProperties) {
    IDispatchPtr ole = obj(control(u"Vividwave1"), u"OLEFormat");
    IDispatchPtr player = obj(ole, u"Object");
    ASSERT_TRUE(player);
    EXPECT_EQ(_bstr_t(get(player, u"Movie")), _bstr_t(u"C:\\Talks\\intro.swf"));
    EXPECT_EQ(_bstr_t(get(player, u"VWRemote")), _bstr_t(u"C:\\Talks\\intro.bmp?"));
    EXPECT_FALSE(bool(get(player, u"Loop")));
    // The same running control on every read, as an OLE container keeps it.
    EXPECT_EQ(obj(ole, u"Object").GetInterfacePtr(), player.GetInterfacePtr());
}

TEST_F(OleControlsTest, ObjectOfAnUnavailableControlFails) {
    for (const char16_t* name : {u"MediaPlayer1", u"Gauge1"}) {
        IDispatchPtr ole = obj(control(name), u"OLEFormat");
        ASSERT_TRUE(ole);
        _variant_t result;
        HRESULT hr = call(ole, u"Object", result);
        EXPECT_TRUE(FAILED(hr)) << win::to_utf8(name);
        EXPECT_NE(result.vt, VT_DISPATCH) << win::to_utf8(name);
    }
}

}  // namespace
}  // namespace om_test
