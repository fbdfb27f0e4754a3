#include "presentation/shape_factory.h"

#include <gtest/gtest.h>

#include "presentation/document_context.h"
#include "presentation/master.h"
#include "presentation/slide.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::PresentationTest;

class ShapeFactoryTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        start_conversion("basic");
        slide_.slide = slide(1);
        slide_.pageIndex = 0;
        shapes_ = slide_.slide->GetShapes();
    }
    void TearDown() override {
        shapes_ = nullptr;
        slide_.slide = nullptr;
        slide_.shapesCache = nullptr;
        master_.masterObject = nullptr;
        master_.shapesCache = nullptr;
        PresentationTest::TearDown();
    }
    PowerPoint::ShapePtr Item(long i) { return shapes_->Item(_variant_t(i)); }
    CSlide slide_;
    CMaster master_;
    PowerPoint::ShapesPtr shapes_;
};

TEST_F(ShapeFactoryTest, ClassesByShapeTypeAndText) {
    CShape* title = nullptr;
    ASSERT_EQ(CreateShape(context_, &slide_, Item(1), &title, nullptr, 0), 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->m_classCode, kClassText);
    EXPECT_NE(dynamic_cast<CTextShape*>(title), nullptr);
    EXPECT_EQ(title->m_container, &slide_);
    EXPECT_EQ(title->m_placeholderType, PowerPoint::ppPlaceholderTitle);
    delete title;

    // A filled rectangle without text: a plain shape.
    CShape* button = nullptr;
    ASSERT_EQ(CreateShape(context_, &slide_, Item(3), &button, nullptr, 0), 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_classCode, kClassShape);
    EXPECT_FLOAT_EQ(button->m_bounds.left, 10);
    delete button;

    // A line is probed: its visible line makes it a plain shape.
    CShape* line = nullptr;
    ASSERT_EQ(CreateShape(context_, &slide_, shapes_->AddLine(100, 100, 200, 100), &line, nullptr, 0), 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_classCode, kClassShape);
    delete line;
}

TEST_F(ShapeFactoryTest, AHiddenShapeIsNeverConvertedAndLeavesNoPointer) {
    PowerPoint::ShapePtr button = Item(3);
    CShape* old = nullptr;
    ASSERT_EQ(CreateShape(context_, &slide_, Item(1), &old, nullptr, 0), 0);
    button->PutVisible(Office::msoFalse);

    CShape* held = old;
    EXPECT_EQ(CreateOrRefreshShape(context_, &slide_, button, &held, nullptr), -13);
    EXPECT_EQ(held, nullptr) << "the old object is deleted and must not be found again";

    CShape* out = reinterpret_cast<CShape*>(0x1);
    EXPECT_EQ(CreateShape(context_, &slide_, button, &out, nullptr, 0), -13);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ShapeFactoryTest, RefreshKeepsTheObjectOfTheSameShape) {
    CShape* shape = nullptr;
    ASSERT_EQ(CreateOrRefreshShape(context_, &slide_, Item(1), &shape, nullptr), 0);
    CShape* first = shape;
    // The same PowerPoint shape, asked for again.
    ASSERT_EQ(CreateOrRefreshShape(context_, &slide_, Item(1), &shape, nullptr), 0);
    EXPECT_EQ(shape, first);
    // Another shape replaces it.
    ASSERT_EQ(CreateOrRefreshShape(context_, &slide_, Item(3), &shape, nullptr), 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_classCode, kClassShape);
    delete shape;
}

TEST_F(ShapeFactoryTest, MastersKeepOnlyTheirPaginationPlaceholdersBeforeVersion12) {
    master_.masterObject = presentation_->GetSlideMaster();
    PowerPoint::_MasterPtr m = presentation_->GetSlideMaster();
    PowerPoint::ShapesPtr shapes = m->GetShapes();
    // Every placeholder gets text, so only the master rule can decline it.
    for (long i = 1; i <= shapes->GetCount(); ++i) {
        PowerPoint::ShapePtr s = shapes->Item(_variant_t(i));
        if (s->GetHasTextFrame()) s->GetTextFrame()->GetTextRange()->PutText(u"text");
    }
    struct Case {
        int version;
        int made;  // of the master's title, body and footer
    } cases[] = {{16, 0}, {11, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        scribex_->pptMajorVersion = c.version;
        int made = 0;
        for (long i = 1; i <= shapes->GetCount(); ++i) {
            PowerPoint::ShapePtr s = shapes->Item(_variant_t(i));
            if (s->GetType() != Office::msoPlaceholder) continue;
            CShape* out = nullptr;
            int rc = CreateShape(context_, &master_, s, &out, nullptr, 0);
            if (out) {
                ++made;
                EXPECT_EQ(out->m_placeholderType, PowerPoint::ppPlaceholderFooter);
                delete out;
            } else {
                EXPECT_EQ(rc, -21);
            }
        }
        EXPECT_EQ(made, c.made);
    }
}

TEST_F(ShapeFactoryTest, UnderATableATextFrameMakesACell) {
    CShape table;
    table.m_classCode = kClassTable;
    CShape* cell = nullptr;
    ASSERT_EQ(CreateShape(context_, &slide_, Item(2), &cell, &table, 0), 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_classCode, kClassCell);
    delete cell;
}

}  // namespace
