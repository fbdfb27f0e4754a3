// What the module's tests share: a private registry store and state folder
// for the whole test binary, and registry text helpers.
#pragma once

#include <filesystem>
#include <string>

namespace support_test {

// The temporary folder of this test binary (registry store, state folder).
const std::filesystem::path& scratch();

// Imports .reg text (the header line is added); fails the test on error.
void import_reg(const std::string& body);

// Deletes the product's keys the module reads, in HKCU and HKLM.
void clear_product_keys();

std::string read_file(const std::filesystem::path& path);

}  // namespace support_test
