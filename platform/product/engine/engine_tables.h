// The PDF library's tables as the engine keeps them: copied from the record
// the add-in hands to ScbxEngineInitLibs, and the error frame every call
// sequence into the library runs in.
#pragma once

#include "folio/folio.h"

namespace scbx_engine {

// Takes the tables the engine calls; false (nothing kept) when one is missing.
bool adopt_tables(const FolioHFTSet& set);
void drop_tables();
bool tables_ready();

// Runs body inside a library error frame: 0, or the code of the error that
// ended it early.
FolioError in_error_frame(void (*body)(void*), void* context);

template <class Body>
FolioError guarded(Body&& body) {
    return in_error_frame([](void* c) { (*static_cast<Body*>(c))(); }, &body);
}

}  // namespace scbx_engine
