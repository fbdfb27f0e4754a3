/*
 * Translates between the placeholder type strings held in the file and the PlaceholderType values,
 * and picks the text style group a placeholder belongs to. The two directions are not exact
 * inverses: orientation is folded into the value on the way in and dropped on the way out. Strings
 * or values without a case of their own end up as the generic object.
 */
#include "powerpoint/model/placeholder.h"

#include <map>

namespace powerpoint::model {

PlaceholderType Placeholder::pp_type() const {
    // Orientation changes the result for title, body and obj only; a ctrTitle marked "vert" is
    // still CenterTitle.
    bool vertical = orient == "vert";
    if (type == "title") return vertical ? PlaceholderType::VerticalTitle : PlaceholderType::Title;
    if (type == "body") return vertical ? PlaceholderType::VerticalBody : PlaceholderType::Body;
    if (type == "ctrTitle") return PlaceholderType::CenterTitle;
    if (type == "subTitle") return PlaceholderType::Subtitle;
    if (type == "obj") return vertical ? PlaceholderType::VerticalObject : PlaceholderType::Object;
    if (type == "chart") return PlaceholderType::Chart;
    if (type == "clipArt") return PlaceholderType::Bitmap;
    if (type == "media") return PlaceholderType::MediaClip;
    if (type == "dgm") return PlaceholderType::OrgChart;
    if (type == "tbl") return PlaceholderType::Table;
    if (type == "sldNum") return PlaceholderType::SlideNumber;
    if (type == "hdr") return PlaceholderType::Header;
    if (type == "ftr") return PlaceholderType::Footer;
    if (type == "dt") return PlaceholderType::Date;
    if (type == "pic") return PlaceholderType::Picture;
    if (type == "sldImg") return PlaceholderType::Title;  // notes page slide image; no own value here
    // Reached by an empty or unlisted type.
    return PlaceholderType::Object;
}

std::string Placeholder::text_style_category() const {
    if (type == "title" || type == "ctrTitle") return "title";
    if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr") return "other";
    // Everything that is neither a title nor one of the four date, footer, number and header types
    // counts as body, so subTitle, pic and an empty type do too.
    return "body";
}

// Vertical values give the same string as the horizontal ones, so a caller that needs the
// direction must store orient separately. Object and VerticalObject both fall to the default.
std::string placeholder_type_name(PlaceholderType t) {
    switch (t) {
        case PlaceholderType::Title:
        case PlaceholderType::VerticalTitle:
            return "title";
        case PlaceholderType::Body:
        case PlaceholderType::VerticalBody:
            return "body";
        case PlaceholderType::CenterTitle:
            return "ctrTitle";
        case PlaceholderType::Subtitle:
            return "subTitle";
        case PlaceholderType::Chart:
            return "chart";
        case PlaceholderType::Bitmap:
            return "clipArt";
        case PlaceholderType::MediaClip:
            return "media";
        case PlaceholderType::OrgChart:
            return "dgm";
        case PlaceholderType::Table:
            return "tbl";
        case PlaceholderType::SlideNumber:
            return "sldNum";
        case PlaceholderType::Header:
            return "hdr";
        case PlaceholderType::Footer:
            return "ftr";
        case PlaceholderType::Date:
            return "dt";
        case PlaceholderType::Picture:
            return "pic";
        default:
            return "obj";
    }
}

}  // namespace powerpoint::model
