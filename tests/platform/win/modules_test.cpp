// The loader: Windows names onto shared libraries, the bare-name search,
// reference counts and DllMain, exports, module file names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "win/files.h"
#include "win/modules.h"
#include "win/process.h"
#include "win/unicode.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, so a log that was never written compares
// as "" rather than stopping the test.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// With SCRIBEX_BUILD_DIR unset the path is relative to the current directory, so the tests then
// have to be started from the build folder.
std::string fixture(const char* name) {
    const char* build = std::getenv("SCRIBEX_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures_modules/" + name;
}

using AnswerFn = int (*)();

// Each test works in its own temporary folder with its own copy of the library. The environment
// variables set here belong to the whole process, so every test must leave them cleared for the
// next one.
class ModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fixture("libFixtureLib.so"))) << "build the FixtureLib target";
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/modules_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
        win_dir_ = win::to_windows_path(dir_);
        log_ = dir_ + "/dllmain.log";
        // The log path must be in the environment before the first load, because DllMain runs
        // inside LoadLibraryW.
        setenv("FIXTURE_DLLMAIN_LOG", log_.c_str(), 1);
        unsetenv("FIXTURE_DLLMAIN_FAIL");
    }
    void TearDown() override {
        // The DLL directory is process-wide state. Left set, it would send the bare-name searches
        // of later tests to a folder that is deleted a few lines below.
        SetDllDirectoryW(nullptr);
        unsetenv("FIXTURE_DLLMAIN_LOG");
        unsetenv("FIXTURE_DLLMAIN_FAIL");
        fs::remove_all(dir_);
    }
    // The caller picks the name on disk, which lets a test vary the case and the lib prefix while
    // the library's contents stay the same.
    void place(const std::string& disk_name) {
        fs::copy_file(fixture("libFixtureLib.so"), dir_ + "/" + disk_name, fs::copy_options::overwrite_existing);
    }
    std::string log() const { return read_file(log_); }

    std::string dir_;
    std::u16string win_dir_;
    std::string log_;
};

// Each row stores the library under one Linux name and asks for it by a Windows spelling: other
// case, a forward slash, no extension, or a detour through a folder that doesn't exist and is
// cancelled by "..". Calling the export and getting 42 shows that the real fixture was loaded.
TEST_F(ModulesTest, DllNameLoadsTheSharedLibraryBesideIt) {
    struct Case {
        const char* disk_name;
        std::u16string requested;  // after the folder
    };
    const Case cases[] = {
        {"libFixtureLib.so", u"\\FixtureLib.dll"},
        {"libfixturelib.so", u"\\FIXTURELIB.DLL"},
        {"libFixtureLib.so", u"\\missing\\..\\.\\FixtureLib.dll"},
        {"libFixtureLib.so", u"/FixtureLib.dll"},
        {"libFixtureLib.so", u"\\FixtureLib"},
        {"FixtureLib.so", u"\\FixtureLib.dll"},
    };
    for (const auto& c : cases) {
        // The inner parentheses build a std::string first; without them two plain character
        // pointers would be added, which doesn't compile.
        SCOPED_TRACE(c.disk_name + (" " + win::to_utf8(c.requested)));
        place(c.disk_name);
        HMODULE h = LoadLibraryW((win_dir_ + c.requested).c_str());
        ASSERT_NE(h, nullptr) << GetLastError();
        auto answer = reinterpret_cast<AnswerFn>(reinterpret_cast<void*>(GetProcAddress(h, "fixture_answer")));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_TRUE(FreeLibrary(h));
        // The copy is removed so that the next row can only be served by its own file. Otherwise
        // libFixtureLib.so from an earlier row could answer for the row that places FixtureLib.so.
        fs::remove(dir_ + "/" + c.disk_name);
    }
}

// A Linux path with its .so name is accepted by both the wide and the ANSI call. The second load
// returns the same handle but counts as another reference, hence two successful frees.
TEST_F(ModulesTest, LinuxNamesLoadAsTheyAre) {
    place("libFixtureLib.so");
    HMODULE h = LoadLibraryW(win::to_utf16(dir_ + "/libFixtureLib.so").c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(LoadLibraryA((dir_ + "/libFixtureLib.so").c_str()), h);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ModulesTest, LoadFailuresReportTheWindowsError) {
    // "Broken.dll" resolves to this file, so the loader finds something and then can't load it.
    // That is what separates ERROR_BAD_EXE_FORMAT from ERROR_MOD_NOT_FOUND. The temporary stream
    // closes at the end of the statement, so the text is on disk before the load.
    std::ofstream(dir_ + "/libBroken.so") << "not an ELF file";
    struct Case {
        std::u16string path;
        DWORD error;
    };
    const Case cases[] = {
        {win_dir_ + u"\\Absent.dll", ERROR_MOD_NOT_FOUND},
        {win_dir_ + u"\\no such folder\\FixtureLib.dll", ERROR_MOD_NOT_FOUND},
        {u"AbsentEverywhere.dll", ERROR_MOD_NOT_FOUND},
        {win_dir_ + u"\\Broken.dll", ERROR_BAD_EXE_FORMAT},
        {u"", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::to_utf8(c.path));
        // Clearing the last error keeps a code left by the previous row from satisfying the check.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ModulesTest, GetProcAddressSeesOnlyTheModulesOwnExports) {
    place("libFixtureLib.so");
    HMODULE h = LoadLibraryW((win_dir_ + u"\\FixtureLib.dll").c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "fixture_last_error"), nullptr);
    struct Case {
        LPCSTR name;
        DWORD error;
    };
    // dlsym on a library handle also searches that library's dependencies, so the GetLastError row
    // fails if such a result is passed on unchecked. The last row isn't a string: Win32 takes a
    // pointer value this small as an export ordinal, so it must not be read as text.
    const Case cases[] = {
        {"no_such_export", ERROR_PROC_NOT_FOUND},
        {"GetLastError", ERROR_PROC_NOT_FOUND},  // libwin's, a dependency
        {reinterpret_cast<LPCSTR>(uintptr_t(1)), ERROR_PROC_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(h, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // This drops the only reference. The stale handle must then be rejected with an error of its
    // own, not reported as a missing export.
    FreeLibrary(h);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, "fixture_answer"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// The three loads below, two by path and one by bare name in another case, share one handle and
// produce a single "attach" line. Only the free that takes the count from 1 to 0 adds "detach".
TEST_F(ModulesTest, DllMainSeesFirstLoadAndLastFree) {
    place("libFixtureLib.so");
    std::u16string path = win_dir_ + u"\\FixtureLib.dll";
    HMODULE first = LoadLibraryW(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryW(path.c_str()), first);
    EXPECT_EQ(LoadLibraryW(u"fixturelib.DLL"), first);  // already loaded: found by name
    EXPECT_EQ(log(), "attach\n");

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(FreeLibrary(first));
    // Two of the three references are gone, so the module is still there. GetModuleHandleW adds no
    // reference, which is why the next FreeLibrary is the last one.
    EXPECT_EQ(GetModuleHandleW(u"FixtureLib.dll"), first);
    EXPECT_EQ(log(), "attach\n");

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(log(), "attach\ndetach\n");
    EXPECT_EQ(GetModuleHandleW(u"FixtureLib.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // A fourth free has no reference left to drop and must fail without touching the log, since
    // the handle no longer names a module.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ModulesTest, RefusedAttachUnloadsAndFails) {
    place("libFixtureLib.so");
    // The flag has to be set before the load, as the attach call happens during it. A refused
    // attach is still followed by a detach, and the module must not stay findable by name.
    setenv("FIXTURE_DLLMAIN_FAIL", "1", 1);
    EXPECT_EQ(LoadLibraryW((win_dir_ + u"\\FixtureLib.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(log(), "attach\ndetach\n");
    EXPECT_EQ(GetModuleHandleW(u"FixtureLib.dll"), nullptr);
}

TEST_F(ModulesTest, BareNameSearchesTheDllDirectory) {
    fs::create_directory(dir_ + "/libs");
    fs::copy_file(fixture("libFixtureLib.so"), dir_ + "/libs/libFixtureLib.so");
    std::u16string folder = win_dir_ + u"\\libs";
    // The library already exists in libs, but nothing leads the bare-name search there yet. This
    // failure proves that the later success comes from SetDllDirectoryW.
    EXPECT_EQ(LoadLibraryW(u"FixtureLib.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    ASSERT_TRUE(SetDllDirectoryW(folder.c_str()));
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetDllDirectoryW(MAX_PATH, buffer), folder.size());
    EXPECT_EQ(std::u16string(buffer), folder);
    // A buffer of 2 is too small, so the result is the size needed with the terminator, one more
    // than the length returned on success.
    EXPECT_EQ(GetDllDirectoryW(2, buffer), folder.size() + 1);

    HMODULE h = LoadLibraryW(u"FIXTURELIB.DLL");
    ASSERT_NE(h, nullptr) << GetLastError();
    // The directory is cleared while the module is still loaded, so the file name checked below
    // can't depend on the current setting.
    SetDllDirectoryW(nullptr);
    EXPECT_EQ(GetDllDirectoryW(MAX_PATH, buffer), 0u);

    // The 15 is the length of "\FixtureLib.dll": 1 for the backslash, 10 for the name and 4 for
    // the extension. The name follows the case on disk and not the requested "FIXTURELIB.DLL",
    // with the lib prefix dropped and .so shown as .dll.
    ASSERT_EQ(GetModuleFileNameW(h, buffer, MAX_PATH), folder.size() + 15);
    EXPECT_EQ(std::u16string(buffer), folder + u"\\FixtureLib.dll");
    FreeLibrary(h);
}

TEST_F(ModulesTest, SystemFolderServesBareNames) {
    fs::create_directory(dir_ + "/System32");
    fs::copy_file(fixture("libFixtureLib.so"), dir_ + "/System32/libShell32.so");
    setenv("SCRIBEX_SYSTEM_DIR", (dir_ + "/System32").c_str(), 1);
    HMODULE h = LoadLibraryExW(u"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The variable is needed only while the search runs. It is cleared before the assertion, so a
    // failed load can't leave it set for other tests.
    unsetenv("SCRIBEX_SYSTEM_DIR");
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_NE(GetProcAddress(h, "fixture_answer"), nullptr);
    WCHAR buffer[MAX_PATH];
    GetModuleFileNameW(h, buffer, MAX_PATH);
    // The request was "shell32.dll", but the capital S of libShell32.so comes back.
    EXPECT_EQ(std::u16string(buffer), win_dir_ + u"\\System32\\Shell32.dll");
    FreeLibrary(h);
}

TEST_F(ModulesTest, ApplicationFolderIsTheReportedImageFolder) {
    // The image path is shared by the whole process, so it is saved here and put back at the end.
    const std::u16string original = win::process_image_path();
    place("libFixtureLib.so");
    // No file of this name is created; the search needs only the folder part of the path.
    std::u16string image = win_dir_ + u"\\POWERPNT.EXE";
    win::set_process_image_path(image);

    HMODULE h = LoadLibraryExW(u"FixtureLib.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    // This is an EXPECT and not an ASSERT so that a failure still reaches the line that restores
    // the image path.
    EXPECT_NE(h, nullptr) << GetLastError();
    if (h) FreeLibrary(h);
    WCHAR wide[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(nullptr, wide, MAX_PATH), image.size());
    EXPECT_EQ(std::u16string(wide), image);
    char ansi[1024];
    // The ANSI result counts bytes. It equals the UTF-16 length here because the temporary path is
    // plain ASCII.
    EXPECT_EQ(GetModuleFileNameExA(GetCurrentProcess(), nullptr, ansi, sizeof ansi), image.size());
    EXPECT_EQ(std::string(ansi), win::to_utf8(image));

    win::set_process_image_path(original);
}

TEST_F(ModulesTest, ShortBuffersTruncateAsWindowsDoes) {
    win::set_process_image_path(u"Z:\\Office\\POWERPNT.EXE");  // 22 characters
    struct Case {
        DWORD size;
        DWORD result;
        std::u16string text;
        DWORD error;
    };
    // A size of 23 holds the 22 characters and the terminator. With 22, only 21 characters fit
    // before the terminator, and the result is the buffer size, not the text length. With 1 there
    // is room for the terminator alone, so the text is empty.
    const Case cases[] = {
        {23, 22, u"Z:\\Office\\POWERPNT.EXE", ERROR_SUCCESS},
        {22, 22, u"Z:\\Office\\POWERPNT.EX", ERROR_INSUFFICIENT_BUFFER},
        {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        WCHAR buffer[64];
        // The odd starting value shows that success also sets the last error: the first row
        // expects ERROR_SUCCESS, not 12345.
        SetLastError(12345);
        EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, c.size), c.result);
        EXPECT_EQ(std::u16string(buffer), c.text);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The test didn't save the old path, so it is rebuilt from the link to the running binary.
    win::set_process_image_path(win::to_windows_path(fs::read_symlink("/proc/self/exe").string()));
}

TEST_F(ModulesTest, ModulesOfTheDynamicLinkerAreFound) {
    HMODULE libwin = nullptr;
    // With the from-address flag the name argument is read as an address, so a function inside the
    // library identifies it. The unchanged-refcount flag means that no reference is taken.
    ASSERT_TRUE(
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&LoadLibraryW), &libwin));
    ASSERT_NE(libwin, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"WIN.DLL"), libwin);
    WCHAR buffer[1024];
    DWORD n = GetModuleFileNameW(libwin, buffer, 1024);
    // The 8 is the length of "\win.dll". The check must be fatal, because the next line steps back
    // 8 characters from the end and would otherwise start before the buffer.
    ASSERT_GT(n, 8u);
    EXPECT_EQ(std::u16string(buffer + n - 8), u"\\win.dll");
    // Freeing what the dynamic linker loaded never unloads it.
    EXPECT_TRUE(FreeLibrary(libwin));
    EXPECT_EQ(GetModuleHandleW(u"win.dll"), libwin);

    HMODULE exe = GetModuleHandleW(nullptr);
    EXPECT_NE(exe, nullptr);
    EXPECT_NE(exe, libwin);
    HMODULE by_address = nullptr;
    // The variable is static so that it lives in the executable's own image; the address of an
    // ordinary local would be on the stack and belong to no module.
    static int in_executable = 0;
    EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&in_executable),
                                   &by_address));
    EXPECT_EQ(by_address, exe);
}

TEST_F(ModulesTest, ActivationContextsNestPerThread) {
    ACTCTXW ctx{};
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = GetModuleHandleW(nullptr);
    // A resource name can be a small integer carried in the pointer, so this value must not be
    // read as a string.
    ctx.lpResourceName = reinterpret_cast<LPCWSTR>(uintptr_t(2));
    HANDLE handle = CreateActCtxW(&ctx);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);

    // Each activation returns its own cookie, and contexts come off in reverse order. Deactivating
    // the outer one first fails and must leave the stack as it was, or the two correct calls after
    // it would fail too. A cookie that was already used is refused.
    ULONG_PTR outer = 0, inner = 0;
    ASSERT_TRUE(ActivateActCtx(handle, &outer));
    ASSERT_TRUE(ActivateActCtx(handle, &inner));
    EXPECT_FALSE(DeactivateActCtx(0, outer));  // out of order
    EXPECT_TRUE(DeactivateActCtx(0, inner));
    EXPECT_TRUE(DeactivateActCtx(0, outer));
    EXPECT_FALSE(DeactivateActCtx(0, outer));
    ReleaseActCtx(handle);

    ULONG_PTR cookie = 0;
    EXPECT_FALSE(ActivateActCtx(handle, &cookie));  // released
    // A zeroed structure has cbSize 0, which is rejected as an invalid parameter. Failure is
    // INVALID_HANDLE_VALUE here, not null.
    ACTCTXW empty{};
    EXPECT_EQ(CreateActCtxW(&empty), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
