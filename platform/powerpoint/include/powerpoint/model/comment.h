// Comments on a slide: the legacy p:cmLst parts (ppt/comments/commentN.xml,
// authors in ppt/commentAuthors.xml) and the modern p188:cmLst threads
// (ppt/comments/modernComment_*.xml, authors in ppt/authors.xml).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "powerpoint/model/geometry.h"

namespace powerpoint::model {

struct CommentAuthor {
    std::string id;  // legacy: the numeric id as text; modern: the GUID
    std::u16string name;
    std::u16string initials;
};

struct Comment {
    std::string author_id;
    std::u16string author;
    std::u16string initials;
    std::u16string text;
    std::string datetime;  // ISO 8601 as written
    Point position;        // legacy: in the slide's master units; modern: EMU when written
    std::uint32_t index = 0;
    std::vector<Comment> replies;
};

}  // namespace powerpoint::model
