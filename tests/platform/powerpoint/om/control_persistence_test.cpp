// A control's state through the container: one running control per shape,
// whoever asks for it, and what it saves (a property bag and a stream of its
// own bytes) written into the deck and handed back when it reopens, with
// the shape's locked aspect ratio.
#include <objbase.h>
#include <ocidl.h>

#include "om_fixture.h"
#include "win/dispatch_table.h"
#include "win/registry.h"

namespace om_test {
namespace {

// {7D1E4A10-3C2B-4F55-9A61-0B2C3D4E5F60}
constexpr CLSID kKeeperClsid = {0x7D1E4A10, 0x3C2B, 0x4F55, {0x9A, 0x61, 0x0B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};

// Keeps Caption in its property bag and Blob as its stream.
class Keeper : public win::DispatchObject<Keeper, IDispatch, IPersistPropertyBag, IPersistStreamInit> {
public:
    // The table is a function-local static, so it is built once and shared by the instances. Each
    // accessor is handed the instance as S&, which keeps Caption and Blob separate per control.
    static const win::DispatchTable<Keeper>& dispatch_table() {
        using S = Keeper;
        static const win::DispatchTable<S> table{
            {u"Caption", 1, win::getter([](S& s) { return s.caption_; }),
             win::setter([](S& s, std::u16string v) { s.caption_ = std::move(v); })},
            {u"Blob", 2, win::getter([](S& s) { return s.blob_; }),
             win::setter([](S& s, std::u16string v) { s.blob_ = std::move(v); })},
        };
        return table;
    }
    // The id must match the one SetUp registers, so that a control saved under it can be created
    // again by the same factory.
    STDMETHODIMP GetClassID(CLSID* id) override {
        *id = kKeeperClsid;
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }
    // A bag without Caption is not an error: the read fails, caption_ keeps its value and the load
    // still succeeds.
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override {
        VARIANT v;
        VariantInit(&v);
        // The type set before Read asks the bag for a string.
        v.vt = VT_BSTR;
        // A null BSTR stands for an empty string and has to be replaced before the assignment,
        // which cannot take a null pointer.
        if (SUCCEEDED(bag->Read(u"Caption", &v, log))) caption_ = v.bstrVal ? v.bstrVal : u"";
        VariantClear(&v);
        return S_OK;
    }
    // Both flags are ignored, so Caption is written even when it is empty or unchanged.
    STDMETHODIMP Save(IPropertyBag* bag, BOOL, BOOL) override {
        _variant_t v(caption_.c_str());
        return bag->Write(u"Caption", &v);
    }
    // S_OK here means dirty, S_FALSE would mean unchanged. A container that asks is therefore told
    // there is state to save.
    STDMETHODIMP IsDirty() override { return S_OK; }
    // Takes at most 126 bytes, which is 63 characters, so a test's Blob must stay within that.
    // "binary state" arrives as 24 bytes and read / 2 gives its 12 characters.
    STDMETHODIMP Load(LPSTREAM stream) override {
        char16_t buffer[64] = {};
        ULONG read = 0;
        stream->Read(buffer, sizeof buffer - 2, &read);
        blob_.assign(buffer, read / 2);
        return S_OK;
    }
    // Writes the bare UTF-16 units with neither length nor terminator, so Load depends on the
    // stream ending where the text does.
    STDMETHODIMP Save(LPSTREAM stream, BOOL) override {
        return stream->Write(blob_.data(), ULONG(blob_.size() * 2), nullptr);
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
        size->QuadPart = blob_.size() * 2;
        return S_OK;
    }

private:
    std::u16string caption_;
    std::u16string blob_;
};

class KeeperFactory final : public IClassFactory {
public:
    // Hands out the factory without counting a reference, because the fixture owns it as a plain
    // member.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The counts are constants that never reach zero, so no Release can destroy the factory.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        // Counted before the interface is asked for, so a start that fails on riid is counted too.
        ++started;
        auto* k = new Keeper;
        HRESULT hr = k->QueryInterface(riid, ppv);
        // Drops the creator's own reference. The caller's, taken by QueryInterface, keeps the
        // control alive, and a failed query leaves nothing behind.
        k->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    int started = 0;
};

class ControlPersistenceTest : public OmTest {
protected:
    // The base SetUp has to come first: it points SCRIBEX_REGISTRY at the test's own directory
    // before the keys are imported.
    void SetUp() override {
        OmTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        std::string error;
        ASSERT_TRUE(win::registry::import_text(
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CLASSES_ROOT\\Test.Keeper\\CLSID]\n@=\"{7D1E4A10-3C2B-4F55-9A61-0B2C3D4E5F60}\"\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{7D1E4A10-3C2B-4F55-9A61-0B2C3D4E5F60}\\ProgID]\n@=\"Test.Keeper\"\n",
            &error))
            << error;
        // Multiple use lets this one registration serve both starts in the reopen test, the first
        // on adding the shape and the second after reopening.
        ASSERT_EQ(CoRegisterClassObject(kKeeperClsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    void TearDown() override {
        // Revoked while COM is still initialised and factory_ still exists.
        CoRevokeClassObject(cookie_);
        OmTest::TearDown();
        CoUninitialize();
    }
    IDispatchPtr shapes() { return obj(slide(1), u"Shapes"); }
    // The shape must not be null, since the by-name helpers call straight through it. The tests
    // assert it beforehand.
    IDispatchPtr control_of(IDispatchPtr shape) { return obj(obj(shape, u"OLEFormat"), u"Object"); }
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how automation passes an omitted optional argument.
    // Four of them skip position and size to reach the class name in fifth place.
    IDispatchPtr add_keeper() {
        _variant_t none;
        none.vt = VT_ERROR;
        none.scode = DISP_E_PARAMNOTFOUND;
        return obj(shapes(), u"AddOLEObject", {none, none, none, none, _variant_t(u"Test.Keeper")});
    }

    KeeperFactory factory_;
    DWORD cookie_ = 0;
};

TEST_F(ControlPersistenceTest, EveryReadOfAShapeReachesItsOneRunningControl) {
    IDispatchPtr added = add_keeper();
    ASSERT_TRUE(added);
    // The added shape is the last one, so the count doubles as its index for the second lookup.
    long count = long(get(shapes(), u"Count"));
    ASSERT_EQ(put(control_of(added), u"Caption", _variant_t(u"kept")), S_OK);
    // The same shape found again, through a new OLEFormat.
    IDispatchPtr again = obj(shapes(), u"Item", {_variant_t(count)});
    EXPECT_EQ(_bstr_t(get(control_of(again), u"Caption")), _bstr_t(u"kept"));
    // A second Keeper would start with an empty Caption and raise this to 2.
    EXPECT_EQ(factory_.started, 1);
}

TEST_F(ControlPersistenceTest, PropertiesAndPersistedBytesSurviveSaveAndReopen) {
    IDispatchPtr added = add_keeper();
    ASSERT_TRUE(added);
    ASSERT_EQ(put(added, u"Name", _variant_t(u"Keeper1")), S_OK);
    ASSERT_EQ(put(added, u"LockAspectRatio", _variant_t(long(Office::msoTrue))), S_OK);
    IDispatchPtr keeper = control_of(added);
    // The angle brackets and ampersand would break the saved markup, or come back changed, if they
    // were not escaped.
    ASSERT_EQ(put(keeper, u"Caption", _variant_t(u"a <caption> & more")), S_OK);
    ASSERT_EQ(put(keeper, u"Blob", _variant_t(u"binary state")), S_OK);
    std::string out = dir_ + "/kept.pptx";
    _variant_t result;
    ASSERT_EQ(call(pres, u"SaveAs", result, {windows(out)}), S_OK);
    pres->Close();

    pres.Attach(app->GetPresentations()->Open(windows(out)).Detach());
    IDispatchPtr reopened = obj(shapes(), u"Item", {_variant_t(u"Keeper1")});
    ASSERT_TRUE(reopened);
    EXPECT_EQ(long(get(reopened, u"Type")), 12L);
    EXPECT_EQ(long(get(reopened, u"LockAspectRatio")), long(Office::msoTrue));
    EXPECT_EQ(_bstr_t(get(obj(reopened, u"OLEFormat"), u"ProgID")), _bstr_t(u"Test.Keeper"));
    // A new Keeper starts with both strings empty, so the values below can only have come from the
    // saved bag and stream.
    IDispatchPtr restarted = control_of(reopened);
    EXPECT_EQ(_bstr_t(get(restarted, u"Caption")), _bstr_t(u"a <caption> & more"));
    EXPECT_EQ(_bstr_t(get(restarted, u"Blob")), _bstr_t(u"binary state"));
}

}  // namespace
}  // namespace om_test
