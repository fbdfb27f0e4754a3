// One engine run: the selected slides rendered, opened through the PDF
// library as a document in memory, its structure elements given the
// engine's types, and each page handed to the add-in's listener in order.
//
// Structure tree as handed back (ISO 32000 14.7):
//
//   StructTreeRoot
//     /K [ Slide Slide ... ]          one per page, in page order
//     /RoleMap << /Slide /Sect /TextBox /Div >>
//     /ParentTree                     MCIDs of every page
//   Catalog /MarkInfo << /Marked true >>
#pragma once

#include "product/scbx_engine.h"

namespace scbx_engine {

int convert_document(int kind, EngineRequest* request, EngineListenerContext* context, PDDoc* document,
                     EngineResult* result);

}  // namespace scbx_engine
