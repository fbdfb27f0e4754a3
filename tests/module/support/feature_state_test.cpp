#include "support/feature_state.h"

#include <gtest/gtest.h>

#include "support_test_support.h"

namespace {

constexpr const char* kVela = "[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Lumora Vela\\KX\\FeatureState]\n";
constexpr const char* kLumora = "[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Torvane Lumora\\KX\\FeatureState]\n";

struct FlagCase {
    const char* what;
    std::string reg;
    int disabled_by_default;
    int expected;
};

class FeatureState : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FeatureState, AnyEdition) {
    support_test::clear_product_keys();
    if (!GetParam().reg.empty()) support_test::import_reg(GetParam().reg);
    EXPECT_EQ(ReadFeatureStateAnyEdition(u"Flag", GetParam().disabled_by_default), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeatureState,
    ::testing::Values(
        FlagCase{"no keys, default on", "", 0, 1}, FlagCase{"no keys, default off", "", 1, 0},
        FlagCase{"Vela 0 wins over full edition 1",
                 std::string(kVela) + "\"Flag\"=dword:00000000\n" + kLumora + "\"Flag\"=dword:00000001\n", 0, 0},
        FlagCase{"Vela key without the flag asks the full edition",
                 std::string(kVela) + "\"Other\"=dword:00000001\n" + kLumora + "\"Flag\"=dword:00000000\n", 0, 0},
        FlagCase{"full edition alone", std::string(kLumora) + "\"Flag\"=dword:00000007\n", 1, 1},
        FlagCase{"a string counts as missing", std::string(kVela) + "\"Flag\"=\"1\"\n", 1, 0},
        FlagCase{"a string in both counts as missing",
                 std::string(kVela) + "\"Flag\"=\"0\"\n" + kLumora + "\"Flag\"=\"0\"\n", 0, 1}));

TEST(FeatureStateMissing, SetOnlyForTheVelaKey) {
    support_test::clear_product_keys();
    int16_t missing = 0;
    EXPECT_EQ(ReadFeatureState(u"Flag", 0, 0, &missing), 1);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(ReadFeatureState(u"Flag", 0, 1, &missing), 1);
    EXPECT_EQ(missing, 1);
}

}  // namespace
