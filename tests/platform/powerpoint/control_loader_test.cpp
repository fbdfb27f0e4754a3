// ActiveX controls of p:cSld/p:controls: their place (the fallback picture,
// else the legacy drawing, else the image size), their ids, the control
// part's class and saved properties, and a save that keeps them in the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "deck_fixture.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/slide.h"

namespace {

using namespace powerpoint::model;

// Looks at the top level of the first slide only. The pointers are borrowed from the presentation
// and hold only while it keeps those shapes.
std::vector<const Shape*> controls_of(const Presentation& p) {
    std::vector<const Shape*> out;
    for (const auto& s : p.slides.at(0)->shapes)
        if (s->mso_type() == MsoShapeType::OleControlObject) out.push_back(s.get());
    return out;
}

// Searches the controls alone, so a shape of another type with the same name is not found; the
// result is null when no control matches.
const Shape* named(const Presentation& p, const std::u16string& name) {
    for (const Shape* s : controls_of(p))
        if (s->name == name) return s;
    return nullptr;
}

// Three controls cover the three sources of a place, each with its own expected id, class and
// property count. The table's bounds are in EMU, 12700 to the point: 120 pt is 1524000 and 36 pt
// is 457200.
TEST(ControlLoader, ControlsTakeTheirPlaceIdAndSavedProperties) {
    auto deck = load_presentation(fixtures::build_deck("controls"));
    ASSERT_EQ(controls_of(*deck).size(), 3u);
    EXPECT_EQ(deck->slides[0]->shapes.front()->name, u"Caption");

    struct Case {
        std::u16string name;
        std::uint32_t id;  // 0: any id the slide does not use otherwise
        Rect bounds;
        std::string class_id;
        size_t properties;
    } cases[] = {
        // Fallback picture; its cNvPr id (2) clashes, the legacy spid wins.
        {u"Vividwave1", 1026, {1524000, 1143000, 3048000, 2286000}, "{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}", 5},
        // Only a legacy drawing: 120pt, 300pt, 240pt x 36pt.
        {u"MediaPlayer1", 1027, {1524000, 3810000, 3048000, 457200}, "{6C3B0F22-9A4E-4D57-B2C8-1E5F7A9D3B62}", 2},
        // Binary persistence: the class is known, no property is readable; no place but the image size.
        {u"Gauge1", 0, {0, 0, 914400, 914400}, "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}", 0},
    };
    // A set drops duplicates, so it matches the shape count only if no two shapes share an id, the
    // caption included.
    std::set<std::uint32_t> ids;
    for (const auto& s : deck->slides[0]->shapes) ids.insert(s->id);
    EXPECT_EQ(ids.size(), deck->slides[0]->shapes.size()) << "shape ids are unique";
    for (const Case& c : cases) {
        const Shape* s = named(*deck, c.name);
        ASSERT_NE(s, nullptr);
        if (c.id) {
            EXPECT_EQ(s->id, c.id);
        }
        EXPECT_EQ(s->bounds(), c.bounds);
        EXPECT_EQ(s->ole.class_id, c.class_id);
        EXPECT_EQ(s->ole.control_properties.size(), c.properties);
        // Looking the id up must lead back to this very object, which also holds for the control
        // whose id was not fixed in the table.
        EXPECT_EQ(deck->slides[0]->find_shape(s->id), s);
    }
    const Shape* vw = named(*deck, u"Vividwave1");
    EXPECT_EQ(vw->picture.target, "/ppt/media/image1.png");
    // The third property is read by position below, so the saved order matters as well as the
    // count.
    ASSERT_GE(vw->ole.control_properties.size(), 3u);
    EXPECT_EQ(vw->ole.control_properties[2].name, u"Movie");
    EXPECT_EQ(vw->ole.control_properties[2].value, u"C:\\Talks\\intro.swf");
}

// One control part is cut off in the middle of a tag and another is removed. Loading must still
// give all three controls, with the two damaged ones lacking class and properties but keeping
// their names.
TEST(ControlLoader, ABrokenControlPartLeavesTheControlWithoutClass) {
    namespace fs = std::filesystem;
    std::string folder = fixtures::temp_dir() + "/controls";
    // The damage is done to a copy in a temporary folder, since the source decks are shared with
    // other tests. Both changes must come before zipping, as the archive takes the files as they
    // are at that moment.
    fs::copy(fixtures::decks_dir() + "/controls", folder, fs::copy_options::recursive);
    std::ofstream(folder + "/ppt/activeX/activeX1.xml", std::ios::trunc) << "<ax:ocx not xml";
    fs::remove(folder + "/ppt/activeX/activeX2.xml");
    std::string path = folder + ".pptx";
    fixtures::zip_folder(folder, path);
    auto deck = load_presentation(path);
    ASSERT_EQ(controls_of(*deck).size(), 3u);
    for (const char16_t* name : {u"Vividwave1", u"MediaPlayer1"}) {
        const Shape* s = named(*deck, name);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->ole.class_id.empty());
        EXPECT_TRUE(s->ole.control_properties.empty());
    }
}

TEST(ControlLoader, SavingKeepsControlsInTheirListWithEditsAndDeletions) {
    auto deck = load_presentation(fixtures::build_deck("controls"));
    Slide& slide = *deck->slides[0];
    Shape* vw = slide.find_shape(1026);
    ASSERT_NE(vw, nullptr);
    // Only the position changes; width and height repeat the loaded values, so the check after
    // reloading also shows that the size survived.
    set_bounds(*deck, *vw, {100000, 200000, 3048000, 2286000});
    delete_shape(*deck, *slide.find_shape(1027));
    std::string out = fixtures::temp_dir() + "/saved.pptx";
    save_presentation(*deck, out);

    // The checks run on a deck loaded from the saved file, not on the edited one in memory, so
    // they test what was written.
    auto again = load_presentation(out);
    auto controls = controls_of(*again);
    ASSERT_EQ(controls.size(), 2u) << "no control written twice, the deleted one gone";
    const Shape* moved = named(*again, u"Vividwave1");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->bounds(), (Rect{100000, 200000, 3048000, 2286000}));
    EXPECT_EQ(moved->ole.control_properties.size(), 5u);
    EXPECT_NE(named(*again, u"Gauge1"), nullptr);
    EXPECT_EQ(named(*again, u"MediaPlayer1"), nullptr);
    // PowerPoint looks for controls in p:controls only, never in the shape tree.
    const std::string* xml = again->package.data("/ppt/slides/slide1.xml");
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(xml->find("<p:controls>"), std::string::npos);
    // The search covers the whole slide part, so a control also written as a frame in the shape
    // tree would be caught.
    EXPECT_EQ(xml->find("graphicFrame"), std::string::npos);
}

// Returns a copy, so bytes taken before a save can be compared with those after it. An absent part
// reads as an empty string.
std::string part_of(const Presentation& p, const std::string& name) {
    const std::string* bytes = p.package.data(name);
    return bytes ? *bytes : std::string();
}

TEST(ControlLoader, ControlsKeepTheirStateAcrossSaveAndReopen) {
    auto deck = load_presentation(fixtures::build_deck("controls"));
    Slide& slide = *deck->slides[0];
    // These two are taken before any edit, as the reference for the controls this test leaves
    // alone.
    std::string gauge_part = part_of(*deck, "/ppt/activeX/activeX3.xml");
    std::string player_part = part_of(*deck, "/ppt/activeX/activeX2.xml");

    // A control read from the deck whose running state changed.
    Shape* vw = slide.find_shape(1026);
    ASSERT_NE(vw, nullptr);
    modify_shape(*deck, *vw, [](Shape& s) {
        // The five loaded properties are replaced by two. The %26 must come back as it stands,
        // neither decoded nor escaped again.
        s.ole.control_properties = {{u"Movie", u"VideoPlayer.swf?source=a%26b.mp4"}, {u"Base", u".\\"}};
        // The explicit length of 9 is needed because the data holds a zero byte; without it the
        // string would end after "VW".
        s.ole.persisted_data = std::string(
            "VW\0\x01"
            "state",
            9);
        // Only this loaded control is marked as changed; the other two must keep their parts.
        s.ole.state_changed = true;
    });
    // A control the object model added, with properties and its own bytes.
    auto fresh = std::make_unique<Shape>();
    fresh->kind = ShapeKind::GraphicFrame;
    fresh->graphic = GraphicKind::Ole;
    fresh->name = u"Player2";
    fresh->ole.is_control = true;
    fresh->ole.class_id = "{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}";
    // The angle brackets, ampersand and quotes have a meaning in XML, so they must be escaped on
    // saving and restored on loading.
    fresh->ole.control_properties = {{u"Movie", u"clip <1> & \"2\".mp4"}};
    // The literal is split because b is a hex digit: joined, \x10b would be read as one escape.
    // The length of 8 keeps the leading zero byte from making the string empty.
    fresh->ole.persisted_data = std::string(
        "\0\xff\x10"
        "bytes",
        8);
    // The transform is empty until assigned, so it has to exist before its bounds are set.
    fresh->xfrm = Transform{};
    fresh->xfrm->bounds = {914400, 914400, 1828800, 914400};
    // Ownership moves into the deck and leaves this pointer null, so the control is later found by
    // name.
    add_shape(*deck, slide, std::move(fresh));

    std::string out = fixtures::temp_dir() + "/state.pptx";
    save_presentation(*deck, out);
    auto again = load_presentation(out);

    const Shape* moved = named(*again, u"Vividwave1");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->ole.target, "/ppt/activeX/activeX1.xml") << "the control keeps its part";
    ASSERT_EQ(moved->ole.control_properties.size(), 2u);
    EXPECT_EQ(moved->ole.control_properties[0].value, u"VideoPlayer.swf?source=a%26b.mp4");
    EXPECT_EQ(moved->ole.control_properties[1].value, u".\\");
    EXPECT_EQ(moved->ole.persisted_data, std::string("VW\0\x01"
                                                     "state",
                                                     9));

    // This searches all shapes, not just controls, so a shape that came back with the wrong type
    // fails on its type and not as missing.
    const Shape* added = nullptr;
    for (const auto& s : again->slides[0]->shapes)
        if (s->name == u"Player2") added = s.get();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mso_type(), MsoShapeType::OleControlObject);
    EXPECT_EQ(added->ole.class_id, "{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}");
    ASSERT_EQ(added->ole.control_properties.size(), 1u);
    EXPECT_EQ(added->ole.control_properties[0].value, u"clip <1> & \"2\".mp4");
    EXPECT_EQ(added->ole.persisted_data, std::string("\0\xff\x10"
                                                     "bytes",
                                                     8));
    EXPECT_EQ(added->bounds(), (Rect{914400, 914400, 1828800, 914400}));
    EXPECT_EQ(again->package.content_type(added->ole.target), "application/vnd.ms-office.activeX+xml");
    // The test does not know the name given to the new binary part, so it is found by content type
    // and exact bytes. The gauge's own binary is left out, and the bytes tell it from the other
    // changed control's data.
    std::string binary;
    for (const auto& [name, type] : again->package.override_types)
        if (type == "application/vnd.ms-office.activeX" && name != "/ppt/activeX/activeX3.bin" &&
            part_of(*again, name) == added->ole.persisted_data)
            binary = name;
    EXPECT_FALSE(binary.empty()) << "the new control's binary part has its content type";
    // The binary must also be linked from the control part, since a reader reaches it through this
    // relationship.
    const std::string rels = part_of(*again, Package::rels_name(added->ole.target));
    EXPECT_NE(rels.find("relationships/activeXControlBinary"), std::string::npos);

    // Controls whose state did not change keep their parts byte for byte.
    EXPECT_EQ(part_of(*again, "/ppt/activeX/activeX3.xml"), gauge_part);
    EXPECT_EQ(part_of(*again, "/ppt/activeX/activeX2.xml"), player_part);
    EXPECT_EQ(named(*again, u"Gauge1")->ole.class_id, "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}");
}

}  // namespace
