// Shared by the media tests that write PDF: a one-page document made by the
// library, saved into the test's folder for pikepdf to read back, and small
// files written on the spot.
#pragma once

#include <string>

#include "folio/folio.h"
#include "pdf_test_support.h"

namespace media_test {

class MediaPdfTest : public pdf_test::LoadedPdfTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes bytes to a file in the test's folder; answers its Windows path.
    std::u16string write_file(const std::string& name, const std::string& bytes);
    // Saves the document; answers the PDF's Linux path.
    std::string save(const std::string& name);
    // Runs a pikepdf script with `pdf` opened on the saved file; answers
    // its output (the test fails on a non-zero exit).
    std::string inspect(const std::string& pdf, const std::string& script);

    PDDoc doc_ = nullptr;
    CosDoc cos_ = nullptr;
    PDPage page_ = nullptr;
};

}  // namespace media_test
