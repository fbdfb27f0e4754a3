/*
 * Checks the C++ helper classes over COM: strings, variants, smart pointers, errors and the
 * picture object. Expected values follow Windows behaviour, including Windows-1252 text and the
 * type each constructor picks. Plain is a dispatch object with an empty member table; its
 * reference count and destruction flag let the pointer tests see who owns what. Failures surface
 * either as a returned HRESULT or as a _com_error, and the tests pin down which.
 */
#include <gtest/gtest.h>

#include <string>

#include "comdef.h"
#include "olectl.h"
#include "win/dispatch_table.h"

namespace {

// An empty _bstr_t may hold a null pointer, from which a std::u16string can't be built, so length
// is tested first.
std::u16string text(const _bstr_t& b) { return b.length() ? std::u16string(static_cast<const WCHAR*>(b)) : u""; }

TEST(BstrT, AnsiTextUsesWindows1252) {
    _bstr_t b("caf\xe9 \x80");
    EXPECT_EQ(text(b), u"caf\u00e9 \u20ac");
    EXPECT_STREQ(static_cast<const char*>(b), "caf\xe9 \x80");
    // A character with no Windows-1252 form turns into "?", and the rest of the text survives.
    _bstr_t unmappable(u"\u4e2d!");
    EXPECT_STREQ(static_cast<const char*>(unmappable), "?!");
}

TEST(BstrT, CopiesShareAndDetachKeepsOthersIntact) {
    _bstr_t a(u"shared");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const WCHAR*>(a), static_cast<const WCHAR*>(b));
    // The buffer is shared with a, so b must hand out a separate string. The caller then owns it,
    // and b is left empty.
    BSTR detached = b.Detach();
    EXPECT_NE(detached, static_cast<const WCHAR*>(a));  // a still owns its string
    EXPECT_EQ(std::u16string(detached), u"shared");
    EXPECT_EQ(text(a), u"shared");
    EXPECT_EQ(b.length(), 0u);
    SysFreeString(detached);

    // GetAddress() exposes the wrapper's own pointer for out parameters. What is stored there
    // becomes the wrapper's to free, so the test doesn't free it.
    _bstr_t owner;
    *owner.GetAddress() = SysAllocString(u"out");
    EXPECT_EQ(text(owner), u"out");
    BSTR copy = owner.copy();
    EXPECT_NE(copy, static_cast<const WCHAR*>(owner));
    SysFreeString(copy);
}

TEST(BstrT, ComparesAndConcatenates) {
    // A null string and an empty one compare equal.
    EXPECT_TRUE(_bstr_t() == _bstr_t(u""));
    EXPECT_TRUE(_bstr_t(u"a") < _bstr_t(u"b"));
    EXPECT_TRUE(_bstr_t(u"ab") > _bstr_t(u"a"));
    EXPECT_TRUE(_bstr_t(u"x") != _bstr_t(u"X"));
    _bstr_t joined = _bstr_t(u"left") + u"-" + _bstr_t("right");
    EXPECT_EQ(text(joined), u"left-right");
    joined += u"!";
    // "left-right" has 10 characters, and the "!" makes 11.
    EXPECT_EQ(joined.length(), 11u);
    EXPECT_TRUE(!_bstr_t());
}

TEST(VariantT, ConstructorsPickWindowsTypes) {
    // The variant type follows the C++ type, except for long, which is 64 bits wide here: values
    // that fit 32 bits become VT_I4 and larger ones VT_I8. A plain int gives VT_INT, not VT_I4.
    struct {
        const char* name;
        _variant_t v;
        VARTYPE vt;
    } cases[] = {
        {"short", short(1), VT_I2},
        {"long", 1L, VT_I4},
        {"long beyond 32 bits", long(1) << 40, VT_I8},
        {"int", 1, VT_INT},
        {"long long", 1LL, VT_I8},
        {"bool", true, VT_BOOL},
        {"double", 1.0, VT_R8},
        {"float", 1.0f, VT_R4},
        {"wide text", u"x", VT_BSTR},
        {"ANSI text", "x", VT_BSTR},
        {"BYTE", BYTE(1), VT_UI1},
        {"error", _variant_t(long(DISP_E_PARAMNOTFOUND), VT_ERROR), VT_ERROR},
        {"date", _variant_t(1.0, VT_DATE), VT_DATE},
    };
    for (auto& c : cases) EXPECT_EQ(c.v.vt, c.vt) << c.name;
    EXPECT_EQ(_variant_t(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(_variant_t(long(1) << 40).llVal, 1LL << 40);
}

TEST(VariantT, ExtractionConvertsOrRaises) {
    EXPECT_EQ(long(_variant_t(u"12")), 12);
    EXPECT_EQ(double(_variant_t(long(3))), 3.0);
    EXPECT_TRUE(bool(_variant_t(u"True")));
    EXPECT_EQ(text(_bstr_t(_variant_t(2.5))), u"2.5");
    try {
        (void)long(_variant_t(u"twelve"));
        FAIL() << "no _com_error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    // 70000 is above the largest short, 32767, so the conversion throws instead of cutting the
    // value.
    EXPECT_THROW((void)short(_variant_t(long(70000))), _com_error);

    _variant_t v(u"7");
    v.ChangeType(VT_I4);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 7);
    // A refused conversion must leave the old type in place.
    EXPECT_THROW(v.ChangeType(VT_DISPATCH), _com_error);
    EXPECT_EQ(v.vt, VT_I4);

    // Assigning an integer to a VT_BOOL keeps it a VT_BOOL, as on Windows.
    _variant_t flag(false);
    // The number is reduced to a truth value: 5 is stored as VARIANT_TRUE, not as 5.
    flag = 5L;
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
}

// Sets the caller's flag when the last reference goes, so the bool must outlive the object.
class Plain : public win::DispatchObject<Plain> {
public:
    explicit Plain(bool* destroyed) : destroyed_(destroyed) {}
    ~Plain() override { *destroyed_ = true; }
    static const win::DispatchTable<Plain>& dispatch_table() {
        static const win::DispatchTable<Plain> table{};
        return table;
    }
    ULONG refs() const { return ref_count(); }

private:
    bool* destroyed_;
};

TEST(ComPtr, QueriesCountsAndComparesIdentity) {
    bool destroyed = false;
    Plain* object = new Plain(&destroyed);
    {
        // Without the extra AddRef the count stays at 1; the query on the next line makes it 2.
        // The inner scope ends all holders before the destroyed flag is checked.
        IUnknownPtr unknown(static_cast<IDispatch*>(object), false);  // takes the creator's reference
        IDispatchPtr dispatch(unknown);                               // queries
        EXPECT_TRUE(dispatch);
        EXPECT_EQ(object->refs(), 2u);
        EXPECT_TRUE(dispatch == unknown);

        IClassFactoryPtr factory(unknown);  // E_NOINTERFACE leaves it null, no throw
        EXPECT_FALSE(factory);
        // Calling through a null smart pointer raises E_POINTER instead of dereferencing null.
        try {
            factory->LockServer(TRUE);
            FAIL() << "no _com_error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }

        _variant_t holder(static_cast<IDispatch*>(dispatch));
        IUnknownPtr from_variant(holder);
        EXPECT_TRUE(from_variant == dispatch);
        // Detach() gives up the reference without releasing it and Attach() takes it back without
        // adding one, so the count still reaches zero at the brace.
        IDispatch* detached = dispatch.Detach();
        EXPECT_FALSE(dispatch);
        dispatch.Attach(detached);
    }
    EXPECT_TRUE(destroyed);
}

TEST(ComPtr, CreateInstanceOfUnknownProgIdFails) {
    IDispatchPtr p;
    // The closing brace is missing, so the text isn't a valid CLSID.
    EXPECT_EQ(p.CreateInstance(u"{00000000-0000-0000-0000-00000000BAD1"), CO_E_CLASSSTRING);
    EXPECT_FALSE(p);
}

TEST(ComError, MessagesAndErrorInfo) {
    EXPECT_EQ(std::u16string(_com_error(E_FAIL).ErrorMessage()), u"Unspecified error");
    EXPECT_EQ(std::u16string(_com_error(0x8FFF1234).ErrorMessage()), u"Unknown error 0x8FFF1234");
    // Codes from 0x80040200 upwards are shown as an offset: 0x80040205 gives #5.
    EXPECT_EQ(std::u16string(_com_error(0x80040205).ErrorMessage()), u"IDispatch error #5");
    EXPECT_EQ(_com_error(E_FAIL).Description().length(), 0u);

    // Declared before the pointer, so it is still there when the object's destructor writes to it.
    bool destroyed = false;
    IDispatchPtr object(new Plain(&destroyed), false);
    win::set_error_info(E_INVALIDARG, u"the width must be positive", u"Plain.Object");
    try {
        _com_issue_errorex(E_INVALIDARG, object, IID_IDispatch);
        FAIL() << "no _com_error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(text(e.Description()), u"the width must be positive");
        EXPECT_EQ(text(e.Source()), u"Plain.Object");
        // The copy must keep the description and source, not just the code.
        _com_error copy = e;
        EXPECT_EQ(text(copy.Description()), u"the width must be positive");
    }
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);  // reading took it
}

}  // namespace

namespace {

TEST(Picture, HandleIsReadTypedAndByName) {
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    // The handle is only a number here, and FALSE below means the picture doesn't own it, so
    // nothing tries to delete it as a bitmap.
    desc.bmp.hbitmap = reinterpret_cast<HBITMAP>(UINT_PTR(0x1234));
    IPictureDispPtr disp;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, FALSE, reinterpret_cast<void**>(&disp)), S_OK);
    // Both pointers lead to one object, so the typed getter and the call by name must report the
    // same handle.
    IPicturePtr typed(disp);
    ASSERT_TRUE(typed);
    OLE_HANDLE handle = 0;
    EXPECT_EQ(typed->get_Handle(&handle), S_OK);
    EXPECT_EQ(handle, 0x1234u);

    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Handle")};
    DISPID id = -1;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    _variant_t value;
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 0x1234);
}

}  // namespace
