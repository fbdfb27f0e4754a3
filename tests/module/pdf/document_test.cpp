// Opening and saving with the conversion's flags and versions, security, the
// PDF/UA identification and attachments, checked by qpdf, poppler and pikepdf.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pdf/document_security.h"
#include "pdf/embedded_files.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_document_io.h"
#include "pdf_test_support.h"
#include "win/dispatch_table.h"

using namespace pdf_test;

namespace {

class DocumentTest : public LoadedPdfTest {
protected:
    // Static because the observer is a plain function pointer with no room for a fixture. It
    // outlives a single test, so it is cleared before each recording.
    static inline std::vector<std::string> wiped_;
    static void ObserveWipe(const void* bytes, size_t size) {
        // Copies the bytes as they are at the moment of the call, which lets a test check that
        // they were already zero.
        wiped_.emplace_back(static_cast<const char*>(bytes), size);
    }
    // Returns null after a failed open; the failed expectation does not stop the test, so callers
    // that go on need their own check.
    PDDoc open(const std::string& file) {
        PDDoc doc = nullptr;
        EXPECT_EQ(OpenPdfDocument(_bstr_t(windows_path(file).c_str()), &doc, &state_), 0);
        return doc;
    }
    void close(PDDoc doc) {
        EXPECT_EQ(FolioErrorFrame([&] { PDDocClose(doc); }), 0);
    }
    std::string qpdf_check(const std::string& file) {
        std::string out;
        // qpdf exits with 0 when it finds neither errors nor warnings, so a mere warning fails the
        // test too.
        EXPECT_EQ(run("qpdf --check '" + file + "'", &out), 0) << out;
        return out;
    }
    std::string pikepdf(const std::string& file, const std::string& body, const std::string& password = "") {
        // File and password go into single-quoted Python literals unescaped, so neither may
        // contain a quote or a backslash.
        return python("import pikepdf\npdf = pikepdf.open('" + file + "', password='" + password + "')\n" + body);
    }
    PdfDocumentState state_;
};

TEST_F(DocumentTest, SaveKeepsOrRaisesTheVersionAndChecksClean) {
    struct Case {
        int16_t major, minor;
        int richMedia;
        const char* want;
    } cases[] = {
        {1, 4, 0, "1.4"}, {1, 4, 1, "1.8"}, {1, 7, 1, "1.8"}, {2, 0, 1, "2.0"}, {1, 7, 0, "1.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        std::string in = make_pdf("in.pdf", 2), out = path("out.pdf");
        PDDoc doc = open(in);
        ASSERT_NE(doc, nullptr);
        state_.pdfVersionMajor = c.major;
        state_.pdfVersionMinor = c.minor;
        state_.richMediaWritten = c.richMedia;
        // With 16 the document goes to outputName. The tests that use 11 read their result from
        // the input file.
        state_.pptMajorVersion = 16;
        state_.outputName = windows_path(out).c_str();
        PdfSaveOptions options;
        EXPECT_EQ(SavePdfDocument(doc, &state_, &options, nullptr), 0);
        // The document is closed before the external tools read the result.
        close(doc);
        EXPECT_NE(qpdf_check(out).find(std::string("PDF Version: ") + c.want), std::string::npos);
    }
}

// Of the five modes tried, 1 alone writes object streams; 7 and -1 lie outside the known modes and
// must still give a valid file without them.
TEST_F(DocumentTest, SaveModeChoosesObjectStreamsAndStaysInRange) {
    for (int mode : {0, 1, 2, 7, -1}) {
        SCOPED_TRACE(mode);
        std::string in = make_pdf("in.pdf", 3), out = path("out.pdf");
        PDDoc doc = open(in);
        state_.pptMajorVersion = 16;
        state_.outputName = windows_path(out).c_str();
        PdfSaveOptions options;
        options.saveMode = mode;
        EXPECT_EQ(SavePdfDocument(doc, &state_, &options, nullptr), 0);
        close(doc);
        qpdf_check(out);
        std::string streams = pikepdf(out,
                                      "print(sum(1 for o in pdf.objects if isinstance(o, pikepdf.Stream) "
                                      "and o.get('/Type') == '/ObjStm'))");
        // The script prints a count and a newline, so "0\n" means no object streams.
        EXPECT_EQ(streams != "0\n", mode == 1) << streams;
    }
}

TEST_F(DocumentTest, PowerPointElevenSavesInPlace) {
    std::string in = make_pdf("in.pdf");
    PDDoc doc = open(in);
    AddPdfUaIdentification(doc, true);
    // No output name is set: with version 11 the file that was opened is written over.
    state_.pptMajorVersion = 11;
    PdfSaveOptions options;
    EXPECT_EQ(SavePdfDocument(doc, &state_, &options, nullptr), 0);
    close(doc);
    qpdf_check(in);
    // The metadata must name the PDF/UA part but have no conformance entry.
    EXPECT_EQ(
        pikepdf(in, "m = pdf.Root.Metadata.read_bytes().decode()\nprint('pdfuaid:part' in m, 'conformance' in m)"),
        "True False\n");
}

// Without the extra flag a failure is reported at once with text 3249. With it, text 3248 asks
// first: answer 2 gives up with -2 and no further message, and answer 1 tries again.
TEST_F(DocumentTest, AFailedSaveAsksOrTells) {
    struct Case {
        bool extra;
        int answer;
        int result;
        std::vector<int> asked;
    } cases[] = {
        {false, 1, -1, {3249}},
        {true, 2, -2, {3248}},
        {true, 1, -1, {3248, 3249}},  // the retry fails too: the target folder is missing
    };
    for (const Case& c : cases) {
        std::string in = make_pdf("in.pdf");
        PDDoc doc = open(in);
        // Reset for each case, since errorShown from the last one would otherwise carry over.
        state_ = {};
        state_.pptMajorVersion = 16;
        state_.outputName = windows_path(path("missing/out.pdf")).c_str();
        PdfSaveOptions options;
        options.extraSaveFlag = c.extra;
        std::vector<int> asked;
        // Stands in for the message box: it records the text shown and gives the case's answer to
        // each question.
        auto box = [&](int text, int caption, unsigned, int) {
            EXPECT_EQ(caption, 3003);
            asked.push_back(text);
            return c.answer;
        };
        EXPECT_EQ(SavePdfDocument(doc, &state_, &options, box), c.result);
        EXPECT_EQ(asked, c.asked);
        // The flag goes with the final report, so it stays 0 when the user gave up.
        EXPECT_EQ(state_.errorShown, c.result == -1 ? 1 : 0);
        close(doc);
    }
}

TEST_F(DocumentTest, OpeningADamagedFileGivesMinusEight) {
    std::ofstream(path("bad.pdf")) << "not a pdf";
    // A non-null start value shows that the failed open cleared the pointer.
    PDDoc doc = reinterpret_cast<PDDoc>(1);
    EXPECT_EQ(OpenPdfDocument(_bstr_t(windows_path(path("bad.pdf")).c_str()), &doc, &state_), -8);
    EXPECT_EQ(doc, nullptr);
}

// The conversion settings as the product's settings object answers them.
class Settings : public win::DispatchObject<Settings> {
public:
    static const win::DispatchTable<Settings>& dispatch_table() {
        // Built once on first use and shared by all instances; the getters receive the instance,
        // so the values stay separate.
        static const win::DispatchTable<Settings> table = [] {
            return win::DispatchTable<Settings>{
#define SETTING(id) {u"S" #id, id, win::getter([](Settings& s) { return s.values[id]; })}
                SETTING(28), SETTING(29), SETTING(30), SETTING(31), SETTING(32), SETTING(33), SETTING(34), SETTING(35),
                SETTING(36), SETTING(37), SETTING(38), SETTING(39), SETTING(40), SETTING(59), SETTING(60),
#undef SETTING
            };
        }();
        return table;
    }
    // Looking up an id that was not set inserts an empty variant, so an unset setting reads as
    // empty and causes no error.
    std::map<DISPID, _variant_t> values;
};

// The compatibility setting selects the encryption revision: 0 gives 2, 5 gives 3, 6 gives 4 and 8
// gives 6. The long Cyrillic password belongs to revision 6, which takes UTF-8 passwords beyond
// the 32 bytes older revisions use.
TEST_F(DocumentTest, SecurityOpensWithThePasswordsAndPermissionsSet) {
    struct Case {
        long compatibility;
        const char16_t* open;
        const char16_t* owner;
        bool print, copy;
        const char* pikepdfR;
    } cases[] = {
        {0, u"user", u"owner", true, false, "2"},
        {5, u"user", u"owner", false, true, "3"},
        {6, u"user4", u"owner", true, true, "4"},
        {8, u"\u043f\u0430\u0440\u043e\u043b\u044c-long-password-over-thirty-two-bytes", u"owner", true, false, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pikepdfR);
        std::string in = make_pdf("in.pdf"), out = path("secure.pdf");
        PDDoc doc = open(in);
        auto* s = new Settings;
        // Settings 28 and 29 take the print flag and 35 the copy flag.
        for (DISPID id : {28, 29, 35}) s->values[id] = _variant_t(id == 35 ? c.copy : c.print);
        s->values[34] = _variant_t(true);
        for (DISPID id : {30, 31, 32, 33, 59}) s->values[id] = _variant_t(false);
        s->values[36] = _variant_t(long(c.compatibility >= 6 ? 6 : 3));
        s->values[37] = s->values[38] = _variant_t(true);
        s->values[39] = _variant_t(c.open);
        s->values[40] = _variant_t(c.owner);
        s->values[60] = _variant_t(c.compatibility);
        // The list is static and still holds the previous case's wipes.
        wiped_.clear();
        SetPasswordWipeObserverForTest(&ObserveWipe);
        EXPECT_EQ(ApplySecuritySettings(doc, s), S_OK);
        // Removed again at once, so later calls in this process are not recorded.
        SetPasswordWipeObserverForTest(nullptr);
        // Each password twice: the wide copy read and the UTF-8 one handed on.
        std::string owner = win::to_utf8(c.owner), user8 = win::to_utf8(c.open);
        // Sizes are in bytes: "user" is 8 wide and 4 in UTF-8, "owner" 10 and 5. A further wiped
        // copy, or one left unwiped, would change the list.
        std::vector<size_t> sizes = {std::char_traits<char16_t>::length(c.open) * 2, user8.size(),
                                     std::char_traits<char16_t>::length(c.owner) * 2, owner.size()};
        std::vector<size_t> seen;
        for (const std::string& w : wiped_) {
            EXPECT_EQ(w.find_first_not_of('\0'), std::string::npos) << "a password byte survived";
            seen.push_back(w.size());
        }
        // Both lists are sorted, because the order of the wipes is not part of the check.
        std::sort(sizes.begin(), sizes.end());
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, sizes);
        // The test gives up its reference before the save, so the document must already hold all
        // it needs for encryption.
        s->Release();
        state_.pptMajorVersion = 16;
        state_.outputName = windows_path(out).c_str();
        PdfSaveOptions options;
        EXPECT_EQ(SavePdfDocument(doc, &state_, &options, nullptr), 0);
        close(doc);

        std::string user = win::to_utf8(c.open);
        std::string info;
        // poppler's command line takes the password in its locale's bytes;
        // the non-ASCII password is checked through pikepdf alone.
        if (std::all_of(user.begin(), user.end(), [](char ch) { return (ch & 0x80) == 0; })) {
            EXPECT_EQ(run("pdfinfo -upw '" + user + "' '" + out + "'", &info), 0) << info;
            EXPECT_NE(info.find("Encrypted:       yes"), std::string::npos) << info;
        }
        // Runs for every case, the non-ASCII one included, since a wrong password has to fail
        // whatever the right one is.
        EXPECT_NE(run("pdfinfo -upw wrong '" + out + "'", &info), 0);
        // Opened with the user password, so the flags shown are the ones a reader without owner
        // rights gets.
        std::string r = pikepdf(
            out, "a = pdf.allow\nprint(pdf.encryption.R, a.print_lowres, a.extract, a.modify_other)", user);
        EXPECT_EQ(r, std::string(c.pikepdfR) + " " + (c.print ? "True" : "False") + " " + (c.copy ? "True" : "False") +
                         " False\n");
        // The owner password has to open the file as well and be recognised as the owner's.
        EXPECT_NE(pikepdf(out, "print(pdf.owner_password_matched)", "owner").find("True"), std::string::npos);
    }
}

TEST_F(DocumentTest, NoPasswordLeavesTheDocumentUnsecured) {
    std::string in = make_pdf("in.pdf");
    PDDoc doc = open(in);
    auto* s = new Settings;
    s->values[37] = _variant_t(true);
    // Setting 38 is off although 40 holds a password, and 39 is empty although 37 is on. Neither
    // pair secures the document, and the call still succeeds.
    s->values[38] = _variant_t(false);
    s->values[39] = _variant_t(u"");
    s->values[40] = _variant_t(u"owner");
    EXPECT_EQ(ApplySecuritySettings(doc, s), S_OK);
    s->Release();
    // A null settings object raises a COM error; it is not reported through the return value.
    EXPECT_THROW(ApplySecuritySettings(doc, nullptr), _com_error);
    state_.pptMajorVersion = 11;
    PdfSaveOptions options;
    EXPECT_EQ(SavePdfDocument(doc, &state_, &options, nullptr), 0);
    close(doc);
    EXPECT_EQ(pikepdf(in, "print(pdf.is_encrypted)"), "False\n");
}

// The first two rows differ just in their first value. At 5, printing without the high-quality
// permission clears the print bit 0x4; at 6 that bit stays and 0x800 is cleared instead. In the
// last row, at 3, refusing copying (0x10) also clears accessibility extraction (0x200).
TEST(PermissionBits, OlderAndNewerSchemes) {
    struct Case {
        SecurityPermissions p;
        uint32_t set, cleared;
    } cases[] = {
        {{5, true, false, true, true, true, true, true, true}, 0x8 | 0x20 | 0x10, 0x4},
        {{6, true, false, true, true, true, true, true, true}, 0x4, 0x800},
        {{6, true, true, false, false, false, false, false, false},
         0x4 | 0x800,
         0x8 | 0x20 | 0x10 | 0x100 | 0x200 | 0x400},
        {{3, true, true, true, true, true, true, true, false}, 0x4, 0x10 | 0x200},
    };
    for (const Case& c : cases) {
        uint32_t bits = ComputePermissionBits(c.p);
        // Bits named in neither mask are not checked.
        EXPECT_EQ(bits & c.set, c.set) << std::hex << bits;
        EXPECT_EQ(bits & c.cleared, 0u) << std::hex << bits;
    }
}

TEST_F(DocumentTest, AttachmentsReadBackInKeyOrder) {
    std::string in = make_pdf("in.pdf");
    for (const char* f : {"b.txt", "a.txt", "c.txt"}) std::ofstream(path(f)) << "content of " << f;
    PDDoc doc = open(in);
    // All calls share one frame that must end without an error, so the file that does not exist is
    // skipped silently; it is absent from the keys read back.
    EXPECT_EQ(FolioErrorFrame([&] {
                  // The empty description is replaced by the file name, and the last argument true
                  // also lists the file in the catalog's /AF array.
                  AttachFileToPdf(doc, windows_path(path("b.txt")).c_str(), u"b.txt", "text/plain", u"", true);
                  AttachFileToPdf(doc, windows_path(path("a.txt")).c_str(), u"a.txt", "text/plain", u"First", false);
                  AttachFileToPdf(doc, windows_path(path("c.txt")).c_str(), u"c.txt", "text/plain", u"", true);
                  AttachFileToPdf(doc, windows_path(path("gone.txt")).c_str(), u"gone.txt", "text/plain", u"", true);
                  // The same key again replaces the file, so keys stay unique.
                  AttachFileToPdf(doc, windows_path(path("a.txt")).c_str(), u"a.txt", "text/plain", u"Again", false);
              }),
              0);
    state_.pptMajorVersion = 11;
    PdfSaveOptions options;
    EXPECT_EQ(SavePdfDocument(doc, &state_, &options, nullptr), 0);
    close(doc);
    qpdf_check(in);
    // Keys in a name tree must be sorted, since readers search by order and by /Limits. The files
    // were attached as b, a, c.
    std::string out = pikepdf(in, R"(
leaf = pdf.Root.Names.EmbeddedFiles.Kids[0]
names = leaf.Names
print([str(names[i]) for i in range(0, len(names), 2)], [str(x) for x in leaf.Limits])
for k in ('a.txt', 'b.txt'):
    filespec = pdf.attachments[k]
    print(k, filespec.description, filespec.obj.AFRelationship, filespec.get_file().read_bytes().decode(),
          filespec.get_file().obj.Subtype, filespec.get_file().size, str(filespec.get_file().obj.Params.ModDate)[:2])
print([str(s.UF) for s in pdf.Root.AF])
)");
    // The text "content of a.txt" has 16 bytes, the size recorded. In /AF the newest file comes
    // first, and a.txt is absent because it was attached with false.
    EXPECT_EQ(out,
              "['a.txt', 'b.txt', 'c.txt'] ['a.txt', 'c.txt']\n"
              "a.txt Again /Source content of a.txt /text/plain 16 D:\n"
              "b.txt b.txt /Source content of b.txt /text/plain 16 D:\n"
              "['c.txt', 'b.txt']\n");
}

}  // namespace
