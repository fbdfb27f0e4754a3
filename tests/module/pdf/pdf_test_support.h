// Shared by the module's PDF tests: a private registry seeded from the
// build's default.reg, temporary folders, the install tree's library folder,
// and a runner for the checking tools.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pdf_test {

// The build folder (ctest passes SCRIBEX_BUILD_DIR; else the one configured).
std::string build_dir();
// The Smelter folder of the install tree, where the PDF library is built.
std::string smelter_dir();
std::u16string windows_path(const std::string& linux_path);

// Runs a command, answers its exit status; output (stderr too) into *out.
int run(const std::string& command, std::string* out = nullptr);
// Runs a Python script under /usr/bin/python3 (pikepdf); answers its output.
std::string python(const std::string& script, int* status = nullptr);

// A temporary folder, a registry store in it seeded from default.reg, and
// the local application-data folder inside it.
class PdfTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Replaces or adds .reg text in the test's registry.
    void import_reg(const std::string& text);
    std::filesystem::path dir_;
};

// A PdfTest with the PDF library loaded through LoadFolioLibrary.
class LoadedPdfTest : public PdfTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A one-page PDF written by the library itself (612 x 792).
    std::string make_pdf(const std::string& name, int pages = 1);
};

}  // namespace pdf_test
