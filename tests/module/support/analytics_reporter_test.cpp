#include "support/analytics_reporter.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <windows.h>

#include "fake_dispatch.h"
#include "support_test_support.h"

namespace {

using support_test::FakeDispatch;

// Copies the record while the call runs: it lives on the sender's stack.
struct Reporter : ::testing::Test {
    FakeDispatch* dialog = new FakeDispatch();
    FakeDispatch* settings = new FakeDispatch();
    std::vector<unsigned char> record;
    CAnalyticsReporter reporter;
    void SetUp() override {
        dialog->on_call = [this](win::DispatchCall& call) {
            const VARIANT* r = call.arg(4);
            ASSERT_TRUE(r && r->vt == VT_BYREF && r->byref);
            auto* bytes = static_cast<const unsigned char*>(r->byref);
            record.assign(bytes, bytes + CAnalyticsReporter::kStatusRecordSize);
        };
        dialog->AddRef();
        settings->AddRef();
        reporter.SetComObjects(dialog, settings);  // takes the extra references
    }
    void TearDown() override {
        dialog->Release();
        settings->Release();
    }
    int32_t at(size_t offset) const {
        int32_t v;
        std::memcpy(&v, record.data() + offset, sizeof v);
        return v;
    }
};

TEST_F(Reporter, StatusCarriesTheRecordAndTheSettingsObject) {
    auto pdf = support_test::scratch() / "status.pdf";
    std::ofstream(pdf) << std::string(1234, 'x');
    reporter.SetEventStrings(u"Conversion", u"Defined", u"Scribex_Menu", 5);
    reporter.SetEventName(u"PPT");
    int32_t value = 42;
    int32_t values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    reporter.SendConversionStatus(0, u"ignored", _bstr_t(win::to_windows_path(pdf.string()).c_str()), &value, values);
    ASSERT_EQ(dialog->calls.size(), 1u);
    const auto& c = dialog->calls[0];
    EXPECT_EQ(c.member, 23);
    ASSERT_EQ(c.raw.size(), 6u);
    EXPECT_EQ(std::u16string(c.args[0].bstrVal), u"Conversion");
    EXPECT_EQ(std::u16string(c.args[1].bstrVal), u"Defined");
    EXPECT_EQ(std::u16string(c.args[2].bstrVal), u"Scribex_Menu");
    EXPECT_EQ(c.args[3].lVal, 5);
    EXPECT_EQ(c.raw[5].vt, VT_DISPATCH);
    EXPECT_EQ(c.raw[5].pdispVal, static_cast<IDispatch*>(settings));
    BSTR name;
    std::memcpy(&name, record.data(), sizeof name);
    EXPECT_EQ(std::u16string(name), u"PPT");
    EXPECT_EQ(at(8), 42);
    EXPECT_EQ(at(16), 1234);
    EXPECT_EQ(at(20), 0);
    EXPECT_EQ(at(24), 1);
    EXPECT_EQ(at(68), 12);
}

TEST_F(Reporter, StatusEdgeCases) {
    reporter.SetEventStrings(u"Conversion", u"Defined", u"Scribex_Menu", 0);
    reporter.SendConversionStatus(-2, u"", u"Z:\\x.pdf", nullptr, nullptr);
    reporter.SendConversionStatus(-11, u"", u"", nullptr, nullptr);
    EXPECT_TRUE(dialog->calls.empty()) << "cancel or no PDF path sends nothing";

    reporter.SendConversionStatus(-11, u"", u"Z:\\no\\such\\file.pdf", nullptr, nullptr);
    ASSERT_EQ(dialog->calls.size(), 1u);
    EXPECT_EQ(at(16), 0) << "a missing PDF has size 0";
    EXPECT_EQ(at(20), -11);
    EXPECT_EQ(at(24), -1);
    EXPECT_EQ(at(68), -1);

    dialog->fail = E_FAIL;
    EXPECT_NO_THROW(reporter.SendConversionStatus(0, u"", u"Z:\\x.pdf", nullptr, nullptr));

    CAnalyticsReporter fresh;  // category still empty, no objects
    fresh.SendConversionStatus(0, u"", u"Z:\\x.pdf", nullptr, nullptr);
}

TEST_F(Reporter, EventSendsZeroRecordAndRaisesWithoutTarget) {
    reporter.SendAnalyticsEvent(u"Share", u"Powerpoint", u"Ribbon");
    ASSERT_EQ(dialog->calls.size(), 1u);
    EXPECT_EQ(std::u16string(dialog->calls[0].args[2].bstrVal), u"Ribbon");
    EXPECT_EQ(dialog->calls[0].args[3].lVal, 0);
    EXPECT_EQ(record, std::vector<unsigned char>(CAnalyticsReporter::kStatusRecordSize, 0));

    dialog->fail = DISP_E_EXCEPTION;
    EXPECT_THROW(reporter.SendAnalyticsEvent(u"a", u"b", u"c"), _com_error);

    CAnalyticsReporter empty;
    try {
        empty.SendAnalyticsEvent(u"a", u"b", u"c");
        ADD_FAILURE() << "no event target must raise";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

}  // namespace
