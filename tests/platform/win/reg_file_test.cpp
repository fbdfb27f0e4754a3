// The .reg text format: what import reads, what export writes, and that one
// reads back into the other exactly.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "win/reg_file.h"
#include "win/registry.h"
#include "win/text.h"
#include "win/unicode.h"

namespace {

// Each test has a registry file in its own temporary folder. The default file is pointed at a name
// that doesn't exist, so every test starts without keys.
class RegFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/reg_file_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("SCRIBEX_REGISTRY", (dir_ + "/registry.reg").c_str(), 1);
        setenv("SCRIBEX_DEFAULT_REG", (dir_ + "/none.reg").c_str(), 1);
        // The reload has to follow the setenv calls; it replaces what an earlier test left in
        // memory.
        win::registry::reload();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        unsetenv("SCRIBEX_REGISTRY");
        unsetenv("SCRIBEX_DEFAULT_REG");
    }
    // A failed assertion here ends only this helper. The calling test is marked as failed but
    // carries on.
    static void import(const std::string& text) {
        std::string error;
        ASSERT_TRUE(win::registry::import_text(text, &error)) << error;
    }
    std::string dir_;
};

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";

// The first query passes no buffer and only asks for the size; the second one reads the data. A
// missing key, a missing value and a value with no data all give an empty vector, so callers tell
// them apart by the type, which stays untouched when the key can't be opened.
std::vector<BYTE> raw_value(HKEY root, const char16_t* sub, const char16_t* name, DWORD* type) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, sub, 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
    DWORD size = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(k, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExW(k, name, nullptr, type, data.data(), &size);
    }
    RegCloseKey(k);
    return data;
}

// Builds the stored form of a string: low byte first, then a two-byte terminator.
std::vector<BYTE> utf16z(std::u16string_view s) {
    std::vector<BYTE> out;
    for (char16_t c : s) out.insert(out.end(), {BYTE(c & 0xFF), BYTE(c >> 8)});
    out.insert(out.end(), {0, 0});
    return out;
}

// Each line is imported under one key, read back through the API, and the
// export must give the canonical line back.
TEST_F(RegFileTest, ValueKindsReadBackAndExportCanonically) {
    // The exported field is set only where the input isn't in canonical form: a lone backslash
    // comes back doubled, and "dword:A" is padded to eight digits. Some rows must stay in hex
    // although their type has a shorter form: a string without terminator or with a line break
    // can't be quoted faithfully, and a two-byte REG_DWORD doesn't fit "dword:".
    struct Case {
        const char* line;
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
        const char* exported;  // null: same as line
    } cases[] = {
        {R"(@="default")", u"", REG_SZ, utf16z(u"default"), nullptr},
        {R"("Esc"="a\"b\\c")", u"Esc", REG_SZ, utf16z(u"a\"b\\c"), nullptr},
        {R"("Lone"="C:\Temp")", u"Lone", REG_SZ, utf16z(u"C:\\Temp"), R"("Lone"="C:\\Temp")"},
        {"\"Uni\"=\"caf\xC3\xA9 \xE2\x82\xAC\"", u"Uni", REG_SZ, utf16z(u"caf\u00e9 \u20ac"), nullptr},
        {R"("Empty"="")", u"Empty", REG_SZ, {0, 0}, nullptr},
        {R"("Count"=dword:0000000a)", u"Count", REG_DWORD, {10, 0, 0, 0}, nullptr},
        {R"("Short"=dword:A)", u"Short", REG_DWORD, {10, 0, 0, 0}, R"("Short"=dword:0000000a)"},
        {R"("Blob"=hex:01,ff,00)", u"Blob", REG_BINARY, {1, 0xff, 0}, nullptr},
        {R"("NoBytes"=hex:)", u"NoBytes", REG_BINARY, {}, nullptr},
        {R"("Big"=hex(b):08,07,06,05,04,03,02,01)", u"Big", REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}, nullptr},
        {R"("Path"=hex(2):25,00,58,00,25,00,00,00)", u"Path", REG_EXPAND_SZ, utf16z(u"%X%"), nullptr},
        {R"("List"=hex(7):61,00,00,00,62,00,00,00,00,00)",
         u"List",
         REG_MULTI_SZ,
         {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0},
         nullptr},
        {R"("None"=hex(0):)", u"None", REG_NONE, {}, nullptr},
        {R"("NoNul"=hex(1):61,00)", u"NoNul", REG_SZ, {'a', 0}, nullptr},
        {R"("Break"=hex(1):61,00,0a,00,00,00)", u"Break", REG_SZ, {'a', 0, '\n', 0, 0, 0}, nullptr},
        {R"("OddDword"=hex(4):01,02)", u"OddDword", REG_DWORD, {1, 2}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        win::registry::reload();
        HKEY k;
        // Every row uses the same key, so the values of the previous row must go first or they
        // would show up in this row's export.
        RegDeleteTreeW(HKEY_CURRENT_USER, nullptr);
        import(std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\T]\n" + c.line + "\n");
        // No row uses 999 as its type, so the check below fails if the query never filled it in.
        DWORD type = 999;
        EXPECT_EQ(raw_value(HKEY_CURRENT_USER, u"Software\\T", c.name, &type), c.data);
        EXPECT_EQ(type, c.type);
        std::string expected = std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\T]\n" +
                               (c.exported ? c.exported : c.line) + "\n\n";
        EXPECT_EQ(win::registry::export_text(u"HKEY_CURRENT_USER\\Software\\T"), expected);
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, KEY_READ, &k), ERROR_SUCCESS);
        RegCloseKey(k);
    }
}

TEST_F(RegFileTest, ExportOfAWholeRegistryReadsBackIdentically) {
    std::string long_hex = "\"Long\"=hex:";
    // A separator goes before every byte but the first. Each one ends its line with a backslash,
    // so the value spreads over 100 lines and tests that continuations are joined.
    for (int i = 0; i < 100; ++i) long_hex += (i ? ",\\\n  " : "") + std::string("ab");
    import(std::string(kHeader) +
           "; a comment\n"
           "[HKCU\\Software\\B]\n"
           "\"z\"=\"last\"\n"
           "\"A\"=\"first\"\n" +
           long_hex +
           "\n"
           "[HKEY_CURRENT_USER\\Software\\a\\Empty]\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Classes\\.pptx]\n"
           "@=\"PowerPoint.Show.12\"\n");
    std::string first = win::registry::export_text();
    // Keys come out sorted without case, values in the order they were
    // created (as Windows enumerates them), long data wrapped.
    EXPECT_LT(first.find("[HKEY_CURRENT_USER\\Software\\a]"), first.find("[HKEY_CURRENT_USER\\Software\\B]"));
    EXPECT_LT(first.find("\"z\"=\"last\""), first.find("\"A\"=\"first\""));
    EXPECT_NE(first.find("ab,\\\n  ab"), std::string::npos);

    RegDeleteTreeW(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, nullptr);
    // An export of just the header proves that both roots are empty, so the comparison after the
    // second import can't pass on leftover data.
    ASSERT_EQ(win::registry::export_text(), kHeader);
    import(first);
    EXPECT_EQ(win::registry::export_text(), first);
    DWORD type;
    // All 100 bytes must survive both the hand-wrapped input and the exporter's own wrapping.
    EXPECT_EQ(raw_value(HKEY_CURRENT_USER, u"Software\\B", u"Long", &type).size(), 100u);
}

// The second import merges into the first. A value set to "-" is deleted, and a key with a leading
// "-" goes with its subkeys. Values listed under a deleted key are skipped, so they don't create
// it again, and deleting a key that never existed is not an error. Values that aren't mentioned,
// such as "keep", stay.
TEST_F(RegFileTest, DeletesAndMerges) {
    import(std::string(kHeader) +
           "[HKEY_CURRENT_USER\\Software\\X]\n\"keep\"=\"1\"\n\"drop\"=\"2\"\n"
           "[HKEY_CURRENT_USER\\Software\\X\\Sub\\Deep]\n\"v\"=dword:1\n");
    import(std::string(kHeader) +
           "[HKEY_CURRENT_USER\\Software\\X]\n\"drop\"=-\n\"added\"=\"3\"\n"
           "[-HKEY_CURRENT_USER\\Software\\X\\Sub]\n\"ignored\"=\"in a deleted key\"\n"
           "[-HKEY_CURRENT_USER\\Software\\NeverWas]\n");
    EXPECT_EQ(win::registry::export_text(u"HKEY_CURRENT_USER\\Software\\X"),
              std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\X]\n\"keep\"=\"1\"\n\"added\"=\"3\"\n\n");
}

TEST_F(RegFileTest, AcceptsRegeditUtf16AndRegedit4) {
    std::u16string text =
        u"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\W]\r\n"
        u"\"Name\"=\"\u00e9\u20ac\"\r\n";
    // The UTF-16 text is passed on as raw bytes, two per unit, with the byte order mark in front.
    // The importer has only those bytes to detect the encoding from.
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    import(bytes);
    DWORD type;
    EXPECT_EQ(raw_value(HKEY_CURRENT_USER, u"Software\\W", u"Name", &type), utf16z(u"\u00e9\u20ac"));

    // REGEDIT4 wrote expandable strings as ANSI bytes.
    import("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Four]\n\"P\"=hex(2):25,80,25,00\n");
    // Byte 80 is the euro sign in code page 1252. The four ANSI bytes, terminator included, are
    // widened to eight bytes of UTF-16.
    EXPECT_EQ(raw_value(HKEY_CURRENT_USER, u"Software\\Four", u"P", &type), utf16z(u"%\u20ac%"));
}

TEST_F(RegFileTest, MalformedTextNamesItsLineAndChangesNothing) {
    import(std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=\"1\"\n");
    const std::string before = win::registry::export_text();
    struct Case {
        std::string text;
        const char* error_prefix;
    } cases[] = {
        {"", "line 1:"},
        {"REGEDIT5\n", "line 1:"},
        {std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=\"2\"\n\"w\"=dword:xyz\n", "line 5:"},
        {std::string(kHeader) + "\"v\"=\"outside a key\"\n", "line 3:"},
        {std::string(kHeader) + "[HKEY_NOWHERE\\X]\n", "line 3:"},
        {std::string(kHeader) + "[HKEY_CURRENT_USER\\X\n", "line 3:"},
        {std::string(kHeader) + "[HKCU\\X]\n\"s\"=\"unterminated\n", "line 4:"},
        {std::string(kHeader) + "[HKCU\\X]\n\"b\"=hex:01,\\\n  0g\n", "line 4:"},
        {std::string(kHeader) + "[HKCU\\X]\n\"d\"=dword:123456789\n", "line 4:"},
        {std::string(kHeader) + "[HKCU\\X]\n\"t\"=hex(zz):00\n", "line 4:"},
        {std::string(kHeader) + "[HKCU\\X]\n\"n\" \"no equals\"\n", "line 4:"},
        {std::string(kHeader) + "[HKCU\\X]\n\"n\"=something\n", "line 4:"},
        {std::string(kHeader) + "[HKCU\\X]\nstray text\n", "line 4:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(win::registry::import_text(c.text, &error));
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.error_prefix, 0), 0u) << error;
        EXPECT_EQ(win::registry::export_text(), before);
    }
}

// Each row is converted in both directions. Bytes 81 and 8D have no character in code page 1252
// and map to the code points of the same number, so they survive the round trip.
TEST_F(RegFileTest, WindowsCodePageTable) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    } cases[] = {
        {"plain", u"plain"},
        {"\x80\x8a\x9f", u"\u20ac\u0160\u0178"},
        {"\x81\x8d\xa0\xe9\xff", u"\u0081\u008d\u00a0\u00e9\u00ff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::from_ansi(c.ansi), c.wide);
        EXPECT_EQ(win::to_ansi(c.wide), c.ansi);
    }
    // Characters outside the code page become one question mark each, so this direction can lose
    // text.
    EXPECT_EQ(win::to_ansi(u"\u4e2d\u0100"), "??");
}

}  // namespace
