// The registry the build generates for its install tree: it imports, and the
// folders and libraries it names are where the system looks for them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

namespace {

class InstallTree : public ::testing::Test {
protected:
    void SetUp() override {
        const char* build = std::getenv("SCRIBEX_BUILD_DIR");
        if (!build) GTEST_SKIP() << "SCRIBEX_BUILD_DIR is not set";
        build_ = build;
        char tmpl[] = "/tmp/install_tree_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("SCRIBEX_REGISTRY", (dir_ + "/registry.reg").c_str(), 1);
        setenv("SCRIBEX_DEFAULT_REG", (build_ + "/bin/default.reg").c_str(), 1);
        win::registry::reload();
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::filesystem::remove_all(dir_);
        unsetenv("SCRIBEX_REGISTRY");
        unsetenv("SCRIBEX_DEFAULT_REG");
        win::registry::reload();
    }

    static std::u16string read(HKEY root, const char16_t* key, const char16_t* value) {
        WCHAR buf[MAX_PATH * 2];
        DWORD cb = sizeof buf;
        if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buf, &cb) != ERROR_SUCCESS) return {};
        return buf;
    }
    static bool is_folder(const std::u16string& windows_path) {
        DWORD attributes = GetFileAttributesW(windows_path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string build_;
    std::string dir_;
};

TEST_F(InstallTree, RegisteredFoldersExist) {
    std::u16string smelter = read(HKEY_LOCAL_MACHINE,
                                  u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe", u"Path");
    ASSERT_FALSE(smelter.empty());
    EXPECT_EQ(smelter.back(), u'\\');
    EXPECT_TRUE(is_folder(smelter + u"Multimedia Skins\\Players"));
    EXPECT_TRUE(is_folder(smelter + u"..\\Scribex\\Office\\x64"));

    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Torvane\\Lumora Smelter\\KX", u"InstallPath") + u"\\", smelter);
    std::u16string product = read(HKEY_LOCAL_MACHINE, u"Software\\Torvane\\Torvane Lumora\\KX\\InstallPath", u"");
    EXPECT_TRUE(is_folder(product + u"\\Resource\\CMap"));
    EXPECT_TRUE(is_folder(product + u"\\Resource\\TypeSupport\\Unicode"));

    std::u16string port = read(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Torvane PDF",
                               u"Port");
    EXPECT_EQ(port, u"Torvane PDF Port");
}

TEST_F(InstallTree, Shell32LoadsFromTheSystemFolder) {
    HMODULE shell32 = LoadLibraryW(u"Shell32.dll");
    ASSERT_NE(shell32, nullptr) << GetLastError();
    using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    auto get = reinterpret_cast<GetKnownFolderPath>(GetProcAddress(shell32, "SHGetKnownFolderPath"));
    ASSERT_NE(get, nullptr);
    PWSTR path = nullptr;
    ASSERT_EQ(get(FOLDERID_LocalAppDataLow, KF_FLAG_CREATE, nullptr, &path), S_OK);
    EXPECT_EQ(std::u16string(path).substr(0, 3), u"Z:\\");
    CoTaskMemFree(path);
    FreeLibrary(shell32);
}

}  // namespace
