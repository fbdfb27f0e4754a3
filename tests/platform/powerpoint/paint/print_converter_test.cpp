// The printer's converter: the job entry the add-in writes decides the
// output file, success removes the entry, failures keep it and leave the
// user's files alone; the paper comes from the printer's DEVMODE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "deck_fixture.h"
#include "pdf_probe.h"
#include "powerpoint/model/load.h"
#include "powerpoint/print/print_converter.h"
#include "powerpoint/print/print_out_hook.h"
#include "win/files.h"
#include "win/registry.h"
#include "winspool.h"

using namespace powerpoint;
namespace fs = std::filesystem;

namespace {

// Serves as both the job title and the registry entry name.
// PrintOutsJobFindsTheEntryPowerPointNames passes only "basic.pptx" and must still reach this
// entry, so the prefix has to match the one print_out_hook adds.
constexpr char16_t kTitle[] = u"Microsoft PowerPoint - basic.pptx";

// gtest builds a new fixture object for each test, so the deck is loaded again and the job starts
// from its defaults plus what SetUp fills in.
struct Converter : ::testing::Test {
    std::string dir = fixtures::temp_dir();
    std::unique_ptr<model::Presentation> deck = model::load_presentation(fixtures::build_deck("basic"));
    print::PrintJobSettings job;

    void SetUp() override {
        // The variable must be set before reload(), and the import comes last, so that the printer
        // key lands in the registry kept in this test's folder.
        setenv("SCRIBEX_REGISTRY", (dir + "/registry.reg").c_str(), 1);
        win::registry::reload();
        std::string error;
        ASSERT_TRUE(win::registry::import_text(
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Torvane PDF]\n"
            "\"Port\"=\"Torvane PDF Port\"\n"
            "\"Printer Driver\"=\"Torvane PDF Driver\"\n",
            &error))
            << error;
        job.title = kTitle;
        job.fit_to_page = true;
    }
    void TearDown() override { unsetenv("SCRIBEX_REGISTRY"); }

    std::u16string entry(const std::u16string& title) const {
        return std::u16string(print::kJobControlKey) + u"\\" + title;
    }

    // The entry as the add-in writes it.
    void write_entry(const std::u16string& title, const std::u16string& out_file) {
        // RegCreateKeyW opens a key that already exists, so a second call for the same title
        // replaces OutFile in the entry a failed job left behind.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, entry(title).c_str(), &key), ERROR_SUCCESS);
        auto sz = [&](const char16_t* name, const std::u16string& v) {
            // REG_SZ sizes are in bytes and include the terminating null: "Standard" is 8
            // characters, stored as (8 + 1) * 2 = 18 bytes.
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                           static_cast<DWORD>((v.size() + 1) * sizeof(char16_t)));
        };
        auto byte = [&](const char16_t* name, BYTE b) { RegSetValueExW(key, name, 0, REG_BINARY, &b, 1); };
        sz(u"JobOptions", u"Standard");
        byte(u"ViewPrintOutput", 0);
        byte(u"AskForPdfFileName", 0);
        byte(u"DeleteLogOnSuccess", 0xFF);
        sz(u"OutFile", out_file);
        byte(u"IgnoreSecuritySettings", 0xFF);
        RegCloseKey(key);
    }

    bool entry_exists(const std::u16string& title) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, entry(title).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    void set_paper(short paper) {
        DEVMODEW dm{};
        dm.dmSize = sizeof(DEVMODEW);
        dm.dmSpecVersion = DM_SPECVERSION;
        // dmFields tells a reader which members hold values; without DM_PAPERSIZE the paper set
        // below would count as unset.
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
        dm.dmPaperSize = paper;
        dm.dmOrientation = DMORIENT_PORTRAIT;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Torvane PDF",
                                &key),
                  ERROR_SUCCESS);
        // The whole structure is stored as raw bytes under the same printer key SetUp imports, so
        // each call replaces the previous paper.
        RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&dm), sizeof(dm));
        RegCloseKey(key);
    }
};

TEST_F(Converter, WritesOutFileOnThePrintersPaperAndRemovesTheEntry) {
    // Letter is 8.5 x 11 in, so 8.5 * 72 = 612 and 11 * 72 = 792 pt; A4's 210 mm is 210 / 25.4 *
    // 72 = 595.276 pt.
    const struct {
        short paper;
        const char* size;
    } cases[] = {{DMPAPER_LETTER, "612 x 792 pts"}, {DMPAPER_A4, "595.276 x 841.89 pts"}};
    for (const auto& c : cases) {
        set_paper(c.paper);
        std::string out = dir + "/job " + std::to_string(c.paper) + ".pdf";
        std::ofstream(out) << "the previous PDF";  // replaced only once the new one is complete
        // Written anew on each pass because the successful job before it removed the entry.
        write_entry(kTitle, win::to_windows_path(out));
        print::PrintResult r = print::print_presentation(*deck, job);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.out_file, out);
        // The deck has three slides, one of them hidden, and the default settings leave the hidden
        // one out.
        EXPECT_EQ(r.pages, 2);
        EXPECT_FALSE(entry_exists(kTitle));
        std::string info = probe::run("pdfinfo '" + out + "'");
        EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
        EXPECT_NE(info.find(c.size), std::string::npos) << info;
        EXPECT_NE(info.find("Title:           Microsoft PowerPoint - basic.pptx"), std::string::npos) << info;
        // The shell echoes qpdf's exit status, which is 0 only when it finds neither errors nor
        // warnings.
        EXPECT_EQ(probe::run("qpdf --check '" + out + "' >/dev/null 2>&1; echo $?"), "0\n");
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().string().find(".~print"), std::string::npos) << "temporary left behind: " << e.path();
    }
}

TEST_F(Converter, TheEntryIsFoundByTheTitleCutAt200Characters) {
    // The prefix is 23 characters, so 227 x's make a title of 250. The entry is stored under the
    // cut title while the job carries the full one, which leaves the cutting to
    // print_presentation.
    std::u16string title = u"Microsoft PowerPoint - " + std::u16string(250 - 23, u'x');
    std::string out = dir + "/long.pdf";
    write_entry(title.substr(0, print::kMaxJobTitle), win::to_windows_path(out));
    job.title = title;
    ASSERT_TRUE(print::print_presentation(*deck, job).ok());
    EXPECT_TRUE(fs::exists(out));
    EXPECT_FALSE(entry_exists(title.substr(0, print::kMaxJobTitle)));
}

TEST_F(Converter, FailuresKeepTheEntryAndTheUsersFiles) {
    // No entry for this job (another job's entry is not taken).
    write_entry(u"Microsoft PowerPoint - other.pptx", win::to_windows_path(dir + "/other.pdf"));
    print::PrintResult r = print::print_presentation(*deck, job);
    EXPECT_EQ(r.error, print::PrintError::NoJobEntry);
    EXPECT_TRUE(FAILED(r.hresult()));
    EXPECT_TRUE(entry_exists(u"Microsoft PowerPoint - other.pptx"));
    EXPECT_FALSE(fs::exists(dir + "/other.pdf"));

    // An OutFile whose folder does not exist, and one that is a folder.
    fs::create_directories(dir + "/taken.pdf/inside");
    const struct {
        std::string out;
        print::PrintError error;
    } cases[] = {{dir + "/missing/out.pdf", print::PrintError::CannotWrite},
                 {dir + "/taken.pdf", print::PrintError::CannotWrite}};
    for (const auto& c : cases) {
        write_entry(kTitle, win::to_windows_path(c.out));
        r = print::print_presentation(*deck, job);
        EXPECT_EQ(r.error, c.error) << c.out;
        EXPECT_TRUE(entry_exists(kTitle)) << c.out;
    }
    EXPECT_TRUE(fs::is_directory(dir + "/taken.pdf/inside"));

    // An entry without OutFile.
    HKEY key = nullptr;
    // The key is created without values, so the lookup by title succeeds and the job fails for
    // want of the file name.
    RegCreateKeyW(HKEY_CURRENT_USER, entry(u"PowerPoint - bare").c_str(), &key);
    RegCloseKey(key);
    job.title = u"PowerPoint - bare";
    EXPECT_EQ(print::print_presentation(*deck, job).error, print::PrintError::NoOutFile);

    // The title still names the entry without OutFile, so PrinterNotFound here also shows that the
    // printer is checked before that value is missed.
    job.printer = u"No Such Printer";
    EXPECT_EQ(print::print_presentation(*deck, job).error, print::PrintError::PrinterNotFound);
}

TEST_F(Converter, PrintOutsJobFindsTheEntryPowerPointNames) {
    std::string out = dir + "/hook.pdf";
    write_entry(kTitle, win::to_windows_path(out));
    om::PrintJob pj;
    pj.presentation = deck.get();
    pj.printer = u"Torvane PDF";
    pj.title = u"basic.pptx";
    pj.slides = {3, 1};
    EXPECT_EQ(print::print_out_hook(pj), S_OK);
    EXPECT_NE(probe::run("pdfinfo '" + out + "'").find("Pages:           2"), std::string::npos);
    EXPECT_FALSE(entry_exists(kTitle));

    write_entry(kTitle, win::to_windows_path(out));
    // The hook rejects an empty selection, unlike PrintJobSettings, where an empty list prints the
    // visible slides.
    pj.slides.clear();
    EXPECT_EQ(print::print_out_hook(pj), E_INVALIDARG);
    // A valid selection again, so that the failure comes from the printer, which has no key in the
    // test registry.
    pj.slides = {1};
    pj.printer = u"Another Printer";
    EXPECT_TRUE(FAILED(print::print_out_hook(pj)));
    EXPECT_TRUE(entry_exists(kTitle));
}

}  // namespace
