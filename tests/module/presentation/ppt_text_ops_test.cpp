/*
 * Checks the text and shape helpers of the presentation model: trimming strings, finding non-blank
 * text, reading notes, searching a text range, and selecting or grouping shapes by index. The trim
 * tests work on plain strings; the others use a deck whose third slide is replaced by four known
 * shapes, addressed by position. Output variables are often filled with a stale value first, so
 * that a helper which forgets to write its result is noticed. Helpers that return interface
 * pointers pass a reference to the caller, which the tests take over with a smart pointer that
 * does not add one.
 */
#include "presentation/ppt_text_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "custom_deck.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::auto_shape;
using presentation_test::open_custom_deck;
using presentation_test::slide_xml;
using presentation_test::text_box;

// A null string becomes an empty one. The length comes from the _bstr_t and not from a terminator,
// so text after an embedded null would still be compared.
std::u16string text_of(const _bstr_t& b) {
    const WCHAR* p = b;
    return p ? std::u16string(p, b.length()) : std::u16string();
}

TEST(TrimBstrTest, TrimsTheSidesAskedFor) {
    struct Case {
        const char16_t* text;
        int flags;
        const char16_t* set;
        const char16_t* expected;
    };
    // The flags choose the sides and the set chooses the characters. In the no-break space case
    // the left set removes both the space and the tab before x, while the right end stays because
    // only kTrimLeft is given. Flags of 0 leave the text as it is.
    const Case cases[] = {
        {u"  a b  ", kTrimBoth, kBlankCharacters, u"a b"},
        {u"  a b  ", kTrimLeft, kBlankCharacters, u"a b  "},
        {u"  a b  ", kTrimRight, kBlankCharacters, u"  a b"},
        {u"\r\n\t\v\f\u0015 ", kTrimBoth, kBlankCharacters, u""},
        {u"\u00A0\tx\u00A0", kTrimLeft, kLeftTrimCharacters, u"x\u00A0"},
        // The no-break space is not blank to the blank set.
        {u"\u00A0", kTrimBoth, kBlankCharacters, u"\u00A0"},
        {u"abc", kTrimBoth, u"", u"abc"},
        {u"abc", 0, kBlankCharacters, u"abc"},
    };
    for (const Case& c : cases) {
        _bstr_t out;
        TrimBstr(&out, _bstr_t(c.text), c.flags, _bstr_t(c.set));
        EXPECT_EQ(text_of(out), std::u16string(c.expected)) << "flags " << c.flags;
    }
}

TEST(TrimBstrTest, NullTextGivesAnEmptyString) {
    // Starts with text so the test shows that the output is overwritten, not merely left empty.
    _bstr_t out(u"stale");
    TrimBstr(&out, _bstr_t(), kTrimBoth, _bstr_t(kBlankCharacters));
    EXPECT_EQ(out.length(), 0u);
}

class PptTextOpsTest : public presentation_test::PresentationTest {
protected:
    // Slide 3 of the basic deck holds: 1 a blank text box, 2 a text box with
    // text, 3 a rectangle without text, 4 a rectangle whose text frame holds
    // spaces only.
    void SetUp() override {
        PresentationTest::SetUp();
        // The first argument of the shape builders runs from 2 to 5, while shape() takes the
        // position on the slide, 1 to 4. Words is therefore built with 3 and fetched as shape(2).
        const std::string shapes = text_box(
                                       2, "Blank", 10, 10, 200, 40,
                                       "<a:p><a:r><a:t>\t</a:t></a:r><a:br/><a:r><a:t>\t</a:t></a:r></a:p><a:p/>") +
                                   text_box(3, "Words", 10, 60, 200, 40,
                                            "<a:p><a:r><a:t>Alpha beta alpha</a:t></a:r></a:p>") +
                                   auto_shape(4, "Box", 10, 110, 50, 50, "") +
                                   auto_shape(5, "Spaces", 70, 110, 50, 50, "", "<a:p><a:r><a:t>   </a:t></a:r></a:p>");
        presentation_ = open_custom_deck({{"ppt/slides/slide3.xml", slide_xml(shapes)}});
        // Set up by hand instead of through start_conversion, so no document context is acquired
        // and the application and presentation fields are not filled. The globals must point at
        // this object for helpers that read them.
        scribex_ = std::make_unique<CScribex>();
        scribex_->pptMajorVersion = 16;
        gScribex = scribex_.get();
        gScribexOptions = &scribex_->options;
    }
    PowerPoint::ShapesPtr shapes() { return slide(3)->GetShapes(); }
    PowerPoint::ShapePtr shape(long i) { return shapes()->Item(_variant_t(i)); }
    PowerPoint::TextRangePtr words() { return shape(2)->GetTextFrame()->GetTextRange(); }
};

// The frame output reports whether the shape has a text frame, independently of the result: shapes
// 1 and 4 hold only blanks and give false with a frame of 1.
TEST_F(PptTextOpsTest, NonBlankTextNeedsSomethingBesidesBlanks) {
    struct Case {
        long index;
        bool expected;
        int frame;
    };
    const Case cases[] = {{1, false, 1}, {2, true, 1}, {4, false, 1}};
    for (const Case& c : cases) {
        // Neither 0 nor 1, so an output that was never written fails the comparison.
        int frame = -7;
        EXPECT_EQ(HasNonBlankText(shape(c.index), &frame), c.expected) << c.index;
        EXPECT_EQ(frame, c.frame) << c.index;
    }
    // The frame output is optional, the shape is not: a null shape raises a _com_error.
    EXPECT_TRUE(HasNonBlankText(shape(2), nullptr));
    EXPECT_THROW(HasNonBlankText(nullptr, nullptr), _com_error);
}

TEST_F(PptTextOpsTest, NonBlankTextOfAShapeWithoutTextFrame) {
    // A connector has no text frame at all.
    PowerPoint::ShapePtr line = shapes()->AddLine(0, 0, 10, 10);
    int frame = -7;
    EXPECT_FALSE(HasNonBlankText(line, &frame));
    EXPECT_EQ(frame, 0);
}

TEST_F(PptTextOpsTest, NotesTextIsTheFirstPlaceholderWithText) {
    _bstr_t out;
    GetNotesPageText(&out, slide(1));
    EXPECT_EQ(text_of(out), u"Mention the numbers.");
    // Uses the same output again, so the notes of slide 1 must be cleared when slide 3 yields no
    // text.
    GetNotesPageText(&out, slide(3));
    EXPECT_EQ(out.length(), 0u);
}

// Unlike the other helpers here, a null object does not raise: the caller gets an empty string in
// place of the old text.
TEST_F(PptTextOpsTest, NotesTextNeverRaises) {
    _bstr_t out(u"stale");
    EXPECT_NO_THROW(GetNotesPageText(&out, nullptr));
    EXPECT_EQ(out.length(), 0u);
}

// The start is the number of characters to pass over, so a match may begin at start + 1 at the
// earliest. In "Alpha beta alpha", beta begins at 7: a start of 5 finds it, a start of 7 does not.
// The search keeps case, so alpha from 0 is found at 12 and not at 1. A start beyond the end finds
// nothing and raises no error.
TEST_F(PptTextOpsTest, FindsTextFromTheStartPosition) {
    PowerPoint::TextRangePtr range = words();
    struct Case {
        const char16_t* text;
        long start;
        long expectedStart;  // 1-based, 0 for not found
    };
    const Case cases[] = {
        {u"alpha", 0, 12}, {u"Alpha", 0, 1}, {u"alpha", 12, 0}, {u"beta", 5, 7}, {u"beta", 7, 0},
        {u"a", 15, 16},    {u"a", 16, 0},    {u"a", 99, 0},     {u"", 0, 0},     {u"gamma", 0, 0},
    };
    // Before version 12 the search is PowerPoint's own Find (case kept, After
    // = start); both must answer alike.
    for (int version : {16, 11}) {
        scribex_->pptMajorVersion = version;
        for (const Case& c : cases) {
            // An invalid non-null pointer: the helper has to store null itself when nothing is
            // found. It must do so before the smart pointer below takes the value, which would
            // otherwise release a bad address.
            PowerPoint::TextRange* found = reinterpret_cast<PowerPoint::TextRange*>(1);
            FindTextInRange(&found, _bstr_t(c.text), c.start, range, scribex_.get());
            PowerPoint::TextRangePtr held(found, false);
            if (c.expectedStart == 0) {
                EXPECT_EQ(found, nullptr) << version << " " << c.start;
                continue;
            }
            ASSERT_NE(found, nullptr) << version << " " << c.start;
            EXPECT_EQ(held->GetStart(), c.expectedStart);
            EXPECT_EQ(text_of(held->GetText()), std::u16string(c.text));
        }
    }
}

TEST_F(PptTextOpsTest, FindNeedsARangeAndAnOwner) {
    PowerPoint::TextRange* found = nullptr;
    EXPECT_THROW(FindTextInRange(&found, _bstr_t(u"a"), 0, nullptr, scribex_.get()), _com_error);
    // Cleared as well, so that neither the argument nor the global offers an owner.
    gScribex = nullptr;
    EXPECT_THROW(FindTextInRange(&found, _bstr_t(u"a"), 0, words(), nullptr), _com_error);
}

// Both indices are 1-based and inclusive: 2 to 2 gives one shape, 1 to 3 gives three. A reversed
// span gives null without an error, while an index past the four shapes raises.
TEST_F(PptTextOpsTest, RangeOfConsecutiveShapes) {
    PowerPoint::ShapeRange* range = nullptr;
    GetShapeRangeOfIndices(&range, shapes(), 2, 2);
    ASSERT_NE(range, nullptr);
    PowerPoint::ShapeRangePtr one(range, false);
    EXPECT_EQ(one->GetCount(), 1);
    EXPECT_EQ(text_of(one->Item(_variant_t(1L))->GetName()), u"Words");

    // The raw pointer may be overwritten here because the smart pointer above already owns the
    // first range.
    GetShapeRangeOfIndices(&range, shapes(), 1, 3);
    PowerPoint::ShapeRangePtr three(range, false);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(three->GetCount(), 3);
    EXPECT_EQ(text_of(three->Item(_variant_t(3L))->GetName()), u"Box");

    range = reinterpret_cast<PowerPoint::ShapeRange*>(1);
    GetShapeRangeOfIndices(&range, shapes(), 3, 2);
    EXPECT_EQ(range, nullptr);
    EXPECT_THROW(GetShapeRangeOfIndices(&range, shapes(), 2, 9), _com_error);
}

// Shapes 3 and 4 become one group, so the count falls from 4 to 3 and later indices refer to the
// new order. The failures differ: -1 when grouping itself is not possible, -18 when the span is
// empty, and a _com_error when there is no shape collection.
TEST_F(PptTextOpsTest, RegroupsConsecutiveShapes) {
    PowerPoint::Shape* grouped = nullptr;
    EXPECT_EQ(RegroupShapesByIndices(shapes(), 3, 4, &grouped), 0);
    ASSERT_NE(grouped, nullptr);
    PowerPoint::ShapePtr group(grouped, false);
    EXPECT_EQ(group->GetType(), Office::msoGroup);
    EXPECT_EQ(shapes()->GetCount(), 3);

    // One shape cannot be grouped; an empty span makes no index array.
    EXPECT_EQ(RegroupShapesByIndices(shapes(), 1, 1, &grouped), -1);
    // The output still held the group of the first call, so this shows that a failure resets it.
    EXPECT_EQ(grouped, nullptr);
    EXPECT_EQ(RegroupShapesByIndices(shapes(), 2, 1, &grouped), -18);
    EXPECT_THROW(RegroupShapesByIndices(nullptr, 1, 2, &grouped), _com_error);
}

}  // namespace
