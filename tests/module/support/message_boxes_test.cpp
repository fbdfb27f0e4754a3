/*
 * Checks the message box helpers against fake automation objects that record their calls. A box by
 * id takes its text and caption from the strings object, then shows them through the product
 * object; the yes/no dialog is called directly and also hands back a flag. The two differ on
 * failure: the first returns a default answer, the second throws.
 */
#include "support/message_boxes.h"

#include <gtest/gtest.h>

#include "fake_dispatch.h"

namespace {

using support_test::FakeDispatch;

struct Boxes : ::testing::Test {
    FakeDispatch* strings = new FakeDispatch();
    FakeDispatch* product = new FakeDispatch();
    void SetUp() override {
        // Puts the requested id into the text, so a test can tell the message from the caption: id
        // 253 gives "string 253".
        strings->on_call = [](win::DispatchCall& call) {
            call.set_result(_variant_t(win::to_utf16("string " + std::to_string(call.get<int>(0))).c_str()));
        };
        strings->result = _variant_t();  // answered by on_call
        product->result = _variant_t(6L);
    }
    void TearDown() override {
        strings->Release();
        product->Release();
    }
};

TEST_F(Boxes, ShowsLocalizedTextOnTheOwnerWindow) {
    MessageBoxOwner owner{false, true, strings, product, reinterpret_cast<HWND>(uintptr_t(0x1234))};
    // The default passed is 1, so the result 6 can come only from the product's box.
    EXPECT_EQ(ShowMessageBoxById(253, 3003, MB_OK, 1, owner), 6);
    ASSERT_EQ(product->calls.size(), 1u);
    const auto& c = product->calls[0];
    EXPECT_EQ(c.member, 27);
    EXPECT_EQ(c.args[0].lVal, 0x1234);
    EXPECT_EQ(std::u16string(c.args[1].bstrVal), u"string 253");
    EXPECT_EQ(std::u16string(c.args[2].bstrVal), u"string 3003");
    EXPECT_EQ(c.args[3].lVal, MB_OK);
}

TEST_F(Boxes, SilentOrBrokenAnswersTheDefault) {
    struct Case {
        MessageBoxOwner owner;
        HRESULT product_fails;
    };
    // A silent owner and one without a strings object must not reach the box, so no call is
    // recorded. In the last case the box is called once and fails, and the default 2 stands in for
    // its answer.
    for (const Case& k :
         {Case{{true, true, strings, product, nullptr}, S_OK}, Case{{false, false, nullptr, product, nullptr}, S_OK},
          Case{{false, false, strings, product, nullptr}, E_FAIL}}) {
        product->calls.clear();
        product->fail = k.product_fails;
        EXPECT_EQ(ShowMessageBoxById(253, 3003, MB_OK, 2, k.owner), 2);
        EXPECT_EQ(product->calls.size(), k.product_fails == S_OK ? 0u : 1u);
    }
}

TEST_F(Boxes, YesNoDontAskWritesTheFlagBack) {
    FakeDispatch* dialog = new FakeDispatch();
    // Argument 6 is passed by reference; writing 1 to it plays the user ticking the box, and the
    // value must end up in dont_ask.
    dialog->on_call = [](win::DispatchCall& call) { call.set_out(6, _variant_t(1L)); };
    dialog->result = _variant_t(6L);
    int dont_ask = 0;
    EXPECT_EQ(ShowYesNoDontAskDialog(dialog, nullptr, u"Convert comments?", u"Caption", 0, 4, 32514, &dont_ask), 6);
    EXPECT_EQ(dont_ask, 1);
    const auto& c = dialog->calls[0];
    EXPECT_EQ(c.member, 1);
    EXPECT_EQ(c.raw[6].vt, VT_I4 | VT_BYREF);
    EXPECT_EQ(c.args[4].lVal, 4);
    EXPECT_EQ(c.args[5].lVal, 32514);
    dialog->fail = E_FAIL;
    // There is no default answer here, so a failed call reaches the caller as an exception.
    EXPECT_THROW(ShowYesNoDontAskDialog(dialog, nullptr, u"t", u"c", 0, 4, 32514, &dont_ask), _com_error);
    dialog->Release();
}

}  // namespace
