/*
 * Runs the conversion engine through its C entry points on small generated decks and checks the
 * documents, structure trees and link annotations that come out. The fixture opens a deck in the
 * PowerPoint object model, hands the engine its function tables, then fills a request and a
 * context that the tests alter before converting. A listener records what the engine hands over
 * page by page, and later checks read the returned document directly or save it and put it through
 * pdfinfo, qpdf or a pikepdf script. The order matters: tables first, then conversion, then
 * closing the document, and only then unloading the engine.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deck_fixture.h"
#include "folio/folio.h"
#include "powerpoint/model/slide.h"
#include "powerpoint/om/host.h"
#include "product/scbx_engine.h"
#include "win/files.h"

FOLIO_DEFINE_HFT_GLOBALS()

extern "C" {
// Gives 0 once the tables are taken and a negative number for a null set; the tests below rely on
// both.
int ScbxEngineInitLibs(FolioHFTSet* tables);
// A document that comes back through the fourth argument belongs to the caller, and the fixture
// closes it. On a cancelled or failed run the tests expect that pointer to be still null.
int ScbxEngineConvertDoc(int kind, EngineRequest* request, EngineListenerContext* context, PDDoc* document,
                         EngineResult* result);
void ScbxEngineUnloadLibs();
}

namespace {

// Handed to PushErrorFrame as its restore callback, so that an error raised inside the library
// unwinds as a C++ exception, which in_frame catches.
void throw_folio_exception() { throw _miExceptionInfo{}; }

// Runs body under a library error frame and gives 0 if it returns, or the library's error code if
// it raised. Results leave body through its captures, since its return value is dropped. The frame
// is popped here only on the normal path; the catch branch returns without reaching PopErrorFrame.
template <class Body>
FolioError in_frame(Body&& body) {
    PushErrorFrame(nullptr, &throw_folio_exception);
    try {
        body();
    } catch (const _miExceptionInfo&) {
        return GetErrorCode();
    }
    PopErrorFrame();
    return 0;
}

// Runs a shell command and appends its output to out, which is not cleared first. Standard error
// is folded in, so a tool's warnings and a Python traceback can be searched or shown on failure.
// The result is the exit status, or -1 if the pipe could not be opened or the process did not exit
// normally. File names inside the command need their own quoting, as the callers do with single
// quotes.
int run(const std::string& command, std::string& out) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tables as the add-in hands them over.
FolioHFTSet library_tables() {
    // This function does two jobs: it builds the set passed to the engine, and it fills the global
    // table pointers in the test program. The core pair comes from its own getter, while the other
    // tables are looked up by name and version.
    gCoreHFT = FolioGetCoreHFT();
    gCoreVersion = kFolioCoreHFTVersion;
    FolioHFTSet set{};
    const struct {
        FolioHFTSetIndex index;
        const char* name;
        uint32_t version;
    } tables[] = {
        {kSetLumoSupport, "LumoSupport", 0xD0000},
        {kSetCos, "Cos", 0xD0000},
        {kSetPDModel, "PDModel", 0xD0000},
        {kSetPDSWrite, "PDSWrite", 0xD0000},
        {kSetPDSRead, "PDSRead", 0xD0000},
        {kSetPagePDEContent, "PagePDEContent", 0xD0000},
        {kSetPDDynamicViewPrivate, "PDDynamicViewPrivate", 0x800D0000},
        {kSetPDFEditRead, "PDFEditRead", 0xD0000},
        {kSetPDFEditWrite, "PDFEditWrite", 0xD0000},
    };
    set.entries[kSetCore] = {gCoreHFT, gCoreVersion, 0};
    // Each entry carries the same version that was asked for in the lookup. The index places it in
    // the set, so the order of the list above has no effect.
    for (const auto& t : tables) set.entries[t.index] = {GetHFT(AtomFromString(t.name), t.version), t.version, 0};
    // Eight of the nine named tables also get a global here; PagePDEContent is only passed on in
    // the set.
    gLumoSupportHFT = static_cast<LumoSupportHFT>(set.entries[kSetLumoSupport].table);
    gCosHFT = static_cast<CosHFT>(set.entries[kSetCos].table);
    gPDModelHFT = static_cast<PDModelHFT>(set.entries[kSetPDModel].table);
    gPDSWriteHFT = static_cast<PDSWriteHFT>(set.entries[kSetPDSWrite].table);
    gPDSReadHFT = static_cast<PDSReadHFT>(set.entries[kSetPDSRead].table);
    gPDDynamicViewPrivateHFT = static_cast<PDDynamicViewPrivateHFT>(set.entries[kSetPDDynamicViewPrivate].table);
    gPDFEditReadHFT = static_cast<PDFEditReadHFT>(set.entries[kSetPDFEditRead].table);
    gPDFEditWriteHFT = static_cast<PDFEditWriteHFT>(set.entries[kSetPDFEditWrite].table);
    return set;
}

std::string type_of(PDSElement e) { return AtomGetString(PDSElementGetType(e)); }

// What the add-in's listener sees of each page: its number and the type of
// the structure root's kid at that position.
class RecordingListener : public IScbxEngineListener {
public:
    HRESULT OnPage(PDDoc doc, PDPage page, PDEContent content) override {
        // The number is recorded before the lookup below, so pages.size() - 1 is the position of
        // the current page. The structure kid is therefore chosen by how many pages have come in,
        // not by the page number itself.
        pages.push_back(PDPageGetNumber(page));
        had_content.push_back(content != nullptr);
        PDSTreeRoot root;
        std::string type;
        // Without a structure tree, or with fewer root kids than pages so far, type stays empty.
        // kid_types still gets an entry then but slide_kids does not, so slide_kids lines up with
        // pages only when every page had its element; the first test checks its size before
        // indexing.
        if (PDDocGetStructTreeRoot(doc, &root) && int(pages.size()) <= PDSTreeRootGetNumKids(root)) {
            PDSElement kid;
            PDSTreeRootGetKid(root, int32_t(pages.size() - 1), &kid);
            type = type_of(kid);
            std::vector<std::string> types;
            for (int32_t i = 0; i < PDSElementGetNumKids(kid); ++i) {
                CosObj k;
                PDEContainer mc = nullptr;
                CosObj pg;
                // PDSElementGetKid tells the sort of kid by its return value. Only structure
                // elements are recorded, so marked content and object references directly under
                // the slide do not show up in the expected lists.
                if (PDSElementGetKid(kid, i, &k, &mc, &pg) == AtomFromString("StructElem")) types.push_back(type_of(k));
            }
            slide_kids.push_back(types);
        }
        kid_types.push_back(type);
        return S_OK;
    }
    // Echoes the eighth argument back through out, so whatever value the engine offers is the one
    // it gets.
    HRESULT GetValue(void*, void*, void*, void*, void*, void*, void*, void* value, void** out) override {
        *out = value;
        return S_OK;
    }
    HRESULT NotImplemented1() override { return E_NOTIMPL; }
    HRESULT NotImplemented2() override { return E_NOTIMPL; }
    HRESULT NotImplemented3() override { return E_NOTIMPL; }
    HRESULT NotImplemented4() override { return E_NOTIMPL; }

    std::vector<int32_t> pages;
    std::vector<bool> had_content;
    std::vector<std::string> kid_types;
    std::vector<std::vector<std::string>> slide_kids;
};

int g_pages_allowed = 0;
// The counter is tested and then lowered, so with 1 the first call gives 1 and the second gives 0.
// It goes on falling below zero and later calls keep answering 0; a test must set it afresh before
// converting.
int keep_going_for_a_while() { return g_pages_allowed-- > 0 ? 1 : 0; }

class EngineTest : public ::testing::Test {
protected:
    // Called from SetUp rather than a constructor, so an override in a derived fixture takes
    // effect and picks the deck.
    virtual const char* deck_name() const { return "basic"; }
    void SetUp() override {
        dir_ = fixtures::temp_dir();
        // Both variables point into this test's own temporary directory and are set before the
        // host is reset and the application fetched, so that the new host starts with them in
        // place.
        setenv("SCRIBEX_REGISTRY", (dir_ + "/registry.reg").c_str(), 1);
        setenv("SCRIBEX_RUNTIME_DIR", dir_.c_str(), 1);
        powerpoint::om::reset_host_for_tests();
        // Detach gives up the reference and Attach takes it over without adding one, so the count
        // stays balanced. The presentation below is handled in the same way.
        app_.Attach(powerpoint::om::application().Detach());
        std::string deck = fixtures::build_deck(deck_name());
        pres_.Attach(app_->GetPresentations()->Open(_bstr_t(win::to_windows_path(deck).c_str())).Detach());
        FolioHFTSet set = library_tables();
        ASSERT_EQ(ScbxEngineInitLibs(&set), 0);
        // The engine turns down a request whose size differs from this, as the bad-request test
        // shows.
        request_.size = sizeof(EngineRequest);
        request_.createTaggedPdf = 1;
        request_.convertHiddenSlides = 1;
        context_.application = app_;
        context_.presentation = pres_;
        // The listener is a member of the fixture and is passed by address. Its records are not
        // cleared between conversions, so a test that converts more than once would find the pages
        // of all runs in it.
        context_.listener = &listener_;
    }
    void TearDown() override {
        // The document has to be closed while the engine's libraries are still loaded, so this
        // comes before the unload. After a cancelled or failed run doc_ is null and there is
        // nothing to close.
        if (doc_) in_frame([&] { PDDocClose(doc_); });
        // In the bad-request test this is the second unload in a row, so the call has to bear
        // being repeated.
        ScbxEngineUnloadLibs();
        pres_ = nullptr;
        app_ = nullptr;
        powerpoint::om::reset_host_for_tests();
    }
    // Clears the result but leaves doc_ alone. A test that converts again must first close the old
    // document and set doc_ to null, or the old one is no longer reachable for closing.
    int convert() {
        std::memset(&result_, 0, sizeof result_);
        return ScbxEngineConvertDoc(kEngineConvertKind, &request_, &context_, &doc_, &result_);
    }
    // The structure root's kids, as the add-in's document pass leaves them:
    // under one "Document" element.
    void wrap_in_document() {
        // ASSERT_TRUE inside the lambda returns only from the lambda. in_frame would then still
        // give 0, and the failure shows through gtest's own record instead of this comparison.
        ASSERT_EQ(in_frame([&] {
                      PDSTreeRoot root;
                      ASSERT_TRUE(PDDocGetStructTreeRoot(doc_, &root));
                      std::vector<PDSElement> kids(size_t(PDSTreeRootGetNumKids(root)));
                      // All kids are collected before the first is moved, because removing one
                      // shifts the positions of those after it.
                      for (size_t i = 0; i < kids.size(); ++i) PDSTreeRootGetKid(root, int32_t(i), &kids[i]);
                      PDSElement document;
                      PDSElementCreate(doc_, &document);
                      PDSElementSetType(document, AtomFromString("Document"));
                      for (PDSElement k : kids) {
                          // Each kid leaves the root before it goes under the new element, and
                          // adding at the end keeps the slides in page order.
                          PDSTreeRootRemoveKid(root, k);
                          PDSElementInsertKid(document, FOLIO_AFTER_LAST, k);
                      }
                      PDSTreeRootInsertKid(root, 0, document);
                  }),
                  0);
    }
    std::string save(const std::string& name) {
        std::string bytes;
        // EXPECT is used because gtest's ASSERT macros cannot return from a function with a
        // result. If the save raises, a path still comes back and the reading tool fails next.
        EXPECT_EQ(in_frame([&] {
                      // The first call has no buffer and only gives the length; the second writes
                      // into a string of just that size.
                      int64_t size = PDDocSaveToMemory(doc_, nullptr, 0);
                      bytes.resize(size_t(size));
                      PDDocSaveToMemory(doc_, bytes.data(), size);
                  }),
                  0);
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    std::string dir_;
    PowerPoint::_ApplicationPtr app_;
    PowerPoint::_PresentationPtr pres_;
    EngineRequest request_{};
    EngineListenerContext context_{};
    EngineResult result_{};
    RecordingListener listener_;
    PDDoc doc_ = nullptr;
};

TEST_F(EngineTest, EveryPageIsHandedOverInOrderWithItsSlideElement) {
    ASSERT_EQ(convert(), kEngineDone);
    ASSERT_NE(doc_, nullptr);
    int32_t pages = 0;
    in_frame([&] { pages = PDDocGetNumPages(doc_); });
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(listener_.pages, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(listener_.kid_types, (std::vector<std::string>(3, "Slide")));
    EXPECT_EQ(listener_.had_content, (std::vector<bool>(3, true)));
    // The engine's own types, as the add-in's structure pass claims them.
    ASSERT_EQ(listener_.slide_kids.size(), 3u);
    EXPECT_EQ(listener_.slide_kids[0], (std::vector<std::string>{"TextBox", "TextBox", "Figure"}));
    EXPECT_EQ(listener_.slide_kids[2], (std::vector<std::string>{"Table"}));
    EXPECT_EQ(result_.size, sizeof(EngineResult));
    EXPECT_NE(result_.saveFlags, 0u);
    EXPECT_EQ(result_.versionMajor, 1);
    EXPECT_EQ(result_.versionMinor, 7);
    // The slide fills the page: the MediaBox is the slide's size.
    FixedRect box{};
    in_frame([&] {
        PDPage page = PDDocAcquirePage(doc_, 0);
        PDPageGetMediaBox(page, &box);
        // Balances PDDocAcquirePage; the box has been copied out by then.
        PDPageRelease(page);
    });
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 0);
    EXPECT_EQ(box.right, 960 * 65536);
    EXPECT_EQ(box.top, 540 * 65536);
}

TEST_F(EngineTest, PagesCarryAValidStructureTreeWithOneSlidePerPage) {
    ASSERT_EQ(convert(), kEngineDone);
    wrap_in_document();
    std::string file = save("engine.pdf");
    std::string out;
    EXPECT_EQ(run("pdfinfo -struct '" + file + "'", out), 0) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // poppler names each element by the standard type its role maps to: a Slide is a Sect.
    size_t slides = 0;
    // The two leading spaces limit the match to elements one level below Document. The search
    // resumes at at + 1, not past the match, because the newline that ends one line is also the
    // one that opens the next: two adjacent Sect lines share it and would otherwise count as one.
    for (size_t at = out.find("\n  Sect\n"); at != std::string::npos; at = out.find("\n  Sect\n", at + 1)) ++slides;
    EXPECT_EQ(slides, 3u) << out;
    // These are plain substring searches, enough to show that a heading, a list body and a table
    // cell survived into the saved tree.
    for (const char* type : {"H1", "LBody", "TD"}) EXPECT_NE(out.find(type), std::string::npos) << type;
    std::string check;
    EXPECT_EQ(run("qpdf --check '" + file + "'", check), 0) << check;
}

TEST_F(EngineTest, HiddenSlidesStayOutUnlessConverted) {
    // SetUp asks for hidden slides, and the deck then gives three pages. Without them two remain,
    // numbered 0 and 1 with no gap.
    request_.convertHiddenSlides = 0;
    ASSERT_EQ(convert(), kEngineDone);
    EXPECT_EQ(listener_.pages, (std::vector<int32_t>{0, 1}));
}

TEST_F(EngineTest, ACancelStopsTheRunAndHandsNothingBack) {
    // One call to the callback may say yes. Page 0 is handed over, the next call says no and page
    // 1 never arrives. The test thus also depends on how often the engine asks: a second call
    // before page 0 would leave the list empty.
    g_pages_allowed = 1;
    context_.keepGoing = &keep_going_for_a_while;
    EXPECT_EQ(convert(), kEngineCancelled);
    EXPECT_EQ(doc_, nullptr);
    EXPECT_EQ(listener_.pages, (std::vector<int32_t>{0}));
}

// Each case spoils one thing and leaves the rest of the request good. The exact error code is left
// open, but neither success nor cancellation will do, and no document may appear.
TEST_F(EngineTest, BadRequestsFailWithoutADocument) {
    struct Case {
        const char* what;
        int kind;
        uint32_t size;
        bool presentation;
    } cases[] = {
        {"another kind", 2, sizeof(EngineRequest), true},
        {"a request of another size", kEngineConvertKind, 80, true},
        {"no presentation", kEngineConvertKind, sizeof(EngineRequest), false},
    };
    for (const Case& c : cases) {
        request_.size = c.size;
        context_.presentation = c.presentation ? static_cast<IDispatch*>(pres_) : nullptr;
        // Called directly because convert() fixes the kind, which the first case needs to change.
        int r = ScbxEngineConvertDoc(c.kind, &request_, &context_, &doc_, &result_);
        EXPECT_NE(r, kEngineDone) << c.what;
        EXPECT_NE(r, kEngineCancelled) << c.what;
        EXPECT_EQ(doc_, nullptr) << c.what;
    }
    EXPECT_TRUE(listener_.pages.empty());
    EXPECT_LT(ScbxEngineInitLibs(nullptr), 0);
    ScbxEngineUnloadLibs();
    // The size and the presentation are put back to good values, so that the unload just before is
    // what explains the result below.
    request_.size = sizeof(EngineRequest);
    context_.presentation = pres_;
    EXPECT_EQ(convert(), kEngineNotInitialised);
}

// Each link annotation of a saved document, one line each, read with
// pikepdf: its page, its target (a URI or the page its destination names),
// the type of the element its parent-tree entry names and of that element's
// parent, whether that element holds an object reference to it, and the text
// poppler finds under its rectangle.
constexpr char kLinkDump[] = R"(
import subprocess, sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
pages = list(pdf.pages)
number = {p.obj.objgen: n for n, p in enumerate(pages, 1)}
nums = pdf.Root.StructTreeRoot.ParentTree.Nums
parents = {int(nums[i]): nums[i + 1] for i in range(0, len(nums), 2)}
def kids(e):
    k = e.get('/K')
    return list(k) if isinstance(k, pikepdf.Array) else [k]
for n, page in enumerate(pages, 1):
    height = float(page.MediaBox[3])
    for a in page.get('/Annots', []):
        act = a.get('/A')
        dest = a.get('/Dest')
        target = str(act.URI) if act is not None else 'page %d' % number.get(dest[0].objgen, 0)
        elem = parents.get(int(a.get('/StructParent', -1)))
        where = '%s<%s' % (str(elem.S)[1:], str(elem.P.S)[1:]) if elem is not None else 'none'
        objr = elem is not None and any(isinstance(k, pikepdf.Dictionary) and k.get('/Type') == '/OBJR'
                                        and k.Obj.objgen == a.objgen for k in kids(elem))
        x0, y0, x1, y1 = [float(v) for v in a.Rect]
        text = subprocess.run(['pdftotext', '-f', str(n), '-l', str(n), '-x', str(round(x0)),
                               '-y', str(round(height - y1)), '-W', str(round(x1 - x0)), '-H', str(round(y1 - y0)),
                               sys.argv[1], '-'], capture_output=True, text=True).stdout
        print('%d -> %s %s%s "%s"' % (n, target, where, ' objr' if objr else '', ' '.join(text.split())))
)";

class EngineLinkTest : public EngineTest {
protected:
    const char* deck_name() const override { return "text_road"; }
    void SetUp() override {
        // The base must run first: it opens the deck and sets its own request defaults, among them
        // the hidden slides that are switched off again here.
        EngineTest::SetUp();
        request_.convertExternalLinks = 1;
        request_.convertHiddenSlides = 0;
    }
    // The dump's lines, or those of one page.
    std::string links(int page = 0) {
        const std::string script = dir_ + "/link_dump.py";
        std::ofstream(script) << kLinkDump;
        const std::string file = save("links.pdf");
        std::string out;
        EXPECT_EQ(run("/usr/bin/python3 '" + script + "' '" + file + "'", out), 0) << out;
        if (page == 0) return out;
        std::string lines;
        const std::string prefix = std::to_string(page) + " -> ";
        for (size_t at = 0, end; at < out.size(); at = end + 1) {
            end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            // The prefix is compared only at the start of a line, so for page 2 a line beginning
            // "12 -> " is not taken. A kept line always ends in a newline here, even if the
            // output's last one lacked it.
            if (out.compare(at, prefix.size(), prefix) == 0) lines += out.substr(at, end - at) + "\n";
        }
        return lines;
    }
    // Takes slide numbers from 1 and returns the live model behind pres_, so an edit made through
    // it is seen by the next conversion. The index is not checked.
    powerpoint::model::Slide& slide(int index) { return *powerpoint::om::model_of(pres_)->slides[size_t(index - 1)]; }
};

TEST_F(EngineLinkTest, RunAndShapeLinksAndSlideJumpsToConvertedPages) {
    // A link on a text run sits under the element that holds the text, here LBody, while a link on
    // a whole shape sits under Slide. The jump to the hidden slide shows up only if that slide
    // becomes page 4. Turning links off removes the slide jumps as well as the web addresses.
    struct Case {
        const char* what;
        int32_t links;
        int32_t hidden;
        const char* want;
    } cases[] = {
        {"links, hidden slide not converted", 1, 0,
         "2 -> https://example.com/guide?topic=tagged%20pdf Link<LBody objr \"guide online\"\n"
         "2 -> https://example.org/ Link<Slide objr \"Visit us\"\n"
         "3 -> page 1 Link<Slide objr \"Back to the start\"\n"},
        {"links, hidden slide converted", 1, 1,
         "2 -> https://example.com/guide?topic=tagged%20pdf Link<LBody objr \"guide online\"\n"
         "2 -> https://example.org/ Link<Slide objr \"Visit us\"\n"
         "3 -> page 1 Link<Slide objr \"Back to the start\"\n"
         "3 -> page 4 Link<Slide objr \"To the hidden slide\"\n"},
        {"no links", 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request_.convertExternalLinks = c.links;
        request_.convertHiddenSlides = c.hidden;
        if (doc_) in_frame([&] { PDDocClose(doc_); });
        doc_ = nullptr;
        ASSERT_EQ(convert(), kEngineDone);
        EXPECT_EQ(links(), c.want);
    }
}

// The relative jumps go to the neighbouring, first or last converted page,
// from a shape or from a text run; a jump off either end makes no link.
TEST_F(EngineLinkTest, RelativeJumpsFollowThePageList) {
    using powerpoint::model::ActionType;
    // The hidden slide is left out, so slides 1 to 3 are pages 1 to 3 and the last page is 3. The
    // expected text also holds the links the deck already has on that page: for a jump forward
    // from slide 3 only the existing link back to page 1 remains.
    struct Case {
        int slide;
        bool on_run;
        ActionType type;
        const char* want;
    } cases[] = {
        {1, false, ActionType::NextSlide, "1 -> page 2 Link<Slide objr \"Text on the Main Road\"\n"},
        {1, true, ActionType::PreviousSlide, ""},
        {1, true, ActionType::LastSlide, "1 -> page 3 Link<H1 objr \"Text on the Main Road\"\n"},
        {2, true, ActionType::NextSlide,
         "2 -> page 3 Link<H1 objr \"Bullets and numbers\"\n"
         "2 -> https://example.com/guide?topic=tagged%20pdf Link<LBody objr \"guide online\"\n"
         "2 -> https://example.org/ Link<Slide objr \"Visit us\"\n"},
        {3, false, ActionType::NextSlide, "3 -> page 1 Link<Slide objr \"Back to the start\"\n"},
        {3, true, ActionType::PreviousSlide,
         "3 -> page 2 Link<H1 objr \"Jumps\"\n3 -> page 1 Link<Slide objr \"Back to the start\"\n"},
        {3, false, ActionType::FirstSlide,
         "3 -> page 1 Link<Slide objr \"Jumps\"\n3 -> page 1 Link<Slide objr \"Back to the start\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slide " << c.slide << " action " << int(c.type)
                                        << (c.on_run ? " on its title's run" : " on its title"));
        powerpoint::model::Shape& title = *slide(c.slide).shapes.front();
        // The same title can carry the action on its first run or on the shape as a whole, which
        // is what moves the link's parent from H1 to Slide.
        powerpoint::model::Action& action = c.on_run ? title.text->paragraphs.front().runs.front().props.click
                                                     : title.click;
        const powerpoint::model::Action saved = action;
        // Clearing the action first leaves the type as the only setting that decides the target.
        action = {};
        action.type = c.type;
        if (doc_) in_frame([&] { PDDocClose(doc_); });
        doc_ = nullptr;
        ASSERT_EQ(convert(), kEngineDone);
        EXPECT_EQ(links(c.slide), c.want);
        // The model is shared by all cases, so the deck's own action goes back before the next
        // one.
        action = saved;
    }
}

// A linked run that wraps gets one annotation per line, each covering only
// that line's part of the run.
TEST_F(EngineLinkTest, AWrappedRunGetsALinkPerLine) {
    // The run already carries the web link; only its text is replaced, with 78 characters that
    // have to wrap.
    std::u16string& text = slide(2).shapes[1]->text->paragraphs[2].runs[1].text;
    text.clear();
    for (int i = 0; i < 6; ++i) text += u"guide online ";
    ASSERT_EQ(convert(), kEngineDone);
    const std::string want = "2 -> https://example.com/guide?topic=tagged%20pdf Link<LBody objr \"";
    std::string dump = links(2), words;
    int pieces = 0;
    for (size_t at = dump.find(want); at != std::string::npos; at = dump.find(want, at + 1)) {
        ++pieces;
        const size_t from = at + want.size();
        // The script prints each piece with single spaces and none at the ends, so one space is
        // added per piece. If the first line held "guide online guide" and the next "online ...",
        // the join would still read as the original run. A word lost or covered by two rectangles
        // would break the comparison below.
        words += dump.substr(from, dump.find('"', from) - from) + " ";
    }
    EXPECT_GE(pieces, 2) << dump;
    EXPECT_EQ(words, "guide online guide online guide online guide online guide online guide online ") << dump;
}

}  // namespace

// What a text shape, a table or a cell draws beside its children (a fill, an
// outline, a cell's borders) is a Layout artifact in the engine's document,
// and the leaf that caught it is gone from the structure tree.
class EngineMarksTest : public EngineTest {
protected:
    const char* deck_name() const override { return "marks_road"; }
};

TEST_F(EngineMarksTest, DrawingBesideAnElementsChildrenIsALayoutArtifact) {
    ASSERT_EQ(convert(), kEngineDone);
    wrap_in_document();
    const std::string file = save("engine.pdf");
    // Prints whether a Private element is left in the structure tree, then one count of Layout
    // artifacts per page, for example "none 4 8". Its assert statements also reject a Layout
    // artifact with an MCID and any Private marked content; a failed one ends Python with a
    // nonzero status, which the run check below catches.
    const std::string script =
        "import pikepdf, sys\n"
        "pdf = pikepdf.open(sys.argv[1])\n"
        "def types(e, out):\n"
        "    out.add(str(e.get('/S')))\n"
        "    k = e.get('/K')\n"
        "    for kid in (k if isinstance(k, pikepdf.Array) else [k]):\n"
        "        if isinstance(kid, pikepdf.Dictionary) and '/S' in kid: types(kid, out)\n"
        "found = set(); types(pdf.Root.StructTreeRoot, found)\n"
        "layout = []\n"
        "for page in pdf.pages:\n"
        "    n = 0\n"
        "    for operands, op in pikepdf.parse_content_stream(page):\n"
        "        if str(op) == 'BDC' and str(operands[0]) == '/Artifact' and isinstance(operands[1], pikepdf.Dictionary)"
        " and operands[1].get('/Type') == '/Layout':\n"
        "            assert '/MCID' not in operands[1]\n"
        "            n += 1\n"
        "        assert not (str(op) == 'BDC' and str(operands[0]) == '/Private')\n"
        "    layout.append(n)\n"
        "print('private' if '/Private' in found else 'none', *layout)\n";
    const std::string path = dir_ + "/check.py";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(script.c_str(), f);
    fclose(f);
    std::string out;
    ASSERT_EQ(run("/usr/bin/python3 '" + path + "' '" + file + "'", out), 0) << out;
    // Page 1: the text box's fill and outline, the shaded text shape's
    // shadow and fill, the shadow of the triangle (whose own drawing is its
    // Figure's); page 2: the cells' fills and borders.
    int first = 0, second = 0;
    char owner[16] = {};
    // With "none 4 8" this fills owner with none, first with 4 and second with 8. A result of 3
    // needs at least two pages, and the width of 15 leaves room for the terminator in owner.
    ASSERT_EQ(sscanf(out.c_str(), "%15s %d %d", owner, &first, &second), 3) << out;
    EXPECT_STREQ(owner, "none");
    // These are lower bounds, so drawing that is split into more artifacts still passes.
    EXPECT_GE(first, 3) << out;
    EXPECT_GE(second, 6) << out;
}
