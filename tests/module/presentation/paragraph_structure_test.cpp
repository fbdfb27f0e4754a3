// Paragraph elements, their marked content and their Layout attributes, on
// a PDF page made here; the style read from a deck made here.
#include "custom_deck.h"
#include "text_structure_fixture.h"

using namespace presentation_test;

namespace {

// The tests build paragraphs on a page of their own and look at the structure elements that come
// out. The helpers give a recognisable answer for a missing entry, "-" for a name and -1 for a
// number, so one comparison checks both that the entry is there and what it holds.
class ParagraphStructureTest : public TextPdfTest {
protected:
    PDSAttrObj LayoutOf(PDSElement e) {
        PDSAttrObj attr{};
        // The first attribute object is taken, and a zeroed one is returned when the element has
        // none.
        if (PDSElementGetNumAttrObjs(e) > 0) PDSElementGetAttrObj(e, 0, &attr);
        return attr;
    }
    std::string NameAt(CosObj dict, const char* key) {
        CosObj v = CosDictGet(dict, A(key));
        return CosObjGetType(v) == kCosName ? AtomGetString(CosNameValue(v)) : "-";
    }
    double NumberAt(CosObj dict, const char* key) {
        CosObj v = CosDictGet(dict, A(key));
        // Fixed numbers have 16 fractional bits: 40.5 is stored as 2654208, and divided by 65536
        // it is 40.5 again. Whole numbers are taken as they are, since a number may be stored
        // either way.
        return CosObjGetType(v) == kCosFixed     ? CosFixedValue(v) / 65536.0
               : CosObjGetType(v) == kCosInteger ? CosIntegerValue(v)
                                                 : -1;
    }
    // A run container of the shape, holding a new text at x.
    int Container(ParagraphInfo* p, uint32_t flags, double x, TextLinkRecord* link = nullptr) {
        RunContainerRecord r;
        r.paragraph = p;
        r.element = Text({"ab"}, x);
        r.flags = flags;
        r.link = link;
        shape_->outputItems.push_back(r);
        // The index is returned, not a reference, because it stays right when later calls append
        // more records. WriteContainer takes the same index.
        return int(shape_->outputItems.size()) - 1;
    }
};

TEST_F(ParagraphStructureTest, ElementTypesFollowKindAndTitle) {
    struct Case {
        int kind, isTitle, index;
        // The heading needs all three: kind 0, a title shape and the first paragraph. A second
        // paragraph of the title is a P, and a list item stays LBody even in a title.
        const char* type;
    } cases[] = {{0, 1, 1, "H1"}, {0, 1, 2, "P"}, {0, 0, 1, "P"}, {1, 1, 1, "LBody"}, {2, 0, 1, "P"}};
    In([&] {
        for (const Case& c : cases) {
            ParagraphInfo* p = Paragraph(c.kind, 1);
            shape_->isTitle = c.isTitle;
            p->index = c.index;
            PDSElement e{};
            EXPECT_EQ(p->GetOrCreateElement(&e), 0);
            EXPECT_STREQ(AtomGetString(PDSElementGetType(e)), c.type) << c.kind << c.isTitle << c.index;
            PDSElement again{};
            // The second call must hand back the element made by the first, or the paragraph would
            // stand in the structure twice.
            p->GetOrCreateElement(&again);
            EXPECT_TRUE(CosObjEqual(e, again));
        }
    });
}

TEST_F(ParagraphStructureTest, AParagraphNotFoundOnThePageKeepsItsText) {
    ParagraphInfo* found = Paragraph(0, 1, u"seen");
    // The last argument marks the paragraph as not found on the page. With no marked content to
    // carry its words, the element gets them as ActualText; for a paragraph that was found this
    // would repeat the text.
    ParagraphInfo* missing = Paragraph(0, 1, u"unseen", false);
    In([&] {
        PDSElement a{}, b{};
        found->GetOrCreateElement(&a);
        missing->GetOrCreateElement(&b);
        EXPECT_FALSE(CosDictKnown(a, A("ActualText")));
        EXPECT_TRUE(CosDictKnown(b, A("ActualText")));
    });
}

TEST_F(ParagraphStructureTest, OnlyListItemsHaveLabels) {
    ParagraphInfo* plain = Paragraph(0, 1);
    ParagraphInfo* item = Paragraph(1, 1);
    In([&] {
        PDSElement label{};
        // A plain paragraph is refused with an error code and gets no label, so a caller must look
        // at the result before using the element.
        EXPECT_EQ(plain->GetOrCreateLabel(&label), -13);
        EXPECT_EQ(item->GetOrCreateLabel(&label), 0);
        EXPECT_STREQ(AtomGetString(PDSElementGetType(label)), "Lbl");
    });
}

TEST_F(ParagraphStructureTest, LayoutAttributesFollowTheStyle) {
    struct Case {
        int alignment, direction;
        float before, after;
        int underline;
        const char* align;
        const char* mode;
    } cases[] = {
        {1, 1, 0, 6, 0, "Start", "LrTb"},   {1, 2, 0, 0, 0, "End", "RlTb"},    {3, 1, 0, 0, 0, "End", "LrTb"},
        {3, 2, 0, 0, 0, "Start", "RlTb"},   {2, 1, 0, 0, 1, "Center", "LrTb"}, {5, 1, 0, 0, 0, "Justify", "LrTb"},
        {-2, 1, 12, 0, 0, "Start", "LrTb"},
    };
    In([&] {
        ParagraphInfo* none = Paragraph(0, 1);
        PDSElement e = Elem("P");
        // Without a style the call returns 1 and leaves the element untouched, which tells
        // "nothing to write" apart from success.
        EXPECT_EQ(none->WriteLayoutAttributes(e), 1);
        EXPECT_EQ(PDSElementGetNumAttrObjs(e), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.align);
            ParagraphInfo* p = Paragraph(0, 1);
            p->style = new ParagraphStyle;
            p->style->alignment = c.alignment;
            p->style->direction = c.direction;
            p->style->writingMode = A(c.mode);
            p->style->startIndent = 36;
            p->style->endIndent = 40.5f;
            p->style->spaceBefore = c.before;
            p->style->spaceAfter = c.after;
            p->style->underline = c.underline;
            PDSElement el = Elem("P");
            EXPECT_EQ(p->WriteLayoutAttributes(el), 0);
            PDSAttrObj layout = LayoutOf(el);
            EXPECT_EQ(NameAt(layout, "O"), "Layout");
            EXPECT_EQ(NameAt(layout, "TextAlign"), c.align);
            EXPECT_EQ(NameAt(layout, "WritingMode"), c.mode);
            EXPECT_DOUBLE_EQ(NumberAt(layout, "StartIndent"), 36);
            EXPECT_DOUBLE_EQ(NumberAt(layout, "EndIndent"), 40.5);
            // A space of zero is left out instead of being written as 0, so each row expects the
            // key exactly when its number is not zero.
            EXPECT_EQ(CosDictKnown(layout, A("SpaceBefore")), c.before != 0);
            EXPECT_EQ(CosDictKnown(layout, A("SpaceAfter")), c.after != 0);
            // Never on a paragraph: an inline-level attribute.
            EXPECT_EQ(NameAt(layout, "TextDecorationType"), "-");
            EXPECT_FALSE(CosDictKnown(layout, A("TextIndent")));
        }
    });
}

TEST_F(ParagraphStructureTest, ContainersGoToTheParagraphItsLabelOrALink) {
    ParagraphInfo* p = Paragraph(1, 1);
    // The style is empty but must be there: without one WriteLayoutAttributes would return before
    // it comes to the label.
    p->style = new ParagraphStyle;
    auto* link = new TextLinkRecord;
    link->link.action = 7;
    link->link.address = u"https://example.com/";
    p->links.push_back(link);
    In([&] {
        const int bullet = Container(p, kRunBullet, 10);
        const int second = Container(p, kRunBullet, 20);
        const int text = Container(p, kRunText, 40);
        const int linked = Container(p, kRunLinkText, 80, link);
        // The order of writing is the order on the page and in the tree. Bullets go to the label,
        // text to the paragraph and the linked run to a Link below the paragraph, which also
        // refers to its annotation.
        for (int c : {bullet, second, text, linked}) p->WriteContainer(c, content_, FOLIO_AFTER_LAST);
        EXPECT_EQ(Tree(p->element), "LBody[mc,Link[mc,objr]]");
        EXPECT_EQ(Tree(p->labelElement), "Lbl[mc,mc]");
        ASSERT_EQ(PDEContentGetNumElems(content_), 4);
        std::string tags;
        for (int32_t i = 0; i < 4; ++i)
            tags += std::string(AtomGetString(PDEContainerGetMCTag(PDEContentGetElem(content_, i)))) + " ";
        // The element in the record is no longer the bare text made by Container but the marked
        // container that now holds it on the page, so later steps must not keep the old one.
        EXPECT_EQ(tags, "Lbl Lbl LBody Link ");
        // The record names the marked content from now on.
        EXPECT_EQ(shape_->outputItems[size_t(text)].element, PDEContentGetElem(content_, 2));
        ASSERT_EQ(PDPageGetNumAnnots(page_), 1);
        FixedRect annotRect{};
        PDAnnotGetRect(PDPageGetAnnot(page_, 0), &annotRect);
        FixedRect linkBox{};
        PDEElementGetBBox(PDEContentGetElem(content_, 3), &linkBox);
        // The annotation is placed by the box of the linked text, so a click lands on the words
        // themselves.
        EXPECT_EQ(annotRect.left, linkBox.left);

        // The label's layout: inline, around both bullet pieces.
        p->WriteLayoutAttributes(p->element);
        PDSAttrObj label = LayoutOf(p->labelElement);
        EXPECT_EQ(NameAt(label, "Placement"), "Inline");
        CosObj bbox = CosDictGet(label, A("BBox"));
        ASSERT_EQ(CosArrayLength(bbox), 4);
        // A BBox holds left, bottom, right and top, so entries 0 and 2 are the sides. The second
        // bullet piece starts at 20, and the right edge must reach at least 30 to take it in.
        EXPECT_EQ(CosFixedValue(CosArrayGet(bbox, 0)), p->labelBox.left);
        EXPECT_EQ(CosFixedValue(CosArrayGet(bbox, 2)), p->labelBox.right);
        EXPECT_GE(p->labelBox.right, Fx(30));
    });
}

TEST_F(ParagraphStructureTest, ALinkWithoutAnAnnotationKeepsItsMarkedContent) {
    ParagraphInfo* p = Paragraph(0, 1);
    auto* link = new TextLinkRecord;  // no action: no annotation
    p->links.push_back(link);
    In([&] {
        p->WriteContainer(Container(p, kRunLinkText, 10, link), content_, FOLIO_AFTER_LAST);
        // The Link element is made even though there is no annotation to refer to, so the run's
        // content keeps its place in the tree.
        EXPECT_EQ(Tree(p->element), "P[Link[mc]]");
        EXPECT_EQ(PDPageGetNumAnnots(page_), 0);
    });
}

TEST_F(ParagraphStructureTest, TheStyleIsReadFromThePresentation) {
    const std::string paragraphs =
        "<a:p><a:pPr algn=\"r\"><a:spcBef><a:spcPts val=\"0\"/></a:spcBef><a:spcAft><a:spcPts val=\"600\"/>"
        "</a:spcAft></a:pPr><a:r><a:rPr lang=\"en-US\" u=\"sng\"/><a:t>Underlined</a:t></a:r></a:p>"
        "<a:p><a:pPr rtl=\"1\" algn=\"l\"/><a:r><a:rPr lang=\"ar-SA\"/><a:t>Right to left</a:t></a:r></a:p>";
    PowerPoint::_PresentationPtr deck = open_custom_deck(
        {{"ppt/slides/slide1.xml", slide_xml(text_box(2, "Styled", 72, 50, 300, 200, paragraphs))}});
    shape_->Attach(deck->GetSlides()->Item(_variant_t(1L))->GetShapes()->Item(_variant_t(1L)), scribex_.get(),
                   &scribex_->options);
    // The order matters: Attach gives the shape its PowerPoint objects, the harvest makes the
    // records from them, and ReadStyle then fills the style of each record.
    ASSERT_EQ(shape_->HarvestParagraphs(), 0);
    ASSERT_EQ(shape_->paragraphs.size(), 2u);
    for (ParagraphInfo* p : shape_->paragraphs) ASSERT_EQ(p->ReadStyle(), 0);
    const ParagraphStyle& first = *shape_->paragraphs[0]->style;
    EXPECT_EQ(first.alignment, 3);
    EXPECT_FLOAT_EQ(first.spaceBefore, 0);
    EXPECT_FLOAT_EQ(first.spaceAfter, 6);
    EXPECT_EQ(first.underline, 1);
    EXPECT_NEAR(first.startIndent, shape_->paragraphs[0]->textBounds.rect.left, 0.01);
    // Both indents are measured from the edges of the slide, not of the text box. The slide is 720
    // points wide, so text ending at 365 would have an end indent of 355.
    EXPECT_NEAR(first.endIndent, 720 - shape_->paragraphs[0]->textBounds.rect.right, 0.01);
    In([&] {
        PDSElement rtl = Elem("P");
        shape_->paragraphs[1]->WriteLayoutAttributes(rtl);
        EXPECT_EQ(NameAt(LayoutOf(rtl), "TextAlign"), "End");
        EXPECT_EQ(NameAt(LayoutOf(rtl), "WritingMode"), "RlTb");
    });
    // The shape holds objects of the local deck, so it is deleted while the deck is still there.
    // The pointer is cleared so that nothing deletes the shape again.
    delete shape_;
    shape_ = nullptr;
}

}  // namespace
