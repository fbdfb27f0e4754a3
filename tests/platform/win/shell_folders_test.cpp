/*
 * These tests check the shell folder, system directory, directory creation and environment calls
 * against a throwaway directory tree. The fixture redirects the process environment to that tree
 * before each test and restores it afterwards. Expected paths are built by converting a POSIX path
 * below the tree to Windows form, so a result can be compared with the calls' UTF-16 output while
 * the same folder is checked through std::filesystem.
 */
#include <gtest/gtest.h>

#include <shlobj.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Points the XDG variables and the install root at a temporary tree, and puts them back.
class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable
        // array.
        char tmpl[] = "/tmp/shell_folders_test_XXXXXX";
        dir = mkdtemp(tmpl);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR",
                                 "SCRIBEX_ROOT", "SCRIBEX_SYSTEM_DIR", "HOME"}) {
            const char* v = std::getenv(name);
            // The value is copied before any setenv call can invalidate the getenv pointer. An
            // empty optional records that the variable was unset, which differs from being set to
            // an empty string.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        setenv("SCRIBEX_ROOT", (dir + "/root").c_str(), 1);
        unsetenv("SCRIBEX_SYSTEM_DIR");
        // Only the config folder and the system directory exist at the start. The data and state
        // folders stay missing so that tests can see a lookup fail first and succeed once creation
        // is requested.
        std::filesystem::create_directories(dir + "/config");
        std::filesystem::create_directories(dir + "/root/Windows/System32");
    }
    void TearDown() override {
        // Variables that were unset before the test are removed again rather than left empty.
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::filesystem::remove_all(dir);
    }
    // Passing an empty string gives the temporary home itself.
    std::u16string win(const std::string& sub) const { return win::to_windows_path(dir + sub); }
    std::string dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(ShellFolders, CsidlFolders) {
    char16_t path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(std::u16string(path), win("/config"));
    // A folder that does not exist is an error unless created.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE));
    // With the last argument TRUE the same lookup creates the missing folder, which the
    // is_directory check below confirms on disk.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, TRUE));
    EXPECT_EQ(std::u16string(path), win("/data"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data"));

    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL);
    // The space in the name checks that the path comes through unchanged.
    std::filesystem::create_directories(dir + "/Docs Here");
    setenv("XDG_DOCUMENTS_DIR", (dir + "/Docs Here").c_str(), 1);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), win("/Docs Here"));
    // The create flag is combined with the folder number in one argument. It is needed here
    // because SetUp makes nothing but Windows/System32 under the root.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), win("/root/Program Files"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);
}

TEST_F(ShellFolders, KnownFolderIsMallocedAndCreatedOnRequest) {
    PWSTR path = nullptr;
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, 0, nullptr, &path),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(path, nullptr);
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, KF_FLAG_CREATE, nullptr, &path), S_OK);
    EXPECT_EQ(std::u16string(path), win("/state"));
    // The caller owns the returned string and releases it with free.
    std::free(path);
}

TEST_F(ShellFolders, WindowsAndSystemFolders) {
    char16_t buf[MAX_PATH];
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf, n), win("/root/Windows/System32"));
    // On success the result is the length without the terminator; with a buffer that is too small
    // it is the size needed including it, hence n + 1.
    EXPECT_EQ(GetSystemDirectoryW(buf, 3), n + 1);
    n = GetWindowsDirectoryW(buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf, n), win("/root/Windows"));
    // The override takes effect on the next call and wins over the install root.
    setenv("SCRIBEX_SYSTEM_DIR", "/opt/sys", 1);
    n = GetSystemDirectoryW(buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf, n), u"Z:\\opt\\sys");
}

TEST_F(ShellFolders, CreateDirectoryTree) {
    std::u16string deep = win("/a/b/c");
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
    // The full tree now exists, so a second call reports that instead of succeeding.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\x", nullptr), ERROR_BAD_PATHNAME);
}

TEST_F(ShellFolders, Environment) {
    ASSERT_TRUE(SetEnvironmentVariableW(u"SCBX_TEST_VAR", u"v\u00e9"));
    char16_t buf[MAX_PATH];
    EXPECT_EQ(GetEnvironmentVariableW(u"SCBX_TEST_VAR", buf, MAX_PATH), 2u);
    EXPECT_EQ(std::u16string(buf), u"v\u00e9");
    EXPECT_EQ(GetEnvironmentVariableW(u"scbx_test_var", buf, 2), 3u);  // without case; size needed
    // A known variable is replaced, an unknown one keeps its percent signs, and USERPROFILE gives
    // the temporary home. The returned count includes the terminator.
    DWORD n = ExpandEnvironmentStringsW(u"%SCBX_TEST_VAR%\\%NO_SUCH_VAR%\\%USERPROFILE%", buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf), u"v\u00e9\\%NO_SUCH_VAR%\\" + win(""));
    EXPECT_EQ(n, std::u16string(buf).size() + 1);
    // A null value deletes the variable, so the next read returns 0 and sets the last error.
    ASSERT_TRUE(SetEnvironmentVariableW(u"SCBX_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"SCBX_TEST_VAR", buf, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ENVVAR_NOT_FOUND));
}

}  // namespace
