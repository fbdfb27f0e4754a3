/*
 * Checks the marker lines, short strokes at the slide's top left corner that tell which page
 * content belongs to which shape. The MarkerPathTest cases build a page content by hand and let
 * shapes claim parts of it; the claims share a running index in owner_, so the order of the
 * AttributeContent calls matters. The MarkerPlacementTest cases cover the other end, where the
 * lines are inserted into a slide and must sit at the right z-order position. The plain tests
 * between them check the rectangle comparisons and the z-order moves on their own.
 */
#include "presentation/marker_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "pdf/folio_tables.h"
#include "presentation/master.h"
#include "presentation/shape.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::LoadedPresentationTest;
using presentation_test::PresentationTest;

constexpr float kPageHeight = 540.0f;
constexpr uint32_t kBlack = 0x000000;

// Converts to 16.16 fixed point, so 1.0 becomes 65536. The cast cuts off any remaining fraction.
Fixed X(double v) { return static_cast<Fixed>(v * 65536.0); }

// A stroked two-point path between slide points on an upright page whose
// slide box is the page (scale 1), drawn in an RGB colour (0x00BBGGRR).
PDEElement MakeLine(float x0, float y0, float x1, float y1, uint32_t rgb) {
    // The caller owns the returned path: SetContent gives up that reference after adding it, and
    // tests that use a single line release it themselves.
    PDEPath path = PDEPathCreate();
    // Each operator is followed by its point. Slide y runs down and page y up, so slide y 0
    // becomes page y 540. The size passed on is in bytes, not entries.
    int32_t data[6] = {kPDEMoveTo, X(x0), X(kPageHeight - y0), kPDELineTo, X(x1), X(kPageHeight - y1)};
    PDEPathSetData(path, data, sizeof data);
    PDEPathSetPaintOp(path, kPDEStroke);
    PDEGraphicState gs{};
    // Reads the current state first, so that setting it back changes the stroke colour and nothing
    // else.
    PDEElementGetGState(path, &gs, sizeof gs);
    PDEColorSpace rgbSpace = PDEColorSpaceCreateFromName(AtomFromString("DeviceRGB"));
    gs.strokeColor.space = rgbSpace;
    gs.strokeColor.value.count = 3;
    // Red is the low byte: 0x0000FF gives the components 1, 0, 0.
    gs.strokeColor.value.comps[0] = X((rgb & 0xFF) / 255.0);
    gs.strokeColor.value.comps[1] = X(((rgb >> 8) & 0xFF) / 255.0);
    gs.strokeColor.value.comps[2] = X(((rgb >> 16) & 0xFF) / 255.0);
    PDEElementSetGState(path, &gs, sizeof gs);
    // gs refers to the colour space until the state is set, so the release has to come after that.
    PDERelease(rgbSpace);
    return path;
}

// The kinds differ in shape as well as colour: an end marker runs 36 points down, a begin marker
// 36 points across and a master marker 72 points across.
PDEElement Marker(int kind) {
    if (kind == kMarkerEnd) return MakeLine(0, 0, 0, 36, MarkerLineColor(kMarkerEnd));
    return MakeLine(0, 0, kind == kMarkerMaster ? 72.0f : 36.0f, 0, MarkerLineColor(kind));
}

// A piece of ordinary content: a black line away from the origin.
PDEElement Content(float y) { return MakeLine(100, y, 200, y, kBlack); }

class MarkerPathTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        owner_.slideOrientation = 2;
        // At scale 1 with the slide box covering the page, slide points and page points differ
        // only in the direction of y.
        owner_.pageScale = 1.0f;
        owner_.markerScale = 1.0f;
        owner_.slideBox = FixedRect{0, X(kPageHeight), X(720), 0};
        owner_.slideWidth = 720;
        owner_.slideHeight = kPageHeight;
        owner_.pptMajorVersion = 16;
        // Code that reads the globals then sees the same settings that the tests change in owner_.
        gScribex = &owner_;
        gScribexOptions = &owner_.options;
    }
    void TearDown() override {
        // Tests that check single lines never call SetContent, so the content can be null here.
        if (owner_.pageContent) PDERelease(owner_.pageContent);
        owner_.pageContent = nullptr;
        LoadedPresentationTest::TearDown();
    }
    // The page content: the elements in order; the running index at 0.
    void SetContent(const std::vector<PDEElement>& elements) {
        owner_.pageContent = PDEContentCreate();
        for (PDEElement e : elements) {
            PDEContentAddElem(owner_.pageContent, FOLIO_AFTER_LAST, e);
            // The content keeps its own reference, which makes it the sole owner. An element
            // removed as a marker must not be used by the test afterwards.
            PDERelease(e);
        }
        owner_.contentIndex = 0;
        owner_.contentCount = PDEContentGetNumElems(owner_.pageContent);
    }
    // Asks the content itself, so that the tests can hold contentCount against it.
    int Count() { return PDEContentGetNumElems(owner_.pageContent); }
    CScribex owner_;
};

// Start, direction, length and colour must all fit. A line from (1, 2) to (37, 1.5) passes with
// its half point of tilt. One from (5, 0) to (41, 0) has the right length but starts too far out.
// The diagonal to (25.5, 25.5) is about 36.06 long, so its direction alone rules it out.
TEST_F(MarkerPathTest, RecognisesMarkersByGeometryAndColour) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        uint32_t rgb;
        int version;
        int kind;  // 0: no marker
    } cases[] = {
        {"begin, slightly off the axes", 1, 2, 37, 1.5f, MarkerLineColor(kMarkerBegin), 11, kMarkerBegin},
        {"begin, bounding box", 1, 2, 37, 2, MarkerLineColor(kMarkerBegin), 16, kMarkerBegin},
        {"end", 0, 0, 0, 35, MarkerLineColor(kMarkerEnd), 11, kMarkerEnd},
        {"master", 0, 0, 72, 0, MarkerLineColor(kMarkerMaster), 11, kMarkerMaster},
        {"start too far from the origin", 5, 0, 41, 0, MarkerLineColor(kMarkerBegin), 11, 0},
        {"diagonal", 0, 0, 25.5f, 25.5f, MarkerLineColor(kMarkerBegin), 11, 0},
        {"too long for a begin marker", 0, 0, 50, 0, MarkerLineColor(kMarkerBegin), 11, 0},
        {"a user's black line at the corner", 0, 0, 36, 0, kBlack, 11, 0},
        {"a user's white line at the corner", 0, 0, 36, 0, 0xFFFFFF, 16, 0},
        {"begin geometry in the end marker's colour", 0, 0, 36, 0, MarkerLineColor(kMarkerEnd), 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner_.pptMajorVersion = c.version;
        PDEElement e = MakeLine(c.x0, c.y0, c.x1, c.y1, c.rgb);
        // Starting from -1 shows that a refused line sets the kind to 0 and does not just leave it
        // untouched.
        int kind = -1;
        EXPECT_EQ(IsMarkerPath(e, &owner_, &kind), c.kind ? 0 : -13);
        EXPECT_EQ(kind, c.kind);
        PDERelease(e);
    }
}

// The tolerance grows as the marker scale shrinks: a drop of 4.9 points over the line's length is
// accepted at scale 0.25 and refused at 1.
TEST_F(MarkerPathTest, SmallPagesWidenTheAxisTolerance) {
    owner_.markerScale = 0.25f;
    PDEElement e = MakeLine(0, 0, 36, 4.9f, MarkerLineColor(kMarkerBegin));
    int kind = 0;
    EXPECT_EQ(IsMarkerPath(e, &owner_, &kind), 0);
    owner_.markerScale = 1.0f;
    EXPECT_EQ(IsMarkerPath(e, &owner_, &kind), -13);
    PDERelease(e);
}

TEST_F(MarkerPathTest, ShapesClaimTheContentBetweenTheirMarkersAndNoMarkerIsLeft) {
    CSlide slide;
    CShape a, b, c;
    a.m_container = b.m_container = c.m_container = &slide;
    // x0 [end, stray] [begin A] a1 a2 [begin B] b1 [end B] x1 [begin C] [begin] ...
    SetContent({Content(10), Marker(kMarkerEnd), Marker(kMarkerBegin), Content(20), Content(30), Marker(kMarkerBegin),
                Content(40), Marker(kMarkerEnd), Content(50), Marker(kMarkerBegin), Marker(kMarkerBegin), Content(60)});

    // The stray end marker and A's begin marker are removed, which puts a1 and a2 at 1 and 2
    // behind x0. A has no end marker; B's begin marker ends its content.
    a.AttributeContent();
    ASSERT_EQ(a.m_contentElements.size(), 2u);
    EXPECT_EQ(a.m_firstContentIndex, 1);
    EXPECT_EQ(a.m_lastContentIndex, 2);
    EXPECT_FALSE(IsEmptyFixedRect(a.m_bbox));

    // B's begin marker is gone as well, so b1 moves up to index 3. The end marker keeps x1 out of
    // B.
    b.AttributeContent();
    ASSERT_EQ(b.m_contentElements.size(), 1u);
    EXPECT_EQ(b.m_firstContentIndex, 3);

    // C's begin marker is directly followed by another: no content.
    c.AttributeContent();
    EXPECT_TRUE(c.m_contentElements.empty());
    EXPECT_EQ(c.m_firstContentIndex, -1);
    EXPECT_EQ(c.m_lastContentIndex, -1);

    // Left: x0 a1 a2 b1 x1 [begin of the next shape] c'.
    EXPECT_EQ(Count(), 7);
    // The stored count has to follow each removal, or a loop bounded by it would run past the end.
    // Of 12 elements five markers have gone.
    EXPECT_EQ(owner_.contentCount, Count());
    int markers = 0;
    // The kind pointer may be null when just the yes or no matters.
    for (int i = 0; i < Count(); ++i)
        markers += IsMarkerPath(PDEContentGetElem(owner_.pageContent, i), &owner_, nullptr) == 0;
    EXPECT_EQ(markers, 1) << "only the begin marker no shape has used yet";
}

TEST_F(MarkerPathTest, MasterShapesStopAtTheMasterMarker) {
    CMaster master;
    CSlide slide;
    CShape first, second, onSlide;
    // The container's type decides what the master marker means: it stops a shape of a master,
    // while a shape of a slide goes past it.
    first.m_container = second.m_container = &master;
    onSlide.m_container = &slide;
    SetContent({Marker(kMarkerBegin), Content(10), Marker(kMarkerMaster), Marker(kMarkerBegin), Content(20)});
    // Set beforehand, so that the check below proves that reaching the master marker clears it.
    owner_.continueFlag = 1;

    // Removing the begin marker leaves the line at 0 and the master marker at 1, where the second
    // shape stops without content.
    first.AttributeContent();
    EXPECT_EQ(first.m_contentElements.size(), 1u);
    second.AttributeContent();
    EXPECT_TRUE(second.m_contentElements.empty());
    EXPECT_EQ(owner_.continueFlag, 0);
    EXPECT_EQ(Count(), 4) << "the master marker stays for the master's output";

    // A slide shape passes over it.
    onSlide.AttributeContent();
    ASSERT_EQ(onSlide.m_contentElements.size(), 1u);
    // The line and the master marker stay at 0 and 1; with its own begin marker removed, the
    // slide's content is at 2.
    EXPECT_EQ(onSlide.m_firstContentIndex, 2);
}

// The percentage is a lower limit that counts as reached when met exactly. Shifting the 10 by 10
// square by 5 leaves 50 of 100, which passes at 50; shifting it by 6 leaves 40 and fails.
// Rectangles that lie apart fail even at 0.
TEST(RectTests, OverlapAndNearEquality) {
    const SlideRect a{0, 0, 10, 10};
    EXPECT_TRUE(RectsOverlapByPercent(a, SlideRect{5, 0, 15, 10}, 50));
    EXPECT_FALSE(RectsOverlapByPercent(a, SlideRect{6, 0, 16, 10}, 50));
    EXPECT_TRUE(RectsOverlapByPercent(a, SlideRect{2, 2, 4, 4}, 100)) << "measured against the smaller";
    EXPECT_FALSE(RectsOverlapByPercent(a, SlideRect{11, 0, 20, 10}, 0)) << "apart";
    // Sharing only an edge: the intersection is empty.
    EXPECT_TRUE(RectsOverlapByPercent(a, SlideRect{10, 0, 20, 10}, 0));
    EXPECT_FALSE(RectsOverlapByPercent(a, SlideRect{10, 0, 20, 10}, 1));

    // Two conditions hold together: each edge within the tolerance and enough common area. Here
    // the edges differ by at most 1, and 81 of 100 is above 80.
    EXPECT_TRUE(RectsNearlyEqual(a, SlideRect{1, 1, 10, 10}, 80, 1));
    EXPECT_FALSE(RectsNearlyEqual(a, SlideRect{2, 0, 10, 10}, 0, 1)) << "an edge beyond the tolerance";
    EXPECT_FALSE(RectsNearlyEqual(a, SlideRect{1, 1, 10, 10}, 90, 1)) << "81 percent of the area";
}

// A shape that only counts its z-order steps.
struct ZOrderCounter : PowerPoint::Shape {
    std::vector<Office::MsoZOrderCmd> steps;
    // The counter lives on the stack, so the reference counts are constants and Release deletes
    // nothing.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // The ZOrder wrapper calls this raw method and throws on a failed HRESULT, hence S_OK after
    // recording.
    HRESULT STDMETHODCALLTYPE raw_ZOrder(Office::MsoZOrderCmd cmd) override {
        steps.push_back(cmd);
        return S_OK;
    }
};

// Positions run from 1 at the back to count at the front. From 10 to 2 single steps would take 8
// moves, while going to the back and one forward takes 2. From 5 to 3 the direct way takes 2 and
// the way over the back 3, so it stays direct.
TEST(MoveToZOrderPositionTest, TakesTheShorterWay) {
    using Office::msoBringForward;
    using Office::msoBringToFront;
    using Office::msoSendBackward;
    using Office::msoSendToBack;
    struct Case {
        long from, to, count;
        std::vector<Office::MsoZOrderCmd> steps;
    } cases[] = {
        {10, 2, 10, {msoSendToBack, msoBringForward}},
        {5, 3, 10, {msoSendBackward, msoSendBackward}},
        {2, 4, 10, {msoBringForward, msoBringForward}},
        {1, 9, 10, {msoBringToFront, msoSendBackward}},
        {4, 4, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ZOrderCounter shape;
        MoveToZOrderPosition(&shape, c.from, c.to, c.count);
        EXPECT_EQ(shape.steps, c.steps);
    }
}

// Placing markers in PowerPoint's z-order.
class MarkerPlacementTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        slide_.slide = slide(1);
        slide_.SetDocument(&s, &s.options);
        shapes_ = slide_.slide->GetShapes();
    }
    void TearDown() override {
        // The fixture's members are destroyed after TearDown, so these COM references must be
        // dropped by hand before the base class shuts down what they belong to.
        shapes_ = nullptr;
        slide_.slide = nullptr;
        slide_.shapesCache = nullptr;
        PresentationTest::TearDown();
    }
    long Position(PowerPoint::Shape* s) { return s->GetZOrderPosition(); }
    // Goes by the position each shape reports instead of taking the collection index for it. The
    // result is null if no shape reports that position.
    PowerPoint::ShapePtr At(long position) {
        for (long i = 1; i <= shapes_->GetCount(); ++i) {
            PowerPoint::ShapePtr s = shapes_->Item(_variant_t(i));
            if (s->GetZOrderPosition() == position) return s;
        }
        return nullptr;
    }
    CSlide slide_;
    PowerPoint::ShapesPtr shapes_;
};

TEST_F(MarkerPlacementTest, MarkerLinesLookTheirPartAndRepeatByDuplicating) {
    CScribex& s = *scribex_;
    PowerPoint::Shape* first = nullptr;
    ASSERT_EQ(AddMarkerLine(kMarkerBegin, shapes_, &s, &first), 0);
    // The false takes over the reference that the call handed out, without adding another.
    PowerPoint::ShapePtr line(first, false);
    EXPECT_EQ(line->GetLeft(), 0.0f);
    EXPECT_EQ(line->GetWidth(), 36.0f);
    EXPECT_EQ(line->GetHeight(), 0.0f);
    EXPECT_EQ(line->GetLine()->GetWeight(), 0.0f);
    EXPECT_EQ(static_cast<uint32_t>(line->GetLine()->GetForeColor()->GetRGB()), MarkerLineColor(kMarkerBegin));
    // The latest begin marker is remembered, and the next one is made from it; the check after the
    // second call expects the pointer to have moved on.
    EXPECT_EQ(s.beginMarkerShape, line.GetInterfacePtr());

    PowerPoint::Shape* second = nullptr;
    ASSERT_EQ(AddMarkerLine(kMarkerBegin, shapes_, &s, &second), 0);
    PowerPoint::ShapePtr again(second, false);
    EXPECT_NE(again.GetInterfacePtr(), line.GetInterfacePtr());
    // PowerPoint puts a duplicate a little away from its source, so the copy has to be moved back
    // to the origin to be recognised later.
    EXPECT_EQ(again->GetLeft(), 0.0f);
    EXPECT_EQ(again->GetTop(), 0.0f);
    EXPECT_EQ(static_cast<uint32_t>(again->GetLine()->GetForeColor()->GetRGB()), MarkerLineColor(kMarkerBegin));
    EXPECT_EQ(s.beginMarkerShape, again.GetInterfacePtr());
    // A shape brought above the last marker stays below the next one.
    PowerPoint::ShapePtr title = shapes_->Item(_variant_t(1L));
    title->ZOrder(Office::msoBringToFront);
    PowerPoint::Shape* third = nullptr;
    ASSERT_EQ(AddMarkerLine(kMarkerBegin, shapes_, &s, &third), 0);
    PowerPoint::ShapePtr top(third, false);
    EXPECT_EQ(top->GetZOrderPosition(), shapes_->GetCount()) << "on top of every shape";
    EXPECT_LT(title->GetZOrderPosition(), top->GetZOrderPosition());

    PowerPoint::Shape* end = nullptr;
    ASSERT_EQ(AddMarkerLine(kMarkerEnd, shapes_, &s, &end), 0);
    PowerPoint::ShapePtr endLine(end, false);
    EXPECT_EQ(endLine->GetHeight(), 36.0f);
    EXPECT_EQ(static_cast<uint32_t>(endLine->GetLine()->GetForeColor()->GetRGB()), MarkerLineColor(kMarkerEnd));

    EXPECT_EQ(AddMarkerLine(3, shapes_, &s, nullptr), -20);
}

TEST_F(MarkerPlacementTest, MarkersEncloseTheShapeInZOrder) {
    long count = shapes_->GetCount();
    // With a second shape above the target, an end marker left on top of the slide would not pass
    // for one placed directly above the target.
    ASSERT_GE(count, 2);
    PowerPoint::ShapePtr target = At(1);
    ASSERT_EQ(InsertMarkersAroundShape(target, kBeginMarkerPlaced | kEndMarkerPlaced, shapes_, scribex_.get()), 0);
    EXPECT_EQ(shapes_->GetCount(), count + 2);
    // The begin marker takes position 1 and pushes the target to 2; the end marker follows at 3.
    EXPECT_EQ(Position(target), 2);
    EXPECT_EQ(At(1).GetInterfacePtr(), scribex_->beginMarkerShape);
    EXPECT_EQ(At(3).GetInterfacePtr(), scribex_->endMarkerShape);
}

// A shape whose move to the front fails after its begin marker is placed.
struct FailingFront : CShape {
    // Throws _com_error, just as a failing call to PowerPoint would.
    int BringToFront() override { _com_issue_error(E_FAIL); }
};

// The begin marker is already on the slide when the move fails. AddMarkers must turn the exception
// into -11 and undo all it did: the line itself, the remembered pointer, the marker bits and the
// action flag.
TEST_F(MarkerPlacementTest, AMarkerPlacedHalfWayIsRemovedAgain) {
    scribex_->markerMode = 1;
    long count = shapes_->GetCount();
    ASSERT_EQ(slide_.GetShapes(nullptr, true), 0);
    FailingFront shape;
    shape.m_container = &slide_;
    shape.m_pptShape = At(1);
    EXPECT_EQ(shape.AddMarkers(), -11);
    EXPECT_EQ(shapes_->GetCount(), count);
    // The line has been deleted, so a pointer kept here would make the next marker a copy of a
    // shape that no longer exists.
    EXPECT_EQ(scribex_->beginMarkerShape, nullptr);
    EXPECT_EQ(shape.m_markerBits, 0u);
    EXPECT_FALSE(shape.m_actionFlags & kShapeMarkersPlaced);
}

TEST_F(MarkerPlacementTest, MarkerModePutsTheShapeAboveItsBeginMarker) {
    scribex_->markerMode = 1;
    long count = shapes_->GetCount();
    CShape shape;
    shape.m_container = &slide_;
    shape.m_pptShape = At(1);
    ASSERT_EQ(shape.AddMarkers(), 0);
    EXPECT_TRUE(shape.m_actionFlags & kShapeMarkersPlaced);
    EXPECT_EQ(shapes_->GetCount(), count + 1);
    // In this mode the shape goes to the top with its begin marker directly below, at count, and
    // no end marker is added. Raising the shapes one after another thus lets the next begin marker
    // end the content of the shape before.
    EXPECT_EQ(Position(shape.m_pptShape), count + 1);
    EXPECT_EQ(At(count).GetInterfacePtr(), scribex_->beginMarkerShape);
}

}  // namespace
