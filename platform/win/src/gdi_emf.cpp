// Enhanced metafiles as opaque records: they can be made from bytes, copied,
// read back and deleted (what the clipboard's CF_ENHMETAFILE needs); they
// are never played here.
#include <cstring>

#include "gdi_objects.h"

using namespace win;
using gdi::EnhMetaFile;

extern "C" {

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb) {
    // An EMF starts with its EMR_HEADER record: type 1, then the record size.
    if (!pb || nSize < 88 || pb[0] != 1 || pb[1] || pb[2] || pb[3]) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto emf = std::make_shared<EnhMetaFile>();
    emf->bytes.assign(pb, pb + nSize);
    return static_cast<HENHMETAFILE>(gdi::add(emf));
}

UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData) {
    auto emf = gdi::get_as<EnhMetaFile>(hEMF);
    if (!emf) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpData) return UINT(emf->bytes.size());
    if (nSize < emf->bytes.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpData, emf->bytes.data(), emf->bytes.size());
    return UINT(emf->bytes.size());
}

HENHMETAFILE WINAPI CopyEnhMetaFileW(HENHMETAFILE hEnh, LPCWSTR lpFileName) {
    auto emf = gdi::get_as<EnhMetaFile>(hEnh);
    if (!emf || lpFileName) {  // copies to files are not made here
        SetLastError(emf ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return SetEnhMetaFileBits(UINT(emf->bytes.size()), emf->bytes.data());
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf) {
    if (!gdi::get_as<EnhMetaFile>(hmf)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    gdi::remove(hmf);
    return TRUE;
}

}  // extern "C"
