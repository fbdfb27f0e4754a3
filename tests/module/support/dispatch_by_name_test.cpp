#include "support/dispatch_by_name.h"

#include <gtest/gtest.h>

#include "fake_dispatch.h"

namespace {

using support_test::FakeDispatch;

TEST(DispatchByName, ArgumentsArriveInCallOrderWithFloatsAndDoublesIntact) {
    FakeDispatch* fake = new FakeDispatch();
    fake->result = _variant_t(7L);
    _variant_t out;
    ASSERT_EQ(InvokeMethodByName(fake, u"Item", &out,
                                 {_variant_t(1.25f), _variant_t(2.5e300), _variant_t(u"text"), _variant_t(short(-3)),
                                  _variant_t(), _variant_t(0x12345678L)}),
              S_OK);
    EXPECT_EQ(long(out), 7);
    ASSERT_EQ(fake->calls.size(), 1u);
    const auto& c = fake->calls[0];
    EXPECT_EQ(c.member, 1);
    EXPECT_EQ(c.flags, DISPATCH_METHOD);
    ASSERT_EQ(c.args.size(), 6u);
    EXPECT_EQ(c.args[0].vt, VT_R4);
    EXPECT_EQ(c.args[0].fltVal, 1.25f);
    EXPECT_EQ(c.args[1].vt, VT_R8);
    EXPECT_EQ(c.args[1].dblVal, 2.5e300);
    EXPECT_EQ(std::u16string(c.args[2].bstrVal), u"text");
    EXPECT_EQ(c.args[3].iVal, -3);
    // An omitted optional argument.
    EXPECT_EQ(c.args[4].vt, VT_ERROR);
    EXPECT_EQ(c.args[4].scode, DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(c.args[5].lVal, 0x12345678);
    fake->Release();
}

TEST(DispatchByName, GetAndPutReachTheMemberAsPropertyCalls) {
    FakeDispatch* fake = new FakeDispatch();
    _variant_t out;
    EXPECT_EQ(GetPropertyByName(fake, u"value", &out), S_OK);
    _variant_t value(3.75);
    EXPECT_EQ(PutPropertyByName(fake, u"Value", &value, {_variant_t(4L)}), S_OK);
    ASSERT_EQ(fake->calls.size(), 2u);
    EXPECT_EQ(fake->calls[0].flags, DISPATCH_PROPERTYGET);
    EXPECT_EQ(fake->calls[1].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(fake->calls[1].value.dblVal, 3.75);
    ASSERT_EQ(fake->calls[1].args.size(), 1u);
    EXPECT_EQ(fake->calls[1].args[0].lVal, 4);
    // The caller keeps its value.
    EXPECT_EQ(value.dblVal, 3.75);
    fake->Release();
}

TEST(DispatchByName, FailuresComeBackAsHresults) {
    FakeDispatch* fake = new FakeDispatch();
    _variant_t out;
    CY cy{};
    EXPECT_EQ(InvokeMethodByName(fake, u"Item", &out, {_variant_t(cy)}), E_FAIL);
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(InvokeMethodByName(fake, u"Nothing", &out), DISP_E_UNKNOWNNAME);
    fake->fail = DISP_E_TYPEMISMATCH;
    EXPECT_EQ(GetPropertyByName(fake, u"Item", &out), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(GetPropertyByName(nullptr, u"Item", &out), E_POINTER);
    fake->Release();
}

}  // namespace
