/*
 * Edits a loaded deck, saves it, loads the result and compares the two models, so a save that
 * loses or alters something shows up as differing text. The describe functions turn a model into
 * that text, taken after the last edit and again from the reloaded file, while a Python script
 * checks the saved zip independently of the code under test. What the text leaves out, such as
 * transitions, timelines, media and raw XML, is checked field by field. Other tests cover slides
 * added and deleted, a jump whose target is gone, writes that fail, and slides rewritten without
 * an edit.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "deck_fixture.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/load.h"
#include "win/unicode.h"

using namespace powerpoint::model;

namespace {

// What the object model can see of a deck, as text: slides in order, and for
// every shape its tree position, kind, id, name, bounds, text, tags and flags.
void describe(const Shape& s, int depth, std::ostringstream& out) {
    // bounds() also answers for a placeholder that takes its frame from its layout, so an
    // inherited frame that changes over a save is seen too.
    Rect b = s.bounds();
    out << std::string(depth * 2, ' ') << int(s.kind) << " #" << s.id << " " << win::to_utf8(s.name) << " [" << b.x
        << "," << b.y << "," << b.cx << "," << b.cy << "] hidden=" << s.hidden
        << " alt=" << win::to_utf8(s.description);
    if (s.text) out << " text=" << win::to_utf8(s.text->text());
    if (s.has_table())
        for (const auto& row : s.table.rows)
            for (const auto& cell : row.cells) out << " |" << win::to_utf8(cell.text.text());
    for (const auto& [k, v] : s.tags.items) out << " tag " << win::to_utf8(k) << "=" << win::to_utf8(v);
    // The crop and the picture are written only when set, and of the crop only the left side, so
    // the other three sides are not compared.
    if (s.picture.crop_left) out << " crop=" << s.picture.crop_left;
    if (!s.picture.target.empty()) out << " picture=" << s.picture.target;
    out << "\n";
    // Children follow their parent two spaces further in, so a shape that slips out of its group
    // changes the text even if all its values stay.
    for (const auto& c : s.children) describe(*c, depth + 1, out);
}

std::string describe(const Presentation& p) {
    std::ostringstream out;
    for (const auto& s : p.slides) {
        // The layout is named by its part, since pointers differ between two loaded models. Every
        // slide must have a layout here; notes, further down, may be missing.
        out << "slide " << s->id << " hidden=" << s->hidden << " layout=" << s->layout->part_name;
        for (const auto& [k, v] : s->tags.items) out << " tag " << win::to_utf8(k) << "=" << win::to_utf8(v);
        out << "\n";
        for (const auto& sh : s->shapes) describe(*sh, 1, out);
        if (s->notes) out << " notes=" << win::to_utf8(s->notes->notes_text()) << "\n";
    }
    for (const auto& [k, v] : p.tags.items) out << "deck tag " << win::to_utf8(k) << "=" << win::to_utf8(v) << "\n";
    out << "title " << win::to_utf8(p.properties.core.title) << " creator " << win::to_utf8(p.properties.core.creator)
        << " created " << p.properties.core.created << " company " << win::to_utf8(p.properties.app.company) << " base "
        << win::to_utf8(p.properties.app.hyperlink_base) << "\n";
    for (const auto& c : p.properties.custom)
        out << "custom " << win::to_utf8(c.name) << "=" << win::to_utf8(c.value.text) << "\n";
    return out.str();
}

// The saved package checked by a zip reader and XML parser no one here
// wrote: every XML part parses, every part has a content type, every
// override names a part, every internal relationship points at one.
const char* kPackageCheck = R"(
import sys, zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = set(z.namelist())
ct = ET.fromstring(z.read('[Content_Types].xml'))
ns = '{http://schemas.openxmlformats.org/package/2006/content-types}'
defaults = {d.get('Extension').lower() for d in ct.findall(ns + 'Default')}
overrides = {o.get('PartName') for o in ct.findall(ns + 'Override')}
for n in names:
    if n.endswith('.xml') or n.endswith('.rels'):
        ET.fromstring(z.read(n))
    if n != '[Content_Types].xml':
        assert '/' + n in overrides or n.rsplit('.', 1)[-1].lower() in defaults, 'no content type: ' + n
for o in overrides:
    assert o[1:] in names, 'override without a part: ' + o
for n in names:
    if not n.endswith('.rels'):
        continue
    folder = posixpath.dirname(posixpath.dirname(n))
    for r in ET.fromstring(z.read(n)):
        if r.get('TargetMode') == 'External':
            continue
        t = r.get('Target')
        p = t[1:] if t.startswith('/') else posixpath.normpath(posixpath.join(folder, t))
        assert p in names, n + ' -> ' + t
)";

// A failed assert or a parse error ends the script with a non-zero status, which std::system
// passes on. It is an EXPECT, so the test goes on and still compares the models.
void expect_valid_package(const std::string& pptx) {
    std::string script = fixtures::temp_dir() + "/check.py";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before Python opens it.
    std::ofstream(script) << kPackageCheck;
    std::string cmd = "/usr/bin/python3 " + script + " " + pptx;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << pptx;
}

Transform frame(Rect r) {
    Transform t;
    t.bounds = r;
    return t;
}

// Builds a shape from nothing, with no XML behind it, so the writer has to produce every element
// itself: geometry, frame, fill, a 2 pt line (25400 EMU) and text.
std::unique_ptr<Shape> new_box(const std::u16string& name, Rect r, const std::u16string& text) {
    auto s = std::make_unique<Shape>();
    s->name = name;
    s->preset_geometry = "roundRect";
    // The frame, and below it the line's fill and the text, start out empty; each is given a value
    // before -> reaches into it.
    s->xfrm = Transform{};
    s->xfrm->bounds = r;
    s->fill.kind = Fill::Kind::Solid;
    s->fill.color = Color::from_rgb(0x336699);
    s->fill_written = true;
    s->line.present = true;
    s->line.width = 25400;
    s->line.fill = Fill{};
    s->line.fill->kind = Fill::Kind::Solid;
    s->line.fill->color = Color::from_rgb(0xFF0000);
    s->text = TextBody{};
    s->text->set_text(text);
    return s;
}

}  // namespace

TEST(SaveAs, ShapeEditsSurviveReloadAndTheRestIsCopied) {
    std::string src = fixtures::build_deck("basic");
    auto p = load_presentation(src);
    Slide& s1 = *p->slides[0];
    Slide& s2 = *p->slides[1];
    // Text, bounds, name, alt text, visibility, tags, z-order, add, duplicate, delete.
    modify_shape(*p, *s1.shapes[0], [](Shape& sh) { sh.text->set_text(u"New title\rsecond line"); });
    // Changes one run in the second paragraph only; the check on the saved XML further down relies
    // on the rest of this text being left alone.
    modify_shape(*p, *s1.shapes[1], [](Shape& sh) { sh.text->paragraphs[1].runs[0].text = u"Costs rose"; });
    set_bounds(*p, *s1.shapes[2], {200000, 300000, 1500000, 700000});
    modify_shape(*p, *s1.shapes[2], [](Shape& sh) {
        // The angle brackets, the ampersand and the quotes in the alt text have to be escaped in
        // the XML and come back unchanged.
        sh.name = u"Renamed <&> button";
        sh.description = u"alt \"text\"";
        sh.hidden = true;
    });
    // The third argument is the slide that holds the tags, also when they sit on a shape; the
    // deck's own tags, set below, pass null.
    set_tag(*p, s1.shapes[1]->tags, &s1, u"extra", u"1");
    set_tag(*p, s1.tags, &s1, u"slidetag", u"\u00e9t\u00e9");
    Shape& box = add_shape(*p, s1, new_box(u"Box", {100, 200, 300, 400}, u"Hello\vworld"));
    set_tag(*p, box.tags, &s1, u"fresh", u"yes");
    // The back is the start of the list: the box becomes shapes[0] and the others move up one. So
    // shapes[3] in the next line is the button that was shapes[2], already renamed and hidden.
    z_order(*p, box, ZOrderCmd::SendToBack);
    duplicate_shape(*p, *s1.shapes[3], 127000, 127000);
    delete_shape(*p, *s2.shapes[1]);  // the picture
    // A child of a group, to show that an edit below the top level is saved as well.
    set_bounds(*p, *s2.shapes[0]->children[0], {1100000, 1200000, 500000, 500000});
    modify_shape(*p, *p->slides[2]->shapes[0], [](Shape& sh) { sh.table.cell(1, 1)->text.set_text(u"42"); });
    set_slide_hidden(*p, s2, false);
    set_tag(*p, p->tags, nullptr, u"DeckTag", u"d");
    CustomProperty added;
    added.name = u"Added";
    added.value.text = u"value";
    p->properties.custom.push_back(added);
    // The properties are written straight into the model, not through an edit function, so the
    // test sets each changed flag itself.
    p->properties.custom_changed = true;
    p->properties.core.title = u"Edited & saved";
    p->properties.core_changed = true;
    p->properties.app.company = u"Other";
    p->properties.app_changed = true;
    // Taken after the last edit and before the save, so it is what the file has to give back.
    std::string want = describe(*p);
    // A copy of the parts as loaded, needed because the save gives the model new ones.
    auto before = p->package.parts;

    std::string out = fixtures::temp_dir() + "/edited.pptx";
    save_presentation(*p, out);
    // A successful save marks the model saved and moves it to the new path; the test of failed
    // writes checks that neither happens there.
    EXPECT_TRUE(p->saved);
    EXPECT_EQ(p->path, out);
    expect_valid_package(out);
    auto q = load_presentation(out);
    EXPECT_EQ(describe(*q), want);

    // What the model does not hold stays: the transition in mc:AlternateContent, the timeline, the field.
    EXPECT_EQ(q->slides[0]->transition.effect, "p14:vortex");
    // The text from describe has no transition or timeline in it, so a loss of either would pass
    // the comparison above.
    EXPECT_EQ(q->slides[0]->timing.main_sequence.size(), 2u);
    EXPECT_EQ(q->slides[0]->timing.builds.size(), 1u);
    const std::string& xml = q->package.parts.at("/ppt/slides/slide1.xml");
    EXPECT_NE(xml.find("<a:fld id=\"{1}\" type=\"slidenum\">"), std::string::npos);
    // The paragraph the edit left alone is the original element (the writer would add empty a:rPr).
    EXPECT_NE(xml.find("<a:br/><a:r><a:t>see </a:t></a:r>"), std::string::npos);
    // Parts no edit touched are copied byte for byte.
    auto after = q->package.parts;
    // The image stays in the package although the picture on slide 2 that shows it was deleted
    // above.
    for (const char* part : {"/ppt/slideMasters/slideMaster1.xml", "/ppt/media/image1.png", "/ppt/theme/theme1.xml",
                             "/ppt/notesSlides/notesSlide1.xml"})
        EXPECT_EQ(after.at(part), before.at(part)) << part;
    // Shows that the edited slide really was written anew, so the equal parts above are not just
    // the sign of a save that copied everything.
    EXPECT_NE(after.at("/ppt/slides/slide1.xml"), before.at("/ppt/slides/slide1.xml"));

    // The saved model edits and saves again from its new parts.
    modify_shape(*p, *p->slides[0]->shapes[1], [](Shape& sh) { sh.name = u"Again"; });
    // shapes[0] is the box sent to the back earlier, the shape that was given this tag.
    delete_tag(*p, p->slides[0]->shapes[0]->tags, p->slides[0].get(), u"fresh");
    std::string again = describe(*p);
    std::string out2 = fixtures::temp_dir() + "/again.pptx";
    save_presentation(*p, out2);
    expect_valid_package(out2);
    // The second file must carry the first round of edits as well as these two, since the text
    // describes the whole deck.
    EXPECT_EQ(describe(*load_presentation(out2)), again);
}

TEST(SaveAs, SlidesAddedAndDeletedUpdateTheSlideList) {
    auto p = load_presentation(fixtures::build_deck("basic"));
    SlideLayout* layout = p->slides[0]->layout;
    // Positions count from 1, so the new slide goes first and the old slides move up one. The 99
    // used further down lies past the end and puts that slide last.
    Slide& fresh = add_slide(*p, 1, layout);
    modify_shape(*p, *fresh.shapes[0], [](Shape& sh) { sh.text->set_text(u"Inserted first"); });
    add_shape(*p, fresh, new_box(u"Box", {0, 0, 914400, 914400}, u"x"));
    // Made by the model: an OLE object, a control, a connector and a table.
    auto ole = std::make_unique<Shape>();
    ole->kind = ShapeKind::GraphicFrame;
    ole->graphic = GraphicKind::Ole;
    ole->ole.prog_id = "Excel.Sheet.12";
    ole->name = u"Object";
    ole->xfrm = frame({10, 20, 30, 40});
    // The clone brings the name and frame along, so the control differs from the object only in
    // its program id and the flag that makes it a control.
    auto control = ole->clone();
    control->ole.prog_id = "Forms.CommandButton.1";
    control->ole.is_control = true;
    auto line = std::make_unique<Shape>();
    line->kind = ShapeKind::Connector;
    line->preset_geometry = "line";
    line->name = u"Line";
    // No height makes the line level; 914400 EMU is one inch.
    line->xfrm = frame({0, 0, 914400, 0});
    line->line.present = true;
    line->line.width = 12700;
    line->line.dash = "dash";
    auto table = std::make_unique<Shape>();
    table->kind = ShapeKind::GraphicFrame;
    table->graphic = GraphicKind::Table;
    table->name = u"Table";
    table->xfrm = frame({0, 0, 2000000, 600000});
    // The two columns add up to the frame's width of 2000000, and two rows of 300000 to its height
    // of 600000.
    table->table.columns = {1000000, 1000000};
    table->table.first_row = true;
    for (int r = 0; r < 2; ++r) {
        TableRow row;
        row.height = 300000;
        for (int c = 0; c < 2; ++c) {
            TableCell cell;
            cell.text.set_text(r == 0 && c == 0 ? u"merged" : u"");
            // A merged row still has one cell for each column: the first spans two, and the second
            // stays in place, marked as covered by it.
            cell.grid_span = r == 0 && c == 0 ? 2 : 1;
            cell.h_merge = r == 0 && c == 1;
            row.cells.push_back(cell);
        }
        table->table.rows.push_back(row);
    }
    // The order fixes where each shape is looked for after the reload. The pointers are moved
    // from, so ole, control, line and table are empty afterwards.
    for (auto* made : {&ole, &control, &line, &table}) add_shape(*p, fresh, std::move(*made));
    // Pasted from another slide: its image relationship comes along.
    Shape& pasted = add_shape(*p, fresh, p->slides[2]->shapes[1]->clone());
    delete_slide(*p, *p->slides[1]);  // the old first slide, with its notes
    add_slide(*p, 99, layout);
    std::string want = describe(*p);

    std::string out = fixtures::temp_dir() + "/slides.pptx";
    save_presentation(*p, out);
    expect_valid_package(out);
    auto q = load_presentation(out);
    EXPECT_EQ(describe(*q), want);
    // Three slides, one added, one deleted, one added: four.
    ASSERT_EQ(q->slides.size(), 4u);
    EXPECT_EQ(q->slides[0]->title_text(), u"Inserted first");
    EXPECT_EQ(q->slides[0]->shapes[0]->bounds(), (Rect{838200, 365125, 10515600, 1325563}));  // inherited
    EXPECT_EQ(q->slides[1]->id, 300u);
    // The notes belonged to the deleted slide and must leave the package with it.
    EXPECT_FALSE(q->package.has("/ppt/notesSlides/notesSlide1.xml"));
    EXPECT_EQ(q->slides[0]->id, p->slides[0]->id);
    // Both slides are new, and one was added after a deletion, so a part name chosen carelessly
    // could be given out twice.
    EXPECT_NE(q->slides[0]->part_name, q->slides[3]->part_name);
    EXPECT_EQ(q->slides[0]->shapes.back()->picture.target, "/ppt/media/image1.png");
    std::vector<MsoShapeType> made;
    // Shapes 0 and 1 came with the new slide and 2 is the box, so the four made above are 3 to 6,
    // and the pasted picture is last.
    for (size_t i = 3; i < 7; ++i) made.push_back(q->slides[0]->shapes[i]->mso_type());
    EXPECT_EQ(made, (std::vector<MsoShapeType>{MsoShapeType::EmbeddedOleObject, MsoShapeType::OleControlObject,
                                               MsoShapeType::Line, MsoShapeType::Table}));
    EXPECT_EQ(q->slides[0]->shapes[3]->ole.prog_id, "Excel.Sheet.12");
    EXPECT_EQ(q->slides[0]->shapes[5]->line.dash, "dash");
    // The covered cell at row 0, column 1 leads back to the cell that spans it.
    EXPECT_EQ(q->slides[0]->shapes[6]->table.merge_anchor(0, 1), std::make_pair(0, 0));
    EXPECT_EQ(q->slides[0]->shapes.back()->id, pasted.id);
}

// The hover keeps its action but loses the relationship and the target. A relationship left behind
// would point at a part that is gone, which the package check rejects.
TEST(SaveAs, DeletingAJumpTargetLeavesTheJumpGoingNowhere) {
    auto p = load_presentation(fixtures::build_deck("basic"));
    delete_slide(*p, *p->slides[2]);  // slide 1's button jumps here on mouse-over
    std::string out = fixtures::temp_dir() + "/unlinked.pptx";
    save_presentation(*p, out);
    expect_valid_package(out);
    auto q = load_presentation(out);
    ASSERT_EQ(q->slides.size(), 2u);
    const Action& hover = q->slides[0]->shapes[2]->hover;
    EXPECT_EQ(hover.action, "ppaction://hlinksldjump");
    EXPECT_TRUE(hover.rel_id.empty());
    EXPECT_TRUE(hover.target_part.empty());
    EXPECT_EQ(q->slides[0]->rels.by_type("slide"), nullptr);
    // The relationship is gone from the model in memory as well, not just from the file.
    EXPECT_EQ(p->slides[0]->rels.by_type("slide"), nullptr);
    EXPECT_FALSE(q->package.has("/ppt/comments/comment1.xml"));
}

TEST(SaveAs, AFailedWriteLeavesTargetAndModelAlone) {
    auto p = load_presentation(fixtures::build_deck("basic"));
    std::string dir = fixtures::temp_dir();
    // Without an edit the model would have nothing unsaved, and the checks below on saved and
    // changed would prove little.
    modify_shape(*p, *p->slides[0]->shapes[0], [](Shape& sh) { sh.name = u"x"; });
    std::string old_path = p->path;
    struct Case {
        std::string target;
    } cases[] = {{dir + "/no/such/folder/out.pptx"}, {dir}};  // a missing folder; an existing folder as target
    for (const auto& c : cases) {
        // Both targets must end in a PackageError with the write code; returning normally is
        // reported as a failure, and the second case still runs.
        try {
            save_presentation(*p, c.target);
            ADD_FAILURE() << "saved to " << c.target;
        } catch (const PackageError& e) {
            EXPECT_EQ(e.code(), PackageErrorCode::WriteFailed) << c.target;
        }
        // After a failed save the model keeps its old path and its pending changes, so it can
        // still be saved elsewhere.
        EXPECT_EQ(p->path, old_path);
        EXPECT_FALSE(p->saved);
        EXPECT_TRUE(p->slides[0]->changed);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // Counts the entries of the folder. The second target was the folder itself, so it must also
    // still be a folder, as checked just before.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);  // no temporary left behind
}

// Sets the changed flag on every slide and its notes without touching their content, so a
// difference after the reload can only come from writing and reading them.
TEST(SaveAs, RewritingEverySlideUnchangedKeepsTheModel) {
    for (const char* deck : {"basic", "placeholders_media"}) {
        SCOPED_TRACE(deck);
        auto p = load_presentation(fixtures::build_deck(deck));
        for (auto& s : p->slides) {
            s->changed = true;
            if (s->notes) s->notes->changed = true;
        }
        std::string want = describe(*p);
        std::string out = fixtures::temp_dir() + "/" + deck + ".pptx";
        save_presentation(*p, out);
        expect_valid_package(out);
        auto q = load_presentation(out);
        EXPECT_EQ(describe(*q), want);
        for (size_t i = 0; i < p->slides.size(); ++i) {
            const Shape* a = nullptr;
            const Shape* b = nullptr;
            // Finds the slide's media shape in each model, the last one if there are several; both
            // stay null on a slide without media.
            for (const auto& sh : p->slides[i]->shapes)
                if (sh->media.kind != Media::Kind::None) a = sh.get();
            for (const auto& sh : q->slides[i]->shapes)
                if (sh->media.kind != Media::Kind::None) b = sh.get();
            // Both models must have a media shape or neither. Once that holds, checking a alone is
            // enough before b is used.
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a) {
                EXPECT_EQ(b->media.embed_target, a->media.embed_target);
                EXPECT_EQ(b->media.trim_start_ms, a->media.trim_start_ms);
            }
            EXPECT_EQ(q->slides[i]->timing.main_sequence.size(), p->slides[i]->timing.main_sequence.size());
            EXPECT_EQ(q->slides[i]->transition.effect, p->slides[i]->transition.effect);
        }
    }
}
