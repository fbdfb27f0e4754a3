// Attachments: the MIME table, FileAttachment annotations for OLE objects,
// and the source presentation and the job's extra file as document-level
// attachments, read back with pikepdf from the saved document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../frame/fake_settings.h"
#include "document_pass_fakes.h"
#include "presentation/presentation_doc.h"
#include "presentation_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace presentation_test;

// The lookup compares extensions exactly, so ".DOCX" misses the ".docx" entry and gets
// application/none, the same answer as an unknown or empty extension. Filling the table a second
// time must leave it at 32 entries.
TEST(MimeTable, ExtensionsCompareCodeUnitByCodeUnit) {
    CPresentationDoc doc;
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u".docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {u".pdf", u"application/lumora"},
        {u".xltm", u"application/vnd.ms-excel.template.macroEnabled.12"},
        {u".jpe", u"image/jpeg"},
        {u".DOCX", u"application/none"},
        {u".xyz", u"application/none"},
        {u"", u"application/none"},
    };
    for (auto [extension, mime] : cases) EXPECT_EQ(doc.GetMimeTypeForExtension(_bstr_t(extension)), _bstr_t(mime));
    EXPECT_EQ(doc.mimeTable.size(), 32u);
    doc.FillMimeTable();
    EXPECT_EQ(doc.mimeTable.size(), 32u);
}

class AttachmentsTest : public LoadedPresentationTest {
protected:
    // Sets owner and options by hand, so doc_ works on the conversion's own options: a test can
    // change s_->options later and doc_ sees it. The conversion must be started first because both
    // pointers lead into it.
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        s_ = &start_conversion("basic");
        fakes_.install(*s_, false);
        // Prefix of the names given to embedded objects; a running number and the file's own
        // extension follow, as in "Embedded object 1.docx".
        fakes_.strings().texts[1240] = u"Embedded object ";
        // Records below use the zero-based page index 2, so the document needs three pages.
        s_->pdDoc = new_pdf(3);
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->owner = s_;
        doc_->options = &s_->options;
    }
    // Runs in reverse order of SetUp: doc_ points into the conversion, so it goes first, and the
    // PDF is closed while s_ can still be used.
    void TearDown() override {
        doc_.reset();
        close_pdf(*s_);
        LoadedPresentationTest::TearDown();
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string p = path(name);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The rectangle is measured from the top of the page: 50 down to 150. The kind decides what
    // happens to the file: 1 is an embedded object's temporary copy, deleted after writing, and 0
    // is a linked file, which is kept.
    AttachmentRecord record(const std::string& linux_path, int kind, int page) {
        AttachmentRecord r;
        r.path = _bstr_t(pdf_test::windows_path(linux_path).c_str());
        r.kind = kind;
        r.left = 100;
        r.right = 200;
        r.top = 50;
        r.bottom = 150;
        r.page = page;
        return r;
    }
    // Saves the document and runs a pikepdf script on it ("pdf" is open).
    std::string inspect(const std::string& script) {
        std::string saved = path("out.pdf");
        // The checks here are EXPECT because an ASSERT can't be used in a function that returns a
        // value. A failed script shows its output, which holds the Python error if that was
        // captured.
        EXPECT_EQ(save_pdf(s_->pdDoc, saved), 0);
        int status = 0;
        std::string out = pdf_test::python("import pikepdf\npdf = pikepdf.open('" + saved + "')\n" + script, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    CScribex* s_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

TEST_F(AttachmentsTest, OleObjectsBecomeAnnotationsOnTheirPage) {
    std::string first = file("copy1.docx", "first");
    std::string second = file("copy2.XLSX", "second");
    std::string linked = file("linked.pptx", "linked");
    doc_->AddAttachment(record(first, 1, 2));
    // The linked file stands between the two embedded ones to show that it takes no number: the
    // next embedded object is still "Embedded object 2".
    doc_->AddAttachment(record(linked, 0, 2));
    doc_->AddAttachment(record(second, 1, 2));
    // A file that doesn't exist is skipped without an annotation. It is the only record for page
    // 0, so its absence can be checked.
    doc_->AddAttachment(record(path("missing.doc"), 1, 0));
    doc_->WriteFileAttachments();

    // The module's copies of embedded objects are gone, the linked file stays.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(linked));

    std::string out = inspect(
        "for i, page in enumerate(pdf.pages):\n"
        "    for a in page.get('/Annots', []):\n"
        "        fs = a.FS\n"
        "        data = fs.EF.F\n"
        "        print(i, a.Subtype, int(a.F), [float(x) for x in a.Rect], a.Name, float(a.CA), float(a.ca),\n"
        "              str(fs.UF), str(data.Subtype), data.read_bytes().decode())\n");
    // The rectangle is turned to PDF's upward y axis on a page 792 high: 792 - 150 = 642 and 792 -
    // 50 = 742. Left and right stay 100 and 200.
    EXPECT_NE(out.find("2 /FileAttachment 128 [100.0, 642.0, 200.0, 742.0] /Graph 0.00999 0.00999"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Embedded object 1.docx "
                       "/application/vnd.openxmlformats-officedocument.wordprocessingml.document first"),
              std::string::npos)
        << out;
    // The extension keeps its case in the name, and its upper case makes the MIME lookup fall back
    // to application/none.
    EXPECT_NE(out.find("Embedded object 2.XLSX /application/none second"), std::string::npos) << out;
    // A linked file is named by its full Windows path. Narrowing each code unit to char is enough
    // as long as the temporary path is ASCII.
    std::string linkedPath;
    for (char16_t c : pdf_test::windows_path(linked)) linkedPath += char(c);
    EXPECT_NE(out.find(linkedPath + " /application/vnd.openxmlformats-officedocument.presentationml.presentation"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("\n0 "), std::string::npos) << out;
    // One printed line per annotation: three files existed, so a fourth line would mean the
    // missing file was written too.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
}

TEST_F(AttachmentsTest, SourcePresentationIsAnAssociatedFileOnlyForPdfA3) {
    for (int mode : {6, 2}) {
        SCOPED_TRACE(mode);
        // Each mode gets a fresh document; otherwise the attachment and /AF entry from mode 6
        // would still be there when mode 2 is checked.
        close_pdf(*s_);
        s_->pdDoc = new_pdf(1);
        // The subject read before serves as the description; without one
        // the deck's (empty) Subject is read, and the name stands in.
        doc_->subjectText = _bstr_t(mode == 6 ? u"Kept subject" : u"");
        s_->options.pdfStandard = mode;
        doc_->AttachSourcePresentation();
        std::string out = inspect(
            "for name, fileSpec in pdf.attachments.items():\n"
            "    print(name, '|' + fileSpec.description + '|', fileSpec.obj.EF.F.Subtype)\n"
            "print('af', len(pdf.Root.get('/AF', [])))\n");
        std::string description = mode == 6 ? "|Kept subject|" : "|basic.pptx|";
        EXPECT_NE(out.find("basic.pptx " + description + " /application/mspowerpoint"), std::string::npos) << out;
        // The file is embedded in both modes, but only mode 6 also lists it in the catalog's /AF
        // array.
        EXPECT_NE(out.find(mode == 6 ? "af 1" : "af 0"), std::string::npos) << out;
    }
}

TEST_F(AttachmentsTest, ExtraFileOfTheJob) {
    support_test::FakeSettings settings;
    std::string extra = file("job options.joboptions", "job");
    std::u16string extraPath = pdf_test::windows_path(extra);
    // The lambda holds extraPath by reference, so assigning a new path further down changes what
    // the settings object answers.
    settings.on_method = [&](DISPID id, DISPPARAMS*, VARIANT* result) {
        if (id == 122 && result) {
            result->vt = VT_BSTR;
            // The string is allocated for the caller, which has to free it with the VARIANT.
            result->bstrVal = SysAllocString(extraPath.c_str());
        }
    };
    s_->settingsObject = &settings;
    s_->settingsObject->AddRef();
    EXPECT_EQ(doc_->AttachExtraFile(), 0);
    EXPECT_TRUE(fs::exists(extra));
    std::string out = inspect("print(sorted(pdf.attachments.keys()))\n");
    EXPECT_NE(out.find("['job options.joboptions']"), std::string::npos) << out;

    // The same document is asked again with a path that doesn't exist, which must be reported as
    // -1.
    extraPath = pdf_test::windows_path(path("no such file"));
    EXPECT_EQ(doc_->AttachExtraFile(), -1);
    s_->settingsObject->Release();
    // The settings object lives on this test's stack, so the pointer is cleared before TearDown
    // can run with it.
    s_->settingsObject = nullptr;
}

}  // namespace
