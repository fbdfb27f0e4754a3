// A list style's entries belong to their own text body: a copy of a shape
// (Duplicate, Undo's saved state) changes without touching the original.
#include <gtest/gtest.h>

#include "powerpoint/model/shape.h"

using namespace powerpoint;

TEST(ListStyle, EntriesCopyWithTheShapeAndStayApart) {
    model::Shape shape;
    shape.text.emplace();
    model::ParagraphProps centred;
    centred.align = "ctr";
    shape.text->list_style.levels[2] = centred;
    shape.text->list_style.default_paragraph = centred;

    auto copy = shape.clone();
    ASSERT_TRUE(copy->text && copy->text->list_style.levels[2]);
    copy->text->list_style.levels[2]->align = "r";
    copy->text->list_style.default_paragraph.reset();
    EXPECT_EQ(*shape.text->list_style.levels[2]->align, "ctr");
    EXPECT_TRUE(shape.text->list_style.default_paragraph);

    copy->text->list_style.levels[2].reset();
    EXPECT_TRUE(copy->text->list_style.empty());
    EXPECT_FALSE(shape.text->list_style.empty());
    model::ListStyle assigned;
    assigned = shape.text->list_style;
    shape.text->list_style.levels[2].reset();
    EXPECT_EQ(*assigned.levels[2]->align, "ctr");
}
