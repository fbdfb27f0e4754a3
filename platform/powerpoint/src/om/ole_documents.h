// The documents behind embedded Word, Excel and PowerPoint objects, as their
// servers answer the automation an OLE client uses to keep a copy: SaveAs
// (the file name first, the server adds its extension), Close, and for a
// workbook its Windows and its Application's DisplayAlerts. Saving writes
// the embedded part's bytes as they are in the deck.
#pragma once

#include <string>

#include "doc_context.h"

namespace powerpoint::om {

enum class OleServer { None, Excel, Word, PowerPoint };

// Excel, Word or PowerPoint when the whole ProgID ("Excel.Sheet.12") or its
// first part names one; None for any other server.
OleServer ole_server_of(std::u16string_view prog_id);

// The saved-document object of an embedded object; null when its ProgID
// names another server or its part is not in the package.
IDispatchPtr make_ole_document(const DocRef& doc, const model::Shape& shape);

}  // namespace powerpoint::om
