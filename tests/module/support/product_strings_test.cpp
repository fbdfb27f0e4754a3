/*
 * Checks how texts and message boxes are fetched from the product object, and what replaces them
 * when there is none. The first test calls the helpers on a fake product and looks at the
 * arguments it received. The second points the registry and the runtime folder at an empty place
 * of its own, so that the image-editing texts have to come from the built-in fallback.
 */
#include "support/product_strings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/edit_image_string.h"
#include "win/dispatch_table.h"
#include "win/unicode.h"

namespace {

// Stands in for the product: String answers text for id 7 only, and MessageBox keeps copies of its
// arguments for the test to read afterwards.
class FakeProduct : public win::DispatchObject<FakeProduct> {
public:
    static const win::DispatchTable<FakeProduct>& dispatch_table() {
        static const win::DispatchTable<FakeProduct> table{
            {u"String", 1, win::method([](FakeProduct&, long id) { return _bstr_t(id == 7 ? u"seven" : u""); })},
            {u"MessageBox", 27, win::method([](FakeProduct& p, win::DispatchCall& call) -> HRESULT {
                 for (size_t i = 0; i < call.count(); ++i) p.args.emplace_back(*call.arg(i));
                 call.set_result(_variant_t(2L));
                 return S_OK;
             })},
        };
        return table;
    }
    std::vector<_variant_t> args;
};

TEST(ProductStrings, StringAndBox) {
    FakeProduct* product = new FakeProduct();
    _bstr_t text;
    EXPECT_EQ(std::u16string(GetLocalizedString(product, text, 7)), u"seven");
    EXPECT_EQ(
        ShowProductMessageBox(product, reinterpret_cast<HWND>(uintptr_t(0x1'0000'0042)), u"text", u"caption", 0x31), 2);
    ASSERT_EQ(product->args.size(), 4u);
    EXPECT_EQ(product->args[0].vt, VT_I4);
    EXPECT_EQ(product->args[0].lVal, 0x42);  // the handle's low 32 bits
    EXPECT_EQ(std::u16string(product->args[1].bstrVal), u"text");
    EXPECT_EQ(std::u16string(product->args[2].bstrVal), u"caption");
    EXPECT_EQ(product->args[3].lVal, 0x31);
    product->Release();
    // A null product raises an error instead of giving an empty text.
    EXPECT_THROW(GetLocalizedString(nullptr, text, 7), _com_error);
}

// With no product server registered the image-editing texts fall back to
// English, and every call tries the server again.
TEST(ProductStrings, EditImageFallback) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("share_tests." + std::to_string(getpid()));
    fs::create_directories(dir);
    // Holds the header and no keys, so the default registry registers no product server.
    std::ofstream(dir / "empty.reg") << "Windows Registry Editor Version 5.00\n";
    setenv("SCRIBEX_REGISTRY", (dir / "registry.reg").c_str(), 1);
    setenv("SCRIBEX_DEFAULT_REG", (dir / "empty.reg").c_str(), 1);
    // Windows are published in the runtime folder; a folder of the test's own
    // keeps a PowerPoint window of another process out of the search.
    setenv("SCRIBEX_RUNTIME_DIR", dir.c_str(), 1);
    CoInitialize(nullptr);
    ResetEditImageStringsForTesting();
    struct Case {
        int id;
        bool show;
        std::u16string text;
    };
    // 33146 also asks for the box, 33150 gives its text without one, and 42 has no fallback, so
    // its text becomes empty.
    for (const Case& k : {Case{33146, true, GetEditImageFallbackText(33146)}, Case{33150, false, u"Crop image"},
                          Case{42, false, u""}}) {
        // The old content shows that the text is replaced even when the result is empty.
        _bstr_t text = u"stale";
        testing::internal::CaptureStderr();
        GetEditImageString(text, k.id, k.show);
        std::string shown = testing::internal::GetCapturedStderr();
        // An empty _bstr_t can convert to a null pointer, which must not reach the u16string
        // constructor; the length is tested first.
        EXPECT_EQ(std::u16string(text.length() ? static_cast<const WCHAR*>(text) : u""), k.text) << k.id;
        // The fallback box goes to the terminal with its caption and text.
        if (k.show) {
            EXPECT_NE(shown.find("[Lumora Scribex] (warning)\n" + win::to_utf8(k.text)), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown, "") << k.id;
        }
    }
    // The runtime folder is the test's own and no window was published there, so the search must
    // come back empty.
    EXPECT_EQ(FindPowerPointFrameWindow(), nullptr);
    CoUninitialize();
    fs::remove_all(dir);
}

}  // namespace
