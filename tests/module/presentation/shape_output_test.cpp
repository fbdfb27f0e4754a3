// The per-shape output pass: what each shape puts into the page content
// being built, and how the running content index moves past it.
#include <gtest/gtest.h>

#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/hyperlinks.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

namespace {

// A container that appends to the page content being built.
class TestContainer : public CShapeContainer {
public:
    explicit TestContainer(int32_t k) { kind = k; }
    void GetPptObject(IDispatch** out) override { *out = nullptr; }
    int AddShape(PowerPoint::Shape*, bool*) override { return -13; }
    int EmitElement(PDEElement element) override {
        PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, element);
        return 0;
    }
    int CopySourceElements(int first, int last) override {
        return ::CopySourceElements(first, last, gScribex->pageContent, gScribex->newContent);
    }
};

class ShapeOutputTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        doc_ = PDDocCreate();
        const FixedRect media{0, 540 << 16, 960 << 16, 0};
        PDPageRelease(PDDocCreatePage(doc_, -1, &media));
        page_ = PDDocAcquirePage(doc_, 0);
        built_ = PDPageAcquirePDEContent(page_, this);
        printed_ = PDEContentCreate();
        for (int i = 0; i < 6; ++i) {
            PDEPath path = PDEPathCreate();
            PDEPathAddSegment(path, kPDEMoveTo, 10 << 16, (10 + 10 * i) << 16, 0, 0, 0, 0);
            PDEPathAddSegment(path, kPDELineTo, 90 << 16, (10 + 10 * i) << 16, 0, 0, 0, 0);
            PDEPathSetPaintOp(path, kPDEStroke);
            PDEContentAddElem(printed_, FOLIO_AFTER_LAST, path);
            PDERelease(path);
        }
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageBox = media;
        s.slideBox = media;
        s.slideOrientation = 2;
        s.pageContent = printed_;
        s.newContent = built_;
        s.contentIndex = 0;
    }
    void TearDown() override {
        if (doc_) {
            PDERelease(printed_);
            PDPageReleasePDEContent(page_, this);
            PDPageRelease(page_);
            PDDocClose(doc_);
        }
        LoadedPresentationTest::TearDown();
    }

    // Gives the shape the printed elements first..last, as the content
    // attribution leaves them.
    void claim(CShape& shape, int first, int last) {
        shape.m_firstContentIndex = first;
        shape.m_lastContentIndex = last;
        for (int i = first; i <= last; ++i) shape.m_contentElements.push_back(PDEContentGetElem(printed_, i));
    }
    std::vector<PDEElement> built() {
        std::vector<PDEElement> out;
        for (int i = 0; i < PDEContentGetNumElems(built_); ++i) out.push_back(PDEContentGetElem(built_, i));
        return out;
    }
    PDEElement printed(int i) { return PDEContentGetElem(printed_, i); }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent built_ = nullptr;
    PDEContent printed_ = nullptr;
    TestContainer slide_{kContainerSlide};
    TestContainer master_{kContainerMaster};
};

TEST_F(ShapeOutputTest, UnclaimedElementsBeforeAShapeAreCopiedThenItsOwnFollow) {
    CShape shape;
    shape.m_container = &slide_;
    claim(shape, 2, 3);
    EXPECT_EQ(shape.WriteOutput(CosObj{}), 0);
    EXPECT_EQ(built(), (std::vector<PDEElement>{printed(0), printed(1), printed(2), printed(3)}));
    EXPECT_EQ(scribex_->contentIndex, 4);
}

TEST_F(ShapeOutputTest, HiddenMasterFooterOnlyMovesTheContentIndex) {
    for (int shown : {0, 1}) {
        scribex_->contentIndex = 0;
        scribex_->showFooter = shown;
        while (PDEContentGetNumElems(built_) > 0) PDEContentRemoveElem(built_, 0);

        CShape footer;
        footer.m_container = &master_;
        footer.m_shapeType = 14;
        footer.m_placeholderType = 15;
        claim(footer, 1, 2);
        const int result = footer.WriteOutput(CosObj{});
        EXPECT_EQ(scribex_->contentIndex, 3);
        if (shown) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(built(), (std::vector<PDEElement>{printed(0), printed(1), printed(2)}));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(built(), (std::vector<PDEElement>{printed(0)}));
        }
    }
}

TEST_F(ShapeOutputTest, TaggedShapeWithoutContentStillGetsItsElement) {
    CShape shape;
    shape.m_container = &slide_;
    shape.m_actionFlags = kShapeStructElem | kShapeStructAttributes;
    PDSElement parent{};
    PDSElementCreate(doc_, &parent);
    EXPECT_EQ(shape.WriteOutput(parent), 0);
    ASSERT_EQ(PDSElementGetNumKids(parent), 1);
    ASSERT_EQ(built().size(), 1u);
    EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(built()[0])), 0);
    EXPECT_EQ(scribex_->contentIndex, 0);
}

TEST_F(ShapeOutputTest, FailedElementIsReportedAndTheDrawingIsKept) {
    CShape shape;
    shape.m_container = &slide_;
    shape.m_actionFlags = kShapeStructElem | kShapeWebLinks;
    claim(shape, 0, 1);
    const CosObj notAnElement = CosNewInteger(PDDocGetCosDoc(doc_), false, 1);
    EXPECT_EQ(shape.WriteOutput(notAnElement), -11);
    EXPECT_EQ(built(), (std::vector<PDEElement>{printed(0), printed(1)}));
    EXPECT_EQ(scribex_->contentIndex, 2);
}

TEST_F(ShapeOutputTest, MasterShapeWritesItsLinkOncePerPage) {
    CShape button;
    button.m_container = &master_;
    button.m_actionFlags = kShapeStructElem | kShapeWebLinks;
    button.m_bbox = {10 << 16, 60 << 16, 90 << 16, 10 << 16};
    button.m_linkInfo = new LinkInfo();
    button.m_linkInfo->action = kActionHyperlink;
    button.m_linkInfo->address = u"https://example.com";
    PDSElement parent{};
    PDSElementCreate(doc_, &parent);
    for (int page = 1; page <= 2; ++page) {
        scribex_->contentIndex = 0;
        EXPECT_EQ(button.WriteOutput(parent), 0);
        EXPECT_EQ(PDPageGetNumAnnots(page_), page);
    }
}

TEST_F(ShapeOutputTest, ChildrenOfAnUngroupedShapeFollowUnderItsElement) {
    CShape group;
    group.m_container = &slide_;
    group.m_ungrouped = 1;
    group.m_actionFlags = kShapeStructElem;
    for (int i : {0, 1}) {
        auto* child = new CShape();
        child->m_container = &slide_;
        child->m_actionFlags = kShapeStructElem;
        claim(*child, 2 * i, 2 * i + 1);
        group.m_children.push_back(child);
    }
    PDSElement parent{};
    PDSElementCreate(doc_, &parent);
    EXPECT_EQ(group.WriteOutput(parent), 0);
    ASSERT_EQ(PDSElementGetNumKids(parent), 1);
    CosObj groupElement{}, page{};
    PDEContainer mc = nullptr;
    PDSElementGetKid(parent, 0, &groupElement, &mc, &page);
    // The group's own (empty) marked content, then one element per child.
    EXPECT_EQ(PDSElementGetNumKids(groupElement), 3);
    EXPECT_EQ(built().size(), 3u);
    EXPECT_EQ(scribex_->contentIndex, 4);
}

TEST_F(ShapeOutputTest, ContentIndexMovesPastTheShapeOrItsSubstitute) {
    struct Case {
        int first, last, saved, count, start, expected;
    } cases[] = {
        {-1, -1, -1, 0, 3, 3},  // nothing claimed anywhere: stays
        {-1, -1, 2, 3, 0, 5},   // only the substitute printed: past its elements
        {1, 4, 1, 0, 0, 5},     // past the shape's last element
    };
    for (const Case& c : cases) {
        CShape shape;
        shape.m_firstContentIndex = c.first;
        shape.m_lastContentIndex = c.last;
        scribex_->contentIndex = c.start;
        shape.AdvanceContentIndex(c.saved, c.count);
        EXPECT_EQ(scribex_->contentIndex, c.expected) << c.first << " " << c.saved;
    }
}

}  // namespace
