/*
 * Pins down how a shape starts out, what it owns, and how it is tied to PowerPoint's own objects.
 * The first two tests work on bare shapes; their destruction counter lives in the test, because it
 * is read after the objects are gone. The others start a conversion of the "basic" deck and take
 * COM shapes from its first slide. The last one clears the global conversion pointers first, so
 * that finding them set again proves the shape did it.
 */
#include "presentation/shape.h"

#include <gtest/gtest.h>

#include "presentation/com_identity.h"
#include "presentation/group_shape.h"
#include "presentation/shape_rendering.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::PresentationTest;

// Counts the destructions of its objects.
struct Tracked : CShape {
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

TEST(ShapeTest, ANewShapeIsEmpty) {
    CShape shape;
    EXPECT_EQ(shape.m_classCode, kClassShape);
    EXPECT_EQ(shape.m_shapeType, -2);
    EXPECT_EQ(shape.m_placeholderType, -2);
    EXPECT_EQ(shape.m_bounds.left, kUnsetCoord);
    EXPECT_TRUE(IsEmptyFixedRect(shape.m_bbox));
    EXPECT_EQ(shape.m_firstContentIndex, -1);
    EXPECT_EQ(shape.m_lastContentIndex, -1);
    EXPECT_EQ(shape.m_elementIndex, -1);
    // Starts at zero, so finding kUnsetCoord afterwards proves that the failing call wrote the
    // rectangle.
    SlideRect r{};
    EXPECT_EQ(shape.GetEffectBounds(&r, 1, 0), -11);
    EXPECT_EQ(r.left, kUnsetCoord);
    PowerPoint::Shape* out = nullptr;
    EXPECT_EQ(shape.GetShapeDispatch(&out), -17);
    PowerPoint::ShapeRange* range = nullptr;
    EXPECT_EQ(shape.Ungroup(&range), -13);
}

TEST(ShapeTest, DeletingAShapeDeletesItsChildrenAndSubstitute) {
    int deaths = 0;
    auto* group = new CGroupShape;
    EXPECT_EQ(group->m_classCode, kClassGroup);
    auto* child = new Tracked(&deaths);
    child->m_children.push_back(new Tracked(&deaths));
    group->m_children.push_back(child);
    group->m_renderSubstitute = new RenderRecord;
    group->m_renderSubstitute->substitute = new Tracked(&deaths);
    group->SetStructType("Figure");
    delete group;
    // The child, the child's own child and the render substitute make three.
    EXPECT_EQ(deaths, 3);
}

class ShapeIdentityTest : public PresentationTest {};

TEST_F(ShapeIdentityTest, ComIdentityComparesObjectsNotPointers) {
    start_conversion("basic");
    PowerPoint::ShapesPtr shapes = slide(1)->GetShapes();
    PowerPoint::ShapePtr a = shapes->Item(_variant_t(1L));
    PowerPoint::ShapePtr b = shapes->Item(_variant_t(2L));
    IDispatchPtr aAsDispatch(a);
    EXPECT_EQ(CompareComIdentity(a, aAsDispatch), 0);
    int ab = CompareComIdentity(a, b);
    EXPECT_NE(ab, 0);
    // The result has a sign and can serve as an ordering: swapping the arguments flips it, and
    // null sorts first.
    EXPECT_EQ(CompareComIdentity(b, a), -ab);
    EXPECT_EQ(CompareComIdentity(nullptr, a), -1);
    EXPECT_EQ(CompareComIdentity(a, nullptr), 1);
    EXPECT_EQ(CompareComIdentity(nullptr, nullptr), 0);
}

TEST_F(ShapeIdentityTest, ContextAndDispatch) {
    CScribex& s = start_conversion("basic");
    gScribex = nullptr;
    gScribexOptions = nullptr;
    CSlide container;
    CShape shape;
    EXPECT_EQ(shape.SetContext(&container, &s, &s.options), 0);
    EXPECT_EQ(shape.m_container, &container);
    EXPECT_EQ(gScribex, &s);
    EXPECT_EQ(gScribexOptions, &s.options);

    shape.m_pptShape = slide(1)->GetShapes()->Item(_variant_t(1L));
    EXPECT_EQ(shape.GetShapeDispatch(nullptr), -15);
    PowerPoint::Shape* out = nullptr;
    ASSERT_EQ(shape.GetShapeDispatch(&out), 0);
    EXPECT_EQ(out, shape.m_pptShape.GetInterfacePtr());
    // GetShapeDispatch hands out a reference of its own, which the caller has to release.
    out->Release();
}

}  // namespace
