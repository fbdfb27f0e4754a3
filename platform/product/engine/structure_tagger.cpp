#include "structure_tagger.h"

#include "powerpoint/model/slide.h"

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

bool web_link(const model::Action& a) {
    return a.type == model::ActionType::Hyperlink && !a.address.empty();
}

}  // namespace

void StructureTagger::open(cairo_t* cr, const std::string& name, const std::string& attributes) {
    cairo_tag_begin(cr, name.c_str(), attributes.c_str());
    open_.push_back(name);
}

void StructureTagger::close_to(cairo_t* cr, size_t depth) {
    while (open_.size() > depth) {
        cairo_tag_end(cr, open_.back().c_str());
        open_.pop_back();
    }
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

void StructureTagger::begin_slide(cairo_t*, const model::Slide& slide) {
    slide_ = &slide;
    slide_open_ = false;
    open_.clear();
    shape_depths_.clear();
    leaf_depth_ = 0;
    list_levels_.clear();
}

void StructureTagger::end_slide(cairo_t* cr, const model::Slide&) {
    ensure_slide(cr);
    close_to(cr, 0);
    slide_ = nullptr;
}

void StructureTagger::begin_shape(cairo_t* cr, const model::Shape& s) {
    ensure_slide(cr);
    shape_depths_.push_back(open_.size());
    if (leaf_depth_ > 0) {
        ++leaf_depth_;
        return;
    }
    if (s.is_group() && s.owner == slide_) return;
    if (convert_links_ && web_link(s.click)) open(cr, "Link", "uri=" + quoted(s.click.address));
    const bool text = s.text && s.text->has_text() && s.kind != model::ShapeKind::GraphicFrame;
    if (s.owner != slide_ || !(text || s.has_table())) {
        // Master content, pictures, lines, plain shapes: one leaf each.
        open(cr, "Figure");
        leaf_depth_ = 1;
    } else if (s.has_table()) {
        open(cr, "Table");
        row_ = -1;
    } else {
        open(cr, kTextBoxStandIn);
        heading_ = is_title(s);
    }
}

void StructureTagger::end_shape(cairo_t* cr, const model::Shape&) {
    if (shape_depths_.empty()) return;
    if (leaf_depth_ > 0) --leaf_depth_;
    if (leaf_depth_ == 0) {
        list_levels_.clear();
        close_to(cr, shape_depths_.back());
    }
    shape_depths_.pop_back();
}

void StructureTagger::begin_text(cairo_t* cr, const model::Shape&, const powerpoint::layout::TextLayout& layout) {
    if (leaf_depth_ > 0) return;
    close_lists(cr);
    text_depth_ = open_.size();
    paragraphs_.assign(layout.paragraphs.size(), {});
    for (size_t i = 0; i < layout.paragraphs.size(); ++i)
        paragraphs_[i] = {layout.paragraphs[i].bullet.width > 0, layout.paragraphs[i].level};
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
    while (!list_levels_.empty() && list_levels_.back() > info.level) {
        cairo_tag_end(cr, open_.back().c_str());
        open_.pop_back();
        list_levels_.pop_back();
    }
    if (list_levels_.empty() || list_levels_.back() < info.level) {
        open(cr, "L");
        list_levels_.push_back(info.level);
    }
    open(cr, "LI");
    open(cr, "LBody");
}

void StructureTagger::end_paragraph(cairo_t* cr, const model::Shape&, int) {
    if (leaf_depth_ > 0 || open_.empty()) return;
    if (open_.back() == "LBody") {
        close_to(cr, open_.size() - 2);
        return;
    }
    if (open_.back() == "P" || open_.back() == "H1") close_to(cr, open_.size() - 1);
}

void StructureTagger::begin_cell(cairo_t* cr, const model::Shape&, int row, int) {
    if (leaf_depth_ > 0) return;
    if (row != row_) {
        if (row_ >= 0 && !open_.empty() && open_.back() == "TR") close_to(cr, open_.size() - 1);
        open(cr, "TR");
        row_ = row;
    }
    open(cr, "TD");
    heading_ = false;
}

void StructureTagger::end_cell(cairo_t* cr, const model::Shape&, int, int) {
    if (leaf_depth_ > 0) return;
    close_lists(cr);
    while (!open_.empty() && open_.back() != "TD") close_to(cr, open_.size() - 1);
    if (!open_.empty()) close_to(cr, open_.size() - 1);
}

}  // namespace scbx_engine
