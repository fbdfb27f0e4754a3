// The documents behind embedded Word, Excel and PowerPoint objects, as their
// servers answer the automation an OLE client uses to keep a copy: SaveAs
// (the file name first, the server adds its extension), Close, and for a
// workbook its Windows and its Application's DisplayAlerts. Saving writes
// the embedded part's bytes as they are in the deck. And the ActiveX
// controls a deck holds, started in-process with the properties they saved.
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

// The ProgID of an OLE object: as written for an embedded or linked object;
// for an ActiveX control read from a deck (which stores only its class), the
// one the registry gives the class under HKCR\CLSID\{...}\ProgID, empty
// when the class is not registered.
std::u16string ole_prog_id(const model::OleObject& ole);

// An ActiveX control read from a deck, created through COM from its class
// and given its saved properties by name, as loading its property bag would.
// Raises the activation's error when the class is not available.
IDispatchPtr make_control(const model::OleObject& ole);

}  // namespace powerpoint::om
