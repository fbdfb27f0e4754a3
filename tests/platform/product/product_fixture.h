// A private registry, config and state folder per test, the install's
// registration imported, and late-bound calls by dispatch id.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comdef.h"

namespace product_test {

class ProductTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads the install tree from SCRIBEX_BUILD_DIR.
    static std::filesystem::path build_dir();
    static std::filesystem::path product_dir();
    // A Linux path in the Windows form the module passes.
    static std::u16string windows(const std::filesystem::path& p);
    static void import_reg(const std::string& body);

    std::filesystem::path folder_;
};

IDispatchPtr create(const char16_t* progid);
// Invokes member `id` with the arguments in call order; fails the test on
// an error unless `hr` is given to receive it.
_variant_t call(IDispatch* object, DISPID id, WORD flags, const std::vector<_variant_t>& args = {},
                HRESULT* hr = nullptr, std::u16string* description = nullptr);
inline _variant_t method(IDispatch* o, DISPID id, const std::vector<_variant_t>& args = {}) {
    return call(o, id, DISPATCH_METHOD, args);
}
inline _variant_t get(IDispatch* o, DISPID id) { return call(o, id, DISPATCH_PROPERTYGET); }
void put(IDispatch* object, DISPID id, const _variant_t& value);
// The child a product method returns, asked for the given interface.
IDispatchPtr child(IDispatch* product, DISPID id, const IID& iid);
std::u16string text(const _variant_t& v);
std::vector<std::string> read_lines(const std::filesystem::path& file);

}  // namespace product_test

namespace product_test {
// Any variant as its text (VariantChangeType to VT_BSTR), for comparisons.
std::u16string as_text(const _variant_t& v);
}  // namespace product_test
