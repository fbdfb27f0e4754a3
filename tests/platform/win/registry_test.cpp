// The Reg* calls: Win32 results, the HKEY_CLASSES_ROOT view, and the store
// file shared between processes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/reg_tree.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace {

// A file that is missing or can't be opened reads as an empty string, not as an error. A later
// find() on the result then gives npos, and that is how the store checks fail when nothing was
// written.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the function returns. An existing file is truncated. Parent folders are not
// made: a caller writing below cfg needs that folder to exist.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test a registry of its own: a fresh folder under /tmp, with the two environment
// variables pointing the store and its default seed into it. The static helpers wrap the calls
// that most tests repeat. They take a root or an open handle, and a null path in set_sz and get_sz
// means the handle's own key.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/registry_test.XXXXXX";
        dir_ = mkdtemp(tmpl);
        // The cfg folder does not exist yet. WritesPersistAndFreshStoreIsSeeded relies on the
        // registry making it along with the store.
        store_ = dir_ + "/cfg/registry.reg";
        setenv("SCRIBEX_REGISTRY", store_.c_str(), 1);
        setenv("SCRIBEX_DEFAULT_REG", (dir_ + "/default.reg").c_str(), 1);
        // Has to come after both setenv calls: one process runs many tests, and the registry must
        // leave the previous test's store for the paths just set.
        win::registry::reload();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        unsetenv("SCRIBEX_REGISTRY");
        unsetenv("SCRIBEX_DEFAULT_REG");
    }

    // The caller owns the returned handle and closes it. The check is EXPECT_EQ because the fatal
    // ASSERT macros can't be used in a function that returns a value; after a failure the test
    // goes on with whatever k holds, null at the start.
    static HKEY create(HKEY root, const char16_t* path) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        return k;
    }
    // The size is in bytes and counts the NUL: u"machine" has 7 units, so (7 + 1) * 2 = 16. That
    // reads one unit past the view, so text must come from a NUL-terminated string such as a
    // literal. A failed ASSERT_EQ here leaves this helper, not the test that called it.
    static void set_sz(HKEY root, const char16_t* path, const char16_t* name, std::u16string_view text) {
        ASSERT_EQ(RegSetKeyValueW(root, path, name, REG_SZ, text.data(), DWORD((text.size() + 1) * 2)), ERROR_SUCCESS);
    }
    // A failure comes back as an empty string, the same as a value that is empty, so a test that
    // must tell them apart passes status. The buffer holds 256 units with the NUL; a longer text
    // would fail with ERROR_MORE_DATA and also read as empty.
    static std::u16string get_sz(HKEY root, const char16_t* path, const char16_t* name, LSTATUS* status = nullptr) {
        WCHAR buf[256];
        DWORD cb = sizeof buf;
        LSTATUS st = RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, buf, &cb);
        if (status) *status = st;
        return st == ERROR_SUCCESS ? std::u16string(buf) : std::u16string();
    }
    // Collects the subkey names in the order the registry enumerates them, which lets a test check
    // sorting and merging with one comparison.
    static std::vector<std::u16string> subkeys(HKEY key) {
        std::vector<std::u16string> out;
        WCHAR name[256];
        for (DWORD i = 0;; ++i) {
            // The count goes in as the room in the buffer and comes out as the length of the name
            // without its NUL. It is reset on each turn, or a short name would shrink the room for
            // the next one.
            DWORD cch = 256;
            LSTATUS st = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
            if (st == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(st, ERROR_SUCCESS);
            // The loop has no upper bound, so an error that repeats for each index would keep it
            // running forever without this exit.
            if (st) break;
            out.emplace_back(name, cch);
        }
        return out;
    }

    std::string dir_, store_;
};

TEST_F(RegistryTest, OpenCreateAndDisposition) {
    HKEY k = nullptr;
    // HKEY_CURRENT_USER exists, but the path below it does not. Opening must not create it, and
    // the output handle has to be null afterwards.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(k);
    // The same key in another case and with a trailing backslash. Both differences are ignored, so
    // the call opens the key made above, and disp changes from created to opened.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\a\\b\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
        ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // Nothing was opened since the first close, so the old handle value is no longer known and is
    // reported as such.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    // A leading backslash is refused as a bad path, unlike the trailing one accepted above.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &k), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(uintptr_t(0x7777)), u"x", nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
    // The wow64 view flags change nothing here.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, KEY_READ | KEY_WOW64_32KEY, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(RegistryTest, QuerySizesAndMoreData) {
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\Q");
    const std::u16string text = u"hello";
    // 12 bytes: five letters and the NUL make 6 units of 2 bytes each.
    ASSERT_EQ(RegSetValueExW(k, u"S", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), 12), ERROR_SUCCESS);
    DWORD type = 0, cb = 0;
    // A null buffer asks for the size, NUL included.
    EXPECT_EQ(RegQueryValueExW(k, u"s", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(cb, 12u);
    WCHAR buf[16] = {};
    // Room for two units where 12 bytes are needed. The call fails but puts the needed size in cb,
    // so a caller can allocate that much and try again.
    cb = 4;
    EXPECT_EQ(RegQueryValueExW(k, u"S", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 12u);
    cb = sizeof buf;
    EXPECT_EQ(RegQueryValueExW(k, u"S", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 12u);
    EXPECT_EQ(std::u16string(buf), text);
    EXPECT_EQ(RegQueryValueExW(k, u"Nope", nullptr, &type, nullptr, &cb), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call has no way to know how much it may write.
    EXPECT_EQ(RegQueryValueExW(k, u"S", nullptr, &type, reinterpret_cast<BYTE*>(buf), nullptr),
              ERROR_INVALID_PARAMETER);

    // Stored without its NUL: the bytes stay as stored, but the buffer reads
    // as a C string, and RegGetValue counts the NUL it adds.
    ASSERT_EQ(RegSetValueExW(k, u"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abc"), 6), ERROR_SUCCESS);
    // Filled with x so that the string can only end after "abc" if the query itself wrote a NUL at
    // buf[3]. Zeros left from before would hide a missing one.
    std::fill(std::begin(buf), std::end(buf), u'x');
    cb = sizeof buf;
    EXPECT_EQ(RegQueryValueExW(k, u"Bare", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 6u);
    EXPECT_EQ(std::u16string(buf), u"abc");
    cb = 0;
    // The same value measured by the other call: 6 stored bytes plus 2 for the added NUL give 8,
    // where RegQueryValueExW reported 6.
    EXPECT_EQ(RegGetValueW(k, nullptr, u"Bare", RRF_RT_REG_SZ, nullptr, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 8u);

    // The default value has the empty name, null or "".
    ASSERT_EQ(RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"d"), 4), ERROR_SUCCESS);
    EXPECT_EQ(get_sz(k, nullptr, u""), u"d");
    RegCloseKey(k);
}

TEST_F(RegistryTest, NamesIgnoreCaseKeepCaseKeysSortValuesInCreationOrder) {
    // The names are created out of order and in mixed case, so the sorted list checked below can't
    // come from creation order.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"_under"}) {
        HKEY k = create(HKEY_CURRENT_USER, (std::u16string(u"Software\\E\\") + name).c_str());
        RegCloseKey(k);
    }
    HKEY k = create(HKEY_CURRENT_USER, u"SOFTWARE\\e");
    // Sorting ignores case by comparing upper-case forms. "_under" shows this: the underscore is
    // 0x5F, above 'G' at 0x47 but below 'g' at 0x67, so lower-case comparison would put it first
    // instead of last.
    EXPECT_EQ(subkeys(k), (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma", u"_under"}));
    DWORD v = 1;
    ASSERT_EQ(RegSetValueExW(k, u"Zed", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"apple", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    v = 7;
    // A third write but not a third value: the name matches "Zed" without regard to case, so the
    // data changes from 1 to 7 while the position and the spelling stay.
    ASSERT_EQ(RegSetValueExW(k, u"ZED", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);

    std::vector<std::u16string> names;
    WCHAR name[64];
    DWORD cch, type, data, cb;
    for (DWORD i = 0;; ++i) {
        // Both counts are overwritten by the call and must be set again before each one: 64 units
        // of room for the name, 4 bytes for a DWORD.
        cch = 64, cb = 4;
        LSTATUS st = RegEnumValueW(k, i, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &cb);
        if (st == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(st, ERROR_SUCCESS);
        names.emplace_back(name, cch);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Zed", u"apple"}));  // creation order, first spelling kept
    DWORD zed = 0, zed_size = sizeof zed;
    EXPECT_EQ(RegQueryValueExW(k, u"zed", nullptr, nullptr, reinterpret_cast<BYTE*>(&zed), &zed_size), ERROR_SUCCESS);
    EXPECT_EQ(zed, 7u);  // "ZED" rewrote the one value
    // "Zed" has three letters and needs room for four units with its NUL, so a count of 3 is one
    // short.
    cch = 3;
    EXPECT_EQ(RegEnumValueW(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // "_under" needs room for its NUL.
    cch = 6;
    EXPECT_EQ(RegEnumKeyExW(k, 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // Seven units are just enough for the six letters of "_under" and the NUL. The next line asks
    // for index 4, one past the last of the four subkeys.
    EXPECT_EQ(RegEnumKeyW(k, 3, name, 7), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyW(k, 4, name, 7), ERROR_NO_MORE_ITEMS);

    DWORD nsub, maxsub, nval, maxname, maxdata;
    ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &nsub, &maxsub, nullptr, &nval, &maxname, &maxdata,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // Four subkeys, the longest being "_under" with 6 letters; two values, the longest name being
    // "apple" with 5; and 4 bytes for the largest data. The name lengths leave out the NUL, so a
    // caller sizing a buffer from them adds one.
    EXPECT_EQ(std::vector<DWORD>({nsub, maxsub, nval, maxname, maxdata}), std::vector<DWORD>({4, 6, 2, 5, 4}));
    RegCloseKey(k);
}

TEST_F(RegistryTest, DeleteKeyTreeAndDeletedHandles) {
    HKEY parent = create(HKEY_CURRENT_USER, u"Software\\D");
    HKEY child = create(parent, u"Child\\Grand");
    set_sz(child, nullptr, u"v", u"1");
    // Child still holds Grand, and RegDeleteKeyW refuses a key that has subkeys. RegDeleteTreeW,
    // used further down, is the call that takes them along.
    EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(parent, u"Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(child, u"nope"), ERROR_FILE_NOT_FOUND);
    // Removes the key that the open handle child refers to, by its path in another case. The
    // handle stays open on purpose for the checks that follow.
    EXPECT_EQ(RegDeleteKeyW(parent, u"child\\grand"), ERROR_SUCCESS);
    // The handle outlives its key and says so.
    EXPECT_EQ(get_sz(child, nullptr, u"v"), u"");
    EXPECT_EQ(RegSetValueExW(child, u"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2), ERROR_KEY_DELETED);
    HKEY k;
    EXPECT_EQ(RegCreateKeyExW(child, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_KEY_DELETED);
    // Closing still succeeds on a handle whose key is gone, so callers can release their handles
    // without asking about the key first.
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);

    // Three levels are made with one call, and the handle points at the deepest, V. Deleting T
    // must therefore reach this handle through two levels.
    child = create(parent, u"T\\U\\V");
    set_sz(parent, u"T\\U", u"w", u"2");
    EXPECT_EQ(RegDeleteTreeW(parent, u"T\\Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(parent, u"T"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(parent, u"T", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // V went with the tree, so the flush reports a deleted key and not an invalid handle.
    EXPECT_EQ(RegFlushKey(child), ERROR_KEY_DELETED);
    RegCloseKey(child);

    // Without a subkey RegDeleteTree empties the key and keeps it.
    set_sz(parent, u"S", u"a", u"1");
    set_sz(parent, nullptr, u"b", u"2");
    EXPECT_EQ(RegDeleteTreeW(parent, nullptr), ERROR_SUCCESS);
    // Both start at 9 so that the zero sum has to come from the call. Parent still had the subkeys
    // Child and S and the value b before it was emptied.
    DWORD nsub = 9, nval = 9;
    EXPECT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &nsub, nullptr, nullptr, &nval, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(nsub + nval, 0u);
    RegCloseKey(parent);
}

// Sets up keys on both sides under Software\Classes, then checks reading, writing and deleting
// through HKEY_CLASSES_ROOT. The real roots are read as well, to see on which side each write
// landed.
TEST_F(RegistryTest, ClassesRootMergesUserOverMachine) {
    set_sz(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both", nullptr, u"machine");
    set_sz(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both", u"OnlyMachine", u"m");
    set_sz(HKEY_CURRENT_USER, u"Software\\Classes\\Both", nullptr, u"user");
    set_sz(HKEY_LOCAL_MACHINE, u"Software\\Classes\\MachineOnly", nullptr, u"m");
    set_sz(HKEY_CURRENT_USER, u"Software\\Classes\\UserOnly", nullptr, u"u");

    EXPECT_EQ(get_sz(HKEY_CLASSES_ROOT, u"both", nullptr), u"user");
    // The merge works per value and not only per key: the user's Both does not hide a value that
    // just the machine's Both has.
    EXPECT_EQ(get_sz(HKEY_CLASSES_ROOT, u"Both", u"OnlyMachine"), u"m");
    // Both exists on two sides but is listed once, and the merged list is sorted like that of an
    // ordinary key.
    EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT), (std::vector<std::u16string>{u"Both", u"MachineOnly", u"UserOnly"}));

    // Writes go to the user's key where it exists, else to the machine's;
    // new keys go to the machine unless their parent is the user's.
    set_sz(HKEY_CLASSES_ROOT, u"Both", u"w", u"1");
    set_sz(HKEY_CLASSES_ROOT, u"MachineOnly", u"w", u"2");
    // New is on neither side, so New and its Sub are both created under HKEY_LOCAL_MACHINE.
    set_sz(HKEY_CLASSES_ROOT, u"New\\Sub", u"w", u"3");
    set_sz(HKEY_CLASSES_ROOT, u"UserOnly\\Sub", u"w", u"4");
    // Each row reads w back from the real root where the write through the view should have gone;
    // want is the text written there.
    struct Case {
        HKEY root;
        const char16_t* path;
        const char16_t* want;
    } cases[] = {
        {HKEY_CURRENT_USER, u"Software\\Classes\\Both", u"1"},
        {HKEY_LOCAL_MACHINE, u"Software\\Classes\\MachineOnly", u"2"},
        {HKEY_LOCAL_MACHINE, u"Software\\Classes\\New\\Sub", u"3"},
        {HKEY_CURRENT_USER, u"Software\\Classes\\UserOnly\\Sub", u"4"},
    };
    for (const auto& c : cases) EXPECT_EQ(get_sz(c.root, c.path, u"w"), c.want) << win::to_utf8(c.path);
    LSTATUS st;
    // The write to Both must have reached the user's key alone, so the machine's copy has no w.
    // The status is needed here because an empty string could also be an empty value.
    get_sz(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both", u"w", &st);
    EXPECT_EQ(st, ERROR_FILE_NOT_FOUND);

    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Both", 0, KEY_READ, &k), ERROR_SUCCESS);
    // The default value is set on both sides but counts once, which gives 3 and not 4.
    DWORD nval = 0;
    RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nval, nullptr, nullptr, nullptr,
                     nullptr);
    EXPECT_EQ(nval, 3u);  // default, OnlyMachine, w
    RegCloseKey(k);
    // Deleting through the view removes the key from both sides.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Both"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Both", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

// Runs one handle through a table of type filters, then looks closely at the expanded string and
// its sizes, including a buffer that is too small.
TEST_F(RegistryTest, GetValueFiltersAndExpands) {
    setenv("REGTEST_DIR", "/opt/x", 1);
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\G");
    // cb is in bytes. For M, 10 bytes are five units: a, NUL, b, NUL and the NUL that the compiler
    // adds to the literal, which ends the list. A failed ASSERT_EQ leaves the lambda only.
    auto set = [&](const char16_t* name, DWORD type, const void* data, DWORD cb) {
        ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
    };
    DWORD dword = 42;
    ULONGLONG qword = 0x1122334455667788ull;
    set(u"D", REG_DWORD, &dword, 4);
    set(u"Q", REG_QWORD, &qword, 8);
    set(u"B4", REG_BINARY, &dword, 4);
    set(u"B3", REG_BINARY, &dword, 3);
    // The first variable is set in upper case and named here in lower case, so the lookup has to
    // ignore case. The second is unset and must stay in the text with its percent signs.
    const std::u16string expandable = u"%regtest_dir%\\%UNSET_REGTEST%";
    set(u"X", REG_EXPAND_SZ, expandable.c_str(), DWORD((expandable.size() + 1) * 2));
    set(u"M", REG_MULTI_SZ, u"a\0b\0", 10);
    // The DWORD filter also admits binary data of the right size: B4 passes with 4 bytes, B3 with
    // 3 does not. X is expanded by default and then counts as REG_SZ, so asking for REG_EXPAND_SZ
    // takes RRF_NOEXPAND as well. Flags of 0 admit no type and are invalid. A type of 0 marks rows
    // where the type is not checked.
    struct Case {
        const char16_t* name;
        DWORD flags;
        LSTATUS status;
        DWORD type;
    } cases[] = {
        {u"D", RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD},
        {u"D", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, REG_DWORD},
        {u"D", RRF_RT_ANY, ERROR_SUCCESS, REG_DWORD},
        {u"Q", RRF_RT_QWORD, ERROR_SUCCESS, REG_QWORD},
        {u"Q", RRF_RT_DWORD, ERROR_UNSUPPORTED_TYPE, REG_QWORD},
        {u"B4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY},
        {u"B3", RRF_RT_DWORD, ERROR_UNSUPPORTED_TYPE, REG_BINARY},
        {u"B3", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY},
        {u"X", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ},
        {u"X", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ},
        {u"X", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0},
        {u"X", RRF_RT_REG_SZ | RRF_NOEXPAND, ERROR_UNSUPPORTED_TYPE, REG_EXPAND_SZ},
        {u"M", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ},
        {u"Missing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0},
        {u"D", 0, ERROR_INVALID_PARAMETER, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::to_utf8(c.name) + " flags " + std::to_string(c.flags));
        BYTE buf[128];
        DWORD cb = sizeof buf, type = 0;
        EXPECT_EQ(RegGetValueW(k, nullptr, c.name, c.flags, &type, buf, &cb), c.status);
        // The stored type is also reported when the filter rejects it, so a caller can learn what
        // is there. For the other failures no type is expected.
        if (c.status == ERROR_SUCCESS || c.status == ERROR_UNSUPPORTED_TYPE) {
            EXPECT_EQ(type, c.type);
        }
    }
    WCHAR text[64];
    DWORD cb = sizeof text;
    ASSERT_EQ(RegGetValueW(k, nullptr, u"X", RRF_RT_REG_SZ, nullptr, text, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"/opt/x\\%UNSET_REGTEST%");
    // The size belongs to the expanded text: 6 units for /opt/x, 1 for the backslash and 15 for
    // the unset name make 22, and (22 + 1) * 2 = 46 bytes. The stored text has 29 units and would
    // need 60.
    EXPECT_EQ(cb, (std::u16string(text).size() + 1) * 2);
    cb = 4;
    // A mark that RRF_ZEROONFAILURE must wipe out; the flag ends the buffer at its first unit when
    // the call fails.
    text[0] = u'z';
    EXPECT_EQ(RegGetValueW(k, nullptr, u"X", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr, text, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 46u);
    EXPECT_EQ(text[0], 0);
    // Through a subkey path, from the root.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\G", u"D", RRF_RT_DWORD, nullptr, &dword, &(cb = 4)),
              ERROR_SUCCESS);
    EXPECT_EQ(dword, 42u);
    RegCloseKey(k);
    // TearDown clears just the two store variables, so the test removes its own.
    unsetenv("REGTEST_DIR");
}

TEST_F(RegistryTest, AnsiCallsUseWindows1252) {
    HKEY k = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xe9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    // The byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this
    // value tells the two apart. sizeof gives 4: three characters and the NUL.
    const char value[] = "\x80 5";
    ASSERT_EQ(RegSetValueExA(k, "Price", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(k);
    // Read back through the wide call, so the key name and the value must both have been converted
    // on the way in: 0xE9 to U+00E9 and 0x80 to U+20AC.
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, u"Software\\Caf\u00e9", u"price"), u"\u20ac 5");

    // 0xC9 is the upper-case form of 0xE9, so ignoring case has to work beyond ASCII letters.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\CAF\xc9", 0, KEY_READ, &k), ERROR_SUCCESS);
    char buf[16];
    DWORD cb = 2, type = 0;
    EXPECT_EQ(RegQueryValueExA(k, "Price", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb), ERROR_MORE_DATA);
    // The size is counted in ANSI bytes, 4 with the NUL, and not the 8 bytes that the text takes
    // in UTF-16.
    EXPECT_EQ(cb, 4u);
    cb = sizeof buf;
    EXPECT_EQ(RegGetValueA(k, nullptr, "Price", RRF_RT_REG_SZ, &type, buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf), value);
    EXPECT_EQ(RegDeleteValueA(k, "PRICE"), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\caf\xe9"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, WritesPersistAndFreshStoreIsSeeded) {
    write_file(dir_ + "/default.reg",
               "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Seed]\n\"From\"=\"default\"\n");
    // SetUp has already loaded once without a default file, so a store may exist by now. It is
    // removed because the seed applies just to a fresh one.
    std::filesystem::remove(store_);
    win::registry::reload();
    EXPECT_EQ(get_sz(HKEY_LOCAL_MACHINE, u"Software\\Seed", u"From"), u"default");
    // Seeding also writes the store file; the values don't live in memory alone.
    EXPECT_NE(read_file(store_).find("\"From\"=\"default\""), std::string::npos);

    set_sz(HKEY_CURRENT_USER, u"Software\\P", u"v", u"saved");
    // The file is read straight after the write, with no flush or close by the test, so each set
    // has to reach the disk before it returns.
    EXPECT_NE(read_file(store_).find("[HKEY_CURRENT_USER\\Software\\P]\n\"v\"=\"saved\""), std::string::npos);
    // A hand edit of the store is seen at the next key open.
    std::string text = read_file(store_);
    text.replace(text.find("saved"), 5, "edited by hand");
    write_file(store_, text);
    // get_sz goes through a path, so it opens the key again and picks up the edit without a
    // reload() call.
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, u"Software\\P", u"v"), u"edited by hand");
    // The default is only a seed: an existing store wins.
    std::filesystem::remove(dir_ + "/default.reg");
    win::registry::reload();
    EXPECT_EQ(get_sz(HKEY_LOCAL_MACHINE, u"Software\\Seed", u"From"), u"default");
}

TEST_F(RegistryTest, MalformedStoreIsKeptAndWritesRefused) {
    std::filesystem::create_directories(dir_ + "/cfg");
    const std::string broken =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=bogus\n";
    write_file(store_, broken);
    // The capture has to start before reload(), since the parse error is written to stderr while
    // the store is loaded.
    testing::internal::CaptureStderr();
    win::registry::reload();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("line 4"), std::string::npos) << log;
    HKEY k;
    // The key line comes before the bad line and is well formed, yet the key is absent: nothing is
    // taken from a store that fails to parse. Reading sees an empty registry, while writing gets
    // ERROR_REGISTRY_CORRUPT.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\X", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Y", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_REGISTRY_CORRUPT);
    DWORD v = 1;
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_REGISTRY_CORRUPT);
    std::string error;
    EXPECT_FALSE(win::registry::import_text("Windows Registry Editor Version 5.00\n[HKCU\\Z]\n", &error));
    // The file is unchanged byte for byte after a refused create, set and import. Saving the empty
    // registry over it would lose what the user could still repair.
    EXPECT_EQ(read_file(store_), broken);
    // Once the file is fixed the registry works again.
    write_file(store_, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=\"ok\"\n");
    // No reload() is needed: opening the key notices the new file and clears the refusal, so the
    // write after it has to succeed too.
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, u"Software\\X", u"a"), u"ok");
    set_sz(HKEY_CURRENT_USER, u"Software\\X", u"b", u"written");
}

// Four processes each add 25 values to one key at the same time. If a process saved its own older
// picture of the store over another's, values would vanish and the count at the end would fall
// short.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing) {
    set_sz(HKEY_CURRENT_USER, u"Software\\Shared", u"parent", u"before");
    constexpr int kChildren = 4, kWrites = 25;
    std::vector<pid_t> pids;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child counts its failures instead of using test macros, because a failure
            // recorded in the child's memory would never reach the parent. The exit status carries
            // the result.
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::u16string name = win::to_utf16("c" + std::to_string(c) + "_" + std::to_string(i));
                // The value encodes its writer: child 3 in turn 24 stores 3 * 1000 + 24 = 3024
                // under c3_24, which is checked at the end.
                DWORD v = DWORD(c * 1000 + i);
                failures += RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Shared", name.c_str(), REG_DWORD, &v, 4) !=
                            ERROR_SUCCESS;
            }
            // _exit leaves without running the rest of the test, TearDown or exit handlers. A
            // plain return would let the child delete the folder that the others are still using.
            _exit(failures ? 1 : 0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // This process sees them at its next open, and its own write survived.
    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD nval = 0;
    RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nval, nullptr, nullptr, nullptr,
                     nullptr);
    // 4 * 25 + 1 = 101: the children's values and the one written before the fork.
    EXPECT_EQ(nval, DWORD(kChildren * kWrites + 1));
    DWORD v = 0, cb = 4;
    EXPECT_EQ(RegGetValueW(k, nullptr, u"c3_24", RRF_RT_DWORD, nullptr, &v, &cb), ERROR_SUCCESS);
    EXPECT_EQ(v, 3024u);
    RegCloseKey(k);
    EXPECT_EQ(get_sz(HKEY_CURRENT_USER, u"Software\\Shared", u"parent"), u"before");
}

}  // namespace
