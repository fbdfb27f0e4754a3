// What RaiseError throws when no frame catches the error: the library never
// ends the process over a caller's missing frame.
#pragma once

#include <stdexcept>

#include "folio/folio_types.h"

namespace folio {

struct UnhandledError : std::runtime_error {
    explicit UnhandledError(FolioError c) : std::runtime_error("PDF library error outside an error frame"), code(c) {}
    FolioError code;
};

}  // namespace folio
