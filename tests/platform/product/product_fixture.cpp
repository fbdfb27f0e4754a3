/*
 * Gives each test its own folder, environment and registry, and wraps late-bound COM calls. SetUp
 * points the environment at the new folder before it reloads the registry and imports default.reg,
 * and only then starts COM; TearDown undoes COM and the folder. Calls on objects go through
 * call(), which orders the arguments, frees the error strings and reports failures; put() and
 * child() build on it.
 */
#include "product_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "win/files.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace product_test {

std::filesystem::path ProductTest::build_dir() {
    const char* dir = std::getenv("SCRIBEX_BUILD_DIR");
    // Without the variable the tree is found from the running program, two levels up:
    // /b/bin/some_test gives /b.
    return dir ? std::filesystem::path(dir)
               : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::filesystem::path ProductTest::product_dir() { return build_dir() / "root/Program Files/Torvane/Torvane Lumora"; }

std::u16string ProductTest::windows(const std::filesystem::path& p) { return win::to_windows_path(p.string()); }

void ProductTest::import_reg(const std::string& body) {
    // The header line is added here, so a body starts directly with its first key.
    std::string error;
    ASSERT_TRUE(win::registry::import_text("Windows Registry Editor Version 5.00\n\n" + body, &error)) << error;
}

void ProductTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep tests that run at the same time in separate
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("product_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // A process id can come round again, so a folder left by an earlier run is cleared first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    setenv("SCRIBEX_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
    setenv("SCRIBEX_SHARE_FOLDER", (folder_ / "share").c_str(), 1);
    setenv("SCRIBEX_PRINT_WAIT_MS", "0", 1);
    // Values from the developer's shell would otherwise reach the test and the programs it starts.
    for (const char* name : {"SCRIBEX_SETTINGS", "SCRIBEX_SET", "SCRIBEX_MEDIA_FILE", "SCRIBEX_MEDIA_SKIN",
                             "SCRIBEX_MEDIA_SIZE", "SCRIBEX_INTERACTIVE", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    win::registry::reload();
    std::ifstream in(build_dir() / "bin/default.reg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << "no default.reg under " << build_dir();
    std::string error;
    ASSERT_TRUE(win::registry::import_text(text, &error)) << error;
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised.
    // That case needs its CoUninitialize as well.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
}

void ProductTest::TearDown() {
    CoUninitialize();
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

IDispatchPtr create(const char16_t* progid) {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progid, &clsid))) return nullptr;
    IDispatch* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object))))
        return nullptr;
    // false means the smart pointer takes over the reference CoCreateInstance returned. Adding
    // another would leak the object.
    return IDispatchPtr(object, false);
}

_variant_t call(IDispatch* object, DISPID id, WORD flags, const std::vector<_variant_t>& args, HRESULT* hr,
                std::u16string* description) {
    // Invoke expects the last argument first, so a, b, c is passed as c, b, a. These are plain
    // struct copies: args still owns the strings and objects and must outlive the call.
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    // A property put must name its value argument DISPID_PROPERTYPUT, and it has no result to
    // receive.
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    _variant_t result;
    EXCEPINFO excep{};
    HRESULT got = object->Invoke(id, IID_NULL, 0, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : &result,
                                 &excep, nullptr);
    // Copied before the three strings are freed, since the caller of Invoke owns them.
    if (description && excep.bstrDescription) *description = excep.bstrDescription;
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    // A caller that passes hr expects to judge the error itself, so the test is not failed here.
    if (hr)
        *hr = got;
    else
        EXPECT_EQ(got, S_OK) << "dispatch id " << id;
    return result;
}

void put(IDispatch* object, DISPID id, const _variant_t& value) { call(object, id, DISPATCH_PROPERTYPUT, {value}); }

IDispatchPtr child(IDispatch* product, DISPID id, const IID& iid) {
    _variant_t v = method(product, id);
    if (v.vt != VT_DISPATCH || !v.pdispVal) return nullptr;
    IDispatch* asked = nullptr;
    // QueryInterface adds a reference of its own, which the returned pointer takes over; v
    // releases the first one. The result is held as IDispatch, so iid must name an interface
    // derived from it.
    if (FAILED(v.pdispVal->QueryInterface(iid, reinterpret_cast<void**>(&asked)))) return nullptr;
    return IDispatchPtr(asked, false);
}

std::u16string text(const _variant_t& v) {
    // Taking the length from SysStringLen keeps embedded NULs. A variant of another type reads as
    // empty text.
    return v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace product_test

namespace product_test {
std::u16string as_text(const _variant_t& v) {
    _variant_t copy;
    // A value with no text form still gives something to compare: type 9 that will not convert
    // becomes "<vt 9>".
    if (FAILED(VariantChangeType(&copy, &v, 0, VT_BSTR))) return u"<vt " + win::to_utf16(std::to_string(v.vt)) + u">";
    return text(copy);
}
}  // namespace product_test
