// One engine run: the selected slides rendered, opened through the PDF
// library as a document in memory, its structure elements given the
// engine's types, and each page handed to the add-in's listener in order.
//
// Structure tree as handed back (ISO 32000 14.7):
//
//   StructTreeRoot
//     /K [ Slide Slide ... ]          one per page, in page order
//     /RoleMap << /Slide /Sect /TextBox /Div /Group /Div /Shape /Figure >>
//     /ParentTree                     MCIDs of every page, link annotations
//   Catalog /MarkInfo << /Marked true >>
//
// Link annotations, when links are converted (ISO 32000 12.5.6.5):
//
//   << /Subtype /Link /StructParent n /A << /S /URI /URI (...) >> >>   a web address
//   << /Subtype /Link /StructParent n /Dest [page /XYZ 0 top 0] >>       a slide jump
//
// each the OBJR kid of its Link element.
#pragma once

#include "product/scbx_engine.h"

namespace scbx_engine {

int convert_document(int kind, EngineRequest* request, EngineListenerContext* context, PDDoc* document,
                     EngineResult* result);

}  // namespace scbx_engine
