#include "pdf_test_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "pdf/folio_loader.h"
#include "pdf/folio_tables.h"
#include "win/registry.h"

namespace pdf_test {

std::string build_dir() {
    if (const char* b = std::getenv("SCRIBEX_BUILD_DIR")) return b;
    return PDF_TEST_BUILD_DIR;
}

std::string smelter_dir() { return build_dir() + "/root/Program Files/Torvane/Torvane Lumora/Smelter"; }

std::u16string windows_path(const std::string& linux_path) {
    std::u16string w = u"Z:";
    for (char c : linux_path) w += c == '/' ? u'\\' : char16_t(static_cast<unsigned char>(c));
    return w;
}

int run(const std::string& command, std::string* out) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string text;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) text.append(buf.data(), n);
    int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string python(const std::string& script, int* status) {
    char name[] = "/tmp/pdf_test_py_XXXXXX";
    int fd = mkstemp(name);
    std::string out;
    if (fd < 0) return out;
    std::ofstream(name) << script;
    close(fd);
    int rc = run(std::string(PYTHON3) + " " + name, &out);
    std::remove(name);
    if (status) *status = rc;
    return out;
}

void PdfTest::SetUp() {
    char tmpl[] = "/tmp/pdf_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("SCRIBEX_REGISTRY", path("registry.reg").c_str(), 1);
    setenv("SCRIBEX_DEFAULT_REG", (build_dir() + "/bin/default.reg").c_str(), 1);
    setenv("XDG_DATA_HOME", path("local").c_str(), 1);
    win::registry::reload();
    ResetFolioLoaderCachesForTest();
}

void PdfTest::TearDown() {
    std::filesystem::remove_all(dir_);
    unsetenv("SCRIBEX_REGISTRY");
    unsetenv("SCRIBEX_DEFAULT_REG");
    win::registry::reload();
}

void PdfTest::import_reg(const std::string& text) {
    std::string error;
    ASSERT_TRUE(win::registry::import_text("Windows Registry Editor Version 5.00\n\n" + text, &error)) << error;
}

void LoadedPdfTest::SetUp() {
    PdfTest::SetUp();
    ASSERT_TRUE(LoadFolioLibrary());
}

void LoadedPdfTest::TearDown() {
    EXPECT_EQ(ErrorFrameDepth(), 0);
    UnloadFolioLibrary();
    PdfTest::TearDown();
}

std::string LoadedPdfTest::make_pdf(const std::string& name, int pages) {
    std::string file = path(name);
    EXPECT_EQ(FolioErrorFrame([&] {
                  PDDoc doc = PDDocCreate();
                  FixedRect box{0, 792 << 16, 612 << 16, 0};
                  for (int i = 0; i < pages; ++i) PDPageRelease(PDDocCreatePage(doc, i - 1, &box));
                  PDDocSaveParams params{};
                  params.size = sizeof params;
                  params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
                  params.newPath = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                           file.c_str(), nullptr);
                  PDDocSave(doc, &params);
                  LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
                  PDDocClose(doc);
              }),
              0);
    return file;
}

}  // namespace pdf_test
