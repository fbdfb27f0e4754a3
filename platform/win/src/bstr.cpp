// BSTR allocation. The block is [4 unused][4-byte byte length][characters]
// [NUL character]: the length sits right before the characters, as callers
// that read it directly expect, and the characters start 8-byte aligned.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "oleauto.h"

namespace {

constexpr size_t kHeader = 8;

char* block_of(BSTR s) { return reinterpret_cast<char*>(s) - kHeader; }

// Room for `bytes` of content plus a whole NUL character (two bytes; a third
// covers an odd byte length), or null when the length cannot be stored.
BSTR allocate(size_t bytes) {
    if (bytes > UINT_MAX - kHeader - 4) return nullptr;
    char* block = static_cast<char*>(std::malloc(kHeader + bytes + 3));
    if (!block) return nullptr;
    uint32_t length = uint32_t(bytes);
    std::memset(block, 0, 4);
    std::memcpy(block + 4, &length, 4);
    std::memset(block + kHeader + bytes, 0, 3);
    return reinterpret_cast<BSTR>(block + kHeader);
}

}  // namespace

extern "C" {

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    size_t n = 0;
    while (psz[n]) ++n;
    if (n > UINT_MAX / 2) return nullptr;
    return SysAllocStringLen(psz, UINT(n));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    BSTR s = allocate(size_t(ui) * sizeof(OLECHAR));
    if (!s) return nullptr;
    if (strIn)
        std::memmove(s, strIn, size_t(ui) * sizeof(OLECHAR));
    else
        std::memset(s, 0, size_t(ui) * sizeof(OLECHAR));
    return s;
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) {
    BSTR s = allocate(len);
    if (!s) return nullptr;
    if (psz)
        std::memmove(s, psz, len);
    else
        std::memset(s, 0, len);
    return s;
}

INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    size_t n = 0;
    if (psz)
        while (psz[n]) ++n;
    return SysReAllocStringLen(pbstr, psz, UINT(n));
}

// The source may lie inside the old string, so the new one is made first.
INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void WINAPI SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(block_of(bstrString));
}

UINT WINAPI SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<char*>(bstr) - 4, 4);
    return length;
}

UINT WINAPI SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

}  // extern "C"
