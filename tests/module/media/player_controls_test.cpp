// The player controls of the install, created by ProgID through the
// registry as PowerPoint starts a slide's control, and read by name as the
// media collection reads them.
#include <comdef.h>
#include <gtest/gtest.h>

#include <ocidl.h>

#include "media/media_collection.h"
#include "pdf_test_support.h"
#include "support/dispatch_by_name.h"

namespace {

// Fixture that runs each test in a COM apartment of its own: COM starts after the base set-up and
// ends before the base tear-down. A test makes a control with create, sets properties with put and
// reads them back through the media getters. The control is a local of the test body, so it is
// released before TearDown ends COM.
class PlayerControlsTest : public pdf_test::PdfTest {
protected:
    void SetUp() override {
        PdfTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        CoUninitialize();
        PdfTest::TearDown();
    }
    // A null answer for an unknown ProgID lets the test skip. A registered class that cannot be
    // created also answers null, but EXPECT_EQ has recorded the failure by then. Taking the
    // address of the smart pointer hands over its empty slot, which then owns the reference it
    // receives.
    IDispatchPtr create(const char16_t* progId) {
        CLSID clsid{};
        if (FAILED(CLSIDFromProgID(progId, &clsid))) return nullptr;
        IDispatchPtr control;
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&control)),
            S_OK);
        return control;
    }
    static void put(IDispatch* control, const char16_t* name, const char16_t* value) {
        _variant_t v(value);
        ASSERT_EQ(PutPropertyByName(control, name, &v), S_OK);
    }
    // An empty _bstr_t converts to a null pointer, from which a std::u16string must not be built,
    // so null reads as an empty string.
    static std::u16string text(const _bstr_t& b) {
        const char16_t* s = static_cast<const char16_t*>(b);
        return s ? s : u"";
    }
};

TEST_F(PlayerControlsTest, VividwaveKeepsItsMovieAndRemote) {
    IDispatchPtr control = create(u"Vividwave.Vividwave");
    if (!control) GTEST_SKIP() << "the Vividwave control is not registered in this build";
    EXPECT_TRUE(IsVividwaveProgId(u"Vividwave.Vividwave.1"));
    // Each getter call needs a reference of its own. Without the AddRef the getter would use up
    // the one held by control, whose destructor would then release it a second time.
    IDispatch* raw = control;
    raw->AddRef();  // the getters release what they are handed
    EXPECT_EQ(text(GetControlMovie(raw)), u"");
    put(control, u"Movie", u"VideoPlayer.swf?source=a.flv&skin=s.swf");
    put(control, u"VWRemote", u"C:\\p\\poster.bmp?_pptx");
    raw->AddRef();
    EXPECT_EQ(text(GetControlMovie(raw)), u"VideoPlayer.swf?source=a.flv&skin=s.swf");
    raw->AddRef();
    EXPECT_EQ(text(GetControlRemote(raw)), u"C:\\p\\poster.bmp?_pptx");
}

// A bag that holds only some of the properties: the control loads what
// is there and keeps its own values for the rest.
class PartialBag : public IPropertyBag {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_IPropertyBag ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The bag lives on the test's stack and outlives Load, so the counts are fixed and nothing is
    // ever deleted through Release.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        if (std::u16string_view(name) != u"Movie") return E_INVALIDARG;
        value->vt = VT_BSTR;
        // The reader of the VARIANT owns this string and frees it.
        value->bstrVal = SysAllocString(u"clip.swf");
        return S_OK;
    }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
};

TEST_F(PlayerControlsTest, VividwaveLoadsABagThatLacksProperties) {
    IDispatchPtr control = create(u"Vividwave.Vividwave");
    if (!control) GTEST_SKIP() << "the Vividwave control is not registered in this build";
    IPersistPropertyBag* persist = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)), S_OK);
    PartialBag bag;
    EXPECT_EQ(persist->Load(&bag, nullptr), S_OK);
    persist->Release();
    IDispatch* raw = control;
    raw->AddRef();  // the getter releases what it is handed
    EXPECT_EQ(text(GetControlMovie(raw)), u"clip.swf");
}

TEST_F(PlayerControlsTest, MediaPlayerFileNameLosesItsFilePrefix) {
    IDispatchPtr control = create(u"MediaPlayer.MediaPlayer.1");
    if (!control) GTEST_SKIP() << "the media player control is not registered in this build";
    // The prefix is dropped whatever its case, and a path without one comes back unchanged.
    // std::pair decays the literals to pointers, so strings of different lengths still give pairs
    // of one type.
    for (auto [stored, read] :
         {std::pair{u"file://C:\\clips\\a.wmv", u"C:\\clips\\a.wmv"}, std::pair{u"FILE://C:\\b.wmv", u"C:\\b.wmv"},
          std::pair{u"C:\\clips\\c.wmv", u"C:\\clips\\c.wmv"}}) {
        put(control, u"FileName", stored);
        IDispatch* raw = control;
        raw->AddRef();
        EXPECT_EQ(text(GetControlFileName(raw)), std::u16string(read));
    }
}

}  // namespace
