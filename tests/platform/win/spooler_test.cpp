/*
 * These tests drive the print spooler calls against a private registry holding a single printer.
 * The fixture writes that printer's port and driver names into the registry, and the tests then
 * open it by name, read and merge its DEVMODE, list its papers and query its details. Several
 * calls follow the Win32 two-step pattern: a first call without a buffer reports a size or count,
 * and a second one fills a buffer of that size.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "winspool.h"

namespace {

// The array is not const because the spooler calls take printer names as non-const pointers.
WCHAR kPrinter[] = u"Torvane PDF";

// The printer as the install registers it, in a registry of this test only.
struct SpoolerTest : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("spooler_test_" + std::to_string(getpid()));

    void SetUp() override {
        std::filesystem::create_directories(dir);
        // The path must be in the environment before reload(), so that the import that follows
        // works on this test's registry and not on one loaded earlier.
        setenv("SCRIBEX_REGISTRY", (dir / "registry.reg").c_str(), 1);
        win::registry::reload();
        std::string error;
        ASSERT_TRUE(win::registry::import_text(
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Torvane PDF]\n"
            "\"Port\"=\"Torvane PDF Port\"\n"
            "\"Printer Driver\"=\"Torvane PDF Driver\"\n",
            &error))
            << error;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(SpoolerTest, UnknownPrinterDoesNotOpen) {
    // The handle starts out non-null, so the null check below proves that a failed open clears it.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    WCHAR name[] = u"No Such Printer";
    EXPECT_FALSE(OpenPrinterW(name, &h, nullptr));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(DeviceCapabilitiesW(name, u"", DC_PAPERS, nullptr, nullptr), -1);
    // A handle value that OpenPrinterW did not give out is refused.
    EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x1234)));
}

TEST_F(SpoolerTest, DocumentPropertiesGivesAndMergesTheDevmode) {
    HANDLE h = nullptr;
    WCHAR lower[] = u"torvane pdf";
    ASSERT_TRUE(OpenPrinterW(lower, &h, nullptr));  // names compare without case
    // With mode 0 and no buffers the call returns the number of bytes a DEVMODE for this printer
    // takes.
    LONG size = DocumentPropertiesW(nullptr, h, kPrinter, nullptr, nullptr, 0);
    ASSERT_EQ(size, LONG(sizeof(DEVMODEW)));
    std::vector<uint8_t> buffer(size_t(size), 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, kPrinter, dm, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Torvane PDF");
    EXPECT_EQ(dm->dmSize, sizeof(DEVMODEW));
    EXPECT_TRUE(dm->dmFields & DM_PAPERSIZE);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);

    // The input starts as a copy of the defaults. Its dmFields then selects which members are to
    // be merged, so the members and their bits have to be set together.
    DEVMODEW in = *dm;
    in.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
    in.dmPaperSize = DMPAPER_A4;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmCopies = 0;  // out of range: kept
    DEVMODEW out{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, kPrinter, &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    // The copy count of 0 is ignored and the printer's own value of 1 remains, while the other two
    // requested fields are still applied.
    EXPECT_EQ(out.dmCopies, 1);
    // The form name follows the merged paper size although the input did not set DM_FORMNAME.
    EXPECT_EQ(std::u16string(out.dmFormName), u"A4");

    // dmPaperSize still holds A4 from above, but its bit is now clear, so the custom width and
    // length decide and the result becomes DMPAPER_USER. The units are tenths of a millimetre:
    // 1000 by 2000 means 100 by 200 mm.
    in.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    in.dmPaperWidth = 1000;
    in.dmPaperLength = 2000;
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, kPrinter, &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_USER);
    EXPECT_TRUE((out.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH));
    EXPECT_EQ(out.dmPaperWidth, 1000);

    // The size says how much of the structure is valid. Ten bytes end inside the device name, well
    // before dmFields, so the call must fail with a negative result.
    in.dmSize = 10;  // cannot even hold dmFields
    EXPECT_LT(DocumentPropertiesW(nullptr, h, kPrinter, &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), 0);
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_LT(DocumentPropertiesW(nullptr, h, kPrinter, nullptr, nullptr, 0), 0);  // closed handle
}

TEST_F(SpoolerTest, DeviceCapabilitiesListPapersWithTheirSizes) {
    // Without an output buffer the call returns the number of entries, which sizes the three
    // arrays below.
    int count = DeviceCapabilitiesW(kPrinter, u"Torvane PDF Port", DC_PAPERS, nullptr, nullptr);
    ASSERT_GT(count, 0);
    std::vector<WORD> ids(static_cast<size_t>(count));
    std::vector<POINT> sizes(static_cast<size_t>(count));
    // DC_PAPERNAMES writes fixed slots of 64 characters for each paper, so name i starts at i *
    // 64.
    std::vector<WCHAR> names(static_cast<size_t>(count) * 64);
    // The output parameter is declared as a string pointer whatever the capability, so the WORD
    // and POINT arrays need a cast.
    ASSERT_EQ(
        DeviceCapabilitiesW(kPrinter, u"Torvane PDF Port", DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr),
        count);
    ASSERT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr),
              count);
    ASSERT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERNAMES, names.data(), nullptr), count);
    struct Expected {
        WORD id;
        const char16_t* name;
        LONG width, length;  // tenths of a millimetre
    };
    for (Expected e : {Expected{DMPAPER_LETTER, u"Letter", 2159, 2794}, Expected{DMPAPER_A4, u"A4", 2100, 2970},
                       Expected{DMPAPER_LEGAL, u"Legal", 2159, 3556}, Expected{DMPAPER_A3, u"A3", 2970, 4200},
                       Expected{DMPAPER_TABLOID, u"Tabloid", 2794, 4318}}) {
        // The three lists run in parallel: the index found by paper id also selects the size and
        // the name. Letter, for example, must give 2159 by 2794, that is 215.9 by 279.4 mm.
        auto it = std::find(ids.begin(), ids.end(), e.id);
        ASSERT_NE(it, ids.end()) << e.id;
        size_t i = size_t(it - ids.begin());
        EXPECT_EQ(sizes[i].x, e.width) << e.id;
        EXPECT_EQ(sizes[i].y, e.length) << e.id;
        EXPECT_EQ(std::u16string(&names[i * 64]), e.name);
    }
    EXPECT_EQ(std::find(ids.begin(), ids.end(), WORD(DMPAPER_ENV_10)), ids.end());
    // The result is the angle in degrees by which landscape is turned from portrait.
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_ORIENTATION, nullptr, nullptr), 90);
    EXPECT_GT(DeviceCapabilitiesW(kPrinter, nullptr, DC_ENUMRESOLUTIONS, nullptr, nullptr), 0);
    EXPECT_GT(DeviceCapabilitiesW(kPrinter, nullptr, DC_BINS, nullptr, nullptr), 0);
}

TEST_F(SpoolerTest, PrinterInformationAndDefault) {
    WCHAR name[64];
    DWORD len = 64;
    ASSERT_TRUE(GetDefaultPrinterW(name, &len));
    EXPECT_EQ(std::u16string(name), u"Torvane PDF");
    // The length counts the terminator: 11 characters plus 1.
    EXPECT_EQ(len, 12u);

    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h, nullptr));
    DWORD needed = 0;
    // The call without a buffer fails on purpose and leaves the required byte count in needed.
    EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<uint8_t> buffer(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
    // The structure sits at the start of the buffer and its pointers are valid only as long as the
    // buffer is, so all checks on info come before the buffer is reused below.
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), u"Torvane PDF");
    EXPECT_EQ(std::u16string(info->pPortName), u"Torvane PDF Port");
    EXPECT_EQ(std::u16string(info->pDriverName), u"Torvane PDF Driver");
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(info->pDevMode->dmPaperSize, DMPAPER_LETTER);
    ClosePrinter(h);

    DWORD returned = 0;
    // Only needed matters from this first call, so its result is not checked.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
    buffer.assign(needed, 0);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())->pPrinterName), u"Torvane PDF");
}

}  // namespace
