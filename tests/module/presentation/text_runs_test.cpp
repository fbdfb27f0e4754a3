// Text runs of one paragraph over the real PDF library: shadow and
// overprint classification, bullets, run containers split by links, and
// the word spaces put between runs.
#include <cstring>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/text_run_text.h"
#include "presentation/document_context.h"
#include "presentation/paragraph_info.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

using presentation_test::LoadedPresentationTest;

namespace {

constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

// Works on a single paragraph put together by hand, with no PowerPoint text behind it. Run prints
// text and records it, ClassifyRuns or AddRun does the work, and the results are read from
// contentRecords or from the containers in outputItems.
class TextRunsTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        // An upright 720 x 540 slide filling the page: slide y = 540 - page y.
        s.slideOrientation = 2;
        s.pageScale = 1;
        s.slideBox = FixedRect{0, X(540), X(720), 0};
        s.slideWidth = 720;
        s.slideHeight = 540;
        // Strict structure makes a font for its spaces. The test releases nothing for it directly,
        // so the conversion is given this way to do it.
        s.releaseSpaceFont = [](PDEFont font) { PDERelease(font); };
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      s.cosDoc = PDDocGetCosDoc(s.pdDoc);
                      PDEFontAttrs want{};
                      want.name = AtomFromString("Arial");
                      font_ = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, s.cosDoc);
                  }),
                  0);
        ASSERT_NE(font_, nullptr);
        // Paragraph code reaches the conversion and its options through these globals, and no
        // harvest sets them up here, so they must be in place before any paragraph method runs.
        gParagraphScribex = &s;
        gParagraphOptions = &s.options;
        paragraph_.textShape = &shape_;
        paragraph_.index = 1;
        paragraph_.textDirection = 1;
        // Off by default, so tests about classification and links see their runs unchanged; the
        // word-space tests turn it on.
        paragraph_.wordSpacingWanted = 0;
        SetReadingDirection(&paragraph_.textBounds, 1, 1, 1);
        // Slide y 100 to 160 is page y 440 to 380, so a baseline at 400 lies within the paragraph.
        paragraph_.textBounds.rect = SlideRect{90, 100, 600, 160};
    }
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] {
                      for (PDEText t : texts_) PDERelease(t);
                      for (RunContainerRecord& c : shape_.outputItems) PDERelease(c.element);
                      shape_.outputItems.clear();
                      PDERelease(font_);
                      PDDocClose(scribex_->pdDoc);
                      scribex_->pdDoc = nullptr;
                  }),
                  0);
        // The shadow is a local variable of the test body and no longer exists at this point,
        // while shape_ is destroyed later still. The pointer must not outlive this call.
        shape_.m_shadow = nullptr;
        LoadedPresentationTest::TearDown();
    }

    // A printed run of 12-point Arial with its baseline at (x, y) in page
    // space, recorded for the paragraph; answers its position.
    int Run(const char* text, double x, double y, uint32_t flags = kRunText) {
        // Stands in for the matching step: it fills the fields that the paragraph code reads, and
        // takes the box from the library so that overlap is judged on real glyph extents.
        PDEText element = nullptr;
        FixedRect box{};
        EXPECT_EQ(FolioErrorFrame([&] {
                      element = PDETextCreate();
                      PDEGraphicState gs{};
                      PDEDefaultGState(&gs, sizeof gs);
                      PDETextState ts{kPDETextStateFontSize, 0, 0, 0, X(12), 100, 0};
                      FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, X(x), X(y)};
                      PDETextAdd(element, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(text),
                                 int32_t(std::strlen(text)), font_, &gs, sizeof gs, &ts, sizeof ts, &at, nullptr);
                      PDETextGetBBox(element, kPDETextRun, 0, &box);
                  }),
                  0);
        texts_.push_back(element);
        TextRunRecord record;
        record.element = element;
        record.elementKind = kPDEText;
        record.runIndex = 0;
        record.flags = flags;
        record.pageBox = box;
        record.charCount = int32_t(std::strlen(text));
        record.paragraph = &paragraph_;
        // The paragraph sees the record before it is pushed, so contentRecords does not hold it
        // yet during this call. Keep the two lines in this order.
        paragraph_.AddRunIndex(record);
        shape_.contentRecords.push_back(record);
        return int(shape_.contentRecords.size()) - 1;
    }
    TextRunRecord& Record(int i) { return shape_.contentRecords.at(size_t(i)); }
    double Width(const char* s) {
        // Glyph widths are in thousandths of the font size: a sum of 2000 is 24 points at 12-point
        // type. Tests use this to place a run exactly where the previous one ends.
        return PDEFontSumWidths(font_, reinterpret_cast<const uint8_t*>(s), int32_t(std::strlen(s))) / 1000.0 * 12;
    }
    void AddAll() {
        ASSERT_EQ(FolioErrorFrame([&] {
                      // The second argument is true for the first run only. Later calls build on
                      // the link and container that earlier ones left in the paragraph, so the
                      // runs must be added in order.
                      for (size_t i = 0; i < shape_.contentRecords.size(); ++i) paragraph_.AddRun(int(i), i == 0);
                  }),
                  0);
    }
    std::u16string ContainerText(size_t container, int32_t run) {
        std::u16string text;
        EXPECT_EQ(GetTextRunUnicode(&text, shape_.outputItems.at(container).element, kPDETextRun, run), 0);
        return text;
    }
    int32_t ContainerRuns(size_t container) {
        int32_t n = 0;
        FolioErrorFrame([&] { n = PDETextGetNumRuns(shape_.outputItems.at(container).element); });
        return n;
    }

    PDEFont font_ = nullptr;
    std::vector<PDEText> texts_;
    CTextShape shape_;
    // Keeps the addresses of the shape's two lists, so shape_ must stay declared above it: members
    // are built in the order of their declaration.
    ParagraphInfo paragraph_{&shape_.contentRecords, &shape_.outputItems};
};

TEST_F(TextRunsTest, ShadowCopyIsPrintedFirstAtTheShadowOffset) {
    ShadowRecord shadow;
    // Offsets are in slide space with y downward. An offset of 2 and 2 therefore puts the copy of
    // text at (100, 400) at (102, 398) on the page.
    shadow.offsetX = 2;
    shadow.offsetY = 2;
    shape_.m_shadow = &shadow;
    const int copy = Run("Hello", 102, 398);  // two points right and down
    const int text = Run("Hello", 100, 400);
    const int lone = Run("World", 100, 300);  // no later copy: plain text
    paragraph_.ClassifyRuns();
    EXPECT_EQ(Record(copy).flags, kRunShadowCopy);
    EXPECT_EQ(Record(copy).duplicateCount, -1);
    // The link between the two goes from the later run back to the earlier one. The real text
    // stays ordinary text, while its shadow, printed underneath, gets the special flag.
    EXPECT_EQ(Record(text).duplicateOf, copy);
    EXPECT_EQ(Record(text).flags, kRunText);
    EXPECT_EQ(Record(lone).flags, kRunText) << "a failed shadow guess is looked at again";
}

TEST_F(TextRunsTest, OverprintedCopiesAndBlankness) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        double dx;
        uint32_t firstFlags;
    } cases[] = {
        {"same text twice", "Hello", "Hello", 0, kRunOverprinted},
        {"different text in one place", "Hello", "Hullo", 0, kRunOverprinted},
        {"a blank run over text", "   ", "Hey", 0, kRunText},
        {"boxes apart", "Hello", "Hello", 200, kRunText},
    };
    for (const Case& c : cases) {
        // Both lists are emptied together, since runIndices holds positions in contentRecords and
        // would otherwise point at runs of the previous case.
        shape_.contentRecords.clear();
        paragraph_.runIndices.clear();
        const int a = Run(c.first, 100, 400);
        const int b = Run(c.second, 100 + c.dx, 400);
        paragraph_.ClassifyRuns();
        EXPECT_EQ(Record(a).flags, c.firstFlags) << c.name;
        // When the first run is overprinted the second must name it as its original. In the other
        // cases the two runs stay independent, shown by -1.
        EXPECT_EQ(Record(b).duplicateOf, c.firstFlags == kRunOverprinted ? a : -1) << c.name;
    }
    shape_.contentRecords.clear();
    paragraph_.runIndices.clear();
    Run("ab", 100, 400);
    Run("abc", 100, 400);
    Run("abcd", 100, 400);
    // The shorter text decides: "ab" has two characters and gets the lower threshold, while "abc"
    // against "abcd" already has three and gets the higher one.
    EXPECT_EQ(paragraph_.OverlapThreshold(0, 1), 70) << "fewer than three characters";
    EXPECT_EQ(paragraph_.OverlapThreshold(1, 2), 80);
}

TEST_F(TextRunsTest, RunOverTheBulletAreaIsALabel) {
    paragraph_.kind = 1;
    SetReadingDirection(&paragraph_.bulletArea, 1, 1, 1);
    // In page space this is y 420 to 395. The run at x = 95 starts inside the area, and the one at
    // x = 115 starts past its right edge at 110, though both share a baseline.
    paragraph_.bulletArea.rect = SlideRect{90, 120, 110, 145};  // slide y = 540 - page y
    const int bullet = Run("o", 95, 400);
    const int text = Run("Item", 115, 400);
    paragraph_.ClassifyRuns();
    EXPECT_EQ(Record(bullet).flags, kRunBullet);
    EXPECT_EQ(Record(text).flags, kRunText);
}

TEST_F(TextRunsTest, LinkRunsShareContainersAsTheVersionDecides) {
    // Link A over the first and third runs' boxes: A, plain, A.
    auto* link = new TextLinkRecord;
    // Covers page y 415 to 395 and so both runs on baseline 400. The plain run at 350 is slide y
    // 190 and lies outside. The second link covers page y 315 to 295, for the run at 300 further
    // down.
    link->slideRect = SlideRect{99, 125, 160, 145};
    paragraph_.links.push_back(link);
    auto* other = new TextLinkRecord;
    other->slideRect = SlideRect{99, 225, 160, 245};
    paragraph_.links.push_back(other);
    struct Case {
        int version;
        size_t containers;
    } cases[] = {{16, 2}, {11, 1}};
    // For version 16 the third run goes back into the link's container, past the plain one: two
    // containers, with two runs in the link's. For version 11 all three runs share one container,
    // which still carries the link of its first run.
    for (const Case& c : cases) {
        scribex_->pptMajorVersion = c.version;
        shape_.contentRecords.clear();
        paragraph_.runIndices.clear();
        paragraph_.currentLink = nullptr;
        // AddRun carries on from these two fields. The containers of the previous case are
        // released just below, so a pointer to one of them must not be left behind.
        paragraph_.currentContainer = nullptr;
        FolioErrorFrame([&] {
            for (RunContainerRecord& r : shape_.outputItems) PDERelease(r.element);
        });
        shape_.outputItems.clear();
        Run("link", 100, 400);
        Run("plain", 100, 350);
        Run("link", 130, 400);
        AddAll();
        ASSERT_EQ(shape_.outputItems.size(), c.containers) << "PowerPoint " << c.version;
        EXPECT_EQ(shape_.outputItems[0].link, link);
        EXPECT_EQ(shape_.outputItems[0].flags & kRunLinkText, kRunLinkText);
        EXPECT_EQ(Record(0).flags, kRunText) << "the record keeps its own flags";
        EXPECT_EQ(ContainerRuns(0), c.version >= 12 ? 2 : 3);
    }

    // A run of another link starts a container of its own.
    shape_.contentRecords.clear();
    paragraph_.runIndices.clear();
    // Only the link is reset; the container of the last case stays current. The new container
    // asserted below is therefore due to the link and not to a lack of somewhere to put the run.
    paragraph_.currentLink = nullptr;
    Run("other", 100, 300);
    const size_t before = shape_.outputItems.size();
    ASSERT_EQ(FolioErrorFrame([&] { paragraph_.AddRun(0, false); }), 0);
    ASSERT_EQ(shape_.outputItems.size(), before + 1);
    EXPECT_EQ(shape_.outputItems.back().link, other);
}

TEST_F(TextRunsTest, WordSpaceJoinsRunsPositionedApartBeforePowerPoint12) {
    scribex_->pptMajorVersion = 11;
    paragraph_.wordSpacingWanted = 1;
    Run("Hello", 100, 400);
    // Starts 10 points after the end of "Hello", far more than the roughly 3.3 points of an Arial
    // space at this size.
    Run("World", 100 + Width("Hello") + 10, 400);
    AddAll();
    ASSERT_EQ(shape_.outputItems.size(), 1u);
    ASSERT_EQ(ContainerRuns(0), 2);
    EXPECT_EQ(ContainerText(0, 0), u"Hello ") << "a WinAnsi, unsubsetted font takes the space byte";
    EXPECT_EQ(ContainerText(0, 1), u"World");
}

TEST_F(TextRunsTest, StrictStructureAddsASpaceRunInTimes) {
    scribex_->pptMajorVersion = 11;
    scribex_->options.strictStructure = 1;
    paragraph_.wordSpacingWanted = 1;
    Run("Hello", 100, 400);
    Run("World", 100 + Width("Hello") + 10, 400);
    AddAll();
    // The space is a run of its own between the words, so neither printed run is altered, unlike
    // the case without strict structure, where the space is added to the end of the first run.
    ASSERT_EQ(ContainerRuns(0), 3);
    EXPECT_EQ(ContainerText(0, 0), u"Hello");
    EXPECT_EQ(ContainerText(0, 1), u" ");
    EXPECT_EQ(ContainerText(0, 2), u"World");
    ASSERT_NE(scribex_->spaceFont, nullptr);
    EXPECT_EQ(scribex_->spaceFontAllowed, 0) << "made once per conversion";
}

TEST_F(TextRunsTest, CloseRunsOnOneLineGetNoSpace) {
    scribex_->pptMajorVersion = 11;
    paragraph_.wordSpacingWanted = 1;
    Run("Hel", 100, 400);
    // Starts where "Hel" ends, so the gap is nothing. Word spacing is wanted here, which shows
    // that the distance is checked too; otherwise one word would be split in two.
    Run("lo", 100 + Width("Hel"), 400);
    AddAll();
    ASSERT_EQ(ContainerRuns(0), 2);
    EXPECT_EQ(ContainerText(0, 0), u"Hel");
}

TEST_F(TextRunsTest, NoWordSpacesFromPowerPoint12On) {
    Run("Hello", 100, 400);
    Run("World", 100 + Width("Hello") + 10, 400);
    // The gap is the same 10 points that get a space when this field is 1, so the field alone
    // suppresses it.
    paragraph_.wordSpacingWanted = 0;
    AddAll();
    EXPECT_EQ(ContainerText(0, 0), u"Hello");
}

}  // namespace
