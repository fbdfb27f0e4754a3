/*
 * Checks the mapping between Windows and Linux paths, the current-directory calls, and the Shlwapi
 * helpers that edit path text. Most tests run tables of input and expected output through one
 * function and need nothing on disk. The PathFolder tests create a real folder tree, because
 * matching names without regard to case depends on what exists there. The current directory is
 * shared by the whole process, so the test that changes it also puts it back.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Drive Z: stands for the Linux root. Dots are resolved and repeated separators merged, and ".."
// stops at the root, so "Z:\..\..\etc" gives "/etc". Other drives, network shares, device paths
// and empty text have no Linux counterpart and return false.
TEST(PathMapping, WindowsToLinux) {
    const struct {
        std::u16string windows;
        bool ok;
        std::string linux_path;
    } cases[] = {
        {u"Z:\\home\\u\\deck.pptx", true, "/home/u/deck.pptx"},
        {u"z:/home/u/../v/./deck.pptx", true, "/home/v/deck.pptx"},
        {u"Z:\\tmp//x\\\\y", true, "/tmp/x/y"},
        {u"Z:\\..\\..\\etc", true, "/etc"},
        {u"Z:\\", true, "/"},
        {u"\\\\?\\Z:\\tmp\\x", true, "/tmp/x"},
        {u"\\usr\\share", true, "/usr/share"},  // rooted on the current drive, Z:
        {u"C:\\Windows", false, ""},
        {u"\\\\server\\share\\f", false, ""},
        {u"\\\\.\\pipe\\x", false, ""},
        {u"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.windows.begin(), c.windows.end()));
        std::string out;
        EXPECT_EQ(win::to_linux_path(c.windows, out), c.ok);
        // The output is compared only on success; its content after a failure is not part of what
        // is checked.
        if (c.ok) {
            EXPECT_EQ(out, c.linux_path);
        }
    }
}

TEST(PathMapping, LinuxToWindowsAndBack) {
    EXPECT_EQ(win::to_windows_path("/home/u/deck.pptx"), u"Z:\\home\\u\\deck.pptx");
    EXPECT_EQ(win::to_windows_path("/"), u"Z:\\");
    // The bytes C3 A9 are the UTF-8 form of U+00E9, so two bytes on the Linux side become one
    // UTF-16 unit and turn back into the same two.
    EXPECT_EQ(win::to_windows_path("/tmp/\xC3\xA9t\xC3\xA9"), u"Z:\\tmp\\\u00e9t\u00e9");
    std::string back;
    ASSERT_TRUE(win::to_linux_path(win::to_windows_path("/tmp/\xC3\xA9t\xC3\xA9"), back));
    EXPECT_EQ(back, "/tmp/\xC3\xA9t\xC3\xA9");
}

class PathFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/paths_test_XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Sub/Deep");
        std::ofstream(dir + "/Sub/Deck.PPTX") << "x";
        // These are two separate files only where the file system tells case apart, which the
        // ambiguity checks depend on.
        std::ofstream(dir + "/twin") << "1";
        std::ofstream(dir + "/TWIN") << "2";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::u16string win_dir() const { return win::to_windows_path(dir); }
    std::string dir;
};

// Each component is matched on its own, so "\SUB\deep\new.txt" takes its first two names from the
// disk and keeps the last as given.
TEST_F(PathFolder, ComponentsResolveWithoutCaseWhenOneMatches) {
    std::string out;
    ASSERT_TRUE(win::to_linux_path(win_dir() + u"\\sub\\deck.pptx", out));
    EXPECT_EQ(out, dir + "/Sub/Deck.PPTX");
    ASSERT_TRUE(win::to_linux_path(win_dir() + u"\\SUB\\deep\\new.txt", out));
    EXPECT_EQ(out, dir + "/Sub/Deep/new.txt");  // the missing last part stays as written
    // Two names differ only in case: neither is guessed.
    ASSERT_TRUE(win::to_linux_path(win_dir() + u"\\Twin", out));
    EXPECT_EQ(out, dir + "/Twin");
    // An exact match wins even though TWIN would also fit without case.
    ASSERT_TRUE(win::to_linux_path(win_dir() + u"\\twin", out));
    EXPECT_EQ(out, dir + "/twin");
}

TEST_F(PathFolder, FullPathNameAndCurrentDirectory) {
    char16_t saved[MAX_PATH];
    // The old directory is kept so that the process isn't left inside a folder that TearDown
    // deletes.
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW((win_dir() + u"\\Sub").c_str()));
    char16_t cur[MAX_PATH];
    // Both arguments are evaluated before the string is built, so cur is already filled and the
    // return value is its length.
    EXPECT_EQ(std::u16string(cur, GetCurrentDirectoryW(MAX_PATH, cur)), win_dir() + u"\\Sub");

    char16_t full[MAX_PATH];
    LPWSTR part = nullptr;
    // The relative path is joined to the current directory, "Deep\.." cancels out and "/" becomes
    // "\". The part pointer refers into the output buffer, at the last name.
    DWORD n = GetFullPathNameW(u"Deep\\..\\x/y.txt", MAX_PATH, full, &part);
    EXPECT_EQ(std::u16string(full, n), win_dir() + u"\\Sub\\x\\y.txt");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::u16string(part), u"y.txt");
    n = GetFullPathNameW(u"C:\\a\\..\\b\\", MAX_PATH, full, &part);  // text only: any drive
    EXPECT_EQ(std::u16string(full, n), u"C:\\b\\");
    // A path that ends in a backslash has no file part, so the pointer left over from the call
    // above must be reset to null.
    EXPECT_EQ(part, nullptr);
    // "C:\abc" is 6 characters, and the terminator makes 7.
    EXPECT_EQ(GetFullPathNameW(u"C:\\abc", 3, full, nullptr), 7u);  // size needed, terminator included
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    ASSERT_TRUE(SetCurrentDirectoryW(saved));
}

TEST(Shlwapi, PathText) {
    const char16_t* p = u"Z:\\a.b\\deck.final.pptx";
    EXPECT_EQ(std::u16string(PathFindExtensionW(p)), u".pptx");
    EXPECT_EQ(std::u16string(PathFindFileNameW(p)), u"deck.final.pptx");
    // With no extension the result points at the terminator, not null. The dot in the folder "a.b"
    // must not count.
    EXPECT_EQ(*PathFindExtensionW(u"Z:\\a.b\\noext"), 0);

    // The result tells whether something was removed. A root is left alone and gives FALSE, "Z:\a"
    // keeps the root's backslash, and a bare name becomes empty.
    const struct {
        const char16_t* in;
        const char16_t* want;
        BOOL result;
    } remove_spec[] = {
        {u"Z:\\a\\b.txt", u"Z:\\a", TRUE},
        {u"Z:\\a", u"Z:\\", TRUE},
        {u"Z:\\", u"Z:\\", FALSE},
        {u"file", u"", TRUE},
    };
    for (const auto& c : remove_spec) {
        char16_t buf[MAX_PATH];
        wcscpy_s(buf, c.in);
        EXPECT_EQ(PathRemoveFileSpecW(buf), c.result);
        EXPECT_EQ(std::u16string(buf), c.want);
    }

    char16_t buf[MAX_PATH] = u"Z:\\tmp";
    // The leading backslash doesn't make the appended part absolute: it still goes below Z:\tmp,
    // and "sub\.." cancels out.
    ASSERT_TRUE(PathAppendW(buf, u"\\sub\\..\\x.pdf"));
    EXPECT_EQ(std::u16string(buf), u"Z:\\tmp\\x.pdf");
    ASSERT_TRUE(PathRenameExtensionW(buf, u".bmp"));
    EXPECT_EQ(std::u16string(buf), u"Z:\\tmp\\x.bmp");
    PathRemoveExtensionW(buf);
    EXPECT_EQ(std::u16string(buf), u"Z:\\tmp\\x");
    PathAddBackslashW(buf);
    // The second call must change nothing, since a backslash is already there.
    PathAddBackslashW(buf);
    EXPECT_EQ(std::u16string(buf), u"Z:\\tmp\\x\\");
    ASSERT_NE(PathCombineW(buf, u"Z:\\tmp\\", u"..\\etc\\f"), nullptr);
    EXPECT_EQ(std::u16string(buf), u"Z:\\etc\\f");
    // An absolute second path replaces the first one entirely.
    ASSERT_NE(PathCombineW(buf, u"Z:\\tmp", u"C:\\abs"), nullptr);
    EXPECT_EQ(std::u16string(buf), u"C:\\abs");
    PathStripPathW(buf);
    EXPECT_EQ(std::u16string(buf), u"abs");
    EXPECT_TRUE(PathIsURLW(u"https://x/y"));
    EXPECT_FALSE(PathIsURLW(u"C:\\x"));
}

// Escapes are decoded as UTF-8, so %C3%A9 becomes one character. A host name turns into a network
// path, "localhost" is dropped, and a path without a drive stays rooted.
TEST(Shlwapi, PathCreateFromUrl) {
    const struct {
        const char16_t* url;
        HRESULT hr;
        const char16_t* path;
    } cases[] = {
        {u"file:///C:/My%20Decks/a%26b.pptx", S_OK, u"C:\\My Decks\\a&b.pptx"},
        {u"file://server/share/d%C3%A9ck.pptx", S_OK, u"\\\\server\\share\\d\u00e9ck.pptx"},
        {u"file://localhost/Z:/tmp/x", S_OK, u"Z:\\tmp\\x"},
        {u"file:///home/u/x", S_OK, u"\\home\\u\\x"},
        {u"http://server/x", E_INVALIDARG, u""},
    };
    for (const auto& c : cases) {
        char16_t out[MAX_PATH] = {};
        // The length is both input and output, so it is set again for each row.
        DWORD len = MAX_PATH;
        EXPECT_EQ(PathCreateFromUrlW(c.url, out, &len, 0), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(std::u16string(out), c.path);
        }
    }
    char16_t small[4];
    DWORD len = 4;
    EXPECT_EQ(PathCreateFromUrlW(u"file:///C:/abcdef", small, &len, 0), E_POINTER);
    // "C:\abcdef" has 9 characters, so 10 are needed with the terminator. The required size
    // replaces the 4 passed in.
    EXPECT_EQ(len, 10u);
}

}  // namespace
