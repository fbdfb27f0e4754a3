// Command-line splitting, process handles, exit codes and termination.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "psapi.h"
#include "shellapi.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/sync.h"
#include "win/unicode.h"

namespace {

std::string fixture_prog() {
    const char* build = std::getenv("SCRIBEX_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures_modules/FixtureProg";
}

// Backslashes are special only before a quote: each pair gives one, and an odd one left over makes
// the quote literal. So three and a quote give \" as text, while two and a quote give one
// backslash and open or close quoting. A doubled quote inside quotes stands for one quote, and an
// unclosed quote runs to the end.
TEST(CommandLine, SplitsWithTheRuntimeRules) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> args;
    };
    const Case cases[] = {
        {u"", {}},
        {u"  a \t b  ", {u"a", u"b"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"a\"b c\"d", {u"ab cd"}},
        {u"\"\"", {u""}},
        {u"\"a\"\"b\"", {u"a\"b"}},
        {u"a\\\\b", {u"a\\\\b"}},
        {u"a\\\\\"b c\"", {u"a\\b c"}},
        {u"a\\\"b", {u"a\"b"}},
        {u"a\\\\\\\"b", {u"a\\\"b"}},
        {u"\"C:\\Program Files\\\\\" x", {u"C:\\Program Files\\", u"x"}},
        {u"--i 3 /h \"Z:\\tmp\\Extracted Image.png\"", {u"--i", u"3", u"/h", u"Z:\\tmp\\Extracted Image.png"}},
        {u"\"unterminated arg", {u"unterminated arg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::to_utf8(c.text));
        EXPECT_EQ(win::split_command_line(c.text), c.args);
    }
}

// The first argument ends at its closing quote and its backslashes are plain text. The x right
// after that quote therefore starts a new argument, where the usual escapes apply again.
TEST(CommandLine, ProgramNameTakesNoEscapes) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(u"\"C:\\a dir\\p.exe\"x \\\"y\\\"", &count);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::u16string(argv[0]), u"C:\\a dir\\p.exe");
    EXPECT_EQ(std::u16string(argv[1]), u"x");
    EXPECT_EQ(std::u16string(argv[2]), u"\"y\"");
    // The array has a null entry after the last argument. One LocalFree call releases the whole
    // result and returns null on success.
    EXPECT_EQ(argv[3], nullptr);
    EXPECT_EQ(LocalFree(argv), nullptr);

    argv = CommandLineToArgvW(u"", &count);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(count, 1);
    // An empty command line still gives one argument, the path of the running image.
    EXPECT_EQ(std::u16string(argv[0]), win::process_image_path());
    EXPECT_EQ(LocalFree(argv), nullptr);
}

// Quoting has to be the exact inverse of splitting. The awkward cases are the empty argument,
// which needs quotes to exist at all, and "dir\", whose final backslash must not escape a closing
// quote.
TEST(CommandLine, QuotedArgumentsSplitBackWhole) {
    const std::u16string cases[] = {u"plain", u"two words", u"", u"say \"hi\"", u"dir\\", u"a\\\"b", u"tab\there"};
    std::u16string line = u"prog.exe";
    for (const auto& c : cases) line += u" " + win::quote_argument(c);
    // The 9 skips "prog.exe" and the space after it, as the program name follows other rules.
    auto parts = win::split_command_line(line.substr(9));
    ASSERT_EQ(parts.size(), std::size(cases));
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i], cases[i]);

    // The process's own line: the image path first, then this test binary's arguments.
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_NE(argv, nullptr);
    EXPECT_GE(count, 1);
    WCHAR image[MAX_PATH * 4];
    GetModuleFileNameW(nullptr, image, MAX_PATH * 4);
    EXPECT_EQ(std::u16string(argv[0]), std::u16string(image));
    LocalFree(argv);
}

TEST(Process, CurrentProcessIsAlwaysActive) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    // A timeout of 0 only polls; a process can never see itself as ended.
    EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), DWORD(WAIT_TIMEOUT));

    HANDLE self = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetProcessId(self), GetCurrentProcessId());
    char name[1024];
    EXPECT_GT(GetModuleFileNameExA(self, nullptr, name, sizeof name), 0u);
    EXPECT_EQ(win::to_utf16(name), win::process_image_path());
    CloseHandle(self);

    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 1), nullptr);  // not ours
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // This value was never returned as a handle, so it must be refused and not looked up as a
    // process.
    EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(uintptr_t(0x7ffffff0)), &code));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Process, TerminatedChildReportsTheGivenCode) {
    ASSERT_TRUE(std::filesystem::exists(fixture_prog())) << "build the FixtureProg target";
    // The child inherits its environment when it is spawned, so the flag is set just before. It is
    // cleared ahead of the assertion so that a failure can't leave it behind.
    setenv("FIXTURE_PROG_HANG", "1", 1);
    HANDLE child = nullptr;
    int error = win::spawn_process(fixture_prog(), {fixture_prog()}, "", &child);
    unsetenv("FIXTURE_PROG_HANG");
    ASSERT_EQ(error, 0);

    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(child, 10), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(GetExitCodeProcess(child, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));

    // A second handle to the same child shows that state belongs to the process and not to the
    // handle: termination goes through one and the wait through the other.
    HANDLE again = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetProcessId(child));
    ASSERT_NE(again, nullptr);
    std::u16string image(1024, u'\0');
    // The buffer starts at 1024 characters and is cut to the returned length, or the padding would
    // spoil the comparison.
    image.resize(GetModuleFileNameExW(again, nullptr, image.data(), 1024));
    EXPECT_EQ(image, win::to_windows_path(fixture_prog()));

    EXPECT_TRUE(TerminateProcess(child, 9));
    // The wait must come before the exit code is read, since termination may not have finished
    // when TerminateProcess returns.
    EXPECT_EQ(WaitForSingleObject(again, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(child, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(TerminateProcess(child, 1));  // already gone
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(again);
    CloseHandle(child);
}

}  // namespace
