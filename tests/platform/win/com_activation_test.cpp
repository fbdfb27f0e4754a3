/*
 * Activates COM objects through a registry of its own and checks the results and error codes. The
 * suite setup writes ProgID and CLSID entries that point at fixture libraries beside the test
 * program, and the fixture tests share them. A lookup runs from ProgID, through CurVer if present,
 * to a CLSID, then to the library path and the object. Each fixture test enters COM before its
 * body and leaves it afterwards. The apartment and GUID tests stand apart and need none of these
 * entries.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "comdef.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace {

// The three ids differ in their last digit and stand for three outcomes: a library that works, one
// that is there but yields CO_E_ERRORINDLL, and a path with no library behind it.
constexpr const char* kFixtureClsid = "{6B1D3C2E-9F4A-4E7B-8C21-5A0F3E9D7B14}";
constexpr const char* kNoEntryClsid = "{6B1D3C2E-9F4A-4E7B-8C21-5A0F3E9D7B15}";
constexpr const char* kMissingClsid = "{6B1D3C2E-9F4A-4E7B-8C21-5A0F3E9D7B16}";

// The fixture libraries are built next to the test program.
std::filesystem::path program_folder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// A Linux path as .reg text writes a Windows one: Z:\ with doubled backslashes.
std::string reg_path(const std::filesystem::path& p) {
    std::string out = "Z:";
    // The literal "\\\\" is two characters, so "/t/x.dll" becomes Z:\\t\\x.dll in the .reg text.
    for (char c : p.string()) out += c == '/' ? std::string("\\\\") : std::string(1, c);
    return out;
}

class ComActivation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("com_activation_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // The variable is set before reload() so that the reload can see the new path, and the
        // import comes last so that the reload can't discard it.
        setenv("SCRIBEX_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
        win::registry::reload();
        std::filesystem::path bin = program_folder();
        // Scribex.ComFixture has no CLSID key, only CurVer, so it resolves through
        // Scribex.ComFixture.1 alone. The NoEntry and Missing classes have no ProgID key, and
        // BadClsid holds text that can't be parsed as a GUID.
        std::string text = std::string("Windows Registry Editor Version 5.00\n\n") +
                           "[HKEY_CLASSES_ROOT\\Scribex.ComFixture]\n"
                           "@=\"Fixture\"\n\n"
                           "[HKEY_CLASSES_ROOT\\Scribex.ComFixture\\CurVer]\n"
                           "@=\"Scribex.ComFixture.1\"\n\n"
                           "[HKEY_CLASSES_ROOT\\Scribex.ComFixture.1\\CLSID]\n"
                           "@=\"" +
                           kFixtureClsid +
                           "\"\n\n"
                           "[HKEY_CLASSES_ROOT\\CLSID\\" +
                           kFixtureClsid +
                           "\\InprocServer32]\n"
                           "@=\"" +
                           reg_path(bin / "ComFixture.dll") +
                           "\"\n\n"
                           "[HKEY_CLASSES_ROOT\\CLSID\\" +
                           kFixtureClsid +
                           "\\ProgID]\n"
                           "@=\"Scribex.ComFixture.1\"\n\n"
                           "[HKEY_CLASSES_ROOT\\Scribex.NoEntry\\CLSID]\n"
                           "@=\"" +
                           kNoEntryClsid +
                           "\"\n\n"
                           "[HKEY_CLASSES_ROOT\\CLSID\\" +
                           kNoEntryClsid +
                           "\\InprocServer32]\n"
                           "@=\"" +
                           reg_path(bin / "ComFixtureNoEntry.dll") +
                           "\"\n\n"
                           "[HKEY_CLASSES_ROOT\\Scribex.Missing\\CLSID]\n"
                           "@=\"" +
                           kMissingClsid +
                           "\"\n\n"
                           "[HKEY_CLASSES_ROOT\\CLSID\\" +
                           kMissingClsid +
                           "\\InprocServer32]\n"
                           "@=\"" +
                           reg_path(bin / "NoSuchServer.dll") +
                           "\"\n\n"
                           "[HKEY_CLASSES_ROOT\\Scribex.BadClsid\\CLSID]\n"
                           "@=\"not a guid\"\n";
        std::string error;
        ASSERT_TRUE(win::registry::import_text(text, &error)) << error;
    }
    static void TearDownTestSuite() {
        // The overload taking an error_code doesn't throw, so a folder that can't be removed
        // doesn't fail the suite.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Smart pointers local to a test body are gone before TearDown() runs, so objects are released
    // while COM is still initialised.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static inline std::filesystem::path folder_;
};

TEST_F(ComActivation, ProgIdsResolveThroughCurVer) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Scribex.ComFixture", &clsid), S_OK);
    EXPECT_EQ(clsid, win::guid_from_string(kFixtureClsid));
    // The lower-case spelling must find the same key, as registry names compare without case.
    ASSERT_EQ(CLSIDFromProgID(u"scribex.comfixture.1", &clsid), S_OK);
    EXPECT_EQ(clsid, win::guid_from_string(kFixtureClsid));

    LPOLESTR progid = nullptr;
    // The string comes from the COM task allocator, so it is the caller's to free with
    // CoTaskMemFree().
    ASSERT_EQ(ProgIDFromCLSID(clsid, &progid), S_OK);
    EXPECT_EQ(std::u16string(progid), u"Scribex.ComFixture.1");
    CoTaskMemFree(progid);

    EXPECT_EQ(CLSIDFromProgID(u"Scribex.Unregistered", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"Scribex.BadClsid", &clsid), CO_E_CLASSSTRING);
    // This class is registered but has no ProgID key, which gives the same code as an unknown
    // class.
    EXPECT_EQ(ProgIDFromCLSID(win::guid_from_string(kMissingClsid), &progid), REGDB_E_CLASSNOTREG);
}

TEST_F(ComActivation, CreatesTheObjectFromItsLibrary) {
    IDispatchPtr object;
    ASSERT_EQ(object.CreateInstance(u"Scribex.ComFixture"), S_OK);
    ASSERT_TRUE(object);

    LPOLESTR names[] = {const_cast<LPOLESTR>(u"add")};
    DISPID id = 0;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
    VARIANT args[2];
    // DISPPARAMS holds arguments in reverse, so add(2, 3) stores 2 at index 1 and 3 at index 0.
    args[1].vt = VT_I4;  // first argument, stored last
    args[1].lVal = 2;
    args[0].vt = VT_I4;
    args[0].lVal = 3;
    DISPPARAMS params = {args, nullptr, 2, 0};
    _variant_t result;
    ASSERT_EQ(object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(long(result), 5);

    // Creating from the CLSID skips the ProgID step and must make a new object, not hand back the
    // first.
    IDispatchPtr by_clsid(win::guid_from_string(kFixtureClsid));
    EXPECT_TRUE(by_clsid);
    EXPECT_FALSE(by_clsid == object);  // two objects
}

TEST_F(ComActivation, FailuresAreWindowsHresults) {
    // The pointer starts non-null so that the null check below proves the failed call cleared it.
    IUnknown* p = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(win::guid_from_string("{0D15EA5E-0000-0000-0000-000000000000}"), nullptr, CLSCTX_ALL,
                               IID_IUnknown, reinterpret_cast<void**>(&p)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CoCreateInstance(win::guid_from_string(kNoEntryClsid), nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&p)),
              CO_E_ERRORINDLL);
    // Which code arrives depends on how the load failure is mapped, so any of the three that mean
    // "library not found" will do.
    HRESULT missing = CoCreateInstance(win::guid_from_string(kMissingClsid), nullptr, CLSCTX_ALL, IID_IUnknown,
                                       reinterpret_cast<void**>(&p));
    EXPECT_TRUE(missing == CO_E_DLLNOTFOUND || missing == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) ||
                missing == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
        << std::hex << missing;
    // Only in-process servers exist here.
    EXPECT_EQ(CoCreateInstance(win::guid_from_string(kFixtureClsid), nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&p)),
              REGDB_E_CLASSNOTREG);
    // The class exists but not the interface.
    EXPECT_EQ(CoCreateInstance(win::guid_from_string(kFixtureClsid), nullptr, CLSCTX_ALL, IID_IClassFactory,
                               reinterpret_cast<void**>(&p)),
              E_NOINTERFACE);

    // The constructor has no return value to carry a failure, so it throws, whereas
    // CreateInstance() returns the HRESULT.
    try {
        IDispatchPtr unregistered(u"Scribex.Unregistered");
        FAIL() << "no _com_error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), CO_E_CLASSSTRING);
    }
}

TEST(ComApartment, ModesAndUninitialisedThreads) {
    // COM initialisation belongs to a thread. A new one starts without it, and its mode changes
    // can't disturb the thread that runs the other tests.
    std::thread([] {
        IUnknown* p = nullptr;
        EXPECT_EQ(CoCreateInstance(win::guid_from_string(kFixtureClsid), nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&p)),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // S_FALSE still counts as an initialisation, so two CoUninitialize() calls are due. The
        // refused mode change doesn't count. Once both are undone the thread may choose the
        // multithreaded mode.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
}

TEST(ComGuid, TextRoundTripsAndRefusesJunk) {
    const GUID g = win::guid_from_string("01234567-89ab-cdef-0123-456789abcdef");
    // CHARS_IN_GUID covers the 38 visible characters and the terminator.
    OLECHAR text[CHARS_IN_GUID];
    ASSERT_EQ(StringFromGUID2(g, text, CHARS_IN_GUID), CHARS_IN_GUID);
    EXPECT_EQ(std::u16string(text), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // A buffer one short yields 0. The text from the first call is parsed below, so the refused
    // call must leave it intact.
    EXPECT_EQ(StringFromGUID2(g, text, CHARS_IN_GUID - 1), 0);
    GUID back;
    ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_EQ(back, g);
    ASSERT_EQ(IIDFromString(u"{01234567-89ab-cdef-0123-456789abcdef}", &back), S_OK);
    EXPECT_EQ(back, g);

    // In order: a digit short, a digit too many, a missing dash and a letter that isn't
    // hexadecimal. The two parsers refuse the same text with different codes.
    for (const char16_t* junk : {u"{01234567-89AB-CDEF-0123-456789ABCDE}", u"{01234567-89AB-CDEF-0123-456789ABCDEFF}",
                                 u"{0123456789AB-CDEF-0123-456789ABCDEF}", u"{g1234567-89AB-CDEF-0123-456789ABCDEF}"}) {
        EXPECT_EQ(CLSIDFromString(junk, &back), CO_E_CLASSSTRING) << win::to_utf8(junk);
        EXPECT_EQ(IIDFromString(junk, &back), E_INVALIDARG) << win::to_utf8(junk);
    }

    GUID a, b;
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(a, b);
    // The top four bits of Data3 hold the GUID version.
    EXPECT_EQ(a.Data3 >> 12, 4);  // version 4
}

}  // namespace
