// The small members of the sheet classes: where each finds its theme and
// colour map, and a slide's place and title.
#include "powerpoint/model/notes_slide.h"
#include "powerpoint/model/presentation.h"
#include "powerpoint/model/slide.h"
#include "powerpoint/model/slide_layout.h"
#include "powerpoint/model/slide_master.h"

namespace powerpoint::model {

namespace {

// The position is the numeric layout value, so the order must not change and new names go at the
// end. Index 0 is a filler that keeps "title" at 1.
const char* const kLayoutTypes[] = {
    nullptr,
    "title",
    "tx",
    "twoColTx",
    "tbl",
    "txAndChart",
    "chartAndTx",
    "dgm",
    "chart",
    "txAndClipArt",
    "clipArtAndTx",
    "titleOnly",
    "blank",
    "txAndObj",
    "objAndTx",
    "objOnly",
    "obj",
    "txAndMedia",
    "mediaAndTx",
    "objOverTx",
    "txOverObj",
    "txAndTwoObj",
    "twoObjAndTx",
    "twoObjOverTx",
    "fourObj",
    "vertTx",
    "clipArtAndVertTx",
    "vertTitleAndTx",
    "vertTitleAndTxOverChart",
    "twoObj",
    "objAndTwoObj",
    "twoObjAndObj",
    "cust",
    "secHead",
    "twoTxTwoObj",
    "objTx",
    "picTx",
};

// Works on its own copy of the base map. Only keys present in the override are replaced; the
// others keep their inherited colours.
ColorMap with_override(ColorMap base, const std::optional<ColorMap>& o) {
    if (!o) return base;
    for (const auto& [k, v] : o->map) base.map[k] = v;
    return base;
}

}  // namespace

// Starts at 1 because comparing a string with the null entry at 0 is undefined. An unknown name
// gives 32, the index of "cust".
int pp_slide_layout(const std::string& type) {
    for (int i = 1; i < static_cast<int>(std::size(kLayoutTypes)); ++i)
        if (type == kLayoutTypes[i]) return i;
    return 32;  // ppLayoutCustom
}

// Checks the range before indexing, so 0, negatives and 37 or more give "cust".
std::string slide_layout_type(int pp_layout) {
    if (pp_layout >= 1 && pp_layout < static_cast<int>(std::size(kLayoutTypes))) return kLayoutTypes[pp_layout];
    return "cust";
}

const Theme* SlideLayout::theme() const { return master ? master->theme() : nullptr; }
ColorMap SlideLayout::color_map() const {
    return with_override(master ? master->color_map() : ColorMap{}, color_map_override);
}

const Theme* Slide::theme() const { return layout ? layout->theme() : nullptr; }
// Overrides stack from the master through the layout to the slide, and the nearest one wins for
// each key. Without a layout the slide's override is applied to an empty map.
ColorMap Slide::color_map() const {
    return with_override(layout ? layout->color_map() : ColorMap{}, color_map_override);
}
SlideMaster* Slide::master() const { return layout ? layout->master : nullptr; }

// Counts from 1; 0 means the slide has no presentation or is not in its list.
int Slide::index() const { return presentation ? presentation->slide_index(*this) : 0; }

// Takes the first match in shape order, and a title placeholder without text does not stop the
// search. Only top-level shapes are looked at, not the children of groups.
std::u16string Slide::title_text() const {
    for (const auto& s : shapes)
        if (s->placeholder && (s->placeholder->type == "title" || s->placeholder->type == "ctrTitle") && s->text)
            return s->text->text();
    return {};
}

const Theme* NotesSlide::theme() const { return notes_master ? notes_master->theme() : nullptr; }
ColorMap NotesSlide::color_map() const {
    return with_override(notes_master ? notes_master->color_map() : ColorMap{}, color_map_override);
}

std::u16string NotesSlide::notes_text() const {
    for (const auto& s : shapes)
        if (s->placeholder && s->placeholder->type == "body" && s->text) return s->text->text();
    return {};
}

// Takes the same 1-based numbers that slide_index returns. The slide stays owned by the
// presentation.
Slide* Presentation::slide_at(int index) const {
    if (index < 1 || index > static_cast<int>(slides.size())) return nullptr;
    return slides[index - 1].get();
}

Slide* Presentation::find_slide(std::uint32_t slide_id) const {
    for (const auto& s : slides)
        if (s->id == slide_id) return s.get();
    return nullptr;
}

// Compares addresses rather than ids, so a copy of a slide is not mistaken for the original.
int Presentation::slide_index(const Slide& s) const {
    for (size_t i = 0; i < slides.size(); ++i)
        if (slides[i].get() == &s) return static_cast<int>(i) + 1;
    return 0;
}

std::uint32_t Presentation::next_slide_id() const {
    // Makes 256 the lowest id handed out. Removed slides are counted too, so their ids are not
    // reused while they are kept: ids 256 and 257 with a removed 260 give 261.
    std::uint32_t mx = 255;
    for (const auto& s : slides) mx = std::max(mx, s->id);
    for (const auto& s : removed_slides) mx = std::max(mx, s->id);
    return mx + 1;
}

// Lists layouts master by master, in each master's own order. The pointers are borrowed from the
// masters and last only as long as the layouts do.
std::vector<SlideLayout*> Presentation::all_layouts() const {
    std::vector<SlideLayout*> out;
    for (const auto& m : masters)
        for (const auto& l : m->layouts) out.push_back(l.get());
    return out;
}

}  // namespace powerpoint::model
