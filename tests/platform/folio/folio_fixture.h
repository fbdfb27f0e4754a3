// Shared by the library's tests: the tables fetched as the module fetches
// them, an error frame that reports the code it caught, temporary files and
// small PDFs written by qpdf itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "folio/folio.h"
#include "folio/folio_exception.h"

namespace folio_test {

// Loads every table; false when one is missing.
bool load_tables();

// Runs body inside an error frame; answers 0, or the code of the error that
// reached the frame's handler as _miExceptionInfo.
FolioError in_frame(const std::function<void()>& body);

// Runs a command, answers its exit status; output goes to *out when given.
int run(const std::string& command, std::string* out = nullptr);

class FolioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::u16string windows_path(const std::string& name) const;
    // A PDF of n pages, each with a media box of 612 x 792 and a line of text.
    std::string make_pdf(const std::string& name, int pages, const char* version = "1.4");
    PDDoc open(const std::string& file);
    void save(PDDoc doc, const std::string& file, uint16_t flags = PDSaveFull | PDSaveCollectGarbage,
              uint32_t flags2 = PDSave2ObjStreamsPreserve);
    std::filesystem::path dir_;
};

}  // namespace folio_test
