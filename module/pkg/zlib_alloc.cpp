/*
 * Backs zlib's allocation callbacks with malloc and free, returning Z_NULL when the requested byte
 * count would overflow size_t.
 */
#include "pkg/zlib_alloc.h"

#include <cstdlib>
#include <limits>

namespace pkg::ZlibAlloc {

voidpf Allocate(voidpf, uInt items, uInt size) {
    if (size != 0 && items > std::numeric_limits<size_t>::max() / size) return Z_NULL;
    return std::malloc(size_t(items) * size);
}

void Free(voidpf, voidpf address) { std::free(address); }

}  // namespace pkg::ZlibAlloc
