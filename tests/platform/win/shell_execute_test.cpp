// ShellExecuteExW: ".exe" paths onto Linux programs, argument splitting,
// working folder, exit codes, URLs through xdg-open or the log, failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shellapi.h"
#include "win/files.h"
#include "win/sync.h"
#include "win/unicode.h"

namespace fs = std::filesystem;

namespace {

// Without SCRIBEX_BUILD_DIR the program is looked for below the current folder.
std::string fixture_prog() {
    const char* build = std::getenv("SCRIBEX_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures_modules/FixtureProg";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test copies the fixture program under the name it needs and starts it through the shell
// calls. The copy writes its working folder and then its arguments, one per line, to the file
// named by FIXTURE_PROG_OUT, and exits with FIXTURE_PROG_EXIT.
class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fixture_prog())) << "build the FixtureProg target";
        char tmpl[] = "/tmp/shell_execute_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
        win_dir_ = win::to_windows_path(dir_);
        out_ = dir_ + "/out.txt";
        setenv("FIXTURE_PROG_OUT", out_.c_str(), 1);
        const char* path = getenv("PATH");
        // Some tests replace PATH for the whole process, so TearDown needs the old value.
        saved_path_ = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        unsetenv("FIXTURE_PROG_OUT");
        unsetenv("FIXTURE_PROG_EXIT");
        fs::remove_all(dir_);
    }
    void place(const std::string& relative) {
        fs::create_directories(fs::path(dir_ + "/" + relative).parent_path());
        fs::copy_file(fixture_prog(), dir_ + "/" + relative);
    }
    // The request stores a bare pointer to the file name, so the text is kept in files_. A deque
    // doesn't move its elements on push_back, so earlier requests stay valid. parameters is not
    // copied and must outlive the request.
    SHELLEXECUTEINFOW info(const std::u16string& file, LPCWSTR parameters = nullptr) {
        files_.push_back(file);
        SHELLEXECUTEINFOW i{};
        i.cbSize = sizeof i;
        i.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
        i.lpFile = files_.back().c_str();
        i.lpParameters = parameters;
        i.nShow = SW_SHOWNORMAL;
        return i;
    }
    // Takes over the handle: it is closed here and must not be used afterwards.
    DWORD wait_exit(HANDLE process) {
        EXPECT_EQ(WaitForSingleObject(process, INFINITE), DWORD(WAIT_OBJECT_0));
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        CloseHandle(process);
        return code;
    }

    std::string dir_;
    std::u16string win_dir_;
    std::deque<std::u16string> files_;  // the requests point into it
    std::string out_;
    std::string saved_path_;
};

TEST_F(ShellExecuteTest, RunsTheProgramBehindTheExeWithSplitArguments) {
    // The copy is lower case and has no extension, while the request asks for Lumora.exe, so both
    // differences have to be bridged.
    place("Torvane/lumora");
    fs::create_directory(dir_ + "/work");
    setenv("FIXTURE_PROG_EXIT", "7", 1);
    std::u16string directory = win_dir_ + u"\\work";
    auto i = info(win_dir_ + u"\\Torvane\\Lumora.exe",
                  u"--OpenImage --i 3 /h \"Z:\\tmp\\My Image.png\" a\\\\\"b c\" q\\\"uote");
    i.lpDirectory = directory.c_str();
    ASSERT_TRUE(ShellExecuteExW(&i)) << GetLastError();
    // Values above 32 in hInstApp mean success; the error codes lie below.
    EXPECT_GT(reinterpret_cast<INT_PTR>(i.hInstApp), 32);
    ASSERT_NE(i.hProcess, nullptr);
    EXPECT_EQ(wait_exit(i.hProcess), 7u);
    // The first line is the working folder. Quotes group words and are dropped, two backslashes
    // before a quote become one, and a backslash before a quote makes it a plain character. The Z:
    // path arrives as written, not turned into a Linux path.
    EXPECT_EQ(read_file(out_), dir_ + "/work\n--OpenImage\n--i\n3\n/h\nZ:\\tmp\\My Image.png\na\\b c\nq\"uote\n");
}

TEST_F(ShellExecuteTest, WithoutNoCloseProcessNoHandleComesBack) {
    place("Prog");
    HINSTANCE result = ShellExecuteW(nullptr, u"open", (win_dir_ + u"\\prog.EXE").c_str(), u"x", nullptr, SW_SHOW);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    // Nothing to wait on, so wait for what the program writes before the
    // folder goes.
    for (int i = 0; i < 1000 && read_file(out_).find("x\n") == std::string::npos; ++i) usleep(10000);
    // The loop gives up after 1000 turns of 10 ms, about ten seconds, so a program that never
    // writes fails here instead of hanging the test.
    EXPECT_NE(read_file(out_).find("x\n"), std::string::npos);
}

TEST_F(ShellExecuteTest, FailuresGiveShellAndWin32Codes) {
    place("Prog");
    std::ofstream(dir_ + "/doc.txt") << "text";
    struct Case {
        std::u16string file;
        LPCWSTR verb;
        LPCWSTR directory;
        INT_PTR code;
        DWORD error;
    };
    // Named because a row keeps just the pointer, which must stay valid through the loop.
    const std::u16string missing_dir = win_dir_ + u"\\nowhere";
    // A missing file in an existing folder and a missing folder give different codes, and a bad
    // working folder counts as the latter. An unknown verb is refused even though the file exists.
    const Case cases[] = {
        {win_dir_ + u"\\Absent.exe", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {win_dir_ + u"\\nowhere\\Prog.exe", nullptr, nullptr, SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {win_dir_ + u"\\Prog.exe", nullptr, missing_dir.c_str(), SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {win_dir_ + u"\\Prog.exe", u"edit", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {win_dir_ + u"\\absent.pdf", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {win_dir_ + u"\\doc.txt", u"frobnicate", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::to_utf8(c.file));
        auto i = info(c.file);
        i.lpVerb = c.verb;
        i.lpDirectory = c.directory;
        // Cleared so that an error left by the previous row can't pass for this one.
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(&i));
        EXPECT_EQ(reinterpret_cast<INT_PTR>(i.hInstApp), c.code);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(i.hProcess, nullptr);
    }
    auto bad_size = info(win_dir_ + u"\\Prog.exe");
    // A size that doesn't match the structure is rejected even though the file is valid.
    bad_size.cbSize = 60;
    EXPECT_FALSE(ShellExecuteExW(&bad_size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ShellExecuteTest, UrlsGoToXdgOpen) {
    place("bin/xdg-open");
    // PATH holds this one folder, so the copy is found and no real xdg-open can start.
    setenv("PATH", (dir_ + "/bin").c_str(), 1);
    auto i = info(u"https://example.com/help?topic=1");
    ASSERT_TRUE(ShellExecuteExW(&i)) << GetLastError();
    ASSERT_NE(i.hProcess, nullptr);
    EXPECT_EQ(wait_exit(i.hProcess), 0u);
    // The first line, the working folder, is cut off since the request sets none. The URL must
    // arrive whole as one argument.
    EXPECT_EQ(read_file(out_).substr(read_file(out_).find('\n') + 1), "https://example.com/help?topic=1\n");
}

TEST_F(ShellExecuteTest, WithoutXdgOpenTheRequestIsLogged) {
    fs::create_directory(dir_ + "/empty");
    setenv("PATH", (dir_ + "/empty").c_str(), 1);
    std::ofstream(dir_ + "/deck.pdf") << "%PDF";
    auto url = info(u"mailto:someone@example.com");
    auto document = info(win_dir_ + u"\\Deck.PDF");
    testing::internal::CaptureStderr();
    // The results are kept and checked once the capture has ended.
    bool url_done = ShellExecuteExW(&url);
    bool document_done = ShellExecuteExW(&document);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(url_done);
    EXPECT_TRUE(document_done);
    EXPECT_GT(reinterpret_cast<INT_PTR>(url.hInstApp), 32);
    // The request succeeds without starting a process, so there is no handle even though the mask
    // asks for one.
    EXPECT_EQ(url.hProcess, nullptr);
    // The document is logged by its Linux path in the spelling on disk, deck.pdf and not Deck.PDF.
    EXPECT_EQ(logged, "ShellExecute: open mailto:someone@example.com\nShellExecute: open " + dir_ + "/deck.pdf\n");
}

}  // namespace
