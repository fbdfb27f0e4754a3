#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "deck_fixture.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/text_style.h"

using namespace powerpoint::model;

namespace {

class BasicDeck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { deck_ = load_presentation(fixtures::build_deck("basic")).release(); }
    static void TearDownTestSuite() {
        delete deck_;
        deck_ = nullptr;
    }
    static Presentation* deck_;
};

Presentation* BasicDeck::deck_ = nullptr;

}  // namespace

TEST_F(BasicDeck, PresentationLevel) {
    const Presentation& p = *deck_;
    EXPECT_EQ(p.slide_size, (Size{12192000, 6858000}));
    EXPECT_EQ(p.first_slide_number, 3);
    ASSERT_EQ(p.slides.size(), 3u);
    EXPECT_EQ(p.slides[0]->id, 256u);
    EXPECT_EQ(p.slides[1]->id, 300u);
    EXPECT_EQ(p.find_slide(301)->index(), 3);
    EXPECT_FALSE(p.slides[0]->hidden);
    EXPECT_TRUE(p.slides[1]->hidden);
    ASSERT_EQ(p.masters.size(), 1u);
    EXPECT_EQ(p.masters[0]->layouts.size(), 1u);
    EXPECT_EQ(p.slides[0]->layout->type, "obj");
    EXPECT_EQ(pp_slide_layout(p.slides[0]->layout->type), 16);
    EXPECT_FALSE(p.masters[0]->header_footer.header);
    EXPECT_TRUE(p.masters[0]->header_footer.footer);
}

TEST_F(BasicDeck, PlaceholdersInheritPositionAndTextStyle) {
    const Slide& s = *deck_->slides[0];
    const Shape& title = *s.shapes[0];
    const Shape& body = *s.shapes[1];
    EXPECT_EQ(title.mso_type(), MsoShapeType::Placeholder);
    EXPECT_EQ(title.placeholder->pp_type(), PlaceholderType::Title);
    EXPECT_EQ(body.placeholder->pp_type(), PlaceholderType::Object);
    // Title: no xfrm on slide or layout, so the master's; body: the layout's.
    EXPECT_EQ(title.bounds(), (Rect{838200, 365125, 10515600, 1325563}));
    EXPECT_EQ(body.bounds(), (Rect{838200, 2000000, 10515600, 4000000}));
    EXPECT_EQ(s.title_text(), u"Quarterly Review");

    TextStyleResolver tr(title);
    ResolvedRun t = tr.run(title.text->paragraphs[0], title.text->paragraphs[0].runs[0].props);
    EXPECT_EQ(t.font, "Calibri Light");  // +mj-lt through the theme
    EXPECT_DOUBLE_EQ(t.size, 44);
    EXPECT_EQ(tr.body().anchor, "ctr");  // the master's bodyPr

    TextStyleResolver br(body);
    const auto& paras = body.text->paragraphs;
    ResolvedRun r0 = br.run(paras[0], paras[0].runs[0].props);
    EXPECT_EQ(r0.font, "Calibri");
    EXPECT_DOUBLE_EQ(r0.size, 20);  // the layout's lstStyle beats the master's 28
    EXPECT_TRUE(r0.bold);
    EXPECT_EQ(r0.color, apply_color_transforms(0x4472C4, {{"lumMod", 75000}}, nullptr));
    ResolvedParagraph p0 = br.paragraph(paras[0]);
    EXPECT_EQ(p0.bullet.kind, Bullet::Kind::Char);
    EXPECT_EQ(p0.bullet_font, "Arial");
    EXPECT_DOUBLE_EQ(p0.space_before_points, 10);
    EXPECT_DOUBLE_EQ(p0.indent, -18);
    ResolvedParagraph p1 = br.paragraph(paras[1]);
    EXPECT_EQ(p1.level, 1);
    EXPECT_EQ(p1.bullet_font, "Wingdings");
    EXPECT_DOUBLE_EQ(p1.margin_left, 54);
    ResolvedRun r1 = br.run(paras[1], paras[1].runs[0].props);
    EXPECT_DOUBLE_EQ(r1.size, 16);
    EXPECT_EQ(r1.color, 0xFF0000u);
    EXPECT_EQ(br.paragraph(paras[2]).bullet.kind, Bullet::Kind::None);
}

TEST_F(BasicDeck, TextRunsFieldsAndHyperlinks) {
    const Shape& body = *deck_->slides[0]->shapes[1];
    EXPECT_EQ(body.text->text(), u"Revenue grew\vsee report\rCosts fell\r3");
    const TextRun& link = body.text->paragraphs[0].runs[3];
    EXPECT_EQ(link.props.click.type, ActionType::Hyperlink);
    EXPECT_EQ(link.props.click.address, u"https://example.com/page");
    EXPECT_EQ(link.props.click.sub_address, u"part");
    EXPECT_EQ(body.text->paragraphs[2].runs[0].field_type, "slidenum");
    EXPECT_EQ(body.tags.value(u"scribex_role"), u"summary");

    const Shape& button = *deck_->slides[0]->shapes[2];
    EXPECT_EQ(button.mso_type(), MsoShapeType::AutoShape);
    EXPECT_EQ(button.click.type, ActionType::NextSlide);
    EXPECT_EQ(button.hover.type, ActionType::Hyperlink);
    EXPECT_EQ(button.hover.target_part, "/ppt/slides/slide3.xml");
    EXPECT_EQ(resolve_color(button.fill.color, button.owner), 0xED7D31u);
    EXPECT_EQ(button.line.dash, "dash");
    EXPECT_EQ(button.line.width, 12700);
}

TEST_F(BasicDeck, TransitionTimingNotes) {
    const Slide& s = *deck_->slides[0];
    EXPECT_EQ(s.transition.effect, "p14:vortex");  // the mc:Choice wins over the fallback
    EXPECT_EQ(s.transition.speed, "slow");
    EXPECT_EQ(s.transition.advance_after_ms, 5000);
    ASSERT_EQ(s.timing.main_sequence.size(), 2u);
    const AnimationEffect& e0 = s.timing.main_sequence[0];
    EXPECT_EQ(e0.shape_id, 3u);
    EXPECT_EQ(e0.preset_class, "entr");
    EXPECT_EQ(e0.preset_id, 10);
    EXPECT_EQ(e0.node_type, "clickEffect");
    EXPECT_EQ(e0.paragraph_first, 0);
    EXPECT_EQ(e0.paragraph_last, 0);
    const AnimationEffect& e1 = s.timing.main_sequence[1];
    EXPECT_TRUE(e1.is_exit());
    EXPECT_EQ(e1.node_type, "afterEffect");
    EXPECT_EQ(e1.delay_ms, 250);
    EXPECT_FALSE(e1.paragraph_first.has_value());
    ASSERT_TRUE(s.notes);
    EXPECT_EQ(s.notes->notes_text(), u"Mention the numbers.");
    EXPECT_EQ(s.notes->shapes[1]->bounds().y, 4400550);  // from the notes master
}

TEST_F(BasicDeck, GroupPictureConnector) {
    const Slide& s = *deck_->slides[1];
    const Shape& group = *s.shapes[0];
    ASSERT_EQ(group.mso_type(), MsoShapeType::Group);
    ASSERT_EQ(group.children.size(), 2u);
    // Children live in a 4000000 x 2000000 frame mapped onto 2000000 x 1000000 at (1e6, 1e6).
    EXPECT_EQ(group.children[0]->bounds(), (Rect{1000000, 1000000, 1000000, 1000000}));
    EXPECT_EQ(group.children[1]->bounds(), (Rect{2000000, 1500000, 1000000, 0}));
    EXPECT_EQ(group.children[1]->start_shape, 6u);
    EXPECT_EQ(group.children[1]->parent, &group);
    const Shape& pic = *s.shapes[1];
    EXPECT_EQ(pic.mso_type(), MsoShapeType::Picture);
    EXPECT_EQ(pic.picture.target, "/ppt/media/image1.png");
    EXPECT_EQ(pic.picture.content_type, "image/png");
    EXPECT_EQ(pic.picture.crop_left, 10000);
    EXPECT_EQ(pic.picture.brightness, 20000);
    EXPECT_EQ(pic.description, u"A chart of sales");
}

TEST_F(BasicDeck, TableWithMergesAndComments) {
    const Slide& s = *deck_->slides[2];
    const Shape& frame = *s.shapes[0];
    ASSERT_TRUE(frame.has_table());
    EXPECT_EQ(frame.mso_type(), MsoShapeType::Table);
    const Table& t = frame.table;
    EXPECT_EQ(t.row_count(), 3);
    EXPECT_EQ(t.column_count(), 3);
    EXPECT_TRUE(t.first_row);
    EXPECT_TRUE(t.band_row);
    EXPECT_FALSE(t.first_col);
    EXPECT_EQ(t.cell(0, 0)->grid_span, 2);
    EXPECT_EQ(t.cell(0, 0)->borders[0]->width, 12700);
    EXPECT_EQ(t.cell(0, 0)->fill->color.rgb, 0x00FF00u);
    struct {
        int r, c, ar, ac;
    } anchors[] = {{0, 1, 0, 0}, {0, 2, 0, 2}, {2, 0, 1, 0}, {2, 1, 2, 1}};
    for (auto a : anchors) EXPECT_EQ(t.merge_anchor(a.r, a.c), std::make_pair(a.ar, a.ac)) << a.r << "," << a.c;
    ASSERT_EQ(s.comments.size(), 1u);
    EXPECT_EQ(s.comments[0].author, u"Ana Lima");
    EXPECT_EQ(s.comments[0].text, u"Check these figures");
}

TEST_F(BasicDeck, DocumentProperties) {
    const DocumentProperties& d = deck_->properties;
    EXPECT_EQ(d.core.title, u"Fixture Deck");
    EXPECT_EQ(d.core.creator, u"Ana Lima");
    EXPECT_EQ(d.app.hyperlink_base, u"http://example.com/base/");
    EXPECT_EQ(d.app.company, u"Acme");
    ASSERT_EQ(d.custom.size(), 3u);
    EXPECT_EQ(d.find_custom(u"project")->value.text, u"Falcon");
    EXPECT_EQ(d.find_custom(u"Build")->value.integer, 42);
    EXPECT_TRUE(d.find_custom(u"Final")->value.boolean);
}

TEST(Edits, AddDuplicateZOrderDeleteAndUndo) {
    auto p = load_presentation(fixtures::build_deck("basic"));
    Slide& s = *p->slides[0];
    Shape& button = *s.shapes[2];
    EXPECT_TRUE(p->saved);
    Shape& copy = duplicate_shape(*p, button, 127000, 0);
    EXPECT_FALSE(p->saved);
    EXPECT_NE(copy.id, button.id);
    EXPECT_EQ(copy.bounds().x, button.bounds().x + 127000);
    EXPECT_EQ(s.z_order_position(copy), 4);
    z_order(*p, copy, ZOrderCmd::SendToBack);
    EXPECT_EQ(s.z_order_position(copy), 1);
    set_tag(*p, copy.tags, &s, u"k", u"v");
    EXPECT_EQ(copy.tags.items[0].first, u"K");
    delete_shape(*p, button);
    EXPECT_EQ(s.shapes.size(), 3u);
    // Undo brings back the same object, then each earlier change in turn.
    ASSERT_TRUE(undo(*p));
    EXPECT_EQ(s.shapes[3].get(), &button);
    ASSERT_TRUE(undo(*p));
    EXPECT_EQ(copy.tags.count(), 0);
    ASSERT_TRUE(undo(*p));
    EXPECT_EQ(s.z_order_position(copy), 4);
    ASSERT_TRUE(undo(*p));
    EXPECT_EQ(s.shapes.size(), 3u);
    EXPECT_FALSE(undo(*p));

    modify_shape(*p, *s.shapes[1], [](Shape& sh) { sh.text->set_text(u"One\rTwo\vThree"); });
    EXPECT_EQ(s.shapes[1]->text->paragraphs.size(), 2u);
    EXPECT_EQ(s.shapes[1]->text->text(), u"One\rTwo\vThree");
    EXPECT_EQ(s.shapes[1]->text->paragraphs[0].runs[0].props.bold, true);  // the first run's format carries on
    undo(*p);
    EXPECT_EQ(s.shapes[1]->text->paragraphs.size(), 3u);
}

namespace {

std::map<std::string, std::string> deck_entries() {
    std::map<std::string, std::string> e;
    namespace fs = std::filesystem;
    fs::path root = fs::path(fixtures::decks_dir()) / "basic";
    for (const auto& f : fs::recursive_directory_iterator(root))
        if (f.is_regular_file()) {
            std::ifstream in(f.path(), std::ios::binary);
            e[fs::relative(f.path(), root).generic_string()].assign(std::istreambuf_iterator<char>(in), {});
        }
    return e;
}

}  // namespace

TEST(DamagedPackages, FailWithAClearCode) {
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;\">]><p:presentation>&lol2;</p:presentation>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"http://127.0.0.1:1/x.dtd\"><x/>";
    struct Case {
        const char* name;
        std::function<void(std::map<std::string, std::string>&)> damage;
        PackageErrorCode code;
    } cases[] = {
        {"no content types", [](auto& e) { e.erase("[Content_Types].xml"); }, PackageErrorCode::MissingPart},
        {"no package rels", [](auto& e) { e.erase("_rels/.rels"); }, PackageErrorCode::BadRelationship},
        {"no presentation", [](auto& e) { e.erase("ppt/presentation.xml"); }, PackageErrorCode::MissingPart},
        {"slide missing", [](auto& e) { e.erase("ppt/slides/slide2.xml"); }, PackageErrorCode::BadRelationship},
        {"broken slide rel",
         [](auto& e) {
             auto& r = e["ppt/_rels/presentation.xml.rels"];
             r.replace(r.find("Id=\"rId3\""), 9, "Id=\"rX\"  ");
         },
         PackageErrorCode::BadRelationship},
        {"truncated xml", [](auto& e) { e["ppt/slides/slide1.xml"].resize(200); }, PackageErrorCode::BadXml},
        {"entity expansion", [&](auto& e) { e["ppt/presentation.xml"] = bomb; }, PackageErrorCode::BadXml},
        {"external dtd", [&](auto& e) { e["ppt/slides/slide1.xml"] = external; }, PackageErrorCode::BadXml},
        {"master missing", [](auto& e) { e.erase("ppt/slideMasters/slideMaster1.xml"); },
         PackageErrorCode::MissingPart},
    };
    for (const auto& c : cases) {
        auto entries = deck_entries();
        c.damage(entries);
        std::string path = fixtures::temp_dir() + "/d.pptx";
        fixtures::zip_entries(entries, path);
        try {
            load_presentation(path);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const PackageError& e) {
            EXPECT_EQ(e.code(), c.code) << c.name << ": " << e.what();
        }
    }
}

TEST(DamagedPackages, NotAZipTooLargeAndMissingFile) {
    auto code_of = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const PackageError& e) {
            return e.code();
        }
        return PackageErrorCode{};
    };
    EXPECT_EQ(code_of([] { load_presentation("/nonexistent/x.pptx"); }), PackageErrorCode::NotFound);
    EXPECT_EQ(code_of([] { load_presentation_from_memory("PK\x03\x04 this is not a zip"); }),
              PackageErrorCode::NotAZip);
    EXPECT_EQ(code_of([] { load_presentation_from_memory(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "x"); }),
              PackageErrorCode::Encrypted);
    // A highly compressible part beyond the limits: a zip bomb in small.
    auto entries = deck_entries();
    entries["ppt/media/big.bin"] = std::string(8u << 20, 'A');
    std::string path = fixtures::temp_dir() + "/bomb.pptx";
    fixtures::zip_entries(entries, path);
    LoadLimits tight;
    tight.max_part_size = 4u << 20;
    EXPECT_EQ(code_of([&] { load_presentation(path, tight); }), PackageErrorCode::TooLarge);
    LoadLimits ratio;
    ratio.max_ratio = 50;
    EXPECT_EQ(code_of([&] { load_presentation(path, ratio); }), PackageErrorCode::TooLarge);
    LoadLimits loose;
    loose.max_ratio = 2000;
    EXPECT_NO_THROW(load_presentation(path, loose));
}

// A blip's asvg:svgBlip extension names the SVG part drawn in place of the
// PNG; one pointing outside the package is not taken.
TEST(Pictures, SvgBlipExtensionNamesTheSvgPart) {
    const struct {
        const char* rel_target;
        const char* mode;
        const char* expected;
    } cases[] = {{"../media/image2.svg", "", "/ppt/media/image2.svg"},
                 {"https://example.com/x.svg", " TargetMode=\"External\"", ""}};
    for (const auto& c : cases) {
        auto entries = deck_entries();
        auto& slide = entries["ppt/slides/slide2.xml"];
        const std::string blip = "<a:lum bright=\"20000\"/>";
        slide.replace(slide.find(blip), blip.size(),
                      blip +
                          "<a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
                          "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"rId9\"/>"
                          "</a:ext></a:extLst>");
        auto& rels = entries["ppt/slides/_rels/slide2.xml.rels"];
        rels.insert(
            rels.find("</Relationships>"),
            std::string("<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/image\" Target=\"") +
                c.rel_target + "\"" + c.mode + "/>");
        entries["ppt/media/image2.svg"] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"/>";
        std::string path = fixtures::temp_dir() + "/svg.pptx";
        fixtures::zip_entries(entries, path);
        auto deck = load_presentation(path);
        const Shape& pic = *deck->slides[1]->shapes[1];
        EXPECT_EQ(pic.picture.target, "/ppt/media/image1.png") << c.rel_target;
        EXPECT_EQ(pic.picture.svg_target, c.expected) << c.rel_target;
    }
}
