// OLE Automation functions: BSTR allocation, VARIANT handling and coercion,
// SAFEARRAYs, per-thread error information and DATE conversion.
#pragma once

#include "oaidl.h"

// VariantChangeType(Ex) flags.
#define VARIANT_NOVALUEPROP 0x01
// Booleans become the words True and False instead of -1 and 0.
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_CALENDAR_HIJRI 0x08
#define VARIANT_LOCALBOOL 0x10
#define VARIANT_CALENDAR_THAI 0x20
#define VARIANT_CALENDAR_GREGORIAN 0x40
#define VARIANT_USE_NLS 0x80

// VarCmp results.
#define VARCMP_LT 0
// VarBstrCmp returns these values as its HRESULT, so equal strings give 1, and a result of 0,
// which is also S_OK, means less than.
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3

extern "C" {

// A BSTR points at its first character; the 32-bit byte length sits in the
// four bytes before it and a NUL character follows the last one. A null BSTR
// is a valid empty string.
BSTR WINAPI SysAllocString(const OLECHAR* psz);
// ui counts characters and the text may hold NULs, since the length comes from the prefix and not
// from a terminator.
BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// len counts bytes and nothing is widened, so a BSTR can carry binary data.
BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void WINAPI SysFreeString(BSTR bstrString);
// Counts characters where SysStringByteLen counts bytes: "abc" gives 3 here and 6 there.
UINT WINAPI SysStringLen(BSTR pbstr);
UINT WINAPI SysStringByteLen(BSTR bstr);

// For memory that holds no value yet: it releases nothing, so a VARIANT already in use needs
// VariantClear instead.
void WINAPI VariantInit(VARIANTARG* pvarg);
HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
// The destination is cleared first, so it must have been initialised.
HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Follows a VT_BYREF source and stores the value itself.
HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT WINAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                                   VARTYPE vt);
HRESULT WINAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);

// Returns nonzero for success, not an HRESULT. A DATE counts days from 30 December 1899 with the
// time as the fraction: 2.25 is 1 January 1900, 06:00.
INT WINAPI SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
INT WINAPI VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);

SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Makes the descriptor alone; the bounds are filled in before SafeArrayAllocData sizes the
// elements from them.
HRESULT WINAPI SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut);
HRESULT WINAPI SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut);
HRESULT WINAPI SafeArrayAllocData(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayDestroyData(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayDestroyDescriptor(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT WINAPI SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);
// Locks the array as well, so each success needs a SafeArrayUnaccessData before the array can be
// destroyed or resized.
HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayLock(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayUnlock(SAFEARRAY* psa);
// nDim counts from 1.
HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
// The bound is inclusive: a lower bound of 0 and 5 elements give 4.
HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
UINT WINAPI SafeArrayGetDim(SAFEARRAY* psa);
UINT WINAPI SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT WINAPI SafeArrayGetIID(SAFEARRAY* psa, GUID* pguid);
HRESULT WINAPI SafeArraySetIID(SAFEARRAY* psa, REFGUID guid);
HRESULT WINAPI SafeArrayGetRecordInfo(SAFEARRAY* psa, IRecordInfo** prinfo);
HRESULT WINAPI SafeArraySetRecordInfo(SAFEARRAY* psa, IRecordInfo* prinfo);
HRESULT WINAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
HRESULT WINAPI SafeArrayCopyData(SAFEARRAY* psaSource, SAFEARRAY* psaTarget);
HRESULT WINAPI SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew);

// The error object of the calling thread (dwReserved must be 0).
HRESULT WINAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands the object over and clears it for the thread, so a second call finds none and returns
// S_FALSE.
HRESULT WINAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo);

}  // extern "C"
