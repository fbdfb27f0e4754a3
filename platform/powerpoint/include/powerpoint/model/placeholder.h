// Placeholder information of a shape (p:nvPr/p:ph): its type and index, by
// which a slide's placeholder finds the layout's and the layout's the
// master's, and PowerPoint's PpPlaceholderType numbering.
#pragma once

#include <cstdint>
#include <string>

namespace powerpoint::model {

// PowerPoint's PpPlaceholderType values.
enum class PlaceholderType : int {
    Mixed = -2,
    Title = 1,
    Body = 2,
    CenterTitle = 3,
    Subtitle = 4,
    VerticalTitle = 5,
    VerticalBody = 6,
    Object = 7,
    Chart = 8,
    Bitmap = 9,
    MediaClip = 10,
    OrgChart = 11,
    Table = 12,
    SlideNumber = 13,
    Header = 14,
    Footer = 15,
    Date = 16,
    VerticalObject = 17,
    Picture = 18,
};

struct Placeholder {
    std::string type = "obj";  // ST_PlaceholderType as written; a p:ph without type is "obj"
    bool type_written = false;
    std::uint32_t idx = 0;
    bool idx_written = false;
    std::string orient;  // "vert" for vertical placeholders
    std::string size;    // full, half, quarter
    bool has_custom_prompt = false;

    // The PpPlaceholderType of this placeholder (a vertical title/body/object maps to its vertical kind).
    PlaceholderType pp_type() const;
    // Which master text style it takes: "title" for title/ctrTitle, "body" for
    // body/subTitle/obj and friends, "other" for dt/ftr/sldNum/hdr.
    std::string text_style_category() const;
};

// The OOXML type name for a PpPlaceholderType, for shapes the object model adds.
std::string placeholder_type_name(PlaceholderType t);

}  // namespace powerpoint::model
