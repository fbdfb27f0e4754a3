// Reading the fixture deck through the object model: typed and by-name calls
// answer the same values, and the values are what the package holds in
// PowerPoint's numbering.
#include <functional>

#include "om_fixture.h"

namespace {

using om_test::get;
using om_test::obj;
using om_test::OmTest;

using Reading = OmTest;

// A value reached by a path of by-name members from slide n; each step is a
// member with its arguments.
struct Step {
    // A plain property needs only its name, as in {u"Type"}. Arguments are listed in call order,
    // and the call helper reverses them for Invoke.
    const char16_t* name;
    std::vector<_variant_t> args = {};
};

// One row of the table test. The slide number counts from 1, the text in what appears only in
// failure messages, and expected fixes the variant type as well as the value.
struct Case {
    const char* what;
    long slide;
    std::vector<Step> path;
    _variant_t expected;
};

// Follows the path one member at a time and returns the last value. Each step but the last must
// give an object to call next. An empty path, or a step that gives no object, returns an empty
// variant.
_variant_t walk(IDispatch* start, const std::vector<Step>& path) {
    IDispatchPtr at(start);
    _variant_t v;
    for (size_t i = 0; i < path.size(); ++i) {
        v = get(at, path[i].name, path[i].args);
        if (i + 1 < path.size()) {
            // Stops before a null or non-object value is called through. The empty variant then
            // fails the caller's type check, under the name of the case.
            if (v.vt != VT_DISPATCH || !v.pdispVal) return _variant_t();
            // Passing true adds a reference. v still owns the one it was given and releases it
            // when the next step overwrites it, so without the extra one the object would be
            // released twice.
            at.Attach(v.pdispVal, true);
        }
    }
    return v;
}

// These four fix the variant type of an argument or expected value: VT_I4, VT_R4, VT_BSTR and
// VT_BOOL. The comparison checks that type, so a tri-state such as Bold is written i4(-1) for
// msoTrue, while the table's FirstRow is a real boolean(true).
_variant_t i4(long v) { return _variant_t(v); }
_variant_t r4(float v) { return _variant_t(v); }
_variant_t str(const char16_t* v) { return _variant_t(v); }
_variant_t boolean(bool v) { return _variant_t(v); }

// Expected sizes are in points at 12700 EMU each: a child 1000000 EMU wide reads as about 78.74,
// and the merged cell of 4000000 as about 314.96. Colours have red in the low byte, so 0x0000FF is
// red and 0x00FF00 green. The comment's time is a day number plus a fraction, where 10.0 / 24
// means ten o'clock.
TEST_F(Reading, PackageValuesInPowerPointNumbering) {
    // Shared opening steps. The one called title reads the Shapes collection, and the items pick a
    // shape in it by position, counted from 1, so the same item1 is a placeholder on slide 1, a
    // group on slide 2 and a table on slide 3.
    const Step title{u"Shapes", {}}, item1{u"Item", {i4(1)}}, item2{u"Item", {i4(2)}}, item3{u"Item", {i4(3)}};
    // Text ranges take a start and a count, both in units from 1. "Revenue grew" has 12 characters
    // and the vertical tab is the 13th, so the second line starts at 14. A start of -5 with length
    // 3 still gives three characters, "Qua", so the length is not used up before the text.
    // Paragraph text includes its closing \r. The slide jump reads "301,3," because the part after
    // the last comma, the title, is empty.
    const std::vector<Case> cases = {
        {"title placeholder type", 1, {title, item1, {u"Type"}}, i4(14)},
        {"placeholder kind", 1, {title, item1, {u"PlaceholderFormat"}, {u"Type"}}, i4(1)},
        {"title text", 1, {title, item1, {u"TextFrame"}, {u"TextRange"}, {u"Text"}}, str(u"Quarterly Review")},
        {"second paragraph keeps its mark",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Paragraphs", {i4(2), i4(1)}}, {u"Text"}},
         str(u"Costs fell\r")},
        {"line break reads as vertical tab",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Paragraphs", {i4(1), i4(1)}}, {u"Text"}},
         str(u"Revenue grew\vsee report\r")},
        {"indent level is 1-based",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Paragraphs", {i4(2), i4(1)}}, {u"IndentLevel"}},
         i4(2)},
        {"run size in points",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Paragraphs", {i4(2), i4(1)}}, {u"Font"}, {u"Size"}},
         r4(16)},
        {"run colour as BGR",
         1,
         {title,
          item2,
          {u"TextFrame"},
          {u"TextRange"},
          {u"Paragraphs", {i4(2), i4(1)}},
          {u"Font"},
          {u"Color"},
          {u"RGB"}},
         i4(0x0000FF)},
        {"bold run is msoTrue",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Characters", {i4(1), i4(3)}}, {u"Font"}, {u"Bold"}},
         i4(-1)},
        {"buNone paragraph",
         1,
         {title,
          item2,
          {u"TextFrame"},
          {u"TextRange"},
          {u"Paragraphs", {i4(3), i4(1)}},
          {u"ParagraphFormat"},
          {u"Bullet"},
          {u"Type"}},
         i4(0)},
        {"the line break starts the second line",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Lines", {i4(2), i4(1)}}, {u"Start"}},
         i4(14)},
        {"a line past the end is empty",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Lines", {i4(9), i4(1)}}, {u"Length"}},
         i4(0)},
        {"a start before the text reads from its first character",
         1,
         {title, item1, {u"TextFrame"}, {u"TextRange"}, {u"Characters", {i4(-5), i4(3)}}, {u"Text"}},
         str(u"Qua")},
        {"runs split at the hyperlink",
         1,
         {title, item2, {u"TextFrame"}, {u"TextRange"}, {u"Runs", {i4(4), i4(1)}}, {u"Text"}},
         str(u"report\r")},
        {"speaker notes",
         1,
         {{u"NotesPage"},
          {u"Shapes"},
          {u"Placeholders"},
          {u"Item", {i4(2)}},
          {u"TextFrame"},
          {u"TextRange"},
          {u"Text"}},
         str(u"Mention the numbers.")},
        {"links of shapes and runs", 1, {{u"Hyperlinks"}, {u"Count"}}, i4(2)},
        {"newer transition reads as a classic one", 1, {{u"SlideShowTransition"}, {u"EntryEffect"}}, i4(3849)},
        {"dash style", 1, {title, item3, {u"Line"}, {u"DashStyle"}}, i4(4)},
        {"line weight", 1, {title, item3, {u"Line"}, {u"Weight"}}, r4(1)},
        {"left in points", 1, {title, item3, {u"Left"}}, r4(10)},
        {"mouse-over action", 1, {title, item3, {u"ActionSettings"}, {u"Item", {i4(2)}}, {u"Action"}}, i4(7)},
        {"click action", 1, {title, item3, {u"ActionSettings"}, {u"Item", {i4(1)}}, {u"Action"}}, i4(1)},
        {"slide jump names its slide by id, index and title",
         1,
         {title, item3, {u"ActionSettings"}, {u"Item", {i4(2)}}, {u"Hyperlink"}, {u"SubAddress"}},
         str(u"301,3,")},
        {"main sequence length", 1, {{u"TimeLine"}, {u"MainSequence"}, {u"Count"}}, i4(2)},
        {"fade entrance", 1, {{u"TimeLine"}, {u"MainSequence"}, {u"Item", {i4(1)}}, {u"EffectType"}}, i4(10)},
        {"animated paragraph", 1, {{u"TimeLine"}, {u"MainSequence"}, {u"Item", {i4(1)}}, {u"Paragraph"}}, i4(1)},
        {"exit effect", 1, {{u"TimeLine"}, {u"MainSequence"}, {u"Item", {i4(2)}}, {u"Exit"}}, i4(-1)},
        {"fly from the bottom",
         1,
         {{u"TimeLine"}, {u"MainSequence"}, {u"Item", {i4(2)}}, {u"EffectParameters"}, {u"Direction"}},
         i4(3)},
        {"after previous",
         1,
         {{u"TimeLine"}, {u"MainSequence"}, {u"Item", {i4(2)}}, {u"Timing"}, {u"TriggerType"}},
         i4(3)},
        {"trigger delay",
         1,
         {{u"TimeLine"}, {u"MainSequence"}, {u"Item", {i4(2)}}, {u"Timing"}, {u"TriggerDelayTime"}},
         r4(0.25f)},
        {"transition speed", 1, {{u"SlideShowTransition"}, {u"Speed"}}, i4(1)},
        {"advance time", 1, {{u"SlideShowTransition"}, {u"AdvanceTime"}}, r4(5)},
        {"hidden slide", 2, {{u"SlideShowTransition"}, {u"Hidden"}}, i4(-1)},
        {"group", 2, {title, item1, {u"Type"}}, i4(6)},
        {"group items", 2, {title, item1, {u"GroupItems"}, {u"Count"}}, i4(2)},
        {"child mapped through the group",
         2,
         {title, item1, {u"GroupItems"}, {u"Item", {i4(1)}}, {u"Width"}},
         r4(1000000 / 12700.0f)},
        {"connector", 2, {title, item1, {u"GroupItems"}, {u"Item", {i4(2)}}, {u"Type"}}, i4(9)},
        {"picture", 2, {title, item2, {u"Type"}}, i4(13)},
        {"alternative text", 2, {title, item2, {u"AlternativeText"}}, str(u"A chart of sales")},
        {"brightness", 2, {title, item2, {u"PictureFormat"}, {u"Brightness"}}, r4(0.6f)},
        {"comment text", 3, {{u"Comments"}, {u"Item", {i4(1)}}, {u"Text"}}, str(u"Check these figures")},
        {"comment time as a date",
         3,
         {{u"Comments"}, {u"Item", {i4(1)}}, {u"DateTime"}},
         _variant_t(45325.0 + 10.0 / 24, VT_DATE)},
        {"table", 3, {title, item1, {u"Type"}}, i4(19)},
        {"table rows", 3, {title, item1, {u"Table"}, {u"Rows"}, {u"Count"}}, i4(3)},
        {"first row flag", 3, {title, item1, {u"Table"}, {u"FirstRow"}}, boolean(true)},
        {"cell text",
         3,
         {title, item1, {u"Table"}, {u"Cell", {i4(2), i4(3)}}, {u"Shape"}, {u"TextFrame"}, {u"TextRange"}, {u"Text"}},
         str(u"F")},
        {"merged cell spans two columns",
         3,
         {title, item1, {u"Table"}, {u"Cell", {i4(1), i4(2)}}, {u"Shape"}, {u"Width"}},
         r4(4000000 / 12700.0f)},
        {"cell fill",
         3,
         {title, item1, {u"Table"}, {u"Cell", {i4(1), i4(1)}}, {u"Shape"}, {u"Fill"}, {u"ForeColor"}, {u"RGB"}},
         i4(0x00FF00)},
        {"cell left border",
         3,
         {title,
          item1,
          {u"Table"},
          {u"Cell", {i4(1), i4(1)}},
          {u"Borders"},
          {u"Item", {i4(2)}},
          {u"ForeColor"},
          {u"RGB"}},
         i4(0x0000FF)},
    };
    // Expectations rather than assertions, so one wrong value does not hide the cases after it.
    for (const Case& c : cases) {
        _variant_t v = walk(slide(c.slide), c.path);
        // Checked on its own first, because the fields read below share storage and fltVal means
        // something only in a VT_R4. A mismatch here explains any odd value reported next.
        EXPECT_EQ(v.vt, c.expected.vt) << c.what;
        // Single-precision values come out of unit conversions and are compared within 0.01. The
        // others, the VT_DATE included, must match exactly.
        if (c.expected.vt == VT_R4)
            EXPECT_NEAR(v.fltVal, c.expected.fltVal, 0.01) << c.what;
        else
            EXPECT_TRUE(v == c.expected) << c.what;
    }
}

// Reads the same members through the typed interfaces and through GetIDsOfNames and Invoke, from
// the same objects, so a difference comes from the route and not from the deck.
TEST_F(Reading, TypedAndByNameAgree) {
    PowerPoint::ShapePtr button = shape(1, 3);
    PowerPoint::ShapePtr body = shape(1, 2);
    // Kept for the whole test: the pairs below capture it by reference, and the last check calls
    // Paragraphs on it.
    PowerPoint::TextRangePtr text = body->GetTextFrame()->GetTextRange();
    struct Pair {
        const char* what;
        // Both reads are stored as functions, so they run in the loop, next to the comparison that
        // names them, and not while the table is being built.
        std::function<_variant_t()> typed;
        std::function<_variant_t()> named;
    };
    // Enumerations and tri-states are cast to long on the typed side, because the by-name side
    // returns them as VT_I4 and the comparison includes the type. Values that already have a
    // matching automation type, such as strings and singles, are wrapped as they are.
    const std::vector<Pair> pairs = {
        {"Type", [&] { return _variant_t(long(button->GetType())); }, [&] { return get(button, u"Type"); }},
        {"Name", [&] { return _variant_t(button->GetName()); }, [&] { return get(button, u"Name"); }},
        {"Top", [&] { return _variant_t(button->GetTop()); }, [&] { return get(button, u"Top"); }},
        {"Visible", [&] { return _variant_t(long(button->GetVisible())); }, [&] { return get(button, u"Visible"); }},
        {"Fill.ForeColor.RGB", [&] { return _variant_t(button->GetFill()->GetForeColor()->GetRGB()); },
         [&] { return get(obj(obj(button, u"Fill"), u"ForeColor"), u"RGB"); }},
        {"Line.Visible", [&] { return _variant_t(long(button->GetLine()->GetVisible())); },
         [&] { return get(obj(button, u"Line"), u"Visible"); }},
        {"TextRange.Length", [&] { return _variant_t(text->GetLength()); }, [&] { return get(text, u"Length"); }},
        {"Lines(1).Start", [&] { return _variant_t(text->Lines(1, 1)->GetStart()); },
         [&] {
             // The 1L literals make VT_I4 arguments, the by-name counterpart of Lines(1, 1) on the
             // typed side.
             return get(obj(text, u"Lines", {_variant_t(1L), _variant_t(1L)}), u"Start");
         }},
        {"BoundWidth", [&] { return _variant_t(text->GetBoundWidth()); }, [&] { return get(text, u"BoundWidth"); }},
        {"Slide.SlideID", [&] { return _variant_t(slide(2)->GetSlideID()); },
         [&] { return get(slide(2), u"SlideID"); }},
        {"PageSetup.SlideWidth", [&] { return _variant_t(pres->GetPageSetup()->GetSlideWidth()); },
         [&] { return get(obj(pres, u"PageSetup"), u"SlideWidth"); }},
        {"Application.Version", [&] { return _variant_t(app->GetVersion()); }, [&] { return get(app, u"Version"); }},
    };
    for (const Pair& p : pairs) {
        _variant_t typed = p.typed(), named = p.named();
        // Equality needs the same variant type as well as the same value, so a number returned by
        // name as another type fails here too.
        EXPECT_TRUE(typed == named) << p.what;
    }
    // A client that reads a method as a property still gets it.
    _variant_t paragraph;
    // The helper normally asks for property get and method together, which would hide a member
    // that accepts only the method flag. Here only the property flag is sent.
    EXPECT_EQ(om_test::call(text, u"Paragraphs", paragraph, {_variant_t(2L), _variant_t(1L)}, DISPATCH_PROPERTYGET),
              S_OK);
    // The pointer is borrowed from paragraph, which keeps its reference until the test ends, so
    // nothing is released here.
    EXPECT_EQ(_bstr_t(get(paragraph.pdispVal, u"Text")), _bstr_t(u"Costs fell\r"));
}

// Looks items up both by name and by index, and compares the value after conversion to the type
// each line expects.
TEST_F(Reading, DocumentAndCustomProperties) {
    IDispatchPtr custom = obj(pres, u"CustomDocumentProperties");
    EXPECT_EQ(long(get(custom, u"Count")), 3);
    EXPECT_EQ(_bstr_t(get(obj(custom, u"Item", {_variant_t(u"Project")}), u"Value")), _bstr_t(u"Falcon"));
    EXPECT_EQ(long(get(obj(custom, u"Item", {_variant_t(u"build")}), u"Value")), 42);
    IDispatchPtr builtin = obj(pres, u"BuiltInDocumentProperties");
    // The collection counts from 1, and its first entry is Title.
    EXPECT_EQ(_bstr_t(get(obj(builtin, u"Item", {_variant_t(1L)}), u"Name")), _bstr_t(u"Title"));
    EXPECT_EQ(_bstr_t(get(obj(builtin, u"Item", {_variant_t(u"Hyperlink Base")}), u"Value")),
              _bstr_t(u"http://example.com/base/"));
    // A date PowerPoint has no value for fails the read, as it does there.
    _variant_t unused;
    // Uses call because get would record a failure for any result other than S_OK. The lookup of
    // the item still goes through get, so the property itself must exist and only its Value may
    // fail. DISP_E_EXCEPTION says the member was found and raised an error, unlike the code for an
    // unknown name.
    EXPECT_EQ(om_test::call(obj(builtin, u"Item", {_variant_t(u"Last Print Date")}), u"Value", unused),
              DISP_E_EXCEPTION);
}

}  // namespace
