// The search for hyperlinked spans of a text shape's text, on a deck made here.
#include "custom_deck.h"
#include "presentation/document_context.h"
#include "presentation/shape_container.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"

using namespace presentation_test;

namespace {

// A container that only answers which slide it is.
class OneSlide : public CShapeContainer {
public:
    // The kind is a parameter so that the same slide can also pose as a master.
    explicit OneSlide(PowerPoint::_SlidePtr slide, int32_t containerKind) : slide_(std::move(slide)) {
        kind = containerKind;
    }
    void GetPptObject(IDispatch** out) override {
        *out = slide_;
        // Adds the reference that the caller will release; the assignment above does not count.
        if (*out) (*out)->AddRef();
    }
    int AddShape(PowerPoint::Shape*, bool* made) override {
        // Makes no shapes; the fixture's Shape does that.
        if (made) *made = false;
        return 0;
    }

private:
    PowerPoint::_SlidePtr slide_;
};

std::string TextRun(const std::string& text, const char* rel = nullptr) {
    // A null rel gives a plain run. Otherwise rel has to be one of the relationship ids that SetUp
    // writes, or the link has no target.
    const std::string props = rel ? std::string("<a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"") + rel + "\"/></a:rPr>"
                                  : "<a:rPr lang=\"en-US\"/>";
    return "<a:r>" + props + "<a:t>" + text + "</a:t></a:r>";
}
std::string Para(const std::string& runs) { return "<a:p>" + runs + "</a:p>"; }

// SetUp starts a conversion and opens a separate deck with four text boxes; Shape then wraps a box
// of that deck in a CTextShape with its paragraphs already read, ready for the link search. The
// fixture owns the shapes and their container through plain pointers.
class TextHyperlinksTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        start_conversion("basic");
        auto rel = [](const char* id, const char* target) {
            return std::string("<Relationship Id=\"") + id +
                   "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                   "Target=\"" +
                   target + "\" TargetMode=\"External\"/>";
        };
        // rId3, rId4 and rId5 stand for the addresses a, b and c that the tests expect to find
        // again.
        const std::string rels =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>" +
            rel("rId3", "https://a.example/") + rel("rId4", "https://b.example/") + rel("rId5", "https://c.example/") +
            "</Relationships>";
        // The first box puts b's link ahead of a's in the slide's collection.
        const std::string shapes =
            text_box(2, "B first", 20, 20, 300, 40, Para(TextRun("beta", "rId4"))) +
            text_box(3, "Both", 20, 80, 400, 40,
                     Para(TextRun("alpha", "rId3") + TextRun(" ") + TextRun("beta", "rId4") + TextRun("", "rId3"))) +
            text_box(4, "Second here", 20, 140, 400, 40, Para(TextRun("see here and ") + TextRun("here", "rId5"))) +
            text_box(5, "Whole", 20, 200, 400, 40, Para(TextRun("all of it", "rId3")));
        deck_ = open_custom_deck(
            {{"ppt/slides/slide1.xml", slide_xml(shapes)}, {"ppt/slides/_rels/slide1.xml.rels", rels}});
        slide_ = deck_->GetSlides()->Item(_variant_t(1L));
    }
    void TearDown() override {
        // The shapes point to the container, so they go first; the slide and the deck are let go
        // before the base class cleans up.
        for (CTextShape* s : shapes_) delete s;
        delete container_;
        slide_ = nullptr;
        deck_ = nullptr;
        PresentationTest::TearDown();
    }
    CTextShape* Shape(long index, int32_t containerKind = kContainerSlide) {
        // The container is made on the first call and then reused, so containerKind counts only
        // there; a test cannot mix kinds.
        if (!container_) container_ = new OneSlide(slide_, containerKind);
        auto* s = new CTextShape;
        shapes_.push_back(s);
        s->Attach(slide_->GetShapes()->Item(_variant_t(index)), scribex_.get(), &scribex_->options);
        s->m_container = container_;
        // Fills paragraphs, which the tests read and to which CollectHyperlinks adds the links it
        // finds.
        EXPECT_EQ(s->HarvestParagraphs(), 0);
        return s;
    }
    static std::u16string Address(const ParagraphInfo* p, size_t i) {
        // A missing link gives a text that matches no address, so the comparison fails instead of
        // reading past the end.
        return i < p->links.size() ? std::u16string(p->links[i]->link.address) : u"(none)";
    }

    PowerPoint::_PresentationPtr deck_;
    PowerPoint::_SlidePtr slide_;
    OneSlide* container_ = nullptr;
    std::vector<CTextShape*> shapes_;
};

TEST_F(TextHyperlinksTest, SpansAreFoundInTextOrderWhateverTheCollectionsOrder) {
    // The collection lists b before a, and a link of an empty run.
    PowerPoint::HyperlinksPtr links = slide_->GetHyperlinks();
    // One link in the first box, three in the second with its empty run, and one in each of the
    // others. Item 4 is therefore the empty run.
    ASSERT_EQ(links->GetCount(), 6);
    EXPECT_EQ(std::u16string(GetHyperlinkDisplayText(links->Item(1))), u"beta");
    EXPECT_EQ(GetHyperlinkDisplayText(links->Item(4)).length(), 0u);
    CTextShape* both = Shape(2);
    uint32_t flags = 0;
    EXPECT_EQ(both->CollectHyperlinks(&flags), 0);
    const ParagraphInfo* p = both->paragraphs[0];
    // The link of the empty run has no characters to cover and so adds no span.
    ASSERT_EQ(p->links.size(), 2u);
    EXPECT_EQ(Address(p, 0), u"https://a.example/");
    EXPECT_EQ(Address(p, 1), u"https://b.example/");
    EXPECT_LT(p->links[0]->slideRect.left, p->links[1]->slideRect.left);
}

TEST_F(TextHyperlinksTest, AnUnlinkedOccurrenceOfTheTextIsPassedOver) {
    CTextShape* shape = Shape(3);
    int32_t first = -1, last = -1, position = 0;
    ASSERT_EQ(shape->NextTextLink(&first, &last, &position), 0);
    // In "see here and here" the unlinked word is at 4 to 7 and the linked one at 13 to 16. last
    // is inclusive, and position moves to 17, the end of the text, where the next call finds
    // nothing and returns -13.
    EXPECT_EQ(first, 13);
    EXPECT_EQ(last, 16);
    EXPECT_EQ(position, 17);
    EXPECT_EQ(shape->NextTextLink(&first, &last, &position), -13);
}

TEST_F(TextHyperlinksTest, SpansAreLinkedCharactersOfTheDisplayedText) {
    struct Case {
        long shape;
        // Where the search starts, counted from 0. In "alpha beta" 6 is the start of the second
        // link and still finds it, while 10 is the end; in "beta" a start at 1 is already past the
        // beginning of the only link.
        int32_t from;
        int result;
    } cases[] = {{1, 0, 0}, {1, 1, -13}, {2, 6, 0}, {2, 10, -13}, {4, 0, 0}};
    for (const Case& c : cases) {
        // Joins shape and start into one number: shape 2 from 10 shows as 210.
        SCOPED_TRACE(c.shape * 100 + c.from);
        CTextShape* shape = Shape(c.shape);
        int32_t first = -1, last = -1, position = c.from;
        EXPECT_EQ(shape->NextTextLink(&first, &last, &position), c.result);
    }
}

TEST_F(TextHyperlinksTest, MastersCollectNoTextLinks) {
    // The same box gives two links on a slide, so the empty list can only come from the
    // container's kind.
    CTextShape* shape = Shape(2, kContainerMaster);
    uint32_t flags = 0;
    EXPECT_EQ(shape->CollectHyperlinks(&flags), 0);
    EXPECT_TRUE(shape->paragraphs[0]->links.empty());
}

TEST_F(TextHyperlinksTest, BeforePowerPoint12AWhollyLinkedTextIsTheShapesLink) {
    // Has to be set before CollectHyperlinks, which decides by version where the link goes.
    scribex_->pptMajorVersion = 11;
    CTextShape* whole = Shape(4);
    uint32_t flags = 0;
    EXPECT_EQ(whole->CollectHyperlinks(&flags), 0);
    ASSERT_NE(whole->m_linkInfo, nullptr);
    EXPECT_EQ(std::u16string(whole->m_linkInfo->address), u"https://a.example/");
    EXPECT_EQ(flags & kShapeWebLinks, kShapeWebLinks);
    // The link went to the shape, so it must not appear a second time in the paragraph.
    EXPECT_TRUE(whole->paragraphs[0]->links.empty());
}

TEST_F(TextHyperlinksTest, HyperlinksCompareTargetsAndDisplayedTexts) {
    PowerPoint::HyperlinksPtr links = slide_->GetHyperlinks();
    ASSERT_GE(links->GetCount(), 3);
    // Items 1 and 3 are the "beta" links of two different boxes with the same address; item 2 is
    // "alpha".
    PowerPoint::HyperlinkPtr b1 = links->Item(1), a = links->Item(2), b2 = links->Item(3);
    CTextShape* shape = Shape(1);
    // Start at -1 so that the checks below prove both were written.
    int aTarget = -1, bTarget = -1;
    EXPECT_EQ(SameHyperlink(shape, b1, b2, &aTarget, &bTarget), 1);
    EXPECT_EQ(aTarget, 1);
    EXPECT_EQ(bTarget, 1);
    // The two target results are optional and may be null.
    EXPECT_EQ(SameHyperlink(shape, a, b1, nullptr, nullptr), 0);
    EXPECT_EQ(SameLinkTarget(shape, b1, b2), 1);
    EXPECT_EQ(SameLinkTarget(shape, a, b2), 0);
    EXPECT_EQ(std::u16string(GetHyperlinkDisplayText(a)), u"alpha");
}

}  // namespace
