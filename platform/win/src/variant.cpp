// VARIANT life cycle: init, clear, copy and copy through references.
#include <cstring>

#include "oleauto.h"
#include "win/com_variant.h"

namespace win::com {

namespace {

// Value 15 is a gap in the VARTYPE numbering. VT_EMPTY, VT_NULL and VT_VARIANT pass here, so the
// caller must exclude them where they do not fit.
bool valid_scalar(VARTYPE base) {
    return (base <= VT_DECIMAL && base != 15) || (base >= VT_I1 && base <= VT_UINT) || base == VT_RECORD;
}

}  // namespace

bool valid_variant_type(VARTYPE vt) {
    if (vt & (VT_VECTOR | VT_RESERVED)) return false;
    VARTYPE base = vt & VT_TYPEMASK;
    // VT_ARRAY is tested before VT_BYREF, so a reference to an array is judged by the array rule.
    // Arrays of VT_VARIANT are accepted, while a plain VT_VARIANT is refused below.
    if (vt & VT_ARRAY) return valid_scalar(base) && base != VT_EMPTY && base != VT_NULL;
    if (vt & VT_BYREF) return (valid_scalar(base) && base != VT_EMPTY && base != VT_NULL) || base == VT_VARIANT;
    return valid_scalar(base) && base != VT_VARIANT;
}

}  // namespace win::com

namespace {

// Copies the value a by-reference variant points at into dest (empty).
HRESULT copy_referenced(VARIANT* dest, const VARIANT* src) {
    // Only the reference flag goes; VT_ARRAY stays in base and selects the array branch below.
    VARTYPE base = src->vt & ~VT_BYREF;
    if (!src->byref) return E_INVALIDARG;
    if (base == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        // A VARIANT reached by reference may not be a reference itself.
        if (inner->vt == (VT_VARIANT | VT_BYREF)) return E_INVALIDARG;
        // The inner variant may itself refer to a scalar or an array, and this call follows that
        // second level. It cannot go deeper, because a reference to a VARIANT was refused just
        // above.
        return VariantCopyInd(dest, inner);
    }
    if (base & VT_ARRAY) {
        SAFEARRAY* copy = nullptr;
        HRESULT hr = SafeArrayCopy(*src->pparray, &copy);
        if (FAILED(hr)) return hr;
        dest->parray = copy;
        dest->vt = base;
        return S_OK;
    }
    switch (base) {
        case VT_BSTR: {
            BSTR s = *src->pbstrVal;
            // Copying by byte length keeps embedded nulls and an odd trailing byte. A null BSTR
            // stays null and is not an error.
            BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
            if (s && !copy) return E_OUTOFMEMORY;
            dest->bstrVal = copy;
            break;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN:
            dest->punkVal = *src->ppunkVal;
            // The copy owns a reference of its own, which VariantClear later releases.
            if (dest->punkVal) dest->punkVal->AddRef();
            break;
        case VT_DECIMAL:
            dest->decVal = *src->pdecVal;
            break;
        case VT_RECORD:
            return DISP_E_BADVARTYPE;
        case VT_I1:
        case VT_UI1:
            dest->bVal = *src->pbVal;
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            dest->iVal = *src->piVal;
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
        case VT_R4:
            // The 4-byte types share storage in the union, so a VT_R4 moves as raw bits without
            // conversion.
            dest->lVal = *src->plVal;
            break;
        default:  // the 8-byte payloads
            dest->llVal = *src->pllVal;
            break;
    }
    // The type is set last: decVal overlaps vt in the VARIANT layout, and a failed copy must leave
    // dest empty, since VariantCopyInd returns without clearing it.
    dest->vt = base;
    return S_OK;
}

}  // namespace

extern "C" {

// Meant for raw memory: nothing is released, so calling it on a variant that owns a string, array
// or object loses that resource.
void WINAPI VariantInit(VARIANTARG* pvarg) {
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    if (!win::com::valid_variant_type(pvarg->vt)) return DISP_E_BADVARTYPE;
    // A by-reference variant does not own what it points at, so only its type is reset.
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // vt is still set here, so after a failure the variant keeps its array.
            if (FAILED(hr)) return hr;
        } else {
            switch (pvarg->vt) {
                case VT_BSTR:
                    SysFreeString(pvarg->bstrVal);
                    break;
                case VT_DISPATCH:
                case VT_UNKNOWN:
                    if (pvarg->punkVal) pvarg->punkVal->Release();
                    break;
                case VT_RECORD:
                    if (pvarg->pRecInfo) {
                        if (pvarg->pvRecord) pvarg->pRecInfo->RecordClear(pvarg->pvRecord);
                        pvarg->pRecInfo->Release();
                    }
                    break;
                default:
                    break;
            }
        }
    }
    pvarg->vt = VT_EMPTY;
    return S_OK;
}

// The new value is completed in a local before the destination is cleared, so a failed allocation
// or array copy leaves the destination unchanged.
HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    if (!win::com::valid_variant_type(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    // The bitwise copy is enough for plain scalars and for references, which go on pointing at the
    // same storage. Owned payloads are replaced or given a reference below, or two variants would
    // free the same resource.
    VARIANT copy = *pvargSrc;
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt & VT_ARRAY) {
            copy.parray = nullptr;
            HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
            if (FAILED(hr)) return hr;
        } else if (copy.vt == VT_BSTR && copy.bstrVal) {
            BSTR s = pvargSrc->bstrVal;
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s));
            if (!copy.bstrVal) return E_OUTOFMEMORY;
        } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
            copy.punkVal->AddRef();
        } else if (copy.vt == VT_RECORD && copy.pRecInfo) {
            copy.pvRecord = nullptr;
            if (pvargSrc->pvRecord) {
                HRESULT hr = copy.pRecInfo->RecordCreateCopy(pvargSrc->pvRecord, &copy.pvRecord);
                if (FAILED(hr)) return hr;
            }
            // The reference is added only after the record copy succeeds, so the early return
            // above leaves the count balanced.
            copy.pRecInfo->AddRef();
        }
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination could not be emptied, so the finished copy is released here.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    if (!win::com::valid_variant_type(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    // Into a temporary first: source and destination may be the same.
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = copy_referenced(&value, pvargSrc);
    if (FAILED(hr)) return hr;
    // When both are the same variant, its old content is a reference that owns nothing, so it can
    // be overwritten without clearing.
    if (pvarDest != pvargSrc) {
        hr = VariantClear(pvarDest);
        if (FAILED(hr)) {
            VariantClear(&value);
            return hr;
        }
    }
    *pvarDest = value;
    return S_OK;
}

}  // extern "C"
