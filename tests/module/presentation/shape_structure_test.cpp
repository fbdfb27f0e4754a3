// Structure elements of shapes in a real PDF: the print route's element and
// marked content, its attributes, and the engine route's claiming of the
// engine's elements.
#include "presentation/shape_structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/hyperlinks.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

namespace {

// A container that appends what it is given to the page content being built.
class TestContainer : public CShapeContainer {
public:
    explicit TestContainer(int32_t k) { kind = k; }
    void GetPptObject(IDispatch** out) override { *out = nullptr; }
    int AddShape(PowerPoint::Shape*, bool*) override { return -13; }
    // Elements go to the end of newContent, which the fixture points at the page's own content, so
    // built(i) sees them in the order the shape emitted them.
    int EmitElement(PDEElement element) override {
        PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, element);
        return 0;
    }
};

std::string type_of(PDSElement e) { return AtomGetString(PDSElementGetType(e)); }

struct KidView {
    std::string kind;
    CosObj obj{};
    PDEContainer container = nullptr;
};
KidView kid(PDSElement e, int i) {
    KidView k;
    CosObj page{};
    k.kind = AtomGetString(PDSElementGetKid(e, i, &k.obj, &k.container, &page));
    return k;
}

// Each test gets a new document with one page and two contents: printed_ holds the drawing as the
// print route finds it, and page_content_ is where the shape's output ends up. Assertions compare
// element pointers across the two, so both must live until TearDown.
class ShapeStructureTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        doc_ = PDDocCreate();
        // Left, top, right, bottom in 16.16 fixed point with y growing upwards: a page of 960 by
        // 540 points, 960 being stored as 960 * 65536 = 62914560.
        const FixedRect media{0, 540 << 16, 960 << 16, 0};
        PDPageRelease(PDDocCreatePage(doc_, -1, &media));
        page_ = PDDocAcquirePage(doc_, 0);
        // The fixture's address identifies the user of the page content; TearDown must release
        // with the same one.
        page_content_ = PDPageAcquirePDEContent(page_, this);
        printed_ = PDEContentCreate();
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageBox = media;
        s.slideBox = media;
        s.slideOrientation = 2;
        // This is the print route's setup. The engine tests point pageContent at page_content_
        // instead, because there the drawing is already on the page.
        s.pageContent = printed_;
        s.newContent = page_content_;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the document may not
        // exist. Contents and page go back before their document is closed.
        if (doc_) {
            PDERelease(printed_);
            PDPageReleasePDEContent(page_, this);
            PDPageRelease(page_);
            PDDocClose(doc_);
        }
        LoadedPresentationTest::TearDown();
    }

    // A stroked line in page space, added to the printed content.
    PDEPath printed_line(int x0, int y0, int x1, int y1) {
        // The content takes its own reference when the path is added, so the local one can go and
        // the returned pointer stays valid while printed_ keeps the path. Callers borrow it and
        // must not release it.
        PDEPath path = PDEPathCreate();
        PDEPathAddSegment(path, kPDEMoveTo, x0 << 16, y0 << 16, 0, 0, 0, 0);
        PDEPathAddSegment(path, kPDELineTo, x1 << 16, y1 << 16, 0, 0, 0, 0);
        PDEPathSetPaintOp(path, kPDEStroke);
        PDEContentAddElem(printed_, FOLIO_AFTER_LAST, path);
        PDERelease(path);
        return path;
    }
    PDSElement element(const char* type) {
        PDSElement e{};
        PDSElementCreate(doc_, &e);
        PDSElementSetType(e, AtomFromString(type));
        return e;
    }
    // An engine element with one marked-content sequence of one line, as the
    // engine writes them into the page content.
    PDSElement engine_element(PDSElement slide, const char* type) {
        // The element becomes the slide's last kid, the container is drawn last on the page, and
        // PDSElementInsertMCKid ties the two together. Calls in sequence therefore give the
        // claiming tests known kid indices.
        PDSElement e = element(type);
        PDSElementInsertKid(slide, FOLIO_AFTER_LAST, e);
        PDEContainer mc = PDEContainerCreate(AtomFromString(type), nullptr, false);
        PDEContent inner = PDEContentCreate();
        PDEPath path = PDEPathCreate();
        PDEPathAddSegment(path, kPDEMoveTo, 100 << 16, 100 << 16, 0, 0, 0, 0);
        PDEPathAddSegment(path, kPDELineTo, 300 << 16, 200 << 16, 0, 0, 0, 0);
        PDEPathSetPaintOp(path, kPDEStroke);
        PDEContentAddElem(inner, FOLIO_AFTER_LAST, path);
        PDEContainerSetContent(mc, inner);
        PDEContentAddElem(page_content_, FOLIO_AFTER_LAST, mc);
        PDSElementInsertMCKid(e, PDPageGetCosObj(page_), mc, FOLIO_AFTER_LAST);
        PDERelease(path);
        PDERelease(inner);
        PDERelease(mc);
        return e;
    }
    int built_count() { return PDEContentGetNumElems(page_content_); }
    PDEElement built(int i) { return PDEContentGetElem(page_content_, i); }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent page_content_ = nullptr;
    PDEContent printed_ = nullptr;
    TestContainer slide_{kContainerSlide};
};

TEST_F(ShapeStructureTest, ElementHoldsTheShapesElementsAsOneMarkedContent) {
    CShape shape;
    shape.m_container = &slide_;
    shape.m_actionFlags = kShapeStructElem;
    shape.m_contentElements = {printed_line(10, 10, 50, 10), printed_line(10, 20, 50, 20)};
    PDSElement parent = element("Slide");

    PDSElement made{};
    ASSERT_EQ(shape.CreateStructElem(parent, &made), 0);
    ASSERT_EQ(PDSElementGetNumKids(parent), 1);
    EXPECT_TRUE(CosObjEqual(kid(parent, 0).obj, made));
    EXPECT_EQ(type_of(made), "Shape");
    ASSERT_EQ(PDSElementGetNumKids(made), 1);
    KidView mc = kid(made, 0);
    EXPECT_EQ(mc.kind, "MC");
    ASSERT_EQ(built_count(), 1);
    EXPECT_EQ(mc.container, built(0));
    EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(mc.container)), 2);
    EXPECT_GE(PDEContainerGetMCID(mc.container), 0);
}

// The expected tree is Slide, then Link, and under the Link the annotation's object reference
// followed by the shape's element. The caller still gets the shape's own element back, not the
// Link.
TEST_F(ShapeStructureTest, ShapeWithALinkSitsUnderItsLinkElement) {
    CShape shape;
    shape.m_container = &slide_;
    shape.m_actionFlags = kShapeStructElem | kShapeWebLinks;
    shape.m_contentElements = {printed_line(10, 10, 50, 10)};
    // The line lies flat at y = 10, so the box reaches one point above and below it; the line
    // alone has no height.
    shape.m_bbox = {10 << 16, 11 << 16, 50 << 16, 9 << 16};
    shape.m_linkInfo = new LinkInfo();
    shape.m_linkInfo->action = kActionHyperlink;
    shape.m_linkInfo->address = u"https://example.com";
    PDSElement parent = element("Slide");

    PDSElement made{};
    ASSERT_EQ(shape.CreateStructElem(parent, &made), 0);
    ASSERT_EQ(PDSElementGetNumKids(parent), 1);
    KidView link = kid(parent, 0);
    EXPECT_EQ(type_of(link.obj), "Link");
    ASSERT_EQ(PDSElementGetNumKids(link.obj), 2);
    EXPECT_EQ(kid(link.obj, 0).kind, "OBJR");
    EXPECT_TRUE(CosObjEqual(kid(link.obj, 1).obj, made));
    EXPECT_EQ(PDPageGetNumAnnots(page_), 1);
}

TEST_F(ShapeStructureTest, LibraryErrorIsAFailureAndTheContentStillReachesThePage) {
    CShape shape;
    shape.m_container = &slide_;
    shape.m_actionFlags = kShapeStructElem;
    PDEPath a = printed_line(10, 10, 50, 10);
    PDEPath b = printed_line(10, 20, 50, 20);
    shape.m_contentElements = {a, b};
    // Not a structure element: placing the shape's element under it fails.
    const CosObj parent = CosNewInteger(PDDocGetCosDoc(doc_), false, 5);

    PDSElement made{};
    // A failure must leave no half-made element with the caller and lose no drawing: made is null,
    // and both lines reach the page bare, in their printed order.
    EXPECT_EQ(shape.CreateStructElem(parent, &made), -11);
    EXPECT_EQ(CosObjGetType(made), kCosNull);
    ASSERT_EQ(built_count(), 2);
    EXPECT_EQ(built(0), a);
    EXPECT_EQ(built(1), b);
}

// PowerPoint prints an outer shadow as the shape's outline moved by the
// shadow's offset, before the shape: a Layout artifact, while the shape's
// own drawing is its element's content, also when the element fails.
TEST_F(ShapeStructureTest, TheOuterShadowIsALayoutArtifactBeforeTheShapesContent) {
    // Each check guards the next: the container calls apply to containers only, and the Type entry
    // is read as a name only once it is known to be one.
    auto layout_artifact = [](PDEElement e) {
        if (PDEObjectGetType(e) != kPDEContainer || PDEContainerGetMCTag(e) != AtomFromString("Artifact")) return false;
        CosObj dict{};
        bool isInline = false;
        if (!PDEContainerGetDict(e, &dict, &isInline)) return false;
        const CosObj type = CosDictGet(dict, AtomFromString("Type"));
        return CosObjGetType(type) == kCosName && CosNameValue(type) == AtomFromString("Layout");
    };
    // Both outcomes run on one page, so what the former round emitted is removed first. printed_
    // keeps gathering lines, but each round's shape lists just its own three.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the element fails" : "the element is made");
        while (built_count() > 0) PDEContentRemoveElem(page_content_, 0);
        CShape shape;
        shape.m_container = &slide_;
        shape.m_actionFlags = kShapeStructElem;
        shape.m_shadow = new ShadowRecord();
        shape.m_shadow->offsetX = 3;
        shape.m_shadow->offsetY = 3;  // down the slide, so down the page
        // The body starts at (10, 100). An offset of 3 right and 3 down gives x = 10 + 3 = 13 and,
        // as page y grows upwards, y = 100 - 3 = 97, which is where this line starts. No line
        // starts at (13, 197), so the one at y = 200 has no shadow and belongs to the shape's own
        // drawing.
        PDEPath shadow = printed_line(13, 97, 53, 97);
        PDEPath body = printed_line(10, 100, 50, 100);
        PDEPath other = printed_line(10, 200, 50, 200);  // moved by no shadow
        shape.m_contentElements = {shadow, body, other};
        const CosObj parent = fails ? CosNewInteger(PDDocGetCosDoc(doc_), false, 5) : element("Slide");

        PDSElement made{};
        EXPECT_EQ(shape.CreateStructElem(parent, &made), fails ? -11 : 0);
        // Failure leaves the artifact and two bare lines, 3 items; success leaves the artifact and
        // one container for both lines, 2 items.
        ASSERT_EQ(built_count(), fails ? 3 : 2);
        ASSERT_TRUE(layout_artifact(built(0)));
        PDEContent inside = PDEContainerGetContent(built(0));
        ASSERT_EQ(PDEContentGetNumElems(inside), 1);
        EXPECT_EQ(PDEContentGetElem(inside, 0), shadow);
        if (fails) {
            EXPECT_EQ(built(1), body) << "untagged rather than lost, and not twice";
            EXPECT_EQ(built(2), other);
            continue;
        }
        ASSERT_EQ(PDSElementGetNumKids(made), 1);
        EXPECT_EQ(kid(made, 0).container, built(1));
        EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(built(1))), 2);
    }
}

TEST_F(ShapeStructureTest, LayoutIndentsFollowThePageRotation) {
    // The box is left 100, top 300, right 400, bottom 200 on a page of 960 by 540. Unrotated, the
    // start indent is the left edge, 100, and the end indent is 960 - 400 = 560. At 90 degrees the
    // vertical extent counts instead: 200 from the bottom and 540 - 300 = 240 from the top.
    struct Case {
        int16_t rotation;
        int start;
        int end;
    } cases[] = {{0, 100, 560}, {90, 200, 240}};
    for (const Case& c : cases) {
        CShape shape;
        shape.m_bbox = {100 << 16, 300 << 16, 400 << 16, 200 << 16};
        scribex_->pageRotation = c.rotation;
        PDSElement e = element("Figure");
        ASSERT_EQ(shape.AddLayoutAttributes(e), 0);
        ASSERT_EQ(PDSElementGetNumAttrObjs(e), 1);
        PDSAttrObj attr{};
        PDSElementGetAttrObj(e, 0, &attr);
        EXPECT_EQ(std::string(AtomGetString(CosNameValue(CosDictGet(attr, AtomFromString("O"))))), "Layout");
        EXPECT_EQ(std::string(AtomGetString(CosNameValue(CosDictGet(attr, AtomFromString("Placement"))))), "Block");
        EXPECT_EQ(CosFixedValue(CosDictGet(attr, AtomFromString("StartIndent"))), c.start << 16) << c.rotation;
        EXPECT_EQ(CosFixedValue(CosDictGet(attr, AtomFromString("EndIndent"))), c.end << 16) << c.rotation;
        CosObj box = CosDictGet(attr, AtomFromString("BBox"));
        EXPECT_EQ(CosFixedValue(CosArrayGet(box, 1)), 200 << 16);  // [left bottom right top]
    }
    CShape empty;
    EXPECT_EQ(empty.AddLayoutAttributes(element("Figure")), 1);
}

TEST_F(ShapeStructureTest, AltTextIsAUnicodePdfStringExceptUnderATable) {
    CShape shape;
    shape.m_altText = SysAllocString(u"Umsatz \u00fcber Zeit");
    PDSElement e = element("Figure");
    ASSERT_EQ(shape.SetAltText(&e), 0);
    char buffer[64] = {};
    const int32_t n = PDSElementGetAlt(e, buffer);
    // Two bytes of byte order mark and two for each of the 16 characters make 34.
    ASSERT_EQ(n, 2 + 2 * 16);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xFE);
    EXPECT_EQ(static_cast<unsigned char>(buffer[1]), 0xFF);
    // The umlaut is character 7 counted from 0, so its big-endian unit takes bytes 16 and 17, and
    // the low byte of U+00FC is the second.
    EXPECT_EQ(static_cast<unsigned char>(buffer[2 + 2 * 7 + 1]), 0xFC);

    // The alt text is still set, so the table parent alone makes the difference: the call returns
    // 1 and the cell gets no Alt.
    CShape table;
    table.m_classCode = kClassTable;
    shape.m_parent = &table;
    PDSElement cell = element("TD");
    EXPECT_EQ(shape.SetAltText(&cell), 1);
    EXPECT_EQ(PDSElementGetAlt(cell, nullptr), 0);
}

TEST_F(ShapeStructureTest, ShapeKindsMatchTheirEngineElements) {
    // A Figure counts for a text shape when it holds a TextBox; among these cases it is the one
    // where the kids decide and not just the type.
    PDSElement figureWithText = element("Figure");
    PDSElementInsertKid(figureWithText, FOLIO_AFTER_LAST, element("TextBox"));
    struct Case {
        int32_t classCode;
        PDSElement e;
        bool matches;
    } cases[] = {
        {kClassText, element("TextBox"), true},  {kClassText, element("P"), false},
        {kClassText, figureWithText, true},      {kClassTable, element("Table"), true},
        {kClassTable, element("Figure"), false}, {kClassShape, element("Figure"), true},
        {kClassShape, element("Span"), false},   {kClassShape, element("TextBox"), false},
        {kClassShape, element("Table"), false},  {kClassImage, element("Figure"), true},
    };
    for (const Case& c : cases) {
        CShape shape;
        shape.m_classCode = c.classCode;
        EXPECT_EQ(shape.MatchesShapeElement(c.e), c.matches) << c.classCode << " " << type_of(c.e);
    }
}

TEST_F(ShapeStructureTest, EngineElementsAreClaimedInOrderAndSpansAreNever) {
    scribex_->pageContent = page_content_;
    PDSElement slide = element("Slide");
    PDSElement span = engine_element(slide, "Span");
    PDSElement figure = engine_element(slide, "Figure");
    PDSElement paragraph = engine_element(slide, "P");

    CShape shape;
    shape.m_actionFlags = kShapeStructAttributes;
    shape.m_bounds = {100, 100, 300, 200};
    int kidIndex = 0;
    int counter = 0;
    // The slide's kids are Span 0, Figure 1 and P 2. The search starts at 0, passes over the Span,
    // claims the Figure and leaves the index just behind it, at 2, for the next shape. The null
    // parent keeps the Figure where it is.
    ASSERT_EQ(shape.EmitStructure(slide, &kidIndex, &counter, CosObj{}), 0);
    EXPECT_EQ(kidIndex, 2);
    EXPECT_EQ(PDSElementGetNumAttrObjs(span), 0);
    EXPECT_EQ(PDSElementGetNumAttrObjs(figure), 1);  // the shape's Layout

    // A text shape finds no TextBox after the figure: the paragraph it passes
    // over gets its layout box, and the kid index stays.
    CShape text;
    text.m_classCode = kClassText;
    ASSERT_EQ(text.EmitStructure(slide, &kidIndex, &counter, CosObj{}), 0);
    EXPECT_EQ(kidIndex, 2);
    EXPECT_EQ(PDSElementGetNumAttrObjs(paragraph), 1);
    EXPECT_EQ(PDSElementGetNumKids(slide), 3);
}

TEST_F(ShapeStructureTest, EngineElementMovesUnderTheGivenParent) {
    scribex_->pageContent = page_content_;
    PDSElement slide = element("Slide");
    engine_element(slide, "Span");
    PDSElement figure = engine_element(slide, "Figure");
    PDSElement group = element("Group");

    CShape shape;
    int kidIndex = 0;
    int counter = 0;
    // The Figure is claimed at index 1 and moved out, so the slide's kids shrink from 2 to 1. The
    // index ends at 1 and not 2: with the Figure gone, a kid that followed it would now be at 1,
    // and stepping on would skip it.
    ASSERT_EQ(shape.EmitStructure(slide, &kidIndex, &counter, group), 0);
    EXPECT_EQ(kidIndex, 1);
    EXPECT_EQ(PDSElementGetNumKids(slide), 1);
    ASSERT_EQ(PDSElementGetNumKids(group), 1);
    EXPECT_TRUE(CosObjEqual(kid(group, 0).obj, figure));
}

TEST_F(ShapeStructureTest, EngineFooterBecomesAPaginationArtifact) {
    scribex_->pageContent = page_content_;
    PDSElement slide = element("Slide");
    engine_element(slide, "Figure");

    CShape footer;
    footer.m_shapeType = 14;
    footer.m_placeholderType = 15;
    int kidIndex = 0;
    int counter = 0;
    // The element leaves the slide, so the index stays at 0. Its marked content remains on the
    // page under the tag Artifact: the footer is still drawn but no longer part of the structure.
    ASSERT_EQ(footer.EmitStructure(slide, &kidIndex, &counter, CosObj{}), 0);
    EXPECT_EQ(kidIndex, 0);
    EXPECT_EQ(PDSElementGetNumKids(slide), 0);
    ASSERT_EQ(built_count(), 1);
    EXPECT_EQ(std::string(AtomGetString(PDEContainerGetMCTag(built(0)))), "Artifact");
}

}  // namespace
