// Paragraph records against the platform's PowerPoint: reading frames,
// records read from a deck's text box, bullet colours, script runs and the
// queries of the run assignment.
#include <algorithm>

#include "deck_fixture.h"
#include "powerpoint/om/host.h"
#include "presentation/document_context.h"
#include "presentation/paragraph_info.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "text_deck.h"

namespace fs = std::filesystem;
using presentation_test::PresentationTest;

namespace {

// The text box of the deck: bulleted, plain with raised and lowered
// characters, blank, a bulleted one whose bullet has its own colour, and
// one whose first line ends in a space before a line break.
const char* kTextBox =
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>)"
    R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="4572000" cy="2743200"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>)"
    R"(<a:p><a:pPr marL="342900" indent="-342900"><a:buChar char="&#8226;"/></a:pPr><a:r><a:rPr lang="en-US" sz="1800">)"
    R"(<a:solidFill><a:srgbClr val="302010"/></a:solidFill></a:rPr><a:t>Bulleted item</a:t></a:r></a:p>)"
    R"(<a:p><a:pPr><a:buNone/></a:pPr><a:r><a:rPr sz="1800"/><a:t>E=mc</a:t></a:r>)"
    R"(<a:r><a:rPr sz="1800" baseline="30000"/><a:t>2</a:t></a:r><a:r><a:rPr sz="1800" baseline="25000"/><a:t>3</a:t></a:r>)"
    R"(<a:r><a:rPr sz="1800" baseline="-25000"/><a:t>i</a:t></a:r><a:r><a:rPr sz="1800"/><a:t>!</a:t></a:r></a:p>)"
    R"(<a:p><a:pPr><a:buNone/></a:pPr><a:r><a:rPr sz="1800"/><a:t>&#9;&#160;</a:t></a:r></a:p>)"
    R"(<a:p><a:pPr marL="742950" lvl="1" indent="-285750"><a:buClr><a:srgbClr val="0000FF"/></a:buClr><a:buChar char="-"/></a:pPr>)"
    R"(<a:r><a:rPr sz="1800"><a:solidFill><a:srgbClr val="302010"/></a:solidFill></a:rPr><a:t>Own colour</a:t></a:r></a:p>)"
    R"(<a:p><a:pPr><a:buNone/></a:pPr><a:r><a:rPr sz="1800"/><a:t>Line ends with a space </a:t></a:r><a:br><a:rPr sz="1800"/></a:br>)"
    R"(<a:r><a:rPr sz="1800"/><a:t>next</a:t></a:r></a:p>)"
    R"(</p:txBody></p:sp>)";

// Every test gets a freshly opened deck with the text box above as its single shape, and a shape_
// filled by hand instead of by the conversion. Paragraph records come into being when a test calls
// HarvestParagraphs or PrepareStructure, so Paragraph(i) can be used after that and not before.
class ParagraphInfoTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        start_conversion("basic");
        // The fixture's hold on the basic deck is dropped before the text deck is opened. The
        // pointer in the conversion is counted by hand: the old deck is released before the
        // pointer is overwritten, and the new one gets its own AddRef, as the fixture and the
        // conversion each hold it.
        presentation_ = nullptr;
        presentation_ = text_deck::open(kTextBox);
        scribex_->presentation->Release();
        scribex_->presentation = presentation_;
        scribex_->presentation->AddRef();
        pptShape_ = slide(1)->GetShapes()->Item(_variant_t(1L));
        shape_.m_pptShape = pptShape_;
        shape_.textFrame = pptShape_->GetTextFrame();
        shape_.textRange = shape_.textFrame->GetTextRange();
        // These are the box's measures in points, at 12700 EMU to the point: offset 914400 is 72,
        // width 4572000 is 360 and height 2743200 is 216, so the right edge is 72 + 360 = 432 and
        // the bottom 72 + 216 = 288. They must change together with the markup.
        shape_.m_bounds = SlideRect{72, 72, 432, 288};
    }
    void TearDown() override {
        // shape_ is a member and outlives TearDown, so its PowerPoint references are dropped by
        // hand before the base class ends the test's presentation. Other tests that hang pointers
        // on shape_ have to clear them as well.
        shape_.textRange = nullptr;
        shape_.textFrame = nullptr;
        shape_.m_pptShape = nullptr;
        pptShape_ = nullptr;
        PresentationTest::TearDown();
    }
    // Counts from zero, while the record's own index counts from one: Paragraph(0).index is 1. A
    // paragraph that was not harvested makes at() throw instead of reading past the end.
    ParagraphInfo& Paragraph(size_t i) { return *shape_.paragraphs.at(i); }

    PowerPoint::ShapePtr pptShape_;
    CTextShape shape_;
};

TEST(ReadingFrame, EdgesFollowOrientationDirectionAndPhysicalOrder) {
    // Edges: 0 left, 1 top, 2 right, 3 bottom; signs in edge order.
    struct Case {
        const char* name;
        int orientation, direction, keep;
        int inlineStart, inlineEnd, physicalStart, physicalEnd, blockStart, blockEnd;
        // The signs stand in the order inline start and end, physical start and end, block start
        // and end. Each points out of the rectangle: -1 for left or top, 1 for right or bottom. In
        // the vertical frame the block runs from right (2) to left (0), hence 1, -1 at the end.
        int signs[6];
    } cases[] = {
        {"horizontal, left to right", 1, 1, 1, 0, 2, 0, 2, 1, 3, {-1, 1, -1, 1, -1, 1}},
        {"right to left keeps physical order", 1, 2, 1, 2, 0, 0, 2, 1, 3, {1, -1, -1, 1, -1, 1}},
        {"right to left in reading order", 1, 2, 0, 2, 0, 2, 0, 1, 3, {1, -1, 1, -1, -1, 1}},
        {"vertical frame", 5, 1, 1, 1, 3, 1, 3, 2, 0, {-1, 1, -1, 1, 1, -1}},
    };
    for (const Case& c : cases) {
        ReadingFrame f;
        f.rect = SlideRect{1, 2, 3, 4};
        // The keep argument decides the two right-to-left rows. With 1 the physical edges stay
        // left to right (0, 2) although the inline edges are swapped; with 0 they follow the
        // inline edges (2, 0).
        SetReadingDirection(&f, c.orientation, c.direction, c.keep);
        EXPECT_EQ(f.inlineStart, c.inlineStart) << c.name;
        EXPECT_EQ(f.inlineEnd, c.inlineEnd) << c.name;
        EXPECT_EQ(f.physicalStart, c.physicalStart) << c.name;
        EXPECT_EQ(f.physicalEnd, c.physicalEnd) << c.name;
        EXPECT_EQ(f.blockStart, c.blockStart) << c.name;
        EXPECT_EQ(f.blockEnd, c.blockEnd) << c.name;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(f.signs[k], c.signs[k]) << c.name << " sign " << k;
        EXPECT_EQ(f.reserved, 0) << c.name;
        EXPECT_EQ(f.rect.right, 3) << c.name << ": the rectangle stays";
    }
}

TEST_F(ParagraphInfoTest, HarvestReadsOneRecordPerParagraph) {
    // Two different offsets, so that a mix-up of the axes would show: the text bounds below must
    // lie 10 further right and 20 further down than PowerPoint reports them.
    shape_.parentOffsetX = 10;
    shape_.parentOffsetY = 20;
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    ASSERT_EQ(shape_.paragraphs.size(), 5u);
    EXPECT_EQ(shape_.HarvestParagraphs(), 0);
    EXPECT_EQ(shape_.paragraphs.size(), 5u) << "harvested once";

    EXPECT_EQ(Paragraph(0).kind, 1);
    EXPECT_EQ(Paragraph(0).index, 1);
    // start counts characters from zero over the whole text. "Bulleted item" has 13 characters and
    // its paragraph mark is one more, so the second paragraph starts at 14.
    EXPECT_EQ(Paragraph(0).start, 0);
    EXPECT_EQ(Paragraph(1).kind, 0) << "no bullet";
    EXPECT_EQ(Paragraph(1).start, 14) << "after \"Bulleted item\" and its paragraph mark";
    EXPECT_EQ(Paragraph(3).kind, 1);
    EXPECT_GT(Paragraph(3).indentLevel, Paragraph(0).indentLevel);

    // Bounds carry the offset; a list item's frame reaches back to the
    // shape's edge, where its bullet prints.
    PowerPoint::TextRangePtr first = shape_.textRange->Paragraphs(1, 1);
    const ParagraphInfo& item = Paragraph(0);
    EXPECT_FLOAT_EQ(item.textBounds.rect.left, first->GetBoundLeft() + 10);
    EXPECT_FLOAT_EQ(item.textBounds.rect.top, first->GetBoundTop() + 20);
    // The 72 is m_bounds.left as the fixture set it, without the parent offset of 10 that the text
    // bounds carry. The bullet area is the strip between that edge and the left edge of the text,
    // so it shares one edge with each.
    EXPECT_FLOAT_EQ(item.paragraphFrame.rect.left, 72);
    EXPECT_FLOAT_EQ(item.paragraphFrame.rect.right, item.textBounds.rect.right);
    EXPECT_FLOAT_EQ(item.bulletArea.rect.left, 72);
    EXPECT_FLOAT_EQ(item.bulletArea.rect.right, item.textBounds.rect.left);
    EXPECT_FLOAT_EQ(Paragraph(1).paragraphFrame.rect.left, Paragraph(1).textBounds.rect.left)
        << "a plain paragraph keeps its bounds";
    EXPECT_EQ(item.wordSpacingWanted, 0) << "PowerPoint 16 positions its own spaces";
}

TEST_F(ParagraphInfoTest, TurnedBoxOnThePrintRouteIsOneRecordForTheWholeText) {
    // Just the field of the record is turned; the shape in PowerPoint stays upright. The field
    // alone therefore decides that the text becomes one record, whose index of -1 marks it as
    // standing for no single paragraph.
    shape_.m_rotation = 30;
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    ASSERT_EQ(shape_.paragraphs.size(), 1u);
    EXPECT_EQ(Paragraph(0).index, -1);
    EXPECT_EQ(Paragraph(0).kind, 0) << "the whole text is no list item";

    // A second shape is needed because a filled list of paragraphs is not harvested again. It
    // borrows the same PowerPoint objects and the same rotation, so the route is what makes the
    // difference between one record and five. It gets no bounds, and nothing but the count is
    // checked.
    CTextShape emf;
    emf.m_pptShape = pptShape_;
    emf.textFrame = shape_.textFrame;
    emf.textRange = shape_.textRange;
    emf.m_rotation = 30;
    scribex_->options.conversionRoute = 1;
    ASSERT_EQ(emf.HarvestParagraphs(), 0);
    EXPECT_EQ(emf.paragraphs.size(), 5u) << "the engine tags each paragraph";
}

TEST_F(ParagraphInfoTest, WordSpacingOnlyBeforePowerPoint12AndUnturned) {
    // The version is read from the conversion, so setting it here takes the path for older
    // versions whichever PowerPoint is running.
    scribex_->pptMajorVersion = 11;
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    EXPECT_EQ(Paragraph(0).wordSpacingWanted, 1);
    // The record is filled directly through Init, since a second harvest would return the records
    // made before the rotation was set. Init gets the paragraph's range and its index counted from
    // one.
    ParagraphInfo turned(&shape_.contentRecords, &shape_.outputItems);
    shape_.m_rotation = 90;
    turned.Init(&shape_, shape_.textRange->Paragraphs(1, 1), 1, scribex_.get(), &scribex_->options);
    EXPECT_EQ(turned.wordSpacingWanted, 0);
}

TEST_F(ParagraphInfoTest, PowerPoint11FrameReachesOverASpaceAtTheLineEnd) {
    scribex_->pptMajorVersion = 11;
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    const ParagraphInfo& p = Paragraph(4);
    PowerPoint::TextRangePtr line = p.textRange->Lines(1, 1);
    const _bstr_t text = line->GetText();
    long n = long(text.length());
    // Takes the line break (11) and the paragraph mark (13) off the end, so that n is the
    // position, counted from one, of the last real character. The first line has 23 characters and
    // a break: n goes from 24 to 23, text[22] is the space, and Characters(23, 1) names the same
    // space.
    while (n > 0 &&
           (static_cast<const char16_t*>(text)[n - 1] == 11 || static_cast<const char16_t*>(text)[n - 1] == 13))
        --n;
    ASSERT_GT(n, 0);
    ASSERT_EQ(static_cast<const char16_t*>(text)[n - 1], u' ');
    SlideRect space{};
    GetTextRangeBounds(&space, line->Characters(n, 1), 0, 0);
    // The larger of the two edges is expected because the bounds of a line may or may not take in
    // a space at its end. The frame must cover the space in either case and must not shrink below
    // the text.
    EXPECT_FLOAT_EQ(p.paragraphFrame.rect.right, std::max(p.textBounds.rect.right, space.right));
    EXPECT_GE(p.paragraphFrame.rect.right, p.textBounds.rect.right);
}

TEST_F(ParagraphInfoTest, ShadowWidensTheParagraphFrameTowardsItsOffset) {
    ShadowRecord shadow;
    // One negative and one positive offset, so that each axis moves a different side: -3 pushes
    // out the left edge and 4 the bottom, while right and top stay. A plain paragraph is used
    // because its frame otherwise equals its text bounds; a list item's left edge would hide the
    // change.
    shadow.offsetX = -3;
    shadow.offsetY = 4;
    shape_.m_shadow = &shadow;
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    const ParagraphInfo& p = Paragraph(1);
    EXPECT_FLOAT_EQ(p.paragraphFrame.rect.left, p.textBounds.rect.left - 3);
    EXPECT_FLOAT_EQ(p.paragraphFrame.rect.right, p.textBounds.rect.right);
    EXPECT_FLOAT_EQ(p.paragraphFrame.rect.top, p.textBounds.rect.top);
    EXPECT_FLOAT_EQ(p.paragraphFrame.rect.bottom, p.textBounds.rect.bottom + 4);
    // The shadow lives in this test while shape_ belongs to the fixture, so the pointer is taken
    // back before the record goes.
    shape_.m_shadow = nullptr;
}

TEST_F(ParagraphInfoTest, BulletLikeItsTextChangesByOneStepOfRed) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    PowerPoint::BulletFormatPtr bullet = Paragraph(0).paragraphFormat->GetBullet();
    const long before = bullet->GetFont()->GetColor()->GetRGB();
    // Precondition of the case: a bullet without a colour of its own reports the colour of its
    // text. Were the two different already, there would be nothing to change and the branch below
    // would test nothing.
    ASSERT_EQ(before, Paragraph(0).textRange->Characters(1, 1)->GetFont()->GetColor()->GetRGB());

    int changed = -1;
    const int rc = Paragraph(0).DistinguishBulletColour(&changed);
    const long after = bullet->GetFont()->GetColor()->GetRGB();
    if (rc == 0) {
        EXPECT_EQ(changed, 1);
        // Red is the lowest byte of the colour value, so a step of one changes red alone. The
        // text's red is 0x30, or 48, and becomes 49. Above 127 the step goes down, which keeps 255
        // from carrying over into green.
        EXPECT_EQ(after, (before & 0xFF) > 127 ? before - 1 : before + 1);
    } else {
        // A bullet colour PowerPoint refuses to change is reported, not
        // remembered as changed.
        EXPECT_EQ(rc, -11);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(after, before);
    }

    // Set to -1 again so that the zeros below are known to be written by the call. A bullet that
    // differs from its text returns 0 with nothing changed, while a paragraph without a bullet
    // returns 1.
    changed = -1;
    EXPECT_EQ(Paragraph(3).DistinguishBulletColour(&changed), 0) << "its own colour";
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Paragraph(1).DistinguishBulletColour(&changed), 1) << "not a list item";
    EXPECT_EQ(changed, 0);
}

TEST_F(ParagraphInfoTest, PrepareStructureRemembersAChangedBullet) {
    uint32_t flags = 0;
    // PrepareStructure harvests the paragraphs itself, and it also collects the script runs, which
    // is why the second paragraph has its three runs without a call to CollectScriptRuns.
    ASSERT_EQ(shape_.PrepareStructure(&flags), 0);
    int changed = 0;
    Paragraph(0).DistinguishBulletColour(&changed);
    EXPECT_EQ(shape_.bulletColourChanged, shape_.hasListBullets);
    EXPECT_EQ(Paragraph(1).scriptRuns.size(), 3u);

    // The footer has its two type fields and no PowerPoint objects, so it has to be recognised by
    // those fields before any text is asked for.
    CTextShape footer;
    footer.m_shapeType = 14;
    footer.m_placeholderType = 15;
    EXPECT_EQ(footer.PrepareStructure(&flags), 0);
    EXPECT_TRUE(footer.paragraphs.empty()) << "a footer gets no paragraphs";
}

TEST_F(ParagraphInfoTest, ScriptRunsSplitAtKindAndBaselineOffset) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    ParagraphInfo& p = Paragraph(1);
    ASSERT_EQ(p.CollectScriptRuns(), 0);
    ASSERT_EQ(p.scriptRuns.size(), 3u);
    struct Want {
        int kind, first, count;
        float offset;
    } want[] = {{1, 5, 1, 0.30f}, {1, 6, 1, 0.25f}, {2, 7, 1, -0.25f}};
    for (size_t i = 0; i < 3; ++i) {
        const ScriptRun& run = *p.scriptRuns[i];
        EXPECT_EQ(run.kind, want[i].kind) << i;
        EXPECT_EQ(run.firstChar, want[i].first) << i;
        EXPECT_EQ(run.count, want[i].count) << i;
        EXPECT_NEAR(run.baselineOffset, want[i].offset, 1e-4) << i;
        // The shift is the font size times the offset: 18 * 0.30 = 5.4, 18 * 0.25 = 4.5 and 18 *
        // -0.25 = -4.5 points. As y grows downwards, subtracting it moves a raised run up and a
        // lowered one down.
        EXPECT_NEAR(run.shift, 18 * want[i].offset, 1e-3) << i;
        // A raised run's frame moves up by its shift, a lowered one down.
        SlideRect plain{};
        GetTextRangeBounds(&plain, p.textRange->Characters(run.firstChar, run.count), 0, 0);
        EXPECT_NEAR(run.frame.rect.top, plain.top - run.shift, 1e-3) << i;
        EXPECT_NEAR(run.frame.rect.bottom, plain.bottom - run.shift, 1e-3) << i;
    }

    // The mask 0x50000 covers the bits 0x10000 and 0x40000. One of them is set beforehand here and
    // the other in the link case, so both are seen to be cleared. A miss must leave the flags
    // exactly as they were.
    uint32_t flags = kRunText | 0x40000;
    EXPECT_TRUE(p.MarkScriptRun(p.scriptRuns[0]->frame.rect, &flags));
    EXPECT_EQ(flags & 0x50000u, 0u);
    EXPECT_EQ(flags & kRunScriptOrLink, kRunScriptOrLink);
    flags = kRunText;
    EXPECT_FALSE(p.MarkScriptRun(SlideRect{600, 600, 610, 610}, &flags));
    EXPECT_EQ(flags, kRunText);

    // A run over a link piece is marked the same way; a piece not yet placed
    // matches nothing.
    ParagraphInfo linked(&shape_.contentRecords, &shape_.outputItems);
    auto* piece = new TextLinkRecord;
    piece->slideRect = SlideRect{100, 100, 200, 120};
    // The piece without a rectangle comes first, so the search has to go on past it to find the
    // placed one.
    linked.links.push_back(new TextLinkRecord);
    linked.links.push_back(piece);
    flags = kRunText | 0x10000;
    EXPECT_TRUE(linked.HitsLinkRect(SlideRect{110, 100, 190, 120}, &flags));
    EXPECT_EQ(flags & 0x50000u, 0u);
    EXPECT_EQ(flags & kRunScriptOrLink, kRunScriptOrLink);
    flags = kRunText;
    // This run overlaps the link by 10 of its 70 points, from 190 to 200, and that is no hit; the
    // run from 110 to 190 lies wholly inside. A mere touch is not enough.
    EXPECT_FALSE(linked.HitsLinkRect(SlideRect{190, 100, 260, 120}, &flags));
    EXPECT_EQ(flags, kRunText);
}

TEST_F(ParagraphInfoTest, BlankTextIsOnlySpacesTabsAndNoBreakSpaces) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    EXPECT_TRUE(Paragraph(2).IsBlank()) << "a tab and a no-break space";
    EXPECT_FALSE(Paragraph(0).IsBlank());
    // A record that was not given a range by Init counts as blank instead of raising an error.
    ParagraphInfo empty(&shape_.contentRecords, &shape_.outputItems);
    EXPECT_TRUE(empty.IsBlank());
    EXPECT_EQ(shape_.IsBlank(), 0);
}

TEST_F(ParagraphInfoTest, BulletAreaAnswersOnlyForListItems) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    const SlideRect bullet = Paragraph(0).bulletArea.rect;
    EXPECT_TRUE(Paragraph(0).IsInBulletArea(bullet));
    EXPECT_FALSE(Paragraph(0).IsInBulletArea(Paragraph(1).textBounds.rect));
    // The same rectangle that hit for the first paragraph is refused here, so the kind of the
    // paragraph decides before the geometry does.
    EXPECT_FALSE(Paragraph(1).IsInBulletArea(bullet)) << "not a list item";
}

TEST_F(ParagraphInfoTest, RunIndexNamesTheRecordAboutToBeAppended) {
    ParagraphInfo p(&shape_.contentRecords, &shape_.outputItems);
    // AddRunIndex takes the present size of contentRecords as the index, so it must be called
    // before the record is appended. With three records the first run gets 3; appending it and one
    // foreign record makes five, and the next gets 5. localIndex goes on counting 0, 1 within the
    // paragraph.
    shape_.contentRecords.resize(3);
    TextRunRecord a, b;
    EXPECT_EQ(p.AddRunIndex(a), 0);
    shape_.contentRecords.push_back(a);
    shape_.contentRecords.resize(5);
    EXPECT_EQ(p.AddRunIndex(b), 0);
    EXPECT_EQ(a.localIndex, 0);
    EXPECT_EQ(b.localIndex, 1);
    EXPECT_EQ(p.runIndices, (std::vector<int32_t>{3, 5}));
}

TEST_F(ParagraphInfoTest, ParagraphPointersEndWithTheLastContextHolder) {
    // The fixture holds the conversion's context as a slide would; one more
    // holder comes and goes.
    DocumentContext* other = nullptr;
    ASSERT_EQ(AcquireDocumentContext(&other, scribex_.get(), &scribex_->options), 0);
    // Harvesting sets the two global pointers. They belong to the conversion's context and not to
    // a paragraph, so they must last until the last holder lets go and be null from then on.
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    EXPECT_EQ(gParagraphScribex, scribex_.get());
    EXPECT_EQ(gParagraphOptions, &scribex_->options);
    ReleaseDocumentContext(other);
    EXPECT_EQ(gParagraphScribex, scribex_.get()) << "one holder left";
    ReleaseDocumentContext(context_);
    // The holder has just been released, so the fixture must not keep a pointer to it.
    context_ = nullptr;
    EXPECT_EQ(gParagraphScribex, nullptr);
    EXPECT_EQ(gParagraphOptions, nullptr);
}

TEST_F(ParagraphInfoTest, NullRangeRaisesPointerError) {
    ParagraphInfo p(&shape_.contentRecords, &shape_.outputItems);
    try {
        // Using a null COM smart pointer raises _com_error with E_POINTER. Init lets that error
        // through to its caller instead of turning it into a return code.
        p.Init(&shape_, nullptr, 1, scribex_.get(), &scribex_->options);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

}  // namespace
