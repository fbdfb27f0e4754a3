// Loading the PDF library from the install tree, taking over one already in
// the process, and failing cleanly when a piece is missing.
#include <filesystem>

#include "pdf/folio_loader.h"
#include "pdf/folio_startup.h"
#include "pdf/folio_tables.h"
#include "pdf_test_support.h"
#include "windows.h"

namespace fs = std::filesystem;
using namespace pdf_test;

namespace {

const char* const kLibraries[] = {"libTint.so",     "libQuill.so",     "libTUK.so",   "libTUKUtils.so",
                                  "libFontwell.so", "libMosaicLib.so", "libOchre.so", "libTorvaneFolio.so"};
const char16_t* const kModules[] = {u"Tint.DLL",     u"Quill.DLL",     u"TUK.DLL",   u"TUKUtils.DLL",
                                    u"Fontwell.DLL", u"MosaicLib.DLL", u"Ochre.DLL", u"TorvaneFolio.dll"};

bool any_module_loaded() {
    for (const char16_t* m : kModules)
        if (GetModuleHandleW(m)) return true;
    return false;
}

class FolioLoaderTest : public PdfTest {
protected:
    void TearDown() override {
        UnloadFolioLibrary();
        ResetFolioHFTsForTest();
        PdfTest::TearDown();
    }
    // A library folder of our own, with copies of the built libraries less one.
    std::string library_folder(const std::string& sub, const std::string& leave_out = "") {
        fs::path folder = dir_ / "install" / sub;
        fs::create_directories(folder);
        for (const char* lib : kLibraries)
            if (leave_out != lib) fs::copy_file(fs::path(smelter_dir()) / lib, folder / lib);
        return (dir_ / "install").string();
    }
    void point_install_path(const std::string& folder, const char* is64) {
        std::string w;
        for (char c : windows_path(folder)) w += c == '\\' ? std::string("\\\\") : std::string(1, char(c));
        std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Torvane\\Lumora Smelter\\KX]\n\"InstallPath\"=\"" + w +
                           "\"\n\n[-HKEY_LOCAL_MACHINE\\Software\\Torvane\\Torvane Lumora\\KX\\Installer]\n";
        if (is64)
            text += std::string(
                        "\n[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Torvane Lumora\\KX\\Installer]\n"
                        "\"Is64BitProduct\"=") +
                    is64 + "\n";
        import_reg(text);
    }
};

TEST_F(FolioLoaderTest, LoadsFromTheInstallTreeAndUnloadsWhatItLoaded) {
    ASSERT_FALSE(any_module_loaded());
    ASSERT_TRUE(LoadFolioLibrary());
    EXPECT_TRUE(FolioLoadedByModule());
    EXPECT_EQ(FolioInitCount(), 1);
    for (const char16_t* m : kModules) EXPECT_NE(GetModuleHandleW(m), nullptr);
    // Every table at the highest version the library serves within its range.
    EXPECT_EQ(gPDModelVersion, 0xD0000u);
    EXPECT_EQ(gLumoColorVersion, 0xC0000u);
    EXPECT_EQ(gFolioPrivVersion, 0xB0000u);
    EXPECT_EQ(gFTPDFCreationPrivateVersion, 0x800D0000u);
    FolioHFTSet set{};
    EXPECT_TRUE(CopyFolioHFTs(FolioModuleHandle(), &set));
    EXPECT_EQ(set.entries[kSetCore].version, 0x50000u);
    EXPECT_EQ(set.entries[kSetCos].table, gCosHFT);
    EXPECT_EQ(set.entries[kSetUnused].table, nullptr);

    // A second load is answered from what is kept: the registry is not read again.
    import_reg("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Torvane\\Lumora Smelter\\KX]\n");
    EXPECT_TRUE(LoadFolioLibrary());
    EXPECT_EQ(FolioInitCount(), 1);

    UnloadFolioLibrary();
    EXPECT_EQ(FolioInitCount(), 0);
    EXPECT_FALSE(FolioLoadedByModule());
    EXPECT_FALSE(any_module_loaded());
}

TEST_F(FolioLoaderTest, Is64BitProductChoosesTheFolder) {
    struct Case {
        const char* is64;
        const char* sub;
        bool loads;
    } cases[] = {
        {"dword:00000001", "", true}, {"dword:00000000", "x64", true},
        {nullptr, "x64", true},       {"dword:00000002", "", false},
        {nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.is64 ? c.is64 : "missing") + " in '" + c.sub + "'");
        fs::remove_all(dir_ / "install");
        point_install_path(library_folder(c.sub), c.is64);
        ResetFolioLoaderCachesForTest();
        EXPECT_EQ(LoadFolioLibrary(), c.loads);
        UnloadFolioLibrary();
        EXPECT_FALSE(any_module_loaded());
    }
}

TEST_F(FolioLoaderTest, AMissingPieceLeavesNothingLoaded) {
    for (const char* missing : {"libTint.so", "libOchre.so", "libTorvaneFolio.so"}) {
        SCOPED_TRACE(missing);
        fs::remove_all(dir_ / "install");
        point_install_path(library_folder("", missing), "dword:00000001");
        char16_t before[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, before);
        EXPECT_FALSE(LoadFolioLibrary());
        EXPECT_FALSE(any_module_loaded());
        EXPECT_EQ(FolioModuleHandle(), nullptr);
        EXPECT_EQ(FolioInitCount(), 0);
        char16_t after[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, after);
        EXPECT_EQ(std::u16string(before), std::u16string(after));
    }
    // And a complete folder then loads.
    fs::remove_all(dir_ / "install");
    point_install_path(library_folder(""), "dword:00000001");
    EXPECT_TRUE(LoadFolioLibrary());
}

TEST_F(FolioLoaderTest, AnOverlongInstallPathIsRefused) {
    point_install_path(std::string(300, 'a'), "dword:00000000");
    EXPECT_FALSE(LoadFolioLibrary());
    EXPECT_FALSE(any_module_loaded());
}

TEST_F(FolioLoaderTest, ALibraryAlreadyInTheProcessIsTakenOverAndLeftLoaded) {
    HMODULE own = LoadLibraryW(windows_path(smelter_dir() + "/TorvaneFolio.dll").c_str());
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(LoadFolioLibrary());
    EXPECT_FALSE(FolioLoadedByModule());
    EXPECT_EQ(FolioInitCount(), 0);
    EXPECT_NE(gPDModelHFT, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"Tint.DLL"), nullptr);
    UnloadFolioLibrary();
    EXPECT_NE(GetModuleHandleW(u"TorvaneFolio.dll"), nullptr);
    FreeLibrary(own);
}

TEST_F(FolioLoaderTest, FillsTheInitRecordFromTheProductRoot) {
    FolioInitData data{};
    ASSERT_EQ(FillFolioInitData(&data), 1);
    std::u16string root = windows_path(build_dir() + "/root/Program Files/Torvane/Torvane Lumora");
    EXPECT_EQ(std::u16string(data.cmapFolder), root + u"\\Resource\\CMap");
    EXPECT_EQ(std::u16string(data.resourceFolders[0]), root + u"\\Resource\\CMap");
    EXPECT_EQ(std::u16string(data.unicodeFolder), root + u"\\Resource\\TypeSupport\\Unicode");
    std::u16string cache = windows_path(path("local")) + u"\\Torvane\\Lumora\\Scribex KX\\Cache\\";
    EXPECT_EQ(std::u16string(data.fontListCaches[0]), cache + u"TorvaneFnt00.lst");
    EXPECT_EQ(std::u16string(data.systemFontListCache), cache + u"TorvaneFntSys.lst");
    EXPECT_EQ(std::u16string(data.commonFontListCache), cache + u"TorvaneFntComm.lst");
    FreeFolioInitData(&data);
    EXPECT_EQ(data.cmapFolder, nullptr);

    import_reg("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe]\n");
    ResetFolioLoaderCachesForTest();
    FolioInitData none{};
    EXPECT_EQ(FillFolioInitData(&none), 0);
    EXPECT_EQ(GetSmelterParentFolder(), nullptr);
}

}  // namespace
