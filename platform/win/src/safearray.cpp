// SAFEARRAYs. A descriptor is allocated with 16 bytes in front of it that
// hold the element VARTYPE (FADF_HAVEVARTYPE, the 4 bytes right before),
// the interface IID (FADF_HAVEIID) or the IRecordInfo (FADF_RECORD), as on
// Windows. Indices: rgIndices[i] and nDim i + 1 are the dimensions in the
// order given to SafeArrayCreate, the first varying fastest in memory
// (column-major, as Visual Basic lays arrays out); the descriptor keeps the
// bounds in reverse, so the last dimension is rgsabound[0].
#include <climits>
#include <cstdlib>
#include <cstring>

#include "oleauto.h"
#include "win/com_variant.h"

namespace {

// Creates, fills, copies, resizes and frees arrays whose element kind is recorded as FADF_ flags
// in the descriptor. features_for picks the flags, and the release, copy, get and put code
// branches on them, not on the VARTYPE. Creation goes from descriptor to bounds to data, because
// the data size follows from the bounds; destruction runs the other way round. cLocks is the
// shared guard: a locked array can be neither freed nor resized. New memory is zeroed, so an
// unwritten cell reads as a null pointer or an empty VARIANT and can be released like any other.
constexpr size_t kPrefix = 16;

// Callers hold a pointer kPrefix bytes into the heap block; this is the address calloc returned
// and free needs.
char* block_of(SAFEARRAY* psa) { return reinterpret_cast<char*>(psa) - kPrefix; }
// Shares its bytes with the IID and the record pointer, so each of these accessors is meaningful
// only when its own FADF_ flag is set.
VARTYPE* stored_vt(SAFEARRAY* psa) { return reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(psa) - 4); }
GUID* stored_iid(SAFEARRAY* psa) { return reinterpret_cast<GUID*>(block_of(psa)); }
IRecordInfo** stored_record(SAFEARRAY* psa) {
    return reinterpret_cast<IRecordInfo**>(reinterpret_cast<char*>(psa) - sizeof(IRecordInfo*));
}

// Bytes per cell; 0 means the type can't be an element. VT_RECORD gives 0 too, since its size
// comes from an IRecordInfo, and SafeArrayAllocDescriptorEx treats it apart.
ULONG element_size(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return 8;
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return sizeof(void*);
        case VT_VARIANT:
            return sizeof(VARIANT);
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        default:
            return 0;
    }
}

// Sets just one of FADF_HAVEVARTYPE, FADF_HAVEIID and FADF_RECORD, as their data overlap in the
// prefix. A second flag names the ownership rule of the cells; plain numbers have none and are
// copied as bytes.
USHORT features_for(VARTYPE vt) {
    switch (vt) {
        case VT_BSTR:
            return FADF_HAVEVARTYPE | FADF_BSTR;
        case VT_UNKNOWN:
            return FADF_HAVEIID | FADF_UNKNOWN;
        case VT_DISPATCH:
            return FADF_HAVEIID | FADF_DISPATCH;
        case VT_VARIANT:
            return FADF_HAVEVARTYPE | FADF_VARIANT;
        case VT_RECORD:
            return FADF_RECORD;
        default:
            return FADF_HAVEVARTYPE;
    }
}

// Elements in the array, or ULONG_MAX (more than memory could hold).
size_t cell_count(const SAFEARRAY* psa) {
    size_t n = 1;
    for (USHORT d = 0; d < psa->cDims; ++d) {
        size_t c = psa->rgsabound[d].cElements;
        // Dividing first catches overflow, and SIZE_MAX then fails the size check in
        // SafeArrayAllocData. A zero count skips the division and makes the product 0.
        if (c && n > SIZE_MAX / c) return SIZE_MAX;
        n *= c;
    }
    return n;
}

// BSTR and interface cells are set to null and VariantClear leaves VT_EMPTY, so a later pass over
// the same cells frees nothing twice. Plain values own nothing and stay as they are.
void release_cells(SAFEARRAY* psa, size_t first, size_t count) {
    char* data = static_cast<char*>(psa->pvData);
    // Reached with no data when SafeArrayAllocData fails inside SafeArrayCopy and the half-made
    // copy is destroyed.
    if (!data) return;
    for (size_t i = first; i < first + count; ++i) {
        char* cell = data + i * psa->cbElements;
        if (psa->fFeatures & FADF_BSTR) {
            SysFreeString(*reinterpret_cast<BSTR*>(cell));
            *reinterpret_cast<BSTR*>(cell) = nullptr;
        } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            IUnknown*& p = *reinterpret_cast<IUnknown**>(cell);
            if (p) p->Release();
            p = nullptr;
        } else if (psa->fFeatures & FADF_VARIANT) {
            VariantClear(reinterpret_cast<VARIANT*>(cell));
        } else if ((psa->fFeatures & FADF_RECORD) && *stored_record(psa)) {
            (*stored_record(psa))->RecordClear(cell);
        }
    }
}

// Byte offset of an element; false when an index is outside its bounds.
bool offset_of(SAFEARRAY* psa, const LONG* rgIndices, size_t& offset) {
    // Example: dimensions of 3 elements from 0 and 4 elements from 1, indices {2, 3}. The first
    // adds 2 and raises stride to 3; the second adds (3 - 1) * 3, giving cell 8, or offset 32 with
    // 4-byte elements.
    size_t cell = 0, stride = 1;
    for (USHORT d = 0; d < psa->cDims; ++d) {
        // rgIndices starts with the first dimension and rgsabound with the last, hence the
        // mirrored subscript.
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
        // Widened because the difference may not fit a LONG: index 2147483647 with lower bound -2
        // is 2147483649.
        long long i = (long long)rgIndices[d] - b.lLbound;
        if (i < 0 || i >= (long long)b.cElements) return false;
        cell += size_t(i) * stride;
        stride *= b.cElements;
    }
    offset = cell * psa->cbElements;
    return true;
}

// Overwrites target cells without releasing them, so they must be empty on entry: SafeArrayCopy
// passes zeroed memory and SafeArrayCopyData releases them first. A failure part way leaves the
// remaining cells empty, so the caller can still release the whole target.
HRESULT copy_cells(SAFEARRAY* from, SAFEARRAY* to) {
    size_t n = cell_count(from);
    const char* src = static_cast<const char*>(from->pvData);
    char* dst = static_cast<char*>(to->pvData);
    for (size_t i = 0; i < n; ++i) {
        const char* s = src + i * from->cbElements;
        char* d = dst + i * to->cbElements;
        if (from->fFeatures & FADF_BSTR) {
            BSTR b = *reinterpret_cast<const BSTR*>(s);
            // Copying by byte length keeps embedded nulls and odd lengths. A null BSTR stays null
            // and does not become an empty string.
            BSTR c = b ? SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b)) : nullptr;
            if (b && !c) return E_OUTOFMEMORY;
            *reinterpret_cast<BSTR*>(d) = c;
        } else if (from->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            IUnknown* p = *reinterpret_cast<IUnknown* const*>(s);
            if (p) p->AddRef();
            *reinterpret_cast<IUnknown**>(d) = p;
        } else if (from->fFeatures & FADF_VARIANT) {
            // VariantCopy clears its destination first, so that must already be a valid VARIANT.
            VariantInit(reinterpret_cast<VARIANT*>(d));
            HRESULT hr = VariantCopy(reinterpret_cast<VARIANT*>(d), reinterpret_cast<const VARIANT*>(s));
            if (FAILED(hr)) return hr;
        } else if ((from->fFeatures & FADF_RECORD) && *stored_record(from)) {
            HRESULT hr = (*stored_record(from))->RecordCopy(const_cast<char*>(s), d);
            if (FAILED(hr)) return hr;
        } else {
            std::memcpy(d, s, from->cbElements);
        }
    }
    return S_OK;
}

}  // namespace

namespace win::com {

// Gives VT_EMPTY for a null array or one without type flags, since SafeArrayGetVartype then fails
// without writing vt. The const_cast is sound because that function only reads the descriptor.
VARTYPE array_element_type(const SAFEARRAY* psa) {
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(const_cast<SAFEARRAY*>(psa), &vt);
    return vt;
}

}  // namespace win::com

extern "C" {

// The result has no locks, flags, bounds or data; bounds and cbElements must be filled in before
// SafeArrayAllocData.
HRESULT WINAPI SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_POINTER;
    *ppsaOut = nullptr;
    // The descriptor stores cDims as a USHORT, which a larger count would not fit.
    if (cDims == 0 || cDims > 65535) return E_INVALIDARG;
    // SAFEARRAY already contains one bound, so three dimensions need room for two more.
    size_t size = kPrefix + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    char* block = static_cast<char*>(std::calloc(1, size));
    if (!block) return E_OUTOFMEMORY;
    SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    psa->cDims = USHORT(cDims);
    *ppsaOut = psa;
    return S_OK;
}

// For VT_RECORD, cbElements stays 0 until SafeArraySetRecordInfo supplies the size, and
// SafeArrayAllocData refuses the array until then.
HRESULT WINAPI SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut) {
    ULONG size = vt == VT_RECORD ? 0 : element_size(vt);
    if (vt != VT_RECORD && size == 0) return E_INVALIDARG;
    HRESULT hr = SafeArrayAllocDescriptor(cDims, ppsaOut);
    if (FAILED(hr)) return hr;
    SAFEARRAY* psa = *ppsaOut;
    psa->fFeatures = features_for(vt);
    psa->cbElements = size;
    if (psa->fFeatures & FADF_HAVEVARTYPE) *stored_vt(psa) = vt;
    if (psa->fFeatures & FADF_HAVEIID) *stored_iid(psa) = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    return S_OK;
}

HRESULT WINAPI SafeArrayAllocData(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    size_t n = cell_count(psa);
    // The division rules out overflow before the product is compared with the limit of 2^40 bytes;
    // the test for 0 comes first because cbElements is the divisor.
    if (psa->cbElements == 0 || n > SIZE_MAX / psa->cbElements || n * psa->cbElements > (size_t(1) << 40))
        return E_OUTOFMEMORY;
    // An array without cells still gets room for one element, so pvData is non-null after success.
    void* data = std::calloc(n ? n : 1, psa->cbElements);
    if (!data) return E_OUTOFMEMORY;
    psa->pvData = data;
    return S_OK;
}

SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    // No parameter here could bring the IRecordInfo that gives a record its element size.
    if (!rgsabound || vt == VT_RECORD) return nullptr;
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa))) return nullptr;
    // Lengths {3, 4} are stored as rgsabound[0] = 4 and rgsabound[1] = 3.
    for (UINT d = 0; d < cDims; ++d) psa->rgsabound[cDims - 1 - d] = rgsabound[d];
    if (FAILED(SafeArrayAllocData(psa))) {
        SafeArrayDestroyDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND bound = {cElements, lLbound};
    SAFEARRAY* psa = SafeArrayCreate(vt, 1, &bound);
    // Only a mark: descriptor and data are separate blocks here too, and are freed the usual way.
    if (psa) psa->fFeatures |= FADF_CREATEVECTOR;
    return psa;
}

// The cells are emptied in either case, but the block is freed only if none of FADF_STATIC,
// FADF_AUTO and FADF_EMBEDDED says that the storage belongs to someone else.
HRESULT WINAPI SafeArrayDestroyData(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    release_cells(psa, 0, cell_count(psa));
    if (!(psa->fFeatures & (FADF_STATIC | FADF_AUTO | FADF_EMBEDDED))) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
    }
    return S_OK;
}

// Does not look at pvData, so the data must be destroyed first or it leaks. The reference held on
// the IRecordInfo ends here.
HRESULT WINAPI SafeArrayDestroyDescriptor(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    if ((psa->fFeatures & FADF_RECORD) && *stored_record(psa)) (*stored_record(psa))->Release();
    std::free(block_of(psa));
    return S_OK;
}

// Data goes first, since releasing cells needs the flags, bounds and record pointer in the
// descriptor. A null array counts as already destroyed.
HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr)) return hr;
    return SafeArrayDestroyDescriptor(psa);
}

// Locks nest: each successful call needs its own SafeArrayUnlock before the array can be resized
// or destroyed.
HRESULT WINAPI SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks >= 65535) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT WINAPI SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// The pointer stays good until the matching SafeArrayUnaccessData, because the lock makes
// SafeArrayRedim and SafeArrayDestroyData refuse.
HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// Takes no lock, so a caller that keeps the address should hold one; SafeArrayRedim may move the
// data.
HRESULT WINAPI SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
    if (!psa || !rgIndices || !ppvData) return E_INVALIDARG;
    size_t offset;
    if (!offset_of(psa, rgIndices, offset)) return DISP_E_BADINDEX;
    *ppvData = static_cast<char*>(psa->pvData) + offset;
    return S_OK;
}

// BSTR, VARIANT and interface elements come back as copies the caller owns.
HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa || !rgIndices || !pv) return E_INVALIDARG;
    size_t offset;
    if (!offset_of(psa, rgIndices, offset)) return DISP_E_BADINDEX;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    const char* cell = static_cast<const char*>(psa->pvData) + offset;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = *reinterpret_cast<const BSTR*>(cell);
        BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy)
            hr = E_OUTOFMEMORY;
        else
            *static_cast<BSTR*>(pv) = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* p = *reinterpret_cast<IUnknown* const*>(cell);
        if (p) p->AddRef();
        *static_cast<IUnknown**>(pv) = p;
    } else if (psa->fFeatures & FADF_VARIANT) {
        // Whatever pv held before is not released; it is plain output memory, made valid for
        // VariantCopy.
        VariantInit(static_cast<VARIANT*>(pv));
        hr = VariantCopy(static_cast<VARIANT*>(pv), reinterpret_cast<const VARIANT*>(cell));
    } else if ((psa->fFeatures & FADF_RECORD) && *stored_record(psa)) {
        hr = (*stored_record(psa))->RecordCopy(const_cast<char*>(cell), pv);
    } else {
        std::memcpy(pv, cell, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

// pv is the element itself for BSTR, IUnknown* and IDispatch* arrays, a
// pointer to it for all others; the array stores its own copy.
HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa || !rgIndices) return E_INVALIDARG;
    size_t offset;
    if (!offset_of(psa, rgIndices, offset)) return DISP_E_BADINDEX;
    // For BSTR and interface arrays a null pv is itself the value to store; for the others there
    // would be nothing to read.
    if (!pv && !(psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH))) return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    char* cell = static_cast<char*>(psa->pvData) + offset;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = static_cast<BSTR>(pv);
        // Copied before the old string is freed, so a failed allocation leaves the cell unchanged
        // and a cell may be given its own string.
        BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy) {
            hr = E_OUTOFMEMORY;
        } else {
            SysFreeString(*reinterpret_cast<BSTR*>(cell));
            *reinterpret_cast<BSTR*>(cell) = copy;
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* p = static_cast<IUnknown*>(pv);
        // AddRef precedes the Release of the old pointer: if both are the same object, the other
        // order could destroy it.
        if (p) p->AddRef();
        IUnknown*& slot = *reinterpret_cast<IUnknown**>(cell);
        if (slot) slot->Release();
        slot = p;
    } else if (psa->fFeatures & FADF_VARIANT) {
        hr = VariantCopy(reinterpret_cast<VARIANT*>(cell), static_cast<const VARIANT*>(pv));
    } else if ((psa->fFeatures & FADF_RECORD) && *stored_record(psa)) {
        hr = (*stored_record(psa))->RecordCopy(pv, cell);
    } else {
        std::memcpy(cell, pv, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    // nDim counts from 1, and 1 is the dimension that rgsabound holds last.
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    // Lower bound 1 with 5 elements gives 5; with 0 elements it gives 0, one below the lower
    // bound.
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = LONG(b.lLbound + (long long)b.cElements - 1);
    return S_OK;
}

UINT WINAPI SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT WINAPI SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    // Record and interface arrays have no VARTYPE in the prefix, so their type is told from the
    // flags.
    if (psa->fFeatures & FADF_RECORD)
        *pvt = VT_RECORD;
    else if (psa->fFeatures & FADF_HAVEIID)
        *pvt = (psa->fFeatures & FADF_DISPATCH) ? VT_DISPATCH : VT_UNKNOWN;
    else if (psa->fFeatures & FADF_HAVEVARTYPE)
        *pvt = *stored_vt(psa);
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT WINAPI SafeArrayGetIID(SAFEARRAY* psa, GUID* pguid) {
    if (!psa || !pguid || !(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
    *pguid = *stored_iid(psa);
    return S_OK;
}

HRESULT WINAPI SafeArraySetIID(SAFEARRAY* psa, REFGUID guid) {
    if (!psa || !(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
    *stored_iid(psa) = guid;
    return S_OK;
}

HRESULT WINAPI SafeArrayGetRecordInfo(SAFEARRAY* psa, IRecordInfo** prinfo) {
    if (!psa || !prinfo || !(psa->fFeatures & FADF_RECORD)) return E_INVALIDARG;
    *prinfo = *stored_record(psa);
    // The caller gets a reference of its own to release.
    if (*prinfo) (*prinfo)->AddRef();
    return S_OK;
}

HRESULT WINAPI SafeArraySetRecordInfo(SAFEARRAY* psa, IRecordInfo* prinfo) {
    if (!psa || !(psa->fFeatures & FADF_RECORD)) return E_INVALIDARG;
    if (prinfo) {
        // Taken before the old reference is dropped, so setting the same IRecordInfo again can't
        // destroy it.
        prinfo->AddRef();
        ULONG size = 0;
        if (SUCCEEDED(prinfo->GetSize(&size))) psa->cbElements = size;
    }
    if (*stored_record(psa)) (*stored_record(psa))->Release();
    *stored_record(psa) = prinfo;
    return S_OK;
}

HRESULT WINAPI SafeArrayCopyData(SAFEARRAY* psaSource, SAFEARRAY* psaTarget) {
    if (!psaSource || !psaTarget || psaSource->cDims != psaTarget->cDims ||
        psaSource->cbElements != psaTarget->cbElements)
        return E_INVALIDARG;
    // Only the lengths must match; lower bounds may differ, and the target keeps its own.
    for (USHORT d = 0; d < psaSource->cDims; ++d)
        if (psaSource->rgsabound[d].cElements != psaTarget->rgsabound[d].cElements) return E_INVALIDARG;
    release_cells(psaTarget, 0, cell_count(psaTarget));
    return copy_cells(psaSource, psaTarget);
}

// A null source yields a null copy and S_OK. On failure the partial copy is destroyed and *ppsaOut
// stays null.
HRESULT WINAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    SAFEARRAY* copy = nullptr;
    HRESULT hr = SafeArrayAllocDescriptor(psa->cDims, &copy);
    if (FAILED(hr)) return hr;
    // Carries over the VARTYPE, IID or record pointer without asking which one the prefix holds.
    std::memcpy(block_of(copy), block_of(psa), kPrefix);
    // The copy owns its heap data; with the flags for borrowed storage kept, SafeArrayDestroyData
    // would never free it.
    copy->fFeatures = USHORT(psa->fFeatures & ~(FADF_STATIC | FADF_AUTO | FADF_EMBEDDED));
    copy->cbElements = psa->cbElements;
    for (USHORT d = 0; d < psa->cDims; ++d) copy->rgsabound[d] = psa->rgsabound[d];
    // The memcpy duplicated the pointer but not the reference behind it.
    if ((copy->fFeatures & FADF_RECORD) && *stored_record(copy)) (*stored_record(copy))->AddRef();
    hr = SafeArrayAllocData(copy);
    if (SUCCEEDED(hr)) hr = copy_cells(psa, copy);
    if (FAILED(hr)) {
        SafeArrayDestroy(copy);
        return hr;
    }
    *ppsaOut = copy;
    return S_OK;
}

// Only the last dimension changes; cells beyond a smaller size are released
// and new cells are zeroed.
HRESULT WINAPI SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
    if (!psa || !psaboundNew) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    if (psa->fFeatures & FADF_FIXEDSIZE) return DISP_E_ARRAYISLOCKED;
    size_t old_cells = cell_count(psa);
    // Cells per step of the last dimension. It varies slowest, so surviving cells keep their
    // offsets and the block changes only at its end: from 3 x 4 to 3 x 2, inner is 12 / 4 = 3,
    // new_cells is 6, and cells 6 to 11 are released.
    size_t inner = psa->rgsabound[0].cElements ? old_cells / psa->rgsabound[0].cElements : 0;
    // A total of 0 says nothing about the other lengths, so they are multiplied directly.
    if (psa->rgsabound[0].cElements == 0) {
        inner = 1;
        for (USHORT d = 1; d < psa->cDims; ++d) inner *= psa->rgsabound[d].cElements;
    }
    size_t new_cells = inner * psaboundNew->cElements;
    if (psa->cbElements == 0 || (psaboundNew->cElements && new_cells / psaboundNew->cElements != inner) ||
        new_cells > SIZE_MAX / psa->cbElements || new_cells * psa->cbElements > (size_t(1) << 40))
        return E_OUTOFMEMORY;
    if (new_cells < old_cells) release_cells(psa, new_cells, old_cells - new_cells);
    // A failed realloc keeps the old block, and as the descriptor is updated only afterwards, the
    // array keeps its old bounds.
    void* data = std::realloc(psa->pvData, (new_cells ? new_cells : 1) * psa->cbElements);
    if (!data) return E_OUTOFMEMORY;
    if (new_cells > old_cells)
        std::memset(static_cast<char*>(data) + old_cells * psa->cbElements, 0,
                    (new_cells - old_cells) * psa->cbElements);
    psa->pvData = data;
    psa->rgsabound[0] = *psaboundNew;
    return S_OK;
}

}  // extern "C"
