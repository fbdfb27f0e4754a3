#include "structure_tagger.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace scbx_engine {

namespace model = powerpoint::model;

namespace {

bool is_title(const model::Shape& s) {
    if (!s.placeholder) return false;
    auto t = s.placeholder->pp_type();
    return t == model::PlaceholderType::Title || t == model::PlaceholderType::CenterTitle ||
           t == model::PlaceholderType::VerticalTitle;
}

// cairo's attribute strings quote with '...' and escape ' and \ with a backslash.
std::string quoted(const std::u16string& text) {
    std::string utf8;
    for (char16_t c : text) {
        if (c < 0x80) {
            if (c == u'\'' || c == u'\\') utf8 += '\\';
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            // Surrogate halves pass through as their own three bytes: a URL
            // outside the BMP is out of reach of a link here anyway.
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return "'" + utf8 + "'";
}

// A number as cairo's attribute parser reads it, whatever the C locale says.
std::string number(double value) {
    char buf[32];
    auto [end, error] = std::to_chars(buf, buf + sizeof buf, std::round(value * 1000) / 1000);
    return error == std::errc() ? std::string(buf, end) : "0";
}

int text_length(const model::TextRun& run) {
    return run.kind == model::TextRun::Kind::Break ? 1 : int(run.text.size());
}

// The line pieces of characters [first, first + length) of the layout: one
// box per line, from the first character's left edge to the last one's right.
template <class Piece>
void add_line_pieces(const powerpoint::layout::TextLayout& layout, int first, int length, const std::string& attributes,
                     std::vector<Piece>& out) {
    const int end = std::min(first + length, int(layout.chars.size()));
    int line = -1;
    for (int i = std::max(first, 0); i < end; ++i) {
        const auto& c = layout.chars[size_t(i)];
        if (c.box.width <= 0) continue;
        if (c.line != line) {
            out.push_back({c.box, attributes});
            line = c.line;
            continue;
        }
        auto& box = out.back().box;
        const double right = std::max(box.right(), c.box.right());
        box.left = std::min(box.left, c.box.left);
        box.width = right - box.left;
    }
}

}  // namespace

namespace {

// Elements that hold other elements; everything else is drawn as a leaf.
bool holds_elements(const std::string& name) {
    return name == kSlideStandIn || name == kTextBoxStandIn || name == "Table" || name == "TR" || name == "TD" ||
           name == "L" || name == "LI";
}

}  // namespace

void StructureTagger::open(cairo_t* cr, const std::string& name, const std::string& attributes) {
    end_decoration(cr);
    cairo_tag_begin(cr, name.c_str(), attributes.c_str());
    open_.push_back(name);
    decorate(cr);
}

void StructureTagger::close_one(cairo_t* cr) {
    cairo_tag_end(cr, open_.back().c_str());
    open_.pop_back();
}

void StructureTagger::close_to(cairo_t* cr, size_t depth) {
    while (open_.size() > depth) close_one(cr);
    decorate(cr);
}

void StructureTagger::decorate(cairo_t* cr) {
    if (open_.empty() || !holds_elements(open_.back())) return;
    cairo_tag_begin(cr, kDecorationStandIn, "");
    open_.push_back(kDecorationStandIn);
}

void StructureTagger::end_decoration(cairo_t* cr) {
    if (!open_.empty() && open_.back() == kDecorationStandIn) close_one(cr);
}

void StructureTagger::close_lists(cairo_t* cr) {
    if (list_levels_.empty()) return;
    close_to(cr, text_depth_);
    list_levels_.clear();
}

void StructureTagger::ensure_slide(cairo_t* cr) {
    if (slide_open_) return;
    open(cr, kSlideStandIn);
    slide_open_ = true;
}

int StructureTagger::page_of(const model::Slide* slide) const {
    auto at = std::find(pages_.begin(), pages_.end(), slide);
    return at == pages_.end() ? 0 : int(at - pages_.begin()) + 1;
}

std::string StructureTagger::link_attributes(const model::Action& a) const {
    using model::ActionType;
    if (a.type == ActionType::Hyperlink && !a.address.empty()) return "uri=" + quoted(a.address);
    const int here = page_of(slide_), count = int(pages_.size());
    int target = 0;
    switch (a.type) {
        case ActionType::Hyperlink:
            // A jump inside the presentation: its target slide, when converted.
            for (int i = 0; i < count && !target; ++i) {
                const model::Slide& page = *pages_[size_t(i)];
                if (a.target_part.empty() ? a.target_slide_id != 0 && page.id == a.target_slide_id
                                          : page.part_name == a.target_part)
                    target = i + 1;
            }
            break;
        case ActionType::FirstSlide:
            target = count > 0 ? 1 : 0;
            break;
        case ActionType::LastSlide:
            target = count;
            break;
        case ActionType::NextSlide:
            target = here > 0 && here < count ? here + 1 : 0;
            break;
        case ActionType::PreviousSlide:
            target = here > 1 ? here - 1 : 0;
            break;
        default:
            break;
    }
    if (target <= 0) return {};
    // cairo 1.16 writes a link to a page only when that page is already
    // written; a named destination it writes as it is, forward or back.
    return "dest='" + std::string(kPageDestination) + std::to_string(target) + "'";
}

void StructureTagger::collect_run_links(const model::TextBody& body, const powerpoint::layout::TextLayout& layout) {
    const size_t count = std::min({body.paragraphs.size(), layout.paragraphs.size(), paragraphs_.size()});
    for (size_t p = 0; p < count; ++p) {
        int offset = layout.paragraphs[p].first_char;
        for (const model::TextRun& run : body.paragraphs[p].runs) {
            const int length = text_length(run);
            const std::string link = link_attributes(run.props.click);
            if (!link.empty()) add_line_pieces(layout, offset, length, link, paragraphs_[p].links);
            offset += length;
        }
    }
}

// cairo takes a link's rect in device space, whatever the transform: the
// box of the piece's corners as the current transform places them.
void StructureTagger::write_run_links(cairo_t* cr, int paragraph) {
    if (paragraph < 0 || size_t(paragraph) >= paragraphs_.size()) return;
    for (const LinkPiece& piece : paragraphs_[size_t(paragraph)].links) {
        double xs[4] = {piece.box.left, piece.box.right(), piece.box.right(), piece.box.left};
        double ys[4] = {piece.box.top, piece.box.top, piece.box.bottom(), piece.box.bottom()};
        for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
        const auto [x0, x1] = std::minmax_element(xs, xs + 4);
        const auto [y0, y1] = std::minmax_element(ys, ys + 4);
        open(cr, "Link",
             piece.attributes + " rect=[" + number(*x0) + " " + number(*y0) + " " + number(*x1 - *x0) + " " +
                 number(*y1 - *y0) + "]");
        close_to(cr, open_.size() - 1);
    }
}

void StructureTagger::begin_slide(cairo_t*, const model::Slide& slide) {
    slide_ = &slide;
    slide_open_ = false;
    open_.clear();
    shape_depths_.clear();
    leaf_depth_ = 0;
    pending_leaf_ = nullptr;
    list_levels_.clear();
}

void StructureTagger::end_slide(cairo_t* cr, const model::Slide&) {
    ensure_slide(cr);
    close_to(cr, 0);
    slide_ = nullptr;
}

void StructureTagger::begin_shape(cairo_t* cr, const model::Shape& s) {
    ensure_slide(cr);
    end_decoration(cr);
    shape_depths_.push_back(open_.size());
    if (leaf_depth_ > 0) {
        ++leaf_depth_;
        return;
    }
    if (s.is_group() && s.owner == slide_) return;
    if (convert_links_) {
        const std::string link = link_attributes(s.click);
        if (!link.empty()) open(cr, "Link", link);
    }
    const bool text = s.text && s.text->has_text() && s.kind != model::ShapeKind::GraphicFrame;
    if (s.owner != slide_ || !(text || s.has_table())) {
        // Master content, pictures, lines, plain shapes: one leaf each. A
        // slide's shape draws its shadow beside the slide's elements, in a
        // decoration leaf, and its element opens when the shape itself draws.
        leaf_depth_ = 1;
        if (s.owner == slide_ && !open_.empty() && holds_elements(open_.back())) {
            pending_leaf_ = &s;
            decorate(cr);
        } else {
            open(cr, "Figure");
        }
    } else if (s.has_table()) {
        open(cr, "Table");
        row_ = -1;
    } else {
        open(cr, kTextBoxStandIn);
        heading_ = is_title(s);
    }
}

void StructureTagger::begin_body(cairo_t* cr, const model::Shape& s) {
    if (pending_leaf_ != &s) return;
    pending_leaf_ = nullptr;
    open(cr, "Figure");
}

void StructureTagger::end_shape(cairo_t* cr, const model::Shape& s) {
    if (shape_depths_.empty()) return;
    begin_body(cr, s);  // every shape has its element, drawn or not
    if (leaf_depth_ > 0) --leaf_depth_;
    if (leaf_depth_ == 0) {
        list_levels_.clear();
        close_to(cr, shape_depths_.back());
    }
    shape_depths_.pop_back();
}

void StructureTagger::begin_text(cairo_t* cr, const model::Shape& s, const powerpoint::layout::TextLayout& layout) {
    if (leaf_depth_ > 0) return;
    close_lists(cr);
    end_decoration(cr);
    text_depth_ = open_.size();
    paragraphs_.assign(layout.paragraphs.size(), {});
    for (size_t i = 0; i < layout.paragraphs.size(); ++i)
        paragraphs_[i] = {layout.paragraphs[i].bullet.width > 0, layout.paragraphs[i].level, {}};
    if (!convert_links_) return;
    const model::TableCell* cell = cell_row_ >= 0 ? s.table.cell(cell_row_, cell_column_) : nullptr;
    if (cell)
        collect_run_links(cell->text, layout);
    else if (cell_row_ < 0 && s.text)
        collect_run_links(*s.text, layout);
}

void StructureTagger::begin_paragraph(cairo_t* cr, const model::Shape&, int paragraph) {
    if (leaf_depth_ > 0) return;
    ParagraphInfo info;
    if (paragraph >= 0 && size_t(paragraph) < paragraphs_.size()) info = paragraphs_[size_t(paragraph)];
    if (!info.bullet || heading_) {
        close_lists(cr);
        open(cr, heading_ ? "H1" : "P");
        return;
    }
    // A deeper item opens a list inside the current one (beside its items,
    // so every LBody stays a leaf); a shallower one closes the deeper lists.
    end_decoration(cr);
    while (!list_levels_.empty() && list_levels_.back() > info.level) {
        close_one(cr);
        list_levels_.pop_back();
    }
    if (list_levels_.empty() || list_levels_.back() < info.level) {
        open(cr, "L");
        list_levels_.push_back(info.level);
    }
    open(cr, "LI");
    open(cr, "LBody");
}

void StructureTagger::end_paragraph(cairo_t* cr, const model::Shape&, int paragraph) {
    if (leaf_depth_ > 0 || open_.empty()) return;
    const std::string leaf = open_.back();
    if (leaf != "LBody" && leaf != "P" && leaf != "H1") return;
    close_to(cr, open_.size() - 1);
    write_run_links(cr, paragraph);
    if (leaf != "LBody") return;
    end_decoration(cr);
    close_to(cr, open_.size() - 1);  // its LI
}

void StructureTagger::begin_cell(cairo_t* cr, const model::Shape&, int row, int column) {
    if (leaf_depth_ > 0) return;
    cell_row_ = row;
    cell_column_ = column;
    end_decoration(cr);
    if (row != row_) {
        if (row_ >= 0 && !open_.empty() && open_.back() == "TR") close_one(cr);
        open(cr, "TR");
        row_ = row;
    }
    open(cr, "TD");
    heading_ = false;
}

void StructureTagger::end_cell(cairo_t* cr, const model::Shape&, int, int) {
    if (leaf_depth_ > 0) return;
    cell_row_ = cell_column_ = -1;
    close_lists(cr);
    end_decoration(cr);
    while (!open_.empty() && open_.back() != "TD") close_one(cr);
    if (!open_.empty()) close_one(cr);
    decorate(cr);
}

}  // namespace scbx_engine
