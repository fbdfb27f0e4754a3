/*
 * Gives each test a fresh one-page document and the means to save it, write input files beside it
 * and query the result from Python, with the library calls run inside FolioErrorFrame so that a
 * raised error becomes a code to compare with 0.
 */
#include "media_test_support.h"

#include <fstream>

#include "pdf/folio_tables.h"

namespace media_test {

void MediaPdfTest::SetUp() {
    LoadedPdfTest::SetUp();
    ASSERT_EQ(FolioErrorFrame([&] {
                  doc_ = PDDocCreate();
                  cos_ = PDDocGetCosDoc(doc_);
                  // Coordinates are 16.16 fixed point in the order left, top, right, bottom: 612
                  // by 792 points, a Letter page.
                  FixedRect box{0, 792 << 16, 612 << 16, 0};
                  page_ = PDDocCreatePage(doc_, -1, &box);
              }),
              0);
}

void MediaPdfTest::TearDown() {
    EXPECT_EQ(FolioErrorFrame([&] {
                  // gtest runs TearDown even after a failed SetUp, so either handle may still be
                  // null. The page is released before its document closes.
                  if (page_) PDPageRelease(page_);
                  if (doc_) PDDocClose(doc_);
              }),
              0);
    LoadedPdfTest::TearDown();
}

std::u16string MediaPdfTest::write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return pdf_test::windows_path(path(name));
}

std::string MediaPdfTest::save(const std::string& name) {
    std::string file = path(name);
    EXPECT_EQ(FolioErrorFrame([&] {
                  PDDocSaveParams params{};
                  params.size = sizeof params;
                  params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
                  params.newPath = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                           file.c_str(), nullptr);
                  PDDocSave(doc_, &params);
                  LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
              }),
              0);
    return file;
}

std::string MediaPdfTest::inspect(const std::string& pdf, const std::string& script) {
    int status = 0;
    std::string out = pdf_test::python("import pikepdf\npdf = pikepdf.open(r'''" + pdf + "''')\n" + script, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

}  // namespace media_test
