// List nesting from paragraph records (print route) and the fix-ups of the
// engine's text structure (EMF route), on a PDF page made here.
#include <utility>
#include <vector>

#include "text_structure_fixture.h"

using namespace presentation_test;

namespace {

class ListFixupsTest : public TextPdfTest {
protected:
    // The tag of the page content's element i (a marked-content container).
    std::string TagAt(int32_t i) {
        // An element that is no container yields "-" instead of being asked for a tag, so a loose
        // path or text shows up in the joined tag strings that the tests compare.
        PDEElement e = PDEContentGetElem(content_, i);
        return PDEObjectGetType(e) == kPDEContainer ? AtomGetString(PDEContainerGetMCTag(e)) : "-";
    }
    // Looks at the container's first element alone and takes it to be text; an empty container
    // counts as 0 runs.
    int32_t RunsIn(PDEContainer mc) {
        PDEContent c = PDEContainerGetContent(mc);
        return PDEContentGetNumElems(c) ? PDETextGetNumRuns(PDEContentGetElem(c, 0)) : 0;
    }
};

struct NestCase {
    const char* name;
    // In the expected trees kind 1 becomes an LI and kind 0 a P or H1. The level matters for
    // nesting the items.
    std::vector<std::pair<int, int>> paragraphs;  // kind, indent level
    int isTitle;
    const char* tree;
};

// Nesting depends on the open lists, not on the absolute level. In the first case the level 2 item
// opens an L inside the LBody of the item before it, and the next level 1 item returns to the
// outer L. In the second case the outer list opens at level 2, and the later level 1 item joins it
// although its level is lower.
TEST_F(ListFixupsTest, NestsParagraphsByKindAndIndentLevel) {
    const NestCase cases[] = {
        {"plain, item 1, item 2, item 1, plain",
         {{0, 1}, {1, 1}, {1, 2}, {1, 1}, {0, 1}},
         0,
         "TextBox[P,L[LI[Lbl,LBody[L[LI[Lbl,LBody]]]],LI[Lbl,LBody]],P]"},
        {"items at levels 2, 3, 1 share the outer list",
         {{1, 2}, {1, 3}, {1, 1}},
         0,
         "TextBox[L[LI[Lbl,LBody[L[LI[Lbl,LBody]]]],LI[Lbl,LBody]]]"},
        {"a plain paragraph closes the list",
         {{1, 1}, {0, 1}, {1, 1}},
         0,
         "TextBox[L[LI[Lbl,LBody]],P,L[LI[Lbl,LBody]]]"},
        {"the title's first paragraph is the heading", {{0, 1}, {0, 1}}, 1, "TextBox[H1,P]"},
    };
    for (const NestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a shape without paragraph records, or those of the case before would add
        // to its tree.
        delete shape_;
        shape_ = new CTextShape;
        shape_->isTitle = c.isTitle;
        for (auto [kind, level] : c.paragraphs) Paragraph(kind, level);
        In([&] {
            PDSElement box = Elem("TextBox");
            EXPECT_EQ(NestListItems(shape_, box), 0);
            EXPECT_EQ(Tree(box), c.tree);
        });
    }
}

TEST_F(ListFixupsTest, NestingWritesEveryParagraphsLayoutAndTheLabels) {
    ParagraphInfo* item = Paragraph(1, 1);
    ParagraphInfo* plain = Paragraph(0, 1);
    for (ParagraphInfo* p : {item, plain}) {
        p->style = new ParagraphStyle;
        p->style->alignment = 1;
        p->style->writingMode = A("LrTb");
    }
    In([&] {
        PDSElement box = Elem("TextBox");
        // A failing ASSERT leaves just this lambda, not the whole test body.
        ASSERT_EQ(NestListItems(shape_, box), 0);
        for (PDSElement e : {item->element, item->labelElement, plain->element})
            EXPECT_EQ(PDSElementGetNumAttrObjs(e), 1) << AtomGetString(PDSElementGetType(e));
        // A bullet not found on the page still gets its label, inline.
        PDSAttrObj label{};
        PDSElementGetAttrObj(item->labelElement, 0, &label);
        EXPECT_EQ(CosNameValue(CosDictGet(label, A("Placement"))), A("Inline"));
        // No bullet was found, so there is no rectangle to record. The key must be absent; the
        // test with bullets on the page expects an array here.
        EXPECT_FALSE(CosDictKnown(label, A("BBox")));
    });
}

struct AlignCase {
    const char* name;
    std::vector<const char16_t*> paragraphs;
    std::vector<int> engineKids;  // runs of each engine "P"; 0 = a "P" without content
    const char* tree;
};

// The records decide which engine paragraphs stay. In the first case three records meet two P
// elements, and the blank record " \t" gets an empty P between them. In the second, two records
// with text meet three P elements, and the one without content is removed.
TEST_F(ListFixupsTest, EngineParagraphsAreLinedUpWithTheRecords) {
    gScribexOptions->conversionRoute = 1;
    const AlignCase cases[] = {
        {"an empty line gets an empty P", {u"Hello", u" \t", u"World"}, {1, 1}, "TextBox[P[mc],P,P[mc]]"},
        {"an empty engine P of a paragraph with text goes", {u"Hello", u"World"}, {1, 0, 1}, "TextBox[P[mc],P[mc]]"},
        {"matching counts stay as they are", {u"Hello", u"World"}, {1, 1}, "TextBox[P[mc],P[mc]]"},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        delete shape_;
        shape_ = new CTextShape;
        for (const char16_t* t : c.paragraphs) Paragraph(0, 1, t);
        In([&] {
            PDSElement box = Elem("TextBox");
            double x = 10;
            for (int runs : c.engineKids) {
                PDSElement p = Elem("P", box);
                // Advancing x first puts the texts at 60, 110 and so on, so they do not overlap.
                if (runs) MC(p, Text({"Hi"}, x += 50));
            }
            EXPECT_EQ(shape_->FixupStructure(box), 1);  // no style records: the last layout writes nothing
            EXPECT_EQ(Tree(box), c.tree);
        });
    }
}

// Covers two forms of bullet: a run at the start of the body's text, which has to be split off,
// and a drawn path in front of the text. Both must end up in a Lbl container of their own.
TEST_F(ListFixupsTest, EngineListBodiesGetTheirBulletAsLabel) {
    gScribexOptions->conversionRoute = 1;
    Paragraph(1, 1, u"First")->style = new ParagraphStyle;
    Paragraph(1, 1, u"Second")->style = new ParagraphStyle;
    In([&] {
        PDSElement box = Elem("TextBox");
        PDSElement list = Elem("L", box);
        PDSElement first = Elem("LBody", Elem("LI", list));
        // The bullet and the word are two runs of one text element, so 1 run must remain in this
        // container afterwards.
        PDEContainer firstMc = MC(first, Text({"-", "First"}, 10), "LBody");
        // A drawn bullet: a path before the text.
        PDSElement second = Elem("LBody", Elem("LI", list));
        PDEPath dot = PDEPathCreate();
        PDEPathAddSegment(dot, kPDERect, Fx(10), Fx(80), Fx(4), Fx(4), 0, 0);
        PDEPathSetPaintOp(dot, kPDEFill);
        PDEContainer secondMc = MC(second, dot, "LBody");
        PDEText secondText = Text({"Second"}, 20, 80);
        PDEContentAddElem(PDEContainerGetContent(secondMc), FOLIO_AFTER_LAST, secondText);
        // The content holds its own reference, so the text is still there for the checks below.
        PDERelease(secondText);

        EXPECT_EQ(shape_->FixupStructure(box), 0);
        EXPECT_EQ(Tree(box), "TextBox[L[LI[Lbl[mc],LBody[mc]],LI[Lbl[mc],LBody[mc]]]]");
        // Each label's container sits right before its body's, with the bullet.
        ASSERT_EQ(PDEContentGetNumElems(content_), 4);
        EXPECT_EQ(TagAt(0) + TagAt(1) + TagAt(2) + TagAt(3), "LblLBodyLblLBody");
        EXPECT_EQ(RunsIn(firstMc), 1);
        // The path has moved to the label, which leaves the text as the body's first element.
        EXPECT_EQ(PDEObjectGetType(PDEContentGetElem(PDEContainerGetContent(secondMc), 0)), kPDEText);

        ParagraphInfo* p = shape_->paragraphs[0];
        // The record must point at the label that is really in the tree, the first kid of the
        // first LI, because layout attributes are written through it.
        EXPECT_TRUE(CosObjEqual(p->labelElement, KidElem(KidElem(list, 0), 0)));
        PDSAttrObj layout{};
        ASSERT_EQ(PDSElementGetNumAttrObjs(p->labelElement), 1);
        PDSElementGetAttrObj(p->labelElement, 0, &layout);
        EXPECT_EQ(CosNameValue(CosDictGet(layout, A("Placement"))), A("Inline"));
        EXPECT_EQ(CosObjGetType(CosDictGet(layout, A("BBox"))), kCosArray);
        EXPECT_EQ(PDSElementGetNumAttrObjs(first), 1);
    });
}

// Here the bullet fills a marked-content container of its own. Moving it out must not leave that
// container behind, so the page ends with 2 containers, not 3.
TEST_F(ListFixupsTest, ABulletThatIsTheWholeBodyLeavesNoEmptyContainer) {
    gScribexOptions->conversionRoute = 1;
    Paragraph(1, 1, u"Only");
    In([&] {
        PDSElement box = Elem("TextBox");
        PDSElement body = Elem("LBody", Elem("LI", Elem("L", box)));
        MC(body, Text({"-"}, 10), "LBody");
        MC(body, Text({"Only"}, 30), "LBody");
        shape_->FixupStructure(box);
        EXPECT_EQ(Tree(box), "TextBox[L[LI[Lbl[mc],LBody[mc]]]]");
        EXPECT_EQ(PDEContentGetNumElems(content_), 2);
        EXPECT_EQ(TagAt(0) + TagAt(1), "LblLBody");
    });
}

TEST_F(ListFixupsTest, AShapeWithoutTextBecomesAFigure) {
    gScribexOptions->conversionRoute = 1;
    Paragraph(0, 1, u"WordArt");
    // On a page 540 points high, slide y 100 to 150 is page y 390 to 440, so the rectangle drawn
    // below fills these bounds exactly.
    shape_->m_bounds = SlideRect{100, 100, 200, 150};
    In([&] {
        PDSElement box = Elem("TextBox");
        PDSElement p = Elem("P", box);
        PDEPath outline = PDEPathCreate();
        PDEPathAddSegment(outline, kPDERect, Fx(100), Fx(390), Fx(100), Fx(50), 0, 0);
        PDEPathSetPaintOp(outline, kPDEFill);
        MC(Elem("Span", p), outline);
        // The return value may be 0 or positive; a negative one is a failure.
        EXPECT_GE(shape_->FixupStructure(box), 0);
        // TextBox, P and Span collapse into a single element, and the page container's tag has to
        // change along with it.
        EXPECT_EQ(Tree(box), "Figure[mc]");
        EXPECT_EQ(TagAt(0), "Figure");
        EXPECT_FALSE(IsEmptyFixedRect(shape_->m_bbox));
    });
}

// H7 lies just past the last level and "Hx" has no digit, so a test for the letter H alone would
// not do.
TEST_F(ListFixupsTest, HeadingTypesAreHAndH1ToH6) {
    for (const char* t : {"H", "H1", "H6"}) EXPECT_EQ(IsHeadingType(A(t)), 1) << t;
    for (const char* t : {"H7", "P", "Hx"}) EXPECT_EQ(IsHeadingType(A(t)), 0) << t;
}

}  // namespace
