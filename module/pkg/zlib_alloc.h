// The allocation callbacks handed to zlib: the C heap.
#pragma once

#include <zlib.h>

namespace pkg::ZlibAlloc {

voidpf Allocate(voidpf opaque, uInt items, uInt size);
void Free(voidpf opaque, voidpf address);

}  // namespace pkg::ZlibAlloc
