// The atom of a PDF name or dictionary key, as the code that builds PDF
// objects writes it: CosDictPut(dict, A("Type"), ...).
#pragma once

#include "folio/folio.h"

inline FolioAtom A(const char* name) { return AtomFromString(name); }
