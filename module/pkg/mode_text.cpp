/*
 * Matches the mode bits exactly, so a combination with app throws.
 */
#include <string>

#include "pkg/package_exception.h"
#include "pkg/pkg_fs.h"

namespace pkg {

const char* ModeText(OpenMode mode) {
    using std::ios_base;
    const OpenMode bits = mode & ~(ios_base::ate | ios_base::binary);
    if (bits == ios_base::in) return "rb";
    // Plain out empties the file in iostreams too, while in with out keeps its content unless
    // trunc is added.
    if (bits == ios_base::out || bits == (ios_base::out | ios_base::trunc)) return "wb";
    if (bits == (ios_base::in | ios_base::out)) return "r+b";
    if (bits == (ios_base::in | ios_base::out | ios_base::trunc)) return "w+b";
    throw PackageIOException("Illegal open mode: " + std::to_string(static_cast<unsigned>(bits)));
}

}  // namespace pkg
