// The engine's pages: the chosen slides painted with the slide painter into a
// PDF in memory, one page per slide, a slide point per page point, tagged
// through the structure tagger when asked.
//
// The cairo surface is one point wider and taller than the slide, the slide
// drawn in its lower left: cairo 1.16 turns an opaque fill that covers the
// whole surface into a clear of the page, which drops the structure tags
// already begun. The page's MediaBox is set to the slide afterwards.
#pragma once

#include <string>
#include <vector>

#include "powerpoint/model/presentation.h"

namespace scbx_engine {

struct RenderOptions {
    bool tagged = true;
    bool convert_links = false;
};

struct RenderedPages {
    std::string pdf;   // the file's bytes
    double width = 0;  // the slide in points
    double height = 0;
    int pages = 0;
};

// slides: 1-based indexes, in page order. Throws std::runtime_error when cairo fails.
RenderedPages render_pages(const powerpoint::model::Presentation& deck, const std::vector<int>& slides,
                           const RenderOptions& options);

}  // namespace scbx_engine
