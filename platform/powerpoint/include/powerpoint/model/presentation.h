// A whole presentation (p:presentation): slide size and type, notes size,
// first slide number, the masters (with their layouts), the notes master, the
// slides in order, the default text style, document properties, tags,
// comment authors, the package it was read from, and the edit state (Saved,
// the Undo log, and the shapes an edit removed, kept alive so references to
// them stay valid until the presentation closes).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "powerpoint/model/comment.h"
#include "powerpoint/model/doc_properties.h"
#include "powerpoint/model/package.h"
#include "powerpoint/model/slide.h"
#include "powerpoint/model/slide_master.h"
#include "powerpoint/model/tags.h"
#include "powerpoint/model/text.h"

namespace powerpoint::model {

class Presentation {
public:
    Presentation() = default;
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    std::string path;  // Linux path of the file it was opened from / last saved to
    bool read_only = false;
    bool saved = true;  // PowerPoint's Saved: false after any change
    // Counts the changes; what is derived from the model (text layouts) is
    // valid while it stays the same.
    std::uint64_t generation = 0;

    Size slide_size{9144000, 6858000};  // p:sldSz, default 10 x 7.5 in
    std::string slide_size_type;        // p:sldSz type: screen4x3, screen16x9, custom...
    Size notes_size{6858000, 9144000};
    int first_slide_number = 1;  // firstSlideNum
    bool rtl = false;
    bool embed_true_type_fonts = false;
    std::vector<std::string> embedded_fonts;  // p:embeddedFont typefaces
    std::vector<std::u16string> custom_shows;

    std::vector<std::unique_ptr<SlideMaster>> masters;
    std::unique_ptr<SlideMaster> notes_master;
    std::vector<std::unique_ptr<Slide>> slides;
    ListStyle default_text_style;
    DocumentProperties properties;
    Tags tags;
    std::vector<CommentAuthor> comment_authors;

    Package package;  // the parts read, for saving unchanged ones
    bool presentation_changed = false;

    // 1-based index, or nullptr.
    Slide* slide_at(int index) const;
    Slide* find_slide(std::uint32_t slide_id) const;
    int slide_index(const Slide& s) const;  // 1-based, 0 when not found
    std::uint32_t next_slide_id() const;
    std::vector<SlideLayout*> all_layouts() const;

    // The edit log behind Undo: each entry takes back one change. The oldest
    // goes at the front as the newest comes, every edit of a conversion.
    struct UndoEntry {
        std::string label;
        std::function<void()> undo;
    };
    std::deque<UndoEntry> undo_log;
    std::vector<std::unique_ptr<Shape>> removed_shapes;
    std::vector<std::unique_ptr<Slide>> removed_slides;
};

}  // namespace powerpoint::model
