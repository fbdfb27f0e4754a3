/*
 * Loads one deck of placeholders, media and action buttons and checks what the loader made of it:
 * placeholder types and frames, text sizes resolved through the master, a movie's parts, and each
 * shape's click and hover actions. The deck is loaded once for the suite and kept in a static
 * pointer that every test reads and none changes, so the tests may run in any order. Shapes are
 * found by name, not by position, and most tests run a table of expected values against them.
 */
#include <gtest/gtest.h>

#include "deck_fixture.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/text_style.h"

using namespace powerpoint::model;

namespace {

class PlaceholderMediaDeck : public ::testing::Test {
protected:
    // Building and loading the deck happens once, before the first test. release() takes it out of
    // its unique_ptr, so from here the raw pointer owns it until TearDownTestSuite deletes it.
    static void SetUpTestSuite() { deck_ = load_presentation(fixtures::build_deck("placeholders_media")).release(); }
    static void TearDownTestSuite() {
        delete deck_;
        deck_ = nullptr;
    }
    // Looks at the slide's top-level shapes only, not inside groups, and takes the first match. A
    // name that is not there throws, which fails the test at once, so callers need no null check.
    static const Shape& named(const Slide& s, std::u16string_view name) {
        for (const auto& sh : s.shapes)
            if (sh->name == name) return *sh;
        throw std::runtime_error("no such shape");
    }
    static Presentation* deck_;
};

Presentation* PlaceholderMediaDeck::deck_ = nullptr;

}  // namespace

TEST_F(PlaceholderMediaDeck, EveryPlaceholderKindTakesItsTypeAndFrameFromAbove) {
    struct Case {
        int slide;
        std::u16string name;
        PlaceholderType type;
        // Left, top, width and height in EMU: 685800 is 54 pt.
        Rect bounds;  // from the layout, the master, or the slide itself
    } cases[] = {
        {1, u"Title 1", PlaceholderType::CenterTitle, {685800, 2130425, 7772400, 1470025}},
        {1, u"Subtitle 2", PlaceholderType::Subtitle, {457200, 1600200, 8229600, 4525963}},  // layout -> master body
        {1, u"Date Placeholder 3", PlaceholderType::Date, {457200, 6356350, 2133600, 365125}},
        {1, u"Footer Placeholder 4", PlaceholderType::Footer, {3124200, 6356350, 2895600, 365125}},
        {1, u"Slide Number Placeholder 5", PlaceholderType::SlideNumber, {6553200, 6356350, 2133600, 365125}},
        {2, u"Vertical Title 1", PlaceholderType::VerticalTitle, {6629400, 274638, 2057400, 5851525}},
        {2, u"Vertical Text 2", PlaceholderType::VerticalBody, {457200, 274638, 6019800, 2000000}},
        {2, u"Chart Placeholder 4", PlaceholderType::Chart, {2500000, 2400000, 2000000, 1000000}},
        {2, u"Table Placeholder 5", PlaceholderType::Table, {4500000, 2400000, 2000000, 1000000}},
        {2, u"Media Placeholder 6", PlaceholderType::MediaClip, {457200, 3500000, 2000000, 1000000}},
        {2, u"Clip Art Placeholder 7", PlaceholderType::Bitmap, {2500000, 3500000, 2000000, 1000000}},
        {2, u"SmartArt Placeholder 8", PlaceholderType::OrgChart, {4500000, 3500000, 2000000, 1000000}},
        {2, u"Vertical Content 9", PlaceholderType::VerticalObject, {457200, 4600000, 6000000, 1000000}},
        {2, u"Picture Placeholder 3", PlaceholderType::Picture, {500000, 2450000, 1000000, 900000}},  // its own xfrm
    };
    for (const auto& c : cases) {
        // The cases number slides from 1 as PowerPoint does, while the vector starts at 0.
        const Shape& s = named(*deck_->slides[c.slide - 1], c.name);
        // Copying char16_t into char one by one is enough for the trace because every name in the
        // table is ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(s.mso_type(), MsoShapeType::Placeholder);
        EXPECT_EQ(s.placeholder->pp_type(), c.type);
        EXPECT_EQ(s.bounds(), c.bounds);
        // Holds for the picture placeholder too: having a frame of its own does not cut its tie to
        // the shape it inherits from.
        EXPECT_NE(s.inherits_from, nullptr);
    }
}

TEST_F(PlaceholderMediaDeck, TextSizesComeFromTheMastersStyleForEachCategory) {
    const Slide& s = *deck_->slides[0];
    struct Case {
        std::u16string name;
        double size;
    } cases[] = {{u"Title 1", 44}, {u"Subtitle 2", 32}, {u"Footer Placeholder 4", 18}};
    for (const auto& c : cases) {
        const Shape& sh = named(s, c.name);
        const Paragraph& p = sh.text->paragraphs.at(0);
        // The resolver is given the run's own properties together with its paragraph and shape, so
        // the size compared is the one after inheritance, not just what the run itself sets.
        EXPECT_DOUBLE_EQ(TextStyleResolver(sh).run(p, p.runs.at(0).props).size, c.size)
            << std::string(c.name.begin(), c.name.end());
    }
    // The slide number has to stay a field with its type; read as plain text it would freeze at
    // one number.
    const TextRun& num = named(s, u"Slide Number Placeholder 5").text->paragraphs[0].runs[0];
    EXPECT_EQ(num.kind, TextRun::Kind::Field);
    EXPECT_EQ(num.field_type, "slidenum");
}

TEST_F(PlaceholderMediaDeck, MovieWithPosterCropAndTrim) {
    const Slide& s = *deck_->slides[1];
    EXPECT_TRUE(s.hidden);
    const Shape& movie = named(s, u"clip.mp4");
    EXPECT_EQ(movie.mso_type(), MsoShapeType::Media);
    EXPECT_EQ(movie.media.kind, Media::Kind::Video);
    // The link and the embed further down name the same package part, and linked is false: the
    // movie travels inside the deck.
    EXPECT_EQ(movie.media.link_target, "/ppt/media/media1.mp4");
    EXPECT_FALSE(movie.media.linked);
    EXPECT_TRUE(movie.media.has_p14);
    EXPECT_EQ(movie.media.embed_target, "/ppt/media/media1.mp4");
    EXPECT_EQ(movie.media.content_type, "video/mp4");
    EXPECT_EQ(movie.media.trim_start_ms, 500);
    EXPECT_EQ(movie.media.trim_end_ms, 250);
    // The poster is an ordinary picture with its own part and crop, apart from the video's part.
    EXPECT_EQ(movie.picture.target, "/ppt/media/image1.png");
    // Crops are in thousandths of a percent: 12500 takes 12.5 % off the left, 25000 a quarter off
    // the bottom.
    EXPECT_EQ((std::vector<int>{movie.picture.crop_left, movie.picture.crop_top, movie.picture.crop_right,
                                movie.picture.crop_bottom}),
              (std::vector<int>{12500, 0, 2500, 25000}));
    EXPECT_EQ(movie.click.type, ActionType::Play);
}

TEST_F(PlaceholderMediaDeck, ActionsOfEveryKind) {
    const Slide& s = *deck_->slides[1];
    struct Case {
        std::u16string name;
        bool hover;
        ActionType type;
        std::u16string address;
    } cases[] = {
        {u"First", false, ActionType::FirstSlide, u""},
        {u"Last", false, ActionType::LastSlide, u""},
        {u"End", false, ActionType::EndShow, u""},
        {u"Macro", false, ActionType::RunMacro, u""},
        {u"Program", false, ActionType::RunProgram, u"file:///C:/tools/run.exe"},
        {u"Web", true, ActionType::Hyperlink, u"https://example.com/x"},
        {u"Jump", false, ActionType::Hyperlink, u""},
    };
    for (const auto& c : cases) {
        const Shape& sh = named(s, c.name);
        // Each case names the one trigger that carries the action; the last check of the loop
        // makes sure the other trigger is unset, so an action read into both would fail.
        const Action& a = c.hover ? sh.hover : sh.click;
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(a.address, c.address);
        EXPECT_FALSE((c.hover ? sh.click : sh.hover).is_set());
    }
    EXPECT_EQ(named(s, u"Macro").click.macro, u"Module1.DoIt");
    EXPECT_EQ(named(s, u"Web").hover.tooltip, u"Go there");
    EXPECT_TRUE(named(s, u"Web").hover.highlight_click);
    // A jump inside the deck has an empty address in the table above; its destination is kept as
    // the target slide's part name.
    EXPECT_EQ(named(s, u"Jump").click.target_part, "/ppt/slides/slide1.xml");
}
