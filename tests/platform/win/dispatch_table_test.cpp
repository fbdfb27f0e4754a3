/*
 * Drives an IDispatch implementation generated from a static table of members. Gauge supplies one
 * entry for each kind of member, and invoke() packs C++ values into DISPPARAMS and collects the
 * HRESULT, result, argument index and exception details. The fixture makes a new Gauge for each
 * test, so levels and names start afresh. Within a test the object keeps its state, and several
 * expected values depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "win/dispatch_table.h"

namespace {

// A dual interface: a typed method beside the table.
interface IGauge : public IDispatch {
    STDMETHOD(get_Level)(LONG* level) PURE;
};
}  // namespace
// Ties the interface to the id that uuid_of<IGauge>() returns, which the smart pointer type and
// the error-info checks below use.
WIN_DECLARE_UUID(IGauge, "5C1E0A52-7D6B-4B8E-9F3A-2E4D6C8B0A17");
namespace {
_COM_SMARTPTR_TYPEDEF(IGauge, uuid_of<IGauge>());

// The typed interface and the table work on the same fields, so a change made through one is seen
// through the other.
class Gauge : public win::DispatchObject<Gauge, IGauge> {
public:
    static const win::DispatchTable<Gauge>& dispatch_table() {
        // The table is built on first use and shared by all gauges, so handlers receive their
        // object as a parameter and capture nothing. An entry holds a name, a DISPID and its
        // handlers. Leaving out the setter makes a property read-only, and a std::optional
        // parameter is one the caller may omit.
        static const win::DispatchTable<Gauge> table{
            {u"Name", 1, win::getter(&Gauge::name), win::setter(&Gauge::set_name)},
            {u"Level", 2, win::getter([](Gauge& g) { return g.level_; })},
            {u"Add", 3, win::method([](Gauge& g, long by, std::optional<long> times) {
                 // An absent count means once: Add(2) adds 2 and Add(2, 3) adds 6.
                 g.level_ += by * times.value_or(1);
                 return g.level_;
             }),
             win::params(u"By", u"Times")},
            {u"Item", 4, win::getter([](Gauge&, long index) { return index * 10; })},
            {u"Fail", 5, win::method([](Gauge&) { throw win::DispatchError(E_INVALIDARG, u"level out of range"); })},
            {u"Boom", 6, win::method([](Gauge&) { throw std::runtime_error("boom"); })},
            {u"Read", 7, win::method([](Gauge& g, win::DispatchCall& call) -> HRESULT {
                 // Writes through the by-reference argument at call position 0, so the level
                 // travels in the argument and not in the result.
                 call.set_out(0, _variant_t(long(g.level_)));
                 return S_OK;
             })},
            {u"Owner", 8, win::getter([](Gauge& g) { return g.owner_; }),
             win::ref_setter([](Gauge& g, IDispatchPtr owner) { g.owner_ = owner; })},
        };
        return table;
    }
    // Ends up as the source text of an exception reported by Invoke().
    std::u16string dispatch_source() const override { return u"Test.Gauge"; }

    STDMETHODIMP get_Level(LONG* level) override {
        // com_call() turns an exception into an HRESULT and keeps its text as error info, since
        // C++ exceptions mustn't cross a COM interface.
        return win::com_call([&] {
            if (!level) throw win::DispatchError(E_POINTER, u"no out pointer");
            *level = level_;
        });
    }

    _bstr_t name() const { return name_; }
    void set_name(_bstr_t n) { name_ = n; }

private:
    _bstr_t name_ = u"gauge";
    long level_ = 0;
    // Holds a counted reference, so a gauge set as its own owner would never be destroyed.
    IDispatchPtr owner_;
};

// The conventional marker a caller passes in place of an optional argument it leaves out.
_variant_t missing() { return _variant_t(long(DISP_E_PARAMNOTFOUND), VT_ERROR); }

// arg_err starts at UINT(-1) so that index 0 can be told from "not set". The strings in excep
// aren't released here, so a test that receives them must free them.
struct Call {
    HRESULT hr;
    _variant_t result;
    UINT arg_err = UINT(-1);
    EXCEPINFO excep{};
};

// Invoke with the arguments in call order and optional named ones.
Call invoke(IDispatch* d, DISPID id, WORD flags, std::vector<_variant_t> args,
            std::vector<std::pair<DISPID, _variant_t>> named = {}, bool want_excep = true) {
    // These are shallow copies of the variants. Strings and objects still belong to args and
    // named, which must outlive the call.
    std::vector<VARIANT> rgvarg;
    std::vector<DISPID> names;
    // Named arguments lead, since names[i] labels rgvarg[i]; positional ones follow in reverse.
    // Arguments {A, B} with one named N give {N, B, A}, so A has index 2.
    for (auto& [name, value] : named) {
        rgvarg.push_back(value);
        names.push_back(name);
    }
    for (auto it = args.rbegin(); it != args.rend(); ++it) rgvarg.push_back(*it);
    DISPPARAMS params = {rgvarg.data(), names.data(), UINT(rgvarg.size()), UINT(names.size())};
    Call c;
    c.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &c.result, want_excep ? &c.excep : nullptr,
                     &c.arg_err);
    return c;
}

DISPID id_of(IDispatch* d, const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    // Folds any failure into DISPID_UNKNOWN. Tests that care about the error code call
    // GetIDsOfNames() themselves.
    return d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) == S_OK ? id : DISPID_UNKNOWN;
}

class DispatchTableTest : public ::testing::Test {
protected:
    // false takes over the reference that creation gives, so the fixture's pointer is the sole
    // owner.
    IDispatchPtr gauge{static_cast<IGauge*>(new Gauge), false};
};

TEST_F(DispatchTableTest, NamesResolveWithoutCase) {
    EXPECT_EQ(id_of(gauge, u"add"), 3);
    EXPECT_EQ(id_of(gauge, u"NAME"), 1);

    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Nope")};
    DISPID id = 0;
    EXPECT_EQ(gauge->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // The first name is the member and the rest are its parameters, whose ids are their positions:
    // "times" is 1. One unknown name fails the call, yet the ids that were found are still filled
    // in.
    LPOLESTR with_params[] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"times"),
                              const_cast<LPOLESTR>(u"bogus")};
    DISPID ids[3];
    EXPECT_EQ(gauge->GetIDsOfNames(IID_NULL, with_params, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

// Names are looked up again whenever the text at an address changes: a
// caller's buffer reused for another name, or another spelling of a name.
TEST_F(DispatchTableTest, AReusedNameBufferFindsItsCurrentName) {
    // The copy counts include the terminator, so a shorter name really ends early: "Ad" cuts off
    // the "ADD" before it. The second round puts "Name" where "Adds" stood.
    char16_t buffer[8] = u"Name";
    for (int round = 0; round < 2; ++round) {
        std::copy_n(u"Name", 5, buffer);
        EXPECT_EQ(id_of(gauge, buffer), 1);
        std::copy_n(u"Add", 4, buffer);
        EXPECT_EQ(id_of(gauge, buffer), 3);
        std::copy_n(u"ADD", 4, buffer);
        EXPECT_EQ(id_of(gauge, buffer), 3);
        std::copy_n(u"Ad", 3, buffer);
        EXPECT_EQ(id_of(gauge, buffer), DISPID_UNKNOWN);
        std::copy_n(u"Adds", 5, buffer);
        EXPECT_EQ(id_of(gauge, buffer), DISPID_UNKNOWN);
    }
}

TEST_F(DispatchTableTest, GetAndPutProperty) {
    EXPECT_EQ(_bstr_t(invoke(gauge, 1, DISPATCH_PROPERTYGET, {}).result), _bstr_t(u"gauge"));
    EXPECT_EQ(invoke(gauge, 1, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, u"renamed"}}).hr, S_OK);
    // A caller that can't tell a call from a read passes both flags, and a property must answer
    // that too.
    EXPECT_EQ(_bstr_t(invoke(gauge, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).result), _bstr_t(u"renamed"));

    // The value must come as the named DISPID_PROPERTYPUT argument.
    EXPECT_EQ(invoke(gauge, 1, DISPATCH_PROPERTYPUT, {u"x"}).hr, DISP_E_PARAMNOTFOUND);
    // Level has only a getter, so writing or calling it gives the same code as an unknown id.
    EXPECT_EQ(invoke(gauge, 2, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, 5L}}).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(gauge, 2, DISPATCH_METHOD, {}).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(gauge, 99, DISPATCH_PROPERTYGET, {}).hr, DISP_E_MEMBERNOTFOUND);

    // The text "3" is converted to the handler's long parameter, and 3 * 10 gives 30.
    Call indexed = invoke(gauge, 4, DISPATCH_PROPERTYGET, {u"3"});
    EXPECT_EQ(indexed.hr, S_OK);
    EXPECT_EQ(indexed.result.vt, VT_I4);
    EXPECT_EQ(indexed.result.lVal, 30);
}

TEST_F(DispatchTableTest, MethodArgumentsOptionalNamedAndBad) {
    // The rows share one gauge, so levels add up and row order matters: 2*3 = 6, +2 = 8, +1 = 9,
    // +1*2 = 11, +1*10 = 21.
    struct Case {
        const char* name;
        std::vector<_variant_t> args;
        std::vector<std::pair<DISPID, _variant_t>> named;
        HRESULT hr;
        long level;    // the result when hr is S_OK
        // With {"two", 1} the first argument lands at index 1 because of the reversal, while named
        // arguments count from 0.
        UINT arg_err;  // rgvarg index when hr names an argument
    } cases[] = {
        {"both given", {2L, 3L}, {}, S_OK, 6, UINT(-1)},
        {"optional absent", {2L}, {}, S_OK, 8, UINT(-1)},
        {"optional marked missing", {1L, missing()}, {}, S_OK, 9, UINT(-1)},
        {"converted from text", {u"1", 2.0}, {}, S_OK, 11, UINT(-1)},
        {"named optional", {1L}, {{1, 10L}}, S_OK, 21, UINT(-1)},
        {"too many", {1L, 2L, 3L}, {}, DISP_E_BADPARAMCOUNT, 0, 0},
        {"none for a required one", {}, {}, DISP_E_BADPARAMCOUNT, 0, UINT(-1)},
        {"required marked missing", {missing()}, {}, DISP_E_PARAMNOTOPTIONAL, 0, 0},
        {"required left to a name", {}, {{1, 2L}}, DISP_E_PARAMNOTOPTIONAL, 0, UINT(-1)},
        {"type mismatch in first", {u"two", 1L}, {}, DISP_E_TYPEMISMATCH, 0, 1},
        {"unknown named", {1L}, {{7, 1L}}, DISP_E_PARAMNOTFOUND, 0, 0},
        {"named twice", {1L}, {{1, 2L}, {1, 3L}}, DISP_E_PARAMNOTFOUND, 0, 1},
        {"named over a positional", {1L, 2L}, {{1, 3L}}, DISP_E_PARAMNOTFOUND, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call r = invoke(gauge, 3, DISPATCH_METHOD, c.args, c.named);
        EXPECT_EQ(r.hr, c.hr);
        // In a failing row, UINT(-1) means the index isn't checked.
        if (c.hr == S_OK) {
            EXPECT_EQ(r.result.vt, VT_I4);
            EXPECT_EQ(r.result.lVal, c.level);
        } else if (c.arg_err != UINT(-1)) {
            EXPECT_EQ(r.arg_err, c.arg_err);
        }
    }
    // Still 21, so none of the refused calls ran the handler.
    EXPECT_EQ(invoke(gauge, 2, DISPATCH_PROPERTYGET, {}).result.lVal, 21);
}

TEST_F(DispatchTableTest, FailuresReachExcepInfo) {
    // With an EXCEPINFO to fill, Invoke() returns DISP_E_EXCEPTION and puts the real code in
    // scode. Without one, as in the call further down, the real code is the return value.
    Call failed = invoke(gauge, 5, DISPATCH_METHOD, {});
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.excep.scode, E_INVALIDARG);
    EXPECT_EQ(std::u16string(failed.excep.bstrDescription), u"level out of range");
    EXPECT_EQ(std::u16string(failed.excep.bstrSource), u"Test.Gauge");
    SysFreeString(failed.excep.bstrDescription);
    SysFreeString(failed.excep.bstrSource);

    EXPECT_EQ(invoke(gauge, 5, DISPATCH_METHOD, {}, {}, false).hr, E_INVALIDARG);

    // An ordinary std::exception is caught too, and its what() text becomes the description.
    Call boom = invoke(gauge, 6, DISPATCH_METHOD, {});
    EXPECT_EQ(boom.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(std::u16string(boom.excep.bstrDescription), u"boom");
    SysFreeString(boom.excep.bstrDescription);
    SysFreeString(boom.excep.bstrSource);
}

TEST_F(DispatchTableTest, OutArgumentsAndObjectReferences) {
    invoke(gauge, 3, DISPATCH_METHOD, {4L});
    LONG level = 0;
    VARIANT ref;
    ref.vt = VT_I4 | VT_BYREF;
    // The variant carries the address of level, which must stay alive during the call. One Add(4)
    // on a new gauge makes the expected value 4.
    ref.plVal = &level;
    EXPECT_EQ(invoke(gauge, 7, DISPATCH_METHOD, {ref}).hr, S_OK);
    EXPECT_EQ(level, 4);

    IDispatchPtr other{static_cast<IGauge*>(new Gauge), false};
    EXPECT_EQ(invoke(gauge, 8, DISPATCH_PROPERTYPUTREF, {},
                     {{DISPID_PROPERTYPUT, _variant_t(static_cast<IDispatch*>(other))}})
                  .hr,
              S_OK);
    Call owner = invoke(gauge, 8, DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(owner.result.vt, VT_DISPATCH);
    EXPECT_EQ(owner.result.pdispVal, other.GetInterfacePtr());
    // A number isn't an object, so it can't be converted for the reference setter.
    EXPECT_EQ(invoke(gauge, 8, DISPATCH_PROPERTYPUTREF, {}, {{DISPID_PROPERTYPUT, 5L}}).hr, DISP_E_TYPEMISMATCH);
}

TEST_F(DispatchTableTest, DualInterfaceAndErrorInfo) {
    IGaugePtr typed(gauge);
    ASSERT_TRUE(typed);
    LONG level = -1;
    EXPECT_EQ(typed->get_Level(&level), S_OK);
    EXPECT_EQ(level, 0);

    EXPECT_EQ(typed->get_Level(nullptr), E_POINTER);
    try {
        // Picks up the text that the failed get_Level() left behind and throws it as a _com_error.
        _com_issue_errorex(E_POINTER, typed, uuid_of<IGauge>());
        FAIL() << "no _com_error";
    } catch (const _com_error& e) {
        EXPECT_EQ(_bstr_t(e.Description()), _bstr_t(u"no out pointer"));
    }

    ISupportErrorInfoPtr support(gauge);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(uuid_of<IGauge>()), S_OK);
    IClassFactoryPtr none(gauge);
    EXPECT_FALSE(none);

    // Starts at 1 so that the zero proves the call wrote it.
    UINT count = 1;
    EXPECT_EQ(gauge->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

}  // namespace
