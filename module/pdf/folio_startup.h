// The start and end of the PDF library and its support libraries: the
// module's exported FolioInit and its counterpart FolioTerm.
#pragma once

#include <cstdint>

#include "folio/folio_init.h"

// Exported by the module with C linkage. 0 on success (and for every call
// after the first), -1 for a bad record or a failed step, or the non-zero
// result of the library's FolioInitFriends. A failed call, a broker error
// included, undoes every step it made and leaves the counter at 0.
extern "C" int FolioInit(FolioInitData* data);

void FolioTerm();

// The number of FolioInit calls not yet matched by FolioTerm.
int32_t FolioInitCount();
// Whether the running broker was found in the process rather than started.
bool FolioBrokerTakenOver();
