// The DOM's COM objects over a libxml2 tree: the document and the nodes it
// hands out. A node holds the tree it belongs to, so it stays valid after
// its document was released or loaded with another text.
#pragma once

#include "win/xml_dom.h"

namespace xml_dom {

// A new, empty document object with one reference.
IXMLDOMDocument* NewDocument();

// Live objects of the library, for DllCanUnloadNow.
long LiveObjects();

}  // namespace xml_dom
