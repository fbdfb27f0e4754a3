// Readers for the DrawingML pieces shapes share: colours, fills, lines,
// effects, text bodies and their properties, hyperlinks.
#pragma once

#include <libxml/tree.h>

#include "powerpoint/model/action.h"
#include "powerpoint/model/fill.h"
#include "powerpoint/model/package.h"
#include "powerpoint/model/text.h"

namespace powerpoint::loader {

// The colour element inside `parent` (srgbClr, schemeClr...), unset when none.
model::Color read_color(const xmlNode* parent);
// A fill element among the children of `parent`; Kind::None with `found` false when none.
model::Fill read_fill(const xmlNode* parent, const model::Relationships& rels, bool* found);
model::Line read_line(const xmlNode* ln, const model::Relationships& rels);
model::Effects read_effects(const xmlNode* sppr, bool* found);
model::Action read_action(const xmlNode* hlink, const model::Relationships& rels);
model::RunProps read_run_props(const xmlNode* rpr, const model::Relationships& rels);
model::ParagraphProps read_paragraph_props(const xmlNode* ppr, const model::Relationships& rels);
model::ListStyle read_list_style(const xmlNode* lst, const model::Relationships& rels);
model::BodyProps read_body_props(const xmlNode* body_pr);
model::TextBody read_text_body(const xmlNode* tx_body, const model::Relationships& rels);

}  // namespace powerpoint::loader
