// Link records of paragraphs and the merging of neighbouring Link elements
// and their annotations, on a PDF page made here.
#include <cstring>

#include "custom_deck.h"
#include "text_structure_fixture.h"

using namespace presentation_test;

namespace {

// Rectangles are left, top, right, bottom in page space, where y grows upward, so top 110 lies
// above bottom 100. Line2 spans 95 to 85, which leaves 5 points between the two lines. Pieces on
// different lines therefore never touch, and the tests can tell a join along a line from a move
// across lines.
FixedRect Line1(double left, double right) { return FixedRect{Fx(left), Fx(110), Fx(right), Fx(100)}; }
FixedRect Line2(double left, double right) { return FixedRect{Fx(left), Fx(95), Fx(right), Fx(85)}; }

// Builds links as structure elements with annotations on the fixture's page, then reads results
// back from both sides: the element tree for the structure, the annotation rectangles and the
// page's annotation count for the page.
class TextLinksTest : public TextPdfTest {
protected:
    FixedRect RectOf(CosObj annot) {
        FixedRect r{};
        PDAnnotGetRect(PDAnnotFromCosObj(annot), &r);
        return r;
    }
    // Finds the n-th annotation of a Link by walking its kids. The short circuit matters: n is
    // counted down only on an OBJR kid, so marked content is skipped for free. In
    // Link[mc,objr,mc,mc,objr] n = 1 answers the kid at index 4. With fewer annotations than asked
    // for the answer is a null object.
    CosObj AnnotOf(PDSElement link, int n = 0) {
        for (int32_t i = 0; i < PDSElementGetNumKids(link); ++i) {
            CosObj kid{}, page{};
            PDEContainer mc = nullptr;
            if (PDSElementGetKid(link, i, &kid, &mc, &page) == A("OBJR") && n-- == 0) return kid;
        }
        return CosNewNull();
    }
    // A GoTo link to the page with the given fit.
    PDSElement GoToLink(PDSElement parent, const char* fit, FixedRect rect) {
        // LinkTo supplies the element, its content and its annotation; the target given here does
        // not survive, because the A entry put below replaces the whole action.
        PDSElement link = LinkTo(parent, "unused", rect);
        CosDoc cos = PDDocGetCosDoc(doc_);
        CosObj dest = CosNewArray(cos, false, 2);
        // The destination is an explicit one, an array of the page object and the fit name. Two
        // such links to the same page therefore differ in nothing but that name.
        CosArrayPut(dest, 0, PDPageGetCosObj(page_));
        CosArrayPut(dest, 1, CosNewName(cos, false, A(fit)));
        CosObj action = CosNewDict(cos, true, 2);
        CosDictPut(action, A("S"), CosNewName(cos, false, A("GoTo")));
        CosDictPut(action, A("D"), dest);
        CosDictPut(AnnotOf(link), A("A"), action);
        return link;
    }
};

TEST_F(TextLinksTest, NeighboursOfOneLinkBecomeOneElementWithOneAnnotationPerLine) {
    ParagraphInfo* p = Paragraph(0, 1);
    In([&] {
        PDSElement para = Elem("P");
        // The first two pieces meet at x = 30 on one line, the third starts again at x = 10 on the
        // next, so one call has to show both ways of taking in a neighbour.
        PDSElement first = LinkTo(para, "https://a.example", Line1(10, 30));
        LinkTo(para, "https://a.example", Line1(30, 50));
        LinkTo(para, "https://a.example", Line2(10, 40));
        EXPECT_EQ(MergeAdjacentLinks(p, para), 0);
        // The second link gives up its mc and loses its annotation to the joined rectangle; the
        // third brings both its mc and its objr, because a rectangle over two lines would also
        // cover text outside the link.
        EXPECT_EQ(Tree(para), "P[Link[mc,objr,mc,mc,objr]]");
        FixedRect joined = RectOf(AnnotOf(first));
        EXPECT_EQ(joined.left, Fx(10));
        EXPECT_EQ(joined.right, Fx(50));
        // The second annotation still has the top of Line2, so it was moved and not stretched or
        // united with the first.
        EXPECT_EQ(RectOf(AnnotOf(first, 1)).top, Fx(95));
        // Three annotations were made. The absorbed one has to leave the page too, not just the
        // structure tree, or it would stay clickable with no element that refers to it.
        EXPECT_EQ(PDPageGetNumAnnots(page_), 2);
    });
}

TEST_F(TextLinksTest, ARunOfAnotherTargetStartsItsOwnGroup) {
    ParagraphInfo* p = Paragraph(0, 1);
    In([&] {
        PDSElement para = Elem("P");
        LinkTo(para, "https://a.example", Line1(10, 20));
        LinkTo(para, "https://a.example", Line1(20, 30));
        // This piece touches the one before it at x = 30, so position alone would allow a join.
        // The different target is what closes the first group, and the walk must then begin a new
        // one with this link as its head.
        LinkTo(para, "https://b.example", Line1(30, 40));
        LinkTo(para, "https://b.example", Line1(40, 50));
        EXPECT_EQ(MergeAdjacentLinks(p, para), 0);
        EXPECT_EQ(Tree(para), "P[Link[mc,objr,mc],Link[mc,objr,mc]]");
        EXPECT_EQ(PDPageGetNumAnnots(page_), 2);
    });
}

TEST_F(TextLinksTest, OtherContentBetweenLinksKeepsThemApart) {
    ParagraphInfo* p = Paragraph(0, 1);
    In([&] {
        PDSElement para = Elem("P");
        LinkTo(para, "https://a.example", Line1(10, 20));
        // The targets match, but the marked content sits between the Links in the paragraph's
        // kids. Merging across it would move the later link text in front of "and" and change the
        // reading order.
        MC(para, Text({"and"}, 22));
        LinkTo(para, "https://a.example", Line1(40, 50));
        EXPECT_EQ(MergeAdjacentLinks(p, para), 0);
        EXPECT_EQ(Tree(para), "P[Link[mc,objr],mc,Link[mc,objr]]");
    });
}

TEST_F(TextLinksTest, JumpsToOnePageWithDifferentFitsStayApart) {
    ParagraphInfo* p = Paragraph(0, 1);
    In([&] {
        PDSElement para = Elem("P");
        PDSElement a = GoToLink(para, "Fit", Line1(10, 20));
        PDSElement b = GoToLink(para, "Fit", Line1(20, 30));
        PDSElement c = GoToLink(para, "FitH", Line1(30, 40));
        // Each link has a destination array of its own, so this holds only if the arrays are
        // compared by content and not by object identity.
        EXPECT_TRUE(SameLinkAction(p, AnnotOf(a), AnnotOf(b)));
        EXPECT_FALSE(SameLinkAction(p, AnnotOf(b), AnnotOf(c)));
        EXPECT_EQ(MergeAdjacentLinks(p, para), 0);
        // All three pieces touch end to end on one line, so the action comparison is the only
        // thing that keeps the last Link apart.
        EXPECT_EQ(Tree(para), "P[Link[mc,objr,mc],Link[mc,objr]]");
    });
}

TEST_F(TextLinksTest, NamedJumpsAreTheSameByTheirName) {
    ParagraphInfo* p = Paragraph(0, 1);
    In([&] {
        PDSElement para = Elem("P");
        CosDoc cos = PDDocGetCosDoc(doc_);
        // Swaps the action of a ready link for a Named one and answers the annotation, since that
        // is what SameLinkAction compares. Pieces are 10 points wide and the calls below place
        // them side by side.
        auto named = [&](const char* name, double left) {
            PDSElement link = LinkTo(para, "unused", Line1(left, left + 10));
            CosObj action = CosNewDict(cos, true, 2);
            CosDictPut(action, A("S"), CosNewName(cos, false, A("Named")));
            CosDictPut(action, A("N"), CosNewName(cos, false, A(name)));
            CosDictPut(AnnotOf(link), A("A"), action);
            return AnnotOf(link);
        };
        CosObj next1 = named("NextPage", 10), next2 = named("NextPage", 20), previous = named("PrevPage", 30);
        EXPECT_TRUE(SameLinkAction(p, next1, next2));
        EXPECT_FALSE(SameLinkAction(p, next2, previous));
    });
}

// A piece that meets its neighbour within the tolerance but not exactly,
// on either side: the joined rectangle covers both and is never inverted.
TEST_F(TextLinksTest, JoinedAnnotationsCoverBothPiecesWhicheverSideTheyMeet) {
    // Coordinates are fixed point with 65536 units to the point, so the 1000 units used here are a
    // gap of about 0.015 of a point. Every case must end in the same span, 10 to 90.
    struct Case {
        const char* name;
        FixedRect first, second;
    } cases[] = {
        {"right, a hair apart", Line1(10, 50), FixedRect{Fx(50) + 1000, Fx(110), Fx(90), Fx(100)}},
        {"left, exactly", Line1(50, 90), Line1(10, 50)},
        {"left, a hair apart", Line1(50, 90), FixedRect{Fx(10), Fx(110), Fx(50) - 1000, Fx(100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphInfo* p = Paragraph(0, 1);
        In([&] {
            PDSElement para = Elem("P");
            // The first link in the kids is the one that survives, also in the cases where it lies
            // to the right of its neighbour. Its left edge then has to move from 50 to 10 while
            // its right edge stays.
            PDSElement link = LinkTo(para, "https://a.example", c.first);
            LinkTo(para, "https://a.example", c.second);
            EXPECT_EQ(MergeAdjacentLinks(p, para), 0);
            FixedRect r = RectOf(AnnotOf(link));
            EXPECT_EQ(r.left, Fx(10));
            EXPECT_EQ(r.right, Fx(90));
            EXPECT_GT(r.top, r.bottom);
        });
    }
}

TEST_F(TextLinksTest, AFailedMergeIsTheWalksFailure) {
    ParagraphInfo* p = Paragraph(0, 1);
    In([&] {
        PDSElement para = Elem("P");
        LinkTo(para, "https://a.example", Line1(10, 20));
        // A Link whose object reference names a direct annotation: moving it
        // into its neighbour is refused by the library.
        CosDoc cos = PDDocGetCosDoc(doc_);
        // Built by hand from here on, because the annotation must be a direct object inside the
        // reference, with no object number of its own.
        PDSElement broken = Elem("Link", para);
        CosObj annot = CosNewDict(cos, false, 3);
        CosDictPut(annot, A("Subtype"), CosNewName(cos, false, A("Link")));
        CosObj action = CosNewDict(cos, false, 2);
        CosDictPut(action, A("S"), CosNewName(cos, false, A("URI")));
        // The address is the same 17 bytes as the neighbour's, so the two compare as one target
        // and the merge is really attempted. With another target the walk would pass over this
        // link and no failure would arise.
        CosDictPut(action, A("URI"), CosNewString(cos, false, "https://a.example", 17));
        CosDictPut(annot, A("A"), action);
        CosObj objr = CosNewDict(cos, false, 3);
        CosDictPut(objr, A("Type"), CosNewName(cos, false, A("OBJR")));
        CosDictPut(objr, A("Obj"), annot);
        CosDictPut(objr, A("Pg"), PDPageGetCosObj(page_));
        CosObj kids = CosNewArray(cos, false, 1);
        CosArrayPut(kids, 0, objr);
        // The kids array is written straight into the element's dictionary, which puts the direct
        // annotation in place without the library's own insertion calls.
        CosDictPut(broken, A("K"), kids);
        // A later group that merges fine.
        MC(para, Text({"and"}, 22));
        LinkTo(para, "https://b.example", Line1(40, 50));
        LinkTo(para, "https://b.example", Line1(50, 60));
        // The error of the first group is the result although the last group succeeds, so a later
        // success must not overwrite an earlier failure, and a failure must not end the walk.
        EXPECT_EQ(MergeAdjacentLinks(p, para), -11);
        EXPECT_EQ(Tree(KidElem(para, 2)), "Link[mc,objr,mc]");
    });
}

TEST(LinkRectangles, AreNearlyEqualWithinThreeHundredthsOfAPoint) {
    // 0.03 times 65536 is 1966.08, cut to 1966 units. The limit itself still counts as equal; 1967
    // does not.
    const Fixed t = Fixed(0.03 * 65536.0);
    const FixedRect a{Fx(10), Fx(20), Fx(30), Fx(5)};
    EXPECT_TRUE(RectsNearlyEqual(a, a));
    // All four sides are off by the full tolerance at once and the answer is still true, so each
    // side is judged alone and the differences are not added up. The signs are mixed to cover both
    // directions.
    EXPECT_TRUE(RectsNearlyEqual(a, FixedRect{a.left + t, a.top - t, a.right + t, a.bottom - t}));
    EXPECT_FALSE(RectsNearlyEqual(a, FixedRect{a.left + t + 1, a.top, a.right, a.bottom}));
    EXPECT_FALSE(RectsNearlyEqual(a, FixedRect{a.left, a.top, a.right, a.bottom - t - 1}));
}

// The link records of real paragraphs, from a deck made here.
class ParagraphLinksTest : public TextLinksTest {
protected:
    void SetUp() override {
        // The base comes first because the shape and the conversion used below are its work.
        TextLinksTest::SetUp();
        // This part replaces the slide's whole relationship list, so it has to name the layout
        // again beside the hyperlink that the runs refer to as rId3.
        const std::string rels =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "hyperlink\" Target=\"https://example.com/report\" TargetMode=\"External\"/></Relationships>";
        const std::string link = "<a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rId3\"/></a:rPr>";
        // Three paragraphs, one for each situation: a link in the middle of plain text, no link at
        // all, and a link long enough to wrap within the box.
        const std::string text =
            "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Read </a:t></a:r><a:r>" + link +
            "<a:t>the report</a:t></a:r><a:r><a:rPr lang=\"en-US\"/><a:t> now</a:t></a:r></a:p>"
            "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Nothing here</a:t></a:r></a:p>"
            "<a:p><a:r>" +
            link + "<a:t>alpha beta gamma delta epsilon zeta eta theta iota kappa lambda</a:t></a:r></a:p>";
        deck_ = open_custom_deck({{"ppt/slides/slide1.xml", slide_xml(text_box(2, "Links", 50, 50, 250, 300, text))},
                                  {"ppt/slides/_rels/slide1.xml.rels", rels}});
        PowerPoint::ShapePtr box = deck_->GetSlides()->Item(_variant_t(1L))->GetShapes()->Item(_variant_t(1L));
        shape_->Attach(box, scribex_.get(), &scribex_->options);
        ASSERT_EQ(shape_->HarvestParagraphs(), 0);
        // Checked with ASSERT because the tests index paragraphs 0 to 2 without looking again.
        ASSERT_EQ(shape_->paragraphs.size(), 3u);
    }
    void TearDown() override {
        // The shape holds objects of the deck and so goes before it. The pointer is cleared to
        // leave nothing dangling for the base's TearDown.
        delete shape_;
        shape_ = nullptr;
        deck_ = nullptr;
        TextLinksTest::TearDown();
    }
    PowerPoint::_PresentationPtr deck_;
};

TEST_F(ParagraphLinksTest, ASpanIsClippedToEachParagraphItTouches) {
    ParagraphInfo* first = shape_->paragraphs[0];
    ParagraphInfo* second = shape_->paragraphs[1];
    // "the report" is characters 5 to 14; asked up to well into the next paragraph.
    EXPECT_EQ(first->CollectLinkRects(5, 20), 0);
    ASSERT_EQ(first->links.size(), 1u);
    EXPECT_EQ(std::u16string(first->links[0]->link.address), u"https://example.com/report");
    EXPECT_EQ(first->links[0]->link.action, 7);
    EXPECT_NE(first->links[0]->slideRect.left, kUnsetCoord);
    // Positions count through the text of the whole box, not from the paragraph's own start. The
    // first paragraph has 19 characters and its end mark, so the second starts at 20; a span of 5
    // to 12 misses it entirely, which is answered with an error and no record.
    EXPECT_EQ(second->CollectLinkRects(5, 12), -15);
    EXPECT_TRUE(second->links.empty());
}

TEST_F(ParagraphLinksTest, ASpanOverSeveralLinesMakesOneRecordPerLine) {
    ParagraphInfo* p = shape_->paragraphs[2];
    // Where the text wraps depends on the fonts PowerPoint uses, so the expected number is counted
    // from PowerPoint itself and not written down. Asking for a line past the end gives an empty
    // range, which ends the loop.
    long lines = 0;
    while (p->textRange->Lines(lines + 1, 1)->GetLength() > 0) ++lines;
    ASSERT_GT(lines, 1);
    // The end of the span is inclusive, hence the minus one.
    EXPECT_EQ(p->CollectLinkRects(p->start, p->start + p->textRange->GetLength() - 1), 0);
    ASSERT_EQ(p->links.size(), size_t(lines));
    // Slide y grows downward, so the smaller bottom belongs to the upper line: the records follow
    // the reading order.
    EXPECT_LT(p->links[0]->slideRect.bottom, p->links[1]->slideRect.bottom);
}

TEST_F(ParagraphLinksTest, WrittenRecordsBecomeLinkElementsWithAnnotations) {
    ParagraphInfo* p = shape_->paragraphs[0];
    ASSERT_EQ(p->CollectLinkRects(5, 14), 0);
    // A piece PowerPoint gave no bounds for writes nothing.
    auto* unplaced = new TextLinkRecord;
    // Just the link is copied; slideRect keeps its default, and that is what marks the record as
    // having no bounds.
    unplaced->link = p->links[0]->link;
    p->links.push_back(unplaced);
    In([&] {
        PDSElement parent = Elem("Div");
        p->WriteLinks(parent);
        // The Link holds an object reference and no marked content, because WriteLinks adds the
        // annotations and no text. One Link for two records shows that the unplaced one was
        // skipped.
        EXPECT_EQ(Tree(parent), "Div[Link[objr]]");
        ASSERT_EQ(PDPageGetNumAnnots(page_), 1);
        CosObj action = CosDictGet(PDAnnotGetCosObj(PDPageGetAnnot(page_, 0)), A("A"));
        int64_t n = 0;
        // The string is built from the returned length, as a PDF string may contain any byte,
        // including zero.
        const char* uri = CosStringValue(CosDictGet(action, A("URI")), &n);
        EXPECT_EQ(std::string(uri, size_t(n)), "https://example.com/report");
    });
}

}  // namespace
