// Text animation and sounds: the animation record each paragraph of a text
// shape gets from the slide's main sequence, and the sounding stretch of a
// text that becomes a Screen annotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../frame/fake_settings.h"
#include "custom_deck.h"
#include "media/media_info.h"
#include "pdf/folio_tables.h"
#include "presentation/animation.h"
#include "presentation/shape_container.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "win/unicode.h"

namespace {

using presentation_test::text_box;

// Converts a measure to 16.16 fixed point by scaling with 65536, so 1.5 becomes 98304; the tests
// divide by 65536.0 to get back to points.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

std::u16string Text(const _bstr_t& b) {
    // An empty _bstr_t converts to a null pointer, and a std::u16string must not be built from
    // null, so null is turned into the empty string.
    const char16_t* s = static_cast<const char16_t*>(b);
    return s ? s : u"";
}

// PowerPoint as far as the sounds folder needs it: its program folder, a
// folder of the test that holds the built-in sound "chime.wav" in "Media".
class FakeApplication : public PowerPoint::_Application {
public:
    std::u16string folder;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // Answers only for the interfaces this class really implements. The pointer is handed out
        // without counting, because AddRef and Release keep no count.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == uuid_of<PowerPoint::_Application>()) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The constant results keep smart pointers from ever destroying the object: it is a member of
    // the fixture and goes away with it, so no pointer to it may outlast the test.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }  // the test owns it
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // "Path" is the only name known, and only when asked for alone. Any other property the
        // code under test looks up by name fails with DISP_E_UNKNOWNNAME, so a new lookup there
        // needs an entry here and a matching id in Invoke.
        if (count != 1 || std::u16string(names[0]) != u"Path") return DISP_E_UNKNOWNNAME;
        ids[0] = 1;
        return S_OK;
    }
    // Id 1 is the one GetIDsOfNames gives for "Path". The result is a freshly allocated BSTR that
    // the caller has to free, and the folder is read at the time of the call, so Open can set it
    // after construction.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != 1 || !result) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(folder.c_str());
        return S_OK;
    }
};

// Stands in for the slide as the parent of the text shapes. It hands out the real slide object and
// takes no shapes itself, since Open makes them directly.
struct TestSlide : CShapeContainer {
    PowerPoint::_SlidePtr slide;
    void GetPptObject(IDispatch** out) override {
        *out = slide;
        // The plain assignment to *out does not count, so the reference the caller will release is
        // added here; a null slide is passed on as null.
        if (*out) (*out)->AddRef();
    }
    int AddShape(PowerPoint::Shape*, bool* made) override {
        // Reports that nothing was made; the flag is optional for the caller.
        if (made) *made = false;
        return 0;
    }
};

// A main-sequence entrance of shape spid, on one paragraph (0-based) or,
// with paragraph -1, on the whole shape.
std::string Entrance(int id, const std::string& nodeType, int spid, int paragraph, int delayMs = 0) {
    std::string target = "<p:spTgt spid=\"" + std::to_string(spid) + "\">";
    // st and end are both inclusive, so the same number twice selects a single paragraph:
    // paragraph 1 gives st="1" end="1". Without the p:txEl element the target is the shape itself.
    if (paragraph >= 0)
        target += "<p:txEl><p:pRg st=\"" + std::to_string(paragraph) + "\" end=\"" + std::to_string(paragraph) +
                  "\"/></p:txEl>";
    target += "</p:spTgt>";
    // The inner time node takes id + 100, so effect ids 3 to 5 also use up 103 to 105. Time node
    // ids must differ within a slide, and SlideXml already uses 1 and 2, which is why the tests
    // number their effects from 3.
    return "<p:par><p:cTn id=\"" + std::to_string(id) + "\" presetID=\"10\" presetClass=\"entr\" presetSubtype=\"0\" " +
           "fill=\"hold\" nodeType=\"" + nodeType + "\"><p:stCondLst><p:cond delay=\"" + std::to_string(delayMs) +
           "\"/></p:stCondLst><p:childTnLst><p:animEffect transition=\"in\" filter=\"fade\"><p:cBhvr><p:cTn id=\"" +
           std::to_string(id + 100) + "\" dur=\"500\"/><p:tgtEl>" + target +
           "</p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>";
}

// Puts the shapes into the shape tree, the effects into the main sequence and the builds into the
// build list, all as raw XML. Id 1 belongs to the tree's own group, so shapes have to start at id
// 2, and the spid of an effect or a build must name one of them.
std::string SlideXml(const std::string& shapes, const std::string& effects, const std::string& builds = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
           "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           shapes +
           "</p:spTree></p:cSld><p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" "
           "nodeType=\"tmRoot\"><p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" "
           "dur=\"indefinite\" nodeType=\"mainSeq\"><p:childTnLst>" +
           effects +
           "</p:childTnLst></p:cTn><p:prevCondLst/><p:nextCondLst/></p:seq></p:childTnLst></p:cTn></p:par>"
           "</p:tnLst><p:bldLst>" +
           builds + "</p:bldLst></p:timing></p:sld>";
}

// Relationships of the slide that Open writes. Sound refers to rId9 for the embedded wave and may
// be given rId3 to become a real hyperlink; the ids here and in the slide XML have to be changed
// together.
const char* kSlideRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout" Target="../slideLayouts/slideLayout1.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/" TargetMode="External"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio" Target="../media/sound1.wav"/>)"
    R"(</Relationships>)";

// props lands inside a:rPr, which is where a click or mouse-over action of a run belongs. The text
// goes in unescaped, so it must already be valid XML text.
std::string TextRun(const std::string& text, const std::string& props = "") {
    return "<a:r><a:rPr lang=\"en-US\" sz=\"1800\">" + props + "</a:rPr><a:t>" + text + "</a:t></a:r>";
}

// A click (or mouse-over) action that only plays the named sound; with a
// link relationship it is a hyperlink that also plays it.
std::string Sound(const std::string& name, const std::string& element = "hlinkClick", const std::string& rel = "") {
    // Without a relationship the r:id stays empty and the noaction verb says that the click leads
    // nowhere; with "rId3" the verb is dropped and the link target counts.
    const std::string action = rel.empty() ? " action=\"ppaction://noaction\"" : "";
    // The embedded part is the same for every name, so the cases differ to the code under test
    // only in the name attribute, which may name a file that does not exist.
    return "<a:" + element + " r:id=\"" + rel + "\"" + action + "><a:snd r:embed=\"rId9\" name=\"" + name +
           "\"/></a:" + element + ">";
}

std::string Paragraph(const std::string& runs) { return "<a:p>" + runs + "</a:p>"; }

// Runs the text code against a deck built from slide XML, with the settings and the application of
// CScribex replaced by fakes. A test calls Open first, which fills shapes_ with one CTextShape per
// shape; tests that write annotations then put their work between OpenPage and ClosePage. TearDown
// undoes the replacements in reverse, because the fakes are members that CScribex only points to.
class TextAnimationTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        // Answers method 98 from mediaSetting_ when it is called, not when it is installed, so a
        // test can change the setting after Open. Other ids leave the result untouched.
        settings_.on_method = [this](DISPID id, DISPPARAMS*, VARIANT* result) {
            if (id == 98 && result) {
                result->vt = VT_I4;
                result->lVal = mediaSetting_;
            }
        };
    }
    void TearDown() override {
        shapes_.clear();  // their PowerPoint objects go before PowerPoint does
        // The shapes hold a bare pointer to the container, so it may go only after they are
        // cleared.
        container_.reset();
        // Takes the fakes out of CScribex before the base class tears it down, so that it finishes
        // with the application it started with.
        if (scribex_) {
            scribex_->settingsObject = nullptr;
            scribex_->application = realApplication_;
        }
        LoadedPresentationTest::TearDown();
    }

    // Opens the deck with the given first slide and makes one text shape per
    // shape of that slide, in z-order.
    CScribex& Open(const std::string& slideXml) {
        CScribex& s = start_conversion(
            presentation_test::open_custom_deck({{"ppt/slides/slide1.xml", slideXml},
                                                 {"ppt/slides/_rels/slide1.xml.rels", kSlideRels},
                                                 {"ppt/media/sound1.wav", "RIFF"}}));
        // CScribex gets the address of a fixture member here, which TearDown has to clear again.
        s.settingsObject = &settings_;
        // Builds the program folder the fake application reports. chime.wav is the only sound put
        // there, so any other name, such as missing.wav, finds no file.
        std::filesystem::create_directories(dir_ / "Office" / "Media");
        std::ofstream(dir_ / "Office" / "Media" / "chime.wav", std::ios::binary) << "RIFF\x24\0\0\0WAVEfmt ";
        // The code under test works with Windows paths, so the folder is converted before Path can
        // return it; the tests then expect a backslash path ending in \Media\chime.wav.
        application_.folder = pdf_test::windows_path((dir_ / "Office").string());
        // Kept before the next line overwrites it; TearDown needs it to put the real application
        // back.
        realApplication_ = s.application;
        s.application = &application_;
        container_ = std::make_unique<TestSlide>();
        container_->slide = slide(1);
        // The kind tells the text code that its parent is an ordinary slide rather than a master.
        container_->kind = kContainerSlide;
        PowerPoint::ShapesPtr shapes = container_->slide->GetShapes();
        // PowerPoint collections count from 1 while shapes_ counts from 0, so the box with id 2,
        // the first in the tree, is Item(1) and shapes_[0].
        for (long i = 1; i <= shapes->GetCount(); ++i) {
            auto shape = std::make_unique<CTextShape>();
            PowerPoint::ShapePtr ppt = shapes->Item(_variant_t(i));
            shape->m_pptShape = ppt;
            shape->m_shapeType = int32_t(ppt->GetType());
            shape->textFrame = ppt->GetTextFrame();
            shape->textRange = shape->textFrame->GetTextRange();
            // A pointer without ownership: container_ stays the owner and must outlive the shape.
            shape->m_container = container_.get();
            shapes_.push_back(std::move(shape));
        }
        return s;
    }
    // Gives CScribex an empty document with one page the size of the slide. It reads the slide
    // size from s, so Open must have run. The function returns void because ASSERT_EQ leaves it
    // with a bare return.
    void OpenPage(CScribex& s) {
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      s.cosDoc = PDDocGetCosDoc(s.pdDoc);
                      // Left, top, right, bottom, in PDF coordinates that grow upwards: the top
                      // edge is the slide height and the bottom is 0.
                      const FixedRect box{0, X(s.slideHeight), X(s.slideWidth), 0};
                      s.currentPage = PDDocCreatePage(s.pdDoc, -1, &box);
                  }),
                  0);
        s.slideOrientation = 2;
        // With scale 1 and a slide box equal to the page box, a point of the slide is a point of
        // the page. The annotation test relies on this when it compares text bounds with the
        // annotation's rectangle directly.
        s.pageScale = 1;
        s.slideBox = FixedRect{0, X(s.slideHeight), X(s.slideWidth), 0};
    }
    // Releases the page before closing the document it belongs to, then clears the pointers so
    // that nothing in the later teardown uses the closed document.
    void ClosePage(CScribex& s) {
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDPageRelease(s.currentPage);
                      PDDocClose(s.pdDoc);
                  }),
                  0);
        s.currentPage = nullptr;
        s.pdDoc = nullptr;
        s.cosDoc = nullptr;
    }

    support_test::FakeSettings settings_;
    FakeApplication application_;
    // Not owned; only remembered between Open and TearDown.
    PowerPoint::_Application* realApplication_ = nullptr;
    // With 2 the text sounds are collected, with 1 they are not.
    long mediaSetting_ = 2;
    std::unique_ptr<TestSlide> container_;
    std::vector<std::unique_ptr<CTextShape>> shapes_;
};

// The common text for the animation tests: shape id 2 with paragraphs 0 to 2 in the numbering of
// Entrance.
const std::string kThreeBullets = text_box(
    2, "List", 72, 72, 400, 200,
    Paragraph(TextRun("First")) + Paragraph(TextRun("Second")) + Paragraph(TextRun("Third")));

// Three effects make two steps: paragraph 1 starts on a click, paragraph 2 starts with it and
// shares its record, and paragraph 3 starts after them and gets its own.
TEST_F(TextAnimationTest, ParagraphsWithPreviousShareTheStepBeforeThem) {
    Open(SlideXml(kThreeBullets, Entrance(3, "clickEffect", 2, 0) + Entrance(4, "withEffect", 2, 1) +
                                     Entrance(5, "afterEffect", 2, 2, 1500)));
    CTextShape& text = *shapes_[0];
    // kShapeStructElem has nothing to do with animation and is set to see that ReadAnimation
    // leaves foreign bits alone.
    uint32_t flags = kShapeAnimation | kShapeStructElem;
    EXPECT_EQ(text.ReadAnimation(&flags, nullptr), 0);
    EXPECT_EQ(flags, kShapeAnimation | kShapeStructElem);
    // Paragraph records and a record for the whole shape exclude each other here; the opposite
    // case is the test of an effect on the whole shape.
    EXPECT_EQ(text.m_animation, nullptr);
    ASSERT_EQ(text.paragraphAnimations.size(), 3u);
    AnimationInfo* first = text.paragraphAnimations[0];
    AnimationInfo* third = text.paragraphAnimations[2];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    // Compares addresses: the second paragraph points to the same record, not to an equal copy.
    EXPECT_EQ(text.paragraphAnimations[1], first);
    EXPECT_NE(third, first);
    EXPECT_EQ(first->refCount, third->refCount + 1) << "paragraphs 1 and 2 hold one reference each";
    EXPECT_EQ(first->advanceMode, 1);
    EXPECT_EQ(third->advanceMode, 2);
    // The XML gives the delay in milliseconds and the record keeps seconds, so 1500 becomes 1.5.
    EXPECT_FLOAT_EQ(third->delay, 1.5f);
    // Records count paragraphs from 1 and the XML from 0, so effects on 0 and 2 appear as 1 and 3.
    // The shared record keeps the number of the paragraph that began the step.
    EXPECT_EQ(first->paragraph, 1);
    EXPECT_EQ(third->paragraph, 3);
    EXPECT_LT(first->index, third->index);

    // Sized once: a later call keeps the records.
    EXPECT_EQ(text.SizeParagraphAnimations(7), 3);
    EXPECT_EQ(text.paragraphAnimations[0], first);
}

// Paragraph -1 leaves out the paragraph range, so the same text now gets a single record in
// m_animation and no paragraph records, although it has three paragraphs.
TEST_F(TextAnimationTest, AnEffectOnTheWholeShapeAnimatesItAsOne) {
    Open(SlideXml(kThreeBullets, Entrance(3, "clickEffect", 2, -1)));
    CTextShape& text = *shapes_[0];
    uint32_t flags = kShapeAnimation;
    EXPECT_EQ(text.ReadAnimation(&flags, nullptr), 0);
    EXPECT_EQ(flags, kShapeAnimation);
    EXPECT_NE(text.m_animation, nullptr);
    EXPECT_TRUE(text.paragraphAnimations.empty());
}

TEST_F(TextAnimationTest, AShapeWithoutEffectsGetsNoRecord) {
    Open(SlideXml(kThreeBullets, ""));
    CTextShape& text = *shapes_[0];
    uint32_t flags = kShapeAnimation;
    // Finding no effect is not an error, so only a negative result fails. That nothing was found
    // shows in the flag, which is cleared.
    EXPECT_GE(text.ReadAnimation(&flags, nullptr), 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(text.m_animation, nullptr);
    EXPECT_TRUE(text.paragraphAnimations.empty());
}

TEST_F(TextAnimationTest, PowerPoint9BuildsEveryParagraphAsItsOwnStep) {
    CScribex& s = Open(
        SlideXml(kThreeBullets,
                 Entrance(3, "clickEffect", 2, 0) + Entrance(4, "clickEffect", 2, 1) + Entrance(5, "clickEffect", 2, 2),
                 "<p:bldP spid=\"2\" grpId=\"0\" build=\"p\"/>"));
    // Set after Open, which creates the conversion, and before ReadAnimation, whose result is what
    // the test looks at.
    s.pptMajorVersion = 9;
    CTextShape& text = *shapes_[0];
    uint32_t flags = kShapeAnimation;
    EXPECT_EQ(text.ReadAnimation(&flags, nullptr), 0);
    EXPECT_EQ(flags, kShapeAnimation);
    ASSERT_EQ(text.paragraphAnimations.size(), 3u);
    for (AnimationInfo* info : text.paragraphAnimations) ASSERT_NE(info, nullptr);
    // Unlike the paragraphs started "with previous", neighbours must not share a record here,
    // because every one waits for its own click.
    EXPECT_NE(text.paragraphAnimations[0], text.paragraphAnimations[1]);
    EXPECT_NE(text.paragraphAnimations[1], text.paragraphAnimations[2]);
}

// One text box per case; the stretch that sounds, or none.
struct SoundCase {
    // Shown by SCOPED_TRACE, so that a failure inside the loop tells which case it was.
    const char* what;
    std::string paragraphs;
    // Empty means that the text must end up without a media record.
    std::u16string stretch;
};

TEST_F(TextAnimationTest, TheSoundingStretchOfATextIsFoundInTheSoundsFolder) {
    // The refused names matter most: "..\Media\chime.wav" would lead back to the existing file, so
    // only its folder part can be the reason to refuse it, and "sub/chime.wav" tries the other
    // slash. The link with rId3 has a good sound name but is a hyperlink first, so no media is
    // expected.
    const SoundCase cases[] = {
        {"a click in the middle", Paragraph(TextRun("Press ") + TextRun("ring", Sound("chime.wav")) + TextRun(" now")),
         u"ring"},
        {"up to the text's end", Paragraph(TextRun("Listen to ") + TextRun("the chime", Sound("chime.wav"))),
         u"the chime"},
        {"on the mouse over",
         Paragraph(TextRun("Hover ") + TextRun("over", Sound("chime.wav", "hlinkMouseOver")) + TextRun(" me")),
         u"over"},
        {"a name that leaves the folder", Paragraph(TextRun("Up ") + TextRun("there", Sound("..\\Media\\chime.wav"))),
         u""},
        {"a name with a folder", Paragraph(TextRun("Down ") + TextRun("here", Sound("sub/chime.wav"))), u""},
        {"a link that also sounds",
         Paragraph(TextRun("Open ") + TextRun("site", Sound("chime.wav", "hlinkClick", "rId3"))), u""},
        {"no sound", Paragraph(TextRun("Quiet")), u""},
    };
    std::string boxes;
    int id = 2;
    for (const SoundCase& c : cases) {
        // Boxes are 40 points high and start 60 apart: id 2 is at 20, id 3 at 80, and id 8, the
        // last, at 380, so none overlap.
        boxes += text_box(id, "Case", 72, 20.0 + 60 * (id - 2), 500, 40, c.paragraphs);
        ++id;
    }
    Open(SlideXml(boxes, ""));
    // The loop indexes shapes_ by case number, so a different count has to stop the test here.
    ASSERT_EQ(shapes_.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        CTextShape& text = *shapes_[i];
        // The bit goes in as a request and stays set only if a sound was found.
        uint32_t flags = kShapeMedia;
        EXPECT_EQ(text.CollectMediaInfo(&flags), 0);
        if (cases[i].stretch.empty()) {
            EXPECT_EQ(text.m_media, nullptr);
            EXPECT_EQ(flags, 0u);
            // Skips the checks below, which would read through the null m_media.
            continue;
        }
        ASSERT_NE(text.m_media, nullptr);
        EXPECT_EQ(flags, kShapeMedia);
        // Only the end is compared, since the start of the path is the test's temporary folder.
        EXPECT_TRUE(Text(text.m_media->mediaPath).ends_with(u"\\Media\\chime.wav"))
            << win::to_utf8(Text(text.m_media->mediaPath));
        ASSERT_NE(text.m_media->textRange, nullptr);
        EXPECT_EQ(Text(text.m_media->textRange->GetText()), cases[i].stretch);
    }

    // The product's media setting governs text sounds as well.
    mediaSetting_ = 1;
    CTextShape& first = *shapes_[0];
    // The first box already has a record from the loop. It is released and cleared so that the
    // check below sees what the new call does, not the old result.
    ReleaseMediaInfo(first.m_media);
    first.m_media = nullptr;
    uint32_t flags = kShapeMedia;
    first.CollectMediaInfo(&flags);
    EXPECT_EQ(first.m_media, nullptr);
}

TEST_F(TextAnimationTest, ASoundBecomesAScreenAnnotationOverItsStretchUnlessItsFileIsMissing) {
    CScribex& s = Open(SlideXml(
        text_box(2, "Found", 72, 72, 500, 40, Paragraph(TextRun("Press ") + TextRun("ring", Sound("chime.wav")))) +
            text_box(3, "Missing", 72, 200, 500, 40,
                     Paragraph(TextRun("Press ") + TextRun("ring", Sound("missing.wav")))) +
            text_box(4, "Plain", 72, 300, 500, 40, Paragraph(TextRun("Quiet"))),
        ""));
    // Needs the slide size that Open has set up, and has to come before WriteRichMedia, which
    // writes to the current page.
    OpenPage(s);
    for (auto& text : shapes_) {
        uint32_t flags = kShapeMedia;
        text->CollectMediaInfo(&flags);
    }
    ASSERT_NE(shapes_[0]->m_media, nullptr);
    // missing.wav gets a record too: collecting accepts the name, and the absent file matters only
    // when the annotation is written.
    ASSERT_NE(shapes_[1]->m_media, nullptr);
    EXPECT_EQ(shapes_[0]->WriteRichMedia(), 0);
    EXPECT_EQ(shapes_[1]->WriteRichMedia(), 0) << "a missing sound is no error";
    // A text without media answers 1, which sets it apart from the 0 of a missing file.
    EXPECT_EQ(shapes_[2]->WriteRichMedia(), 1);

    PowerPoint::TextRange* stretch = shapes_[0]->m_media->textRange;
    // These bounds are in points, with the top measured down from the upper edge of the slide.
    const float left = stretch->GetBoundLeft();
    const float width = stretch->GetBoundWidth();
    const float top = stretch->GetBoundTop();
    int32_t annots = 0;
    std::string subtype;
    FixedRect rect{};
    ASSERT_EQ(FolioErrorFrame([&] {
                  annots = PDPageGetNumAnnots(s.currentPage);
                  // Leaves only the lambda, so that annotation 0 is not asked for on a page
                  // without any; the count is checked after the page is closed.
                  if (annots < 1) return;
                  PDAnnot annot = PDPageGetAnnot(s.currentPage, 0);
                  subtype = AtomGetString(PDAnnotGetSubtype(annot));
                  PDAnnotGetRect(annot, &rect);
              }),
              0);
    // Closed before the next assertion, which leaves the test at once on failure and would
    // otherwise keep the document open.
    ClosePage(s);
    // Exactly one: the missing sound and the plain text added nothing to the page.
    ASSERT_EQ(annots, 1);
    EXPECT_EQ(subtype, "Screen");
    EXPECT_NEAR(rect.left / 65536.0, left, 0.01);
    EXPECT_NEAR((rect.right - rect.left) / 65536.0, width, 0.01);
    // The slide measures down and the page up, so the top is flipped: on a slide 540 points high,
    // a stretch 80 points down has its top at 460.
    EXPECT_NEAR(rect.top / 65536.0, s.slideHeight - top, 0.01);
}

}  // namespace
