/*
 * Prepares the library and the files its tests work on, and turns the library's error frames into
 * return codes. SetUp loads the function tables and makes a fresh directory for the test;
 * make_pdf, open and save then work on files there, and TearDown removes it. in_frame carries the
 * error handling: a raise calls the frame's handler, the handler throws, and the catch reads the
 * code. open and save go through it as well, so a library error in them becomes a test failure.
 */
#include "folio_fixture.h"

#include <fontconfig/fontconfig.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <cstdlib>

FOLIO_DEFINE_HFT_GLOBALS()

namespace folio_test {
namespace {

// Handler for the frames pushed below. It must not return to the raise, so it leaves by a C++
// exception that in_frame catches.
void throw_folio_exception() { throw _miExceptionInfo{}; }

// A template because every table has a pointer type of its own. The version is stored even if the
// table is null, so only the result tells whether the table can be used.
template <class T>
bool fetch(T& table, uint32_t& version, const char* name, uint32_t v) {
    table = static_cast<T>(GetHFT(AtomFromString(name), v));
    version = v;
    return table != nullptr;
}

}  // namespace

bool load_tables() {
    gCoreHFT = FolioGetCoreHFT();
    gCoreVersion = kFolioCoreHFTVersion;
    // The chain stops at the first table that is missing and leaves the later ones as they were.
    return fetch(gLumoSupportHFT, gLumoSupportVersion, "LumoSupport", 0xD0000) &&
           fetch(gCosHFT, gCosVersion, "Cos", 0xD0000) && fetch(gPDModelHFT, gPDModelVersion, "PDModel", 0xD0000) &&
           fetch(gLSExtraHFT, gLSExtraVersion, "LSExtra", 0xD0000) &&
           fetch(gPDMetadataHFT, gPDMetadataVersion, "PDMetadata", 0xD0000) &&
           fetch(gCoreToolHFT, gCoreToolVersion, "CoreTool", 0xD0000) &&
           fetch(gPDFEditReadHFT, gPDFEditReadVersion, "PDFEditRead", 0xD0000) &&
           fetch(gFTPDFCreationPrivateHFT, gFTPDFCreationPrivateVersion, "FTPDFCreationPrivate", 0x800D0000);
}

// Frames nest: an inner call reports its error and the outer body goes on. An exception of another
// type passes through uncaught.
FolioError in_frame(const std::function<void()>& body) {
    PushErrorFrame(nullptr, &throw_folio_exception);
    try {
        body();
    } catch (const _miExceptionInfo&) {
        // No pop on this path: the raise is expected to have taken the frame off before the
        // handler ran, and the depth check in TearDown would show it if not.
        return GetErrorCode();
    }
    PopErrorFrame();
    return 0;
}

// Gives -1 if the command cannot be started, leaving *out untouched, or if a signal ended it. The
// output is read to its end before pclose, so a talkative command is not cut off by a closed pipe.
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

namespace {
// fontconfig keeps its configuration for the process; the library holds
// none of its objects between calls, so it is let go once the tests end.
class FontconfigEnvironment : public ::testing::Environment {
public:
    void TearDown() override { FcFini(); }
};
// The initializer registers the environment before main runs the tests. gtest takes ownership and
// deletes the object.
const auto* fontconfig_environment = ::testing::AddGlobalTestEnvironment(new FontconfigEnvironment);
}  // namespace

void FolioTest::SetUp() {
    ASSERT_TRUE(load_tables());
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/folio_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
}
void FolioTest::TearDown() {
    std::filesystem::remove_all(dir_);
    // A depth other than 0 means that the test left a frame pushed, which would carry over into
    // the next one.
    EXPECT_EQ(ErrorFrameDepth(), 0);
}

// Turns /tmp/a into Z:\tmp\a. Each byte becomes one UTF-16 unit, so names have to be ASCII.
std::u16string FolioTest::windows_path(const std::string& name) const {
    std::u16string w = u"Z:";
    for (char c : path(name)) w += c == '/' ? u'\\' : char16_t(c);
    return w;
}

std::string FolioTest::make_pdf(const std::string& name, int pages, const char* version) {
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    QPDFObjectHandle font = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    for (int i = 0; i < pages; ++i) {
        // The font's unparse gives an indirect reference, so all pages share one font object;
        // parse needs the QPDF to resolve it.
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            &q, "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + font.unparse() + " >> >> >>"));
        page.replaceKey("/Contents", q.newStream("BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET"));
        helper.addPage(page, false);
    }
    std::string file = path(name);
    QPDFWriter w(q, file.c_str());
    w.setMinimumPDFVersion(version);
    // Forcing fixes the header at this version, where the minimum alone would let qpdf choose a
    // higher one.
    w.forcePDFVersion(version);
    w.write();
    return file;
}

PDDoc FolioTest::open(const std::string& file) {
    PDDoc doc = nullptr;
    std::u16string w;
    for (char c : file) w += c == '/' ? u'\\' : char16_t(c);
    w = u"Z:" + w;
    EXPECT_EQ(in_frame([&] {
                  LSPathName p = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("WinUnicodePath"),
                                                         w.c_str(), nullptr);
                  doc = PDDocOpen(p, LSGetDefaultFileSys(), nullptr, false);
                  LSFileSysReleasePath(LSGetDefaultFileSys(), p);
              }),
              0);
    return doc;
}

void FolioTest::save(PDDoc doc, const std::string& file, uint16_t flags, uint32_t flags2) {
    ASSERT_EQ(in_frame([&] {
                  PDDocSaveParams params{};
                  params.size = sizeof params;
                  params.saveFlags = flags;
                  params.saveFlags2 = flags2;
                  // A null path saves over the document's own file.
                  params.newPath = file.empty()
                                       ? nullptr
                                       : LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                                 file.c_str(), nullptr);
                  PDDocSave(doc, &params);
                  if (params.newPath) LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
              }),
              0);
}

}  // namespace folio_test
