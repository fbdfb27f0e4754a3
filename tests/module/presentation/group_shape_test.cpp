// Group shapes: ungrouping on each route, the print route's Group element
// and the engine route's Group over the elements its items claim, including
// a failure half way that must leave the claimed elements in the tree.
#include "presentation/group_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

namespace {

std::string type_of(PDSElement e) { return AtomGetString(PDSElementGetType(e)); }

// Fetches just the kid object; the two null arguments decline the marked content and the page that
// the library can also report.
PDSElement kid(PDSElement e, int i) {
    CosObj obj{};
    PDSElementGetKid(e, i, &obj, nullptr, nullptr);
    return obj;
}

std::vector<std::string> kid_types(PDSElement e) {
    std::vector<std::string> types;
    for (int i = 0; i < PDSElementGetNumKids(e); ++i) types.push_back(type_of(kid(e, i)));
    return types;
}

// An item whose drawing ends in a library error once it has run: the
// failure the group must survive half way through its items.
class FailingItem : public CShape {
public:
    // Raising leaves the function through the library's error handling, so no value is returned.
    int EmitStructure(PDSElement, int*, int*, CosObj) override { RaiseFolioError(kFolioErrGeneral); }
};

// Gives the conversion a PDF of one page, 960 by 540 points. Coordinates are 16.16 fixed-point
// numbers, so the height is stored as 540 << 16, or 35389440.
class GroupShapeTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        doc_ = PDDocCreate();
        const FixedRect media{0, 540 << 16, 960 << 16, 0};
        PDPageRelease(PDDocCreatePage(doc_, -1, &media));
        page_ = PDDocAcquirePage(doc_, 0);
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageBox = media;
        s.slideBox = media;
    }
    // The tests allocate the items with new, so they are deleted here, and the list is cleared so
    // that the group is not left with dangling pointers. Only direct children are covered; a
    // nested group's items are the test's own task.
    void TearDown() override {
        for (CShape* child : group_.m_children) delete child;
        group_.m_children.clear();
        if (doc_) {
            // The page is released before its document is closed. Both are skipped when SetUp
            // stopped before making the document.
            PDPageRelease(page_);
            PDDocClose(doc_);
        }
        LoadedPresentationTest::TearDown();
    }

    PDSElement element(const char* type) {
        PDSElement e{};
        PDSElementCreate(doc_, &e);
        PDSElementSetType(e, AtomFromString(type));
        return e;
    }
    // The engine's slide element with one kid per type.
    PDSElement slide_with(std::initializer_list<const char*> types) {
        PDSElement slide = element("Slide");
        for (const char* type : types) PDSElementInsertKid(slide, FOLIO_AFTER_LAST, element(type));
        return slide;
    }
    // Sets both directions of the link, the item's parent and the group's list, and returns the
    // item so that a nested group can be filled in turn.
    CShape* add_item(CGroupShape* group, CShape* item) {
        item->m_parent = group;
        group->m_children.push_back(item);
        return item;
    }
    // Route 1 is the engine route. Tests that do not call this stay on the route the conversion
    // started with.
    void use_emf_route() { scribex_->options.conversionRoute = 1; }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    CGroupShape group_;
};

// Two items claim the elements at indexes 1 and 2, and the Group goes in at index 1 with both as
// its kids. The caller's index moves from 1 to 2, one past the Group and onto the last P, although
// two elements were taken. The counter stays at 7.
TEST_F(GroupShapeTest, EngineGroupTakesThePlaceOfTheElementsItsItemsClaim) {
    use_emf_route();
    PDSElement slide = slide_with({"P", "Figure", "Figure", "P"});
    const PDSElement first = kid(slide, 1);
    const PDSElement second = kid(slide, 2);
    add_item(&group_, new CShape);
    add_item(&group_, new CShape);

    int kidIndex = 1;
    int counter = 7;
    ASSERT_EQ(group_.EmitStructure(slide, &kidIndex, &counter, CosObj{}), 0);
    EXPECT_EQ(kid_types(slide), (std::vector<std::string>{"P", "Group", "P"}));
    EXPECT_EQ(kidIndex, 2);
    EXPECT_EQ(counter, 7);
    const PDSElement made = kid(slide, 1);
    ASSERT_EQ(PDSElementGetNumKids(made), 2);
    EXPECT_TRUE(CosObjEqual(kid(made, 0), first));
    EXPECT_TRUE(CosObjEqual(kid(made, 1), second));
}

// The outer group's shape claims the first Figure and the inner group's shape the second. The
// inner Group then sits beside the first Figure in the outer one, and not directly on the slide.
// The slide's index advances by one, from 0 to 1, for the whole nest.
TEST_F(GroupShapeTest, EngineGroupInsideAGroupGoesUnderTheOuterOne) {
    use_emf_route();
    PDSElement slide = slide_with({"Figure", "Figure", "P"});
    add_item(&group_, new CShape);
    auto* inner = static_cast<CGroupShape*>(add_item(&group_, new CGroupShape));
    add_item(inner, new CShape);

    int kidIndex = 0;
    int counter = 0;
    ASSERT_EQ(group_.EmitStructure(slide, &kidIndex, &counter, CosObj{}), 0);
    EXPECT_EQ(kid_types(slide), (std::vector<std::string>{"Group", "P"}));
    EXPECT_EQ(kidIndex, 1);
    const PDSElement outer = kid(slide, 0);
    EXPECT_EQ(kid_types(outer), (std::vector<std::string>{"Figure", "Group"}));
    EXPECT_EQ(kid_types(kid(outer, 1)), (std::vector<std::string>{"Figure"}));

    // TearDown deletes the inner group itself but not what it holds, so its items have to go
    // first.
    for (CShape* child : inner->m_children) delete child;
    inner->m_children.clear();
}

TEST_F(GroupShapeTest, EngineGroupWithNothingLeftToClaimIsStillInserted) {
    use_emf_route();
    PDSElement slide = slide_with({"P"});
    add_item(&group_, new CShape);

    // Index 1 is already past the slide's single kid, so the item finds nothing. The Group is made
    // empty all the same and the index still moves past it, to 2.
    int kidIndex = 1;
    int counter = 0;
    ASSERT_EQ(group_.EmitStructure(slide, &kidIndex, &counter, CosObj{}), 0);
    EXPECT_EQ(kid_types(slide), (std::vector<std::string>{"P", "Group"}));
    EXPECT_EQ(PDSElementGetNumKids(kid(slide, 1)), 0);
    EXPECT_EQ(kidIndex, 2);
}

TEST_F(GroupShapeTest, LibraryErrorHalfWayPutsTheClaimedElementsBack) {
    use_emf_route();
    PDSElement slide = slide_with({"P", "Figure", "Figure", "P"});
    // Keeps the elements themselves, because comparing types could not tell the two Figures apart
    // if they came back in the wrong order.
    std::vector<PDSElement> before;
    for (int i = 0; i < 4; ++i) before.push_back(kid(slide, i));
    add_item(&group_, new CShape);
    add_item(&group_, new CShape);
    add_item(&group_, new FailingItem);

    int kidIndex = 1;
    int counter = 0;
    // The first two items have claimed both Figures by the time the third raises its error. The
    // result is -11 and the caller's index is still 1, so a caller can carry on as if the group
    // had never been tried.
    EXPECT_EQ(group_.EmitStructure(slide, &kidIndex, &counter, CosObj{}), -11);
    EXPECT_EQ(kidIndex, 1);
    ASSERT_EQ(PDSElementGetNumKids(slide), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(CosObjEqual(kid(slide, i), before[size_t(i)])) << i;
        CosObj parent{};
        PDSElementGetParent(kid(slide, i), &parent);
        // The link from kid to parent is checked too: an element could be listed under the slide
        // again and still name the abandoned Group as its parent.
        EXPECT_TRUE(CosObjEqual(parent, slide)) << i;
    }
}

TEST_F(GroupShapeTest, PrintedGroupIsAnEmptyGroupElementAfterTheParentsKids) {
    PDSElement parent = slide_with({"P"});
    // Marks the group as already ungrouped, so the element can be tested without PowerPoint
    // splitting a real shape.
    group_.m_ungrouped = 1;

    PDSElement made{};
    ASSERT_EQ(group_.CreateStructElem(parent, &made), 0);
    EXPECT_EQ(kid_types(parent), (std::vector<std::string>{"P", "Group"}));
    EXPECT_TRUE(CosObjEqual(kid(parent, 1), made));
    EXPECT_EQ(PDSElementGetNumKids(made), 0);
}

TEST_F(GroupShapeTest, PrintedGroupWithoutItsElementHandsItsItemsTheParent) {
    group_.m_ungrouped = 1;
    // Not a structure element: the group's element cannot go under it.
    const CosObj parent = CosNewInteger(PDDocGetCosDoc(doc_), false, 5);

    PDSElement made{};
    EXPECT_EQ(group_.CreateStructElem(parent, &made), -11);
    // The call reports the failure but still fills its output, with the parent, so elements of the
    // items have a place to go one level higher.
    EXPECT_TRUE(CosObjEqual(made, parent));
}

// The results tell the cases apart: -17 without a PowerPoint shape, -13 when PowerPoint refuses,
// and 0 on success. The engine route succeeds without touching the deck, so there is no range and
// the slide still has 2 shapes.
TEST_F(GroupShapeTest, UngroupDependsOnTheRouteAndTheShape) {
    PowerPoint::ShapesPtr shapes = slide(2)->GetShapes();
    PowerPoint::ShapeRange* range = nullptr;
    EXPECT_EQ(group_.Ungroup(&range), -17);

    // The picture is no group: PowerPoint refuses to ungroup it.
    group_.m_pptShape = shapes->Item(_variant_t(2L));
    EXPECT_EQ(group_.Ungroup(&range), -13);
    EXPECT_EQ(range, nullptr);

    group_.m_pptShape = shapes->Item(_variant_t(1L));
    use_emf_route();
    EXPECT_EQ(group_.Ungroup(&range), 0);
    EXPECT_EQ(range, nullptr);
    EXPECT_EQ(shapes->GetCount(), 2);

    // Back on the print route the same group really is split and its two items come back as a
    // range. This changes the deck, so it is done last.
    scribex_->options.conversionRoute = 0;
    ASSERT_EQ(group_.Ungroup(&range), 0);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetCount(), 2);
    // The range is a raw interface pointer whose reference belongs to the caller.
    range->Release();
}

}  // namespace
