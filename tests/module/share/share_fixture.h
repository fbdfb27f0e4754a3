// A private registry (the install's registration imported), config, state
// and share folder per test, so the share log's events and the product's
// mail land where the test reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace share_test {

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::filesystem::path build_dir();
    static std::u16string windows(const std::filesystem::path& p);
    // Imports .reg text (the header line is added).
    static void import_reg(const std::string& body);
    // The events of the product's analytics, in order.
    std::vector<std::string> events() const;
    // The .eml files the product's mail method wrote.
    std::vector<std::filesystem::path> mails() const;

    std::filesystem::path folder_;
};

std::string read_file(const std::filesystem::path& path);
// A path as .reg text writes it (backslashes doubled).
std::string reg_escaped(const std::u16string& path);

}  // namespace share_test
