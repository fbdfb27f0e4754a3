/*
 * Runs the Win32 file calls, and a few C runtime ones, against real files. Each Files test works
 * in a new temporary folder that is removed afterwards. The calls take Windows paths from path(),
 * while write(), read() and entries() use the standard library directly, so results are checked
 * without the code under test. The last test covers the handle table on its own, with an object
 * that counts its closes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win/handles.h"

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X characters in place, so the template must be a writable array.
        char tmpl[] = "/tmp/files_test_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // Gives the folder back its permissions, so a test that narrowed them can't block the
        // removal.
        std::filesystem::permissions(dir, std::filesystem::perms::all);
        std::filesystem::remove_all(dir);
    }
    // path("") ends in a separator, so tests can append a pattern or file name to it.
    std::u16string path(const char* name) const { return win::to_windows_path(dir + "/" + name); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call.
    void write(const char* name, const std::string& text) const { std::ofstream(dir + "/" + name) << text; }
    // A file that is missing reads as an empty string, the same as an empty one.
    std::string read(const char* name) const {
        std::ifstream in(dir + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t entries() const {
        return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
    }
    std::string dir;
};

// A share value of 0 refuses other opens for as long as the handle lives.
HANDLE open(const std::u16string& p, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
    return CreateFileW(p.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(Files, ReadWriteSeekAndSize) {
    HANDLE h = open(path("data.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    LARGE_INTEGER to{}, at{};
    // Offset 6 is just past "hello ", so the read returns 5 bytes although 16 were asked for.
    // ReadFile() adds no terminator, so the string is built from the count.
    to.QuadPart = 6;
    ASSERT_TRUE(SetFilePointerEx(h, to, &at, FILE_BEGIN));
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: success, nothing read
    EXPECT_EQ(n, 0u);
    // SetEndOfFile() cuts at the current position, so seeking to 5 first shortens the file from 11
    // bytes to "hello".
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(CloseHandle(h));
    // A second close must fail instead of reaching another object, and reads through the dead
    // handle are refused too.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(read("data.bin"), "hello");
}

TEST_F(Files, Dispositions) {
    write("old.txt", "keep");
    // The last error matters on success as well: OPEN_ALWAYS reports ERROR_ALREADY_EXISTS for a
    // file that was there. The row after it expects ERROR_SUCCESS, so a successful open must reset
    // the value. A missing file and a missing folder have different codes.
    const struct {
        const char* name;
        DWORD disposition;
        bool ok;
        DWORD error;
    } cases[] = {
        {"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"none.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"nodir/x.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {"nodir/x.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"fresh.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"OLD.TXT", OPEN_EXISTING, true, ERROR_SUCCESS},  // names compare without case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE h = open(path(c.name), GENERIC_READ, FILE_SHARE_READ, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok);
        // Read before CloseHandle(), which could change the last error.
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    EXPECT_EQ(read("old.txt"), "keep");
    // The temporary folder is on Z:, and a path on C: is reported as a missing folder.
    EXPECT_EQ(open(u"C:\\x.txt", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, ShareModes) {
    write("deck.pdf", "pdf");
    HANDLE held = open(path("deck.pdf"), GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // A refused CREATE_ALWAYS must not have emptied the file.
    EXPECT_EQ(open(path("deck.pdf"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // Both sides have to agree: this open would share everything, but the holder shares nothing.
    EXPECT_EQ(open(path("deck.pdf"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(path("deck.pdf").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // Share modes bind the Win32 calls only, so the standard stream can still read the held file.
    EXPECT_EQ(read("deck.pdf"), "pdf");
    CloseHandle(held);

    // A holder in another process refuses the open too (this process knows nothing of it).
    int ready[2], done[2];
    // Two pipes fix the order: the child reports on ready once it has tried to open the file, then
    // waits on done, so it keeps its handle until the parent has finished checking.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
        // The outcome goes back as a character because an expectation that failed in the child
        // wouldn't reach the parent's test result.
        HANDLE h = open(path("deck.pdf"), GENERIC_READ, 0);
        char c = h != INVALID_HANDLE_VALUE ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        // Leaves at once: returning would run TearDown() in the child and remove the folder the
        // parent is still using. The handle isn't closed first, so the end of the process must
        // free the file.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    EXPECT_EQ(open(path("deck.pdf"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(path("deck.pdf").c_str()));
    (void)!::write(done[1], &c, 1);
    int status = 0;
    // The child must be gone before the file is opened again, or its hold could still refuse the
    // reader.
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

    HANDLE reader = open(path("deck.pdf"), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    HANDLE second = open(path("deck.pdf"), GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);  // readers sharing read coexist
    // The readers share only reading, so a writer is refused even though it would let them read.
    EXPECT_EQ(open(path("deck.pdf"), GENERIC_WRITE, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    CloseHandle(second);
    CloseHandle(reader);
    EXPECT_TRUE(DeleteFileW(path("deck.pdf").c_str()));
}

TEST_F(Files, CopyNeverDestroysTheTarget) {
    write("src.txt", "new");
    write("dst.txt", "old");
    // TRUE means fail if the target exists.
    EXPECT_FALSE(CopyFileW(path("src.txt").c_str(), path("dst.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(read("dst.txt"), "old");
    // A copy that can't start must leave the target as it was; emptying it before opening the
    // source would lose "old".
    EXPECT_FALSE(CopyFileW(path("missing.txt").c_str(), path("dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read("dst.txt"), "old");
    EXPECT_FALSE(CopyFileW(path("src.txt").c_str(), path("nodir/dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    HANDLE held = open(path("dst.txt"), GENERIC_READ, FILE_SHARE_READ);  // denies writers
    EXPECT_FALSE(CopyFileW(path("src.txt").c_str(), path("dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(held);

    EXPECT_TRUE(CopyFileW(path("src.txt").c_str(), path("dst.txt").c_str(), FALSE));
    EXPECT_EQ(read("dst.txt"), "new");
    EXPECT_TRUE(CopyFileW(path("src.txt").c_str(), path("fresh.txt").c_str(), TRUE));
    EXPECT_EQ(read("fresh.txt"), "new");
    // The three are src.txt, dst.txt and fresh.txt.
    EXPECT_EQ(entries(), 3u);  // no temporary copy left behind
}

TEST_F(Files, MoveAndDelete) {
    write("a.txt", "a");
    write("b.txt", "b");
    // Without MOVEFILE_REPLACE_EXISTING a move onto an existing name is refused, unlike POSIX
    // rename().
    EXPECT_FALSE(MoveFileExW(path("a.txt").c_str(), path("b.txt").c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExW(path("a.txt").c_str(), path("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read("b.txt"), "a");
    EXPECT_EQ(GetFileAttributesW(path("a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(path("a.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // "//" is one separator, as DeleteFileA callers rely on.
    EXPECT_TRUE(DeleteFileA((std::string("Z:") + dir + "//b.txt").c_str()));

    ASSERT_TRUE(CreateDirectoryW(path("sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(path("sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // One file inside is enough for RemoveDirectoryW() to refuse the folder.
    write("sub/x", "x");
    EXPECT_FALSE(RemoveDirectoryW(path("sub").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(path("sub/x").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_TRUE(GetFileAttributesW(path("sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Files, FindWildcards) {
    for (const char* name : {"Emb1A.tmp", "Emb1A.docx", "emb2B.tmp", "other.txt", "README", "a.b.c"}) write(name, "");
    std::filesystem::create_directory(dir + "/folder");
    // "*.*" matches every entry, even names without a dot such as README and folder, and
    // "README.*" matches a name with no extension. Only the wildcard rows that fit them return "."
    // and "..".
    const struct {
        const char* pattern;
        std::set<std::string> names;
    } cases[] = {
        {"Emb1A*", {"Emb1A.tmp", "Emb1A.docx"}},
        {"EMB*.TMP", {"Emb1A.tmp", "emb2B.tmp"}},
        {"emb?B.*", {"emb2B.tmp"}},
        {"*.*", {".", "..", "Emb1A.tmp", "Emb1A.docx", "emb2B.tmp", "other.txt", "README", "a.b.c", "folder"}},
        {"README.*", {"README"}},
        {"*.c", {"a.b.c"}},
        {"readme", {"README"}},
        {"nothing*", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATAW data;
        // The pattern is widened character by character, which is right for ASCII only.
        std::u16string pattern = path("") + std::u16string(c.pattern, c.pattern + strlen(c.pattern));
        HANDLE h = FindFirstFileW(pattern.c_str(), &data);
        std::set<std::string> found;
        if (h != INVALID_HANDLE_VALUE) {
            // FindFirstFileW() has already delivered the first entry, so the body runs before
            // FindNextFileW() is asked for more.
            do {
                found.insert(win::to_utf8(data.cFileName));
                if (win::to_utf8(data.cFileName) == "folder") {
                    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
                }
            } while (FindNextFileW(h, &data));
            // This code separates the normal end of a search from a real failure.
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
            EXPECT_TRUE(FindClose(h));
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        }
        EXPECT_EQ(found, c.names);
    }
    WIN32_FIND_DATAW data;
    // A search in a folder that doesn't exist gives another code than a search that matches
    // nothing.
    EXPECT_EQ(FindFirstFileW(path("nodir\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, TempNamesAreUniqueAcrossThreads) {
    const std::u16string folder = path("");
    constexpr int kThreads = 8, kEach = 40;
    // Sized before the threads start and never resized, and each thread appends to its own inner
    // list, so no lock is needed.
    std::vector<std::vector<std::u16string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                char16_t name[MAX_PATH];
                // Number 0 lets the call choose one and create the file, which reserves the name
                // against other threads. Failures aren't stored, so the size check below finds
                // them.
                if (GetTempFileNameW(folder.c_str(), u"ScbxPPT", 0, name)) names[size_t(t)].push_back(name);
            }
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::u16string> all;
    for (const auto& list : names) {
        EXPECT_EQ(list.size(), size_t(kEach));
        for (const auto& n : list) {
            all.insert(n);
            EXPECT_NE(GetFileAttributesW(n.c_str()), INVALID_FILE_ATTRIBUTES);
            // folder ends in a separator, so what remains is the bare file name.
            std::u16string file = n.substr(folder.size());
            EXPECT_EQ(file.substr(0, 3), u"Scb");  // the prefix keeps three characters
            EXPECT_EQ(file.substr(file.size() - 4), u".tmp");
        }
    }
    // 8 threads * 40 names = 320 different entries; a duplicate would shrink the set.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));

    char16_t name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameW(folder.c_str(), u"Lnk", 0x1AB, name), 0x1ABu);  // a given number creates nothing
    // The number appears in the name in hexadecimal, so 0x1AB gives Lnk1AB.tmp.
    EXPECT_EQ(std::u16string(name), folder + u"Lnk1AB.tmp");
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetTempFileNameW(path("nodir").c_str(), u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
}

TEST_F(Files, TempPathAndLongPath) {
    char16_t buf[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buf);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(buf[n - 1], u'\\');
    EXPECT_EQ(std::u16string(buf, 2), u"Z:");
    // On success the length leaves out the terminator; with too small a buffer the result is the
    // size needed, one more.
    EXPECT_EQ(GetTempPathW(2, buf), n + 1);
    char narrow[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, narrow), n);

    write("f.txt", "");
    std::u16string p = path("f.txt");
    // A null buffer of size 0 asks for the size needed, terminator included.
    EXPECT_EQ(GetLongPathNameW(p.c_str(), nullptr, 0), p.size() + 1);
    EXPECT_EQ(GetLongPathNameW(p.c_str(), buf, MAX_PATH), p.size());
    EXPECT_EQ(GetLongPathNameW(path("gone.txt").c_str(), buf, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, CRuntimeFunctions) {
    FILE* f = _wfopen(path("log.txt").c_str(), u"ab");
    ASSERT_NE(f, nullptr);
    fputs("line\n", f);
    fclose(f);
    FILE* g = nullptr;
    // The ccs part of the mode must be accepted, and the exact comparison below shows that it adds
    // no bytes of its own.
    ASSERT_EQ(_wfopen_s(&g, path("log.txt").c_str(), u"a+, ccs=UTF-8"), 0);
    fputs("more\n", g);
    fclose(g);
    EXPECT_EQ(read("log.txt"), "line\nmore\n");
    EXPECT_EQ(_wfopen(path("log.txt").c_str(), u"q"), nullptr);
    // The _s form returns the error number itself, while _wfopen() just returns null.
    EXPECT_EQ(_wfopen_s(&g, path("none/log.txt").c_str(), u"rb"), ENOENT);

    // Taking away write permission must show up as the read-only attribute, and _S_IWRITE must
    // clear it again.
    chmod((dir + "/log.txt").c_str(), 0444);
    EXPECT_TRUE(GetFileAttributesW(path("log.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(_wchmod(path("log.txt").c_str(), _S_IWRITE), 0);
    EXPECT_FALSE(GetFileAttributesW(path("log.txt").c_str()) & FILE_ATTRIBUTE_READONLY);

    write("other.txt", "o");
    EXPECT_EQ(_wrename(path("log.txt").c_str(), path("other.txt").c_str()), -1);  // never replaces
    EXPECT_EQ(read("other.txt"), "o");
    EXPECT_EQ(_wrename(path("log.txt").c_str(), path("moved.txt").c_str()), 0);
    EXPECT_EQ(_wremove(path("moved.txt").c_str()), 0);
    EXPECT_EQ(_wremove(path("moved.txt").c_str()), -1);
}

// Counts calls of on_close() in the caller's integer, which must outlive the object.
struct Probe : win::handles::Object {
    explicit Probe(int* closes) : closes(closes) {}
    void on_close() override { ++*closes; }
    int* closes;
};

TEST(Handles, TableDispatchesCloseAndRefusesStaleValues) {
    int closes = 0;
    HANDLE h = win::handles::add(std::make_shared<Probe>(&closes));
    ASSERT_NE(h, nullptr);
    // Windows handle values are multiples of four, and callers may rely on the low two bits being
    // clear.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 4, 0u);
    EXPECT_NE(win::handles::get_as<Probe>(h), nullptr);
    // A duplicate is a second value for the same object, so on_close() runs once, when the last of
    // them is closed.
    HANDLE dup = win::handles::duplicate(h);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(closes, 0);  // the duplicate keeps the object open
    EXPECT_TRUE(CloseHandle(dup));
    EXPECT_EQ(closes, 1);
    // The old value must stay dead and not find the object again, neither through CloseHandle()
    // nor through a lookup.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(win::handles::get(h), nullptr);
}

}  // namespace
