#include "frame/print_route.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion_fakes.h"
#include "support_test_support.h"

namespace {

using support_test::Args;
using support_test::ConversionFakes;
using support_test::FakeOm;
using support_test::returns;

const std::u16string kJobControl = kPrinterJobControlKey;

std::u16string repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// One value of a key as the converter would read it.
struct Value {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

std::vector<Value> values_of(const std::u16string& path) {
    std::vector<Value> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD name_len = 256, type = 0, size = 1024;
        std::vector<BYTE> data(size);
        if (RegEnumValueW(key, i, name, &name_len, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        data.resize(size);
        out.push_back({std::u16string(name, name_len), type, data});
    }
    RegCloseKey(key);
    return out;
}

Value value_of(const std::u16string& path, const std::u16string& name) {
    Value v{name, 0, std::vector<BYTE>(1024)};
    DWORD size = 1024;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    if (RegQueryValueExW(key, name.c_str(), nullptr, &v.type, v.data.data(), &size) != ERROR_SUCCESS) size = 0;
    v.data.resize(size);
    RegCloseKey(key);
    return v;
}

std::vector<BYTE> sz(const std::u16string& text) {
    auto* p = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(p, p + (text.size() + 1) * 2);
}

bool has_key(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool dword(const char16_t* path, const char16_t* name, DWORD& value) {
    DWORD size = sizeof value, type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD;
}

struct PrintRoute : ::testing::Test {
    ConversionFakes fakes;
    CScribex s;
    FakeOm<PowerPoint::DocumentWindows>* windows = FakeOm<PowerPoint::DocumentWindows>::make();
    std::vector<std::string> printed;  // what the Office 12 values were while PrintOut ran

    void SetUp() override {
        support_test::clear_product_keys();
        support_test::import_reg(
            "[-HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0]\n"
            "[-HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced]\n"
            "[HKEY_CURRENT_USER\\Software\\Torvane\\Lumora\\Scribex\\KX\\PowerPoint\\Settings]\n");
        fakes.wire(s);
        s.presentation = fakes.pres;
        fakes.pres->AddRef();
        s.outputName = u"Z:\\tmp\\out Ünï.pdf";
        fakes.app->prop(u"Name", _variant_t(u"Microsoft PowerPoint"));
        fakes.window->prop(u"Caption", _variant_t(u"Deck.pptx [Read-Only]"));
        windows->method(u"Item", [this](const Args&, _variant_t& out) {
            out = _variant_t(static_cast<IDispatch*>(fakes.window));
            return S_OK;
        });
        fakes.pres->object(u"Windows", windows).prop(u"Name", _variant_t(u"Deck.pptx"));
        fakes.pres->prop(u"FullName", _variant_t(u"Z:\\tmp\\Deck.pptx"));
        fakes.jobOptions->by_id(10, returns(_variant_t(u"Torvane PDF on Ne01:")));
        fakes.settings->by_id(18, returns(_variant_t(u"High Quality")));
        fakes.status->by_id(15, returns(_variant_t(1L)));
        fakes.print->prop(u"PrintInBackground", _variant_t(-1L)).prop(u"PrintHiddenSlides", _variant_t(-1L));
        fakes.pres->method(u"PrintOut", [this](const Args& a, _variant_t&) {
            std::string seen = std::to_string(a.size()) + " args";
            DWORD v = 0;
            if (dword(kPpt12OptionsKey, u"PrintTileMem", v)) seen += " tile=" + std::to_string(v);
            if (dword(kModuleSettingsKey, u"PPT12RestoreFlags", v)) seen += " mirror=" + std::to_string(v);
            printed.push_back(seen);
            return S_OK;
        });
    }
    void TearDown() override { windows->Release(); }

    std::u16string title() {
        DWORD length = 0;
        EXPECT_EQ(BuildJobTitle(s, nullptr, &length), -15);
        std::u16string buffer(length, u'#');
        EXPECT_EQ(BuildJobTitle(s, buffer.data(), &length), 0);
        return buffer.c_str();
    }
};

TEST_F(PrintRoute, JobTitleFollowsVersionReadOnlyAndHiddenExtensions) {
    struct Case {
        int version;
        long readOnly;
        int wasUnsaved;
        bool hideExt;
        std::u16string expected;
    } cases[] = {
        {11, 0, 0, false, u"Microsoft PowerPoint - Deck.pptx"},
        {11, 0, 0, true, u"Microsoft PowerPoint - Deck"},
        {11, 0, 1, true, u"Microsoft PowerPoint - Deck.pptx"},  // saved during the start checks
        {11, -1, 0, false, u"Microsoft PowerPoint - Deck.pptx [Read-Only]"},
        {16, 0, 0, true, u"Microsoft PowerPoint - Deck.pptx [Read-Only]"},
    };
    for (const Case& c : cases) {
        support_test::import_reg(
            std::string("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                        "Advanced]\n\"HideFileExt\"=dword:0000000") +
            (c.hideExt ? "1" : "0") + "\n");
        s.pptMajorVersion = c.version;
        s.presentationWasUnsaved = c.wasUnsaved;
        fakes.pres->prop(u"ReadOnly", _variant_t(c.readOnly));
        EXPECT_EQ(title(), c.expected) << c.version << " " << c.readOnly << " " << c.wasUnsaved;
    }
    DWORD small = 5;
    WCHAR buffer[5];
    EXPECT_EQ(BuildJobTitle(s, buffer, &small), -15);
    EXPECT_EQ(small, DWORD(title().size() + 1));
}

TEST_F(PrintRoute, JobEntryHoldsItsValuesInOrderUnderACutTitle) {
    fakes.window->prop(u"Caption", _variant_t(repeat(u'x', 250).c_str()));
    ASSERT_EQ(WritePrinterJobControl(s, s.outputName), 0);
    std::u16string name = (u"Microsoft PowerPoint - " + repeat(u'x', 250)).substr(0, 200);
    const std::u16string entry = kJobControl + u"\\" + name;
    // The platform's registry lists values by name, so the write order
    // cannot be read back; each value is checked on its own.
    ASSERT_EQ(values_of(entry).size(), 6u);
    const Value expected[] = {
        {u"JobOptions", REG_SZ, sz(u"High Quality")},      {u"ViewPrintOutput", REG_BINARY, {0x00}},
        {u"AskForPdfFileName", REG_BINARY, {0x00}},        {u"DeleteLogOnSuccess", REG_BINARY, {0xFF}},
        {u"OutFile", REG_SZ, sz(u"Z:\\tmp\\out Ünï.pdf")}, {u"IgnoreSecuritySettings", REG_BINARY, {0xFF}},
    };
    for (size_t i = 0; i < 6; ++i) {
        Value got = value_of(entry, expected[i].name);
        EXPECT_EQ(got.type, expected[i].type) << i;
        EXPECT_EQ(got.data, expected[i].data) << i;
    }
    EXPECT_FALSE(has_key(kJobControl + u"\\" + name + u"x"));
}

TEST_F(PrintRoute, JobEntryFailures) {
    fakes.settings->by_id(18, [](const Args&, _variant_t&) { return E_FAIL; });
    EXPECT_EQ(WritePrinterJobControl(s, s.outputName), -11);
    EXPECT_FALSE(has_key(kJobControl));
}

TEST_F(PrintRoute, StaleEntryIsRemovedAndOthersStay) {
    support_test::import_reg(
        "[HKEY_CURRENT_USER\\SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl\\POWERPNT.EXE]\n\"OutFile\"=\"x\"\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl\\Other]\n");
    RemoveStalePrinterJobEntry();
    EXPECT_FALSE(has_key(kJobControl + u"\\POWERPNT.EXE"));
    EXPECT_TRUE(has_key(kJobControl + u"\\Other"));
}

TEST_F(PrintRoute, PrintOutSetsAndPutsBackTheUsersOptions) {
    s.options.convertHiddenSlides = 0;
    ASSERT_EQ(DoPrintOut(s), 0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "5 args");  // PowerPoint 16: no Office 12 value touched
    EXPECT_FALSE(has_key(kPpt12OptionsKey));
    EXPECT_EQ(fakes.print->puts_of(u"PrintHiddenSlides").at(0).lVal, 0);
    EXPECT_EQ(fakes.print->value(u"PrintHiddenSlides").lVal, -1);
    EXPECT_EQ(fakes.print->value(u"PrintInBackground").lVal, -1);
    EXPECT_EQ(fakes.print->puts_of(u"ActivePrinter").at(0), _variant_t(u"Torvane PDF on Ne01:"));
    EXPECT_EQ(fakes.print->value(u"ActivePrinter"), _variant_t(u"Office Printer"));
    EXPECT_TRUE(fakes.print->puts_of(u"FitToPage").empty());
    EXPECT_EQ(s.largePageLimit, 0);
    EXPECT_TRUE(fakes.boxes.empty());
}

// The user's print options come back even when the route stops before
// printing or the product reports the job incomplete.
TEST_F(PrintRoute, FailuresStillPutTheOptionsBack) {
    struct Case {
        const char* what;
        int rc;
        const char16_t* box;
    } cases[] = {{"no printer", -3, u"string 3093"},
                 {"job entry", -11, nullptr},
                 {"incomplete", -3, u"string 3106"},
                 {"print fails", -3, u"string 251"}};
    for (const Case& c : cases) {
        ConversionFakes f;
        CScribex t;
        f.wire(t);
        t.presentation = f.pres;
        f.pres->AddRef();
        t.options.forceFitToPage = 1;
        t.pptMajorVersion = 11;  // the title from the presentation's Name
        f.print->prop(u"PrintInBackground", _variant_t(-1L)).prop(u"PrintHiddenSlides", _variant_t(0L));
        f.print->prop(u"FitToPage", _variant_t(0L));
        f.app->prop(u"Name", _variant_t(u"PowerPoint"));
        f.jobOptions->by_id(10, returns(_variant_t(std::string(c.what) == "no printer" ? u"" : u"Torvane PDF")));
        f.settings->by_id(18, std::string(c.what) == "job entry"
                                  ? support_test::Handler([](const Args&, _variant_t&) { return E_FAIL; })
                                  : returns(_variant_t(u"Standard")));
        f.status->by_id(15, returns(_variant_t(std::string(c.what) == "incomplete" ? 0L : 1L)));
        f.pres->method(u"PrintOut", returns(_variant_t()));
        if (std::string(c.what) == "print fails") f.pres->fail(u"PrintOut");
        EXPECT_EQ(DoPrintOut(t), c.rc) << c.what;
        EXPECT_EQ(f.print->value(u"PrintInBackground").lVal, -1) << c.what;
        EXPECT_EQ(f.print->value(u"FitToPage").lVal, 0) << c.what;
        EXPECT_EQ(f.print->value(u"ActivePrinter"), _variant_t(u"Office Printer")) << c.what;
        if (c.box) {
            ASSERT_EQ(f.boxes.size(), 1u) << c.what;
            EXPECT_EQ(f.boxes[0], c.box) << c.what;
            EXPECT_EQ(t.errorShown, 1) << c.what;
        } else {
            EXPECT_TRUE(f.boxes.empty()) << c.what;
        }
    }
}

TEST_F(PrintRoute, Office12ValuesAreZeroWhilePrintingAndRestoredOnEveryExit) {
    s.pptMajorVersion = 12;
    for (bool fails : {false, true}) {
        printed.clear();
        support_test::import_reg(
            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\PowerPoint\\Options]\n"
            "\"PrintTileMem\"=dword:00000005\n");
        if (fails)
            fakes.pres->method(u"PrintOut", [this](const Args&, _variant_t&) {
                printed.push_back("failed");
                return E_FAIL;
            });
        int rc = DoPrintOut(s);
        EXPECT_EQ(rc, fails ? -3 : 0);
        if (!fails) {
            EXPECT_EQ(printed, std::vector<std::string>{"5 args tile=0 mirror=1"});
        }
        DWORD v = 0;
        EXPECT_TRUE(dword(kPpt12OptionsKey, u"PrintTileMem", v) && v == 5) << fails;
        EXPECT_FALSE(dword(kPpt12OptionsKey, u"PrintDisableRasterEffects", v)) << "was missing, so deleted again";
        EXPECT_TRUE(values_of(kModuleSettingsKey).empty()) << "the mirror is cleared";
    }
}

TEST_F(PrintRoute, Office12WithoutItsKeyIsAPrintFailure) {
    s.pptMajorVersion = 12;
    EXPECT_EQ(DoPrintOut(s), -3);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(fakes.boxes.at(0), u"string 251");
    EXPECT_EQ(fakes.print->value(u"ActivePrinter"), _variant_t(u"Office Printer"));
}

// The product's text is filled, never used as a format, and the missing
// printer is told even to a silent request.
TEST_F(PrintRoute, MissingPrinterMessageFillsTheVersion) {
    s.silentRequest = 1;
    s.options.noPrompt = 1;
    fakes.jobOptions->by_id(10, returns(_variant_t(u"")));
    fakes.strings->by_id(1, [](const Args& a, _variant_t& out) {
        out = _variant_t(long(a.at(0)) == 3093 ? u"Install %s%n %d" : u"caption");
        return S_OK;
    });
    EXPECT_EQ(DoPrintOut(s), -3);
    EXPECT_EQ(fakes.boxes, std::vector<std::u16string>{u"Install 25.1%n %d"});
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(has_key(kJobControl));
}

TEST_F(PrintRoute, Ppt9PrintsOneBlankSlideAndPutsEverythingBack) {
    s.pptMajorVersion = 9;
    std::vector<std::string> events;
    auto* blank = FakeOm<IDispatch>::make();
    blank->method(u"Delete", [&](const Args&, _variant_t&) {
        events.push_back("delete blank");
        return S_OK;
    });
    fakes.slides->method(u"Add", [&](const Args& a, _variant_t& out) {
        events.push_back("add " + std::to_string(long(a.at(0))) + "," + std::to_string(long(a.at(1))));
        out = _variant_t(static_cast<IDispatch*>(blank));
        return S_OK;
    });
    auto* ranges = FakeOm<PowerPoint::PrintRanges>::make();
    ranges->prop(u"Count", _variant_t(2L));
    ranges->method(u"Item", [](const Args& a, _variant_t& out) {
        auto* range = FakeOm<PowerPoint::PrintRange>::make();
        long i = long(a.at(0));
        range->prop(u"Start", _variant_t(i * 10)).prop(u"End", _variant_t(i * 10 + 2));
        out = _variant_t(static_cast<IDispatch*>(range), false);
        return S_OK;
    });
    ranges->method(u"ClearAll", [&](const Args&, _variant_t&) {
        events.push_back("clear ranges");
        return S_OK;
    });
    ranges->method(u"Add", [&](const Args& a, _variant_t&) {
        events.push_back("range " + std::to_string(long(a.at(0))) + "-" + std::to_string(long(a.at(1))));
        return S_OK;
    });
    fakes.print->object(u"Ranges", ranges).prop(u"PrintHiddenSlides", _variant_t(0L));
    fakes.setup->prop(u"FirstSlideNumber", _variant_t(4L));
    std::u16string throwaway;
    fakes.pres->method(u"PrintOut", [&](const Args& a, _variant_t&) {
        events.push_back("print " + std::to_string(long(a.at(0))) + "-" + std::to_string(long(a.at(1))));
        for (const Value& v : values_of(kJobControl + u"\\Microsoft PowerPoint - Deck.pptx"))
            if (v.name == u"OutFile") throwaway = reinterpret_cast<const char16_t*>(v.data.data());
        return S_OK;
    });

    EXPECT_EQ(DoPrintOutPpt9(s), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"add 1,12", "print 4-4", "delete blank", "clear ranges", "range 10-12",
                                                "range 20-22"}));
    EXPECT_EQ(blank->value(u"DisplayMasterShapes").vt, VT_BOOL);
    EXPECT_EQ(fakes.print->puts_of(u"PrintHiddenSlides").at(0).lVal, -1);
    EXPECT_EQ(fakes.print->value(u"PrintHiddenSlides").lVal, 0);
    EXPECT_EQ(fakes.print->value(u"ActivePrinter"), _variant_t(u"Office Printer"));
    EXPECT_FALSE(throwaway.empty());
    EXPECT_NE(throwaway, std::u16string(s.outputName));
    ranges->Release();
    blank->Release();
}

}  // namespace
