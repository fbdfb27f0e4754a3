// OLE Automation types: BSTR, VARIANT, SAFEARRAY, DISPPARAMS, EXCEPINFO and
// the automation interfaces (IDispatch, IErrorInfo, IRecordInfo...). Layouts
// are those of 64-bit Windows: a VARIANT is 24 bytes, its payload at offset 8.
#pragma once

#include "unknwn.h"

// Defines the data that Automation calls exchange and the interfaces that exchange it. A VARIANT
// carries one value, with vt saying which union member is valid; strings, arrays, records and
// objects hang off it by pointer. A late-bound call turns a name into a DISPID with GetIDsOfNames,
// packs VARIANTs into DISPPARAMS and passes both to Invoke, which answers through a result VARIANT
// or an EXCEPINFO. The V_ macros only select members, so reading vt first is up to the caller.
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef VARIANT_BOOL _VARIANT_BOOL;
// To the compiler a BSTR is just an OLECHAR pointer, so an ordinary wide string is accepted
// without complaint. Automation strings carry their length in front of the text, so they must come
// from the SysAllocString family and go back through SysFreeString.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
// Whole days with the time of day as the fraction, so 1.25 is six in the morning one day after day
// zero. It is the same C++ type as double; only vt tells VT_DATE from VT_R8.
typedef double DATE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;
typedef ULONG PROPID;

// All sixteen bits are set, so comparing a VARIANT_BOOL with 1 or with C++ true fails; test
// against VARIANT_FALSE instead.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Currency: a 64-bit integer scaled by 10,000.
typedef union tagCY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    // 12.34 is stored as 123400. For -1 the integer is -10000, which reads as Hi = -1 and Lo =
    // 4294957296.
    LONGLONG int64;
} CY, *LPCY;
typedef CY CURRENCY;

// DECIMAL: a 96-bit unsigned integer, a sign and a power-of-ten scale (0..28).
typedef struct tagDEC {
    // Inside a VARIANT this field shares its bytes with vt, so assigning a whole DECIMAL
    // overwrites the type; set vt to VT_DECIMAL afterwards.
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        // Covers scale and sign in one access: -12.34 has Lo64 = 1234, scale 2 and sign 0x80,
        // giving signscale 0x8002 in little-endian order.
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
} DECIMAL, *LPDECIMAL;
#define DECIMAL_NEG ((BYTE)0x80)
// Leaves wReserved alone, so the vt of an enclosing VARIANT survives. The argument is expanded
// three times and should have no side effects.
#define DECIMAL_SETZERO(dec) \
    {                        \
        (dec).Lo64 = 0;      \
        (dec).Hi32 = 0;      \
        (dec).signscale = 0; \
    }

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_STORAGE = 67,
    VT_STREAMED_OBJECT = 68,
    VT_STORED_OBJECT = 69,
    VT_BLOB_OBJECT = 70,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_VERSIONED_STREAM = 73,
    VT_BSTR_BLOB = 0xfff,
    // From here on the values are flags combined with a base type: VT_BYREF | VT_I4 is 0x4003, and
    // masking it with VT_TYPEMASK gives back 3.
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xffff,
    VT_ILLEGALMASKED = 0xfff,
    VT_TYPEMASK = 0xfff
};

typedef struct tagSAFEARRAYBOUND {
    ULONG cElements;
    // Indexes start here and need not start at 0: with cElements 5 and lLbound 1 the valid ones
    // are 1 to 5, and the offset is the index minus lLbound.
    LONG lLbound;
} SAFEARRAYBOUND, *LPSAFEARRAYBOUND;

// The bounds are stored in reverse order: rgsabound[0] is the rightmost
// dimension, the only one SafeArrayRedim may change.
typedef struct tagSAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    // Declared with one entry but followed in memory by cDims of them, so sizeof covers only a
    // one-dimensional array. For dimensions of 2 by 3 elements, rgsabound[0] holds the 3 and
    // rgsabound[1] the 2.
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY, *LPSAFEARRAY;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
// These four describe what the elements own, so that destroying the array can free strings,
// release interfaces or clear variants.
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
#define FADF_RESERVED 0xF008
// This bit also lies inside FADF_RESERVED (0xF008), so a test against that mask catches vectors
// too.
#define FADF_CREATEVECTOR 0x2000

// Declared ahead because VARIANT holds pointers to interfaces whose methods in turn take VARIANT.
interface IDispatch;
interface IRecordInfo;
interface ITypeInfo;

struct tagVARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                // The members share storage, and writing a narrow one leaves the remaining bytes
                // as they were; with VT_I4 only lVal means anything, not llVal.
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                struct tagVARIANT* pvarVal;
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                // A record needs its data and the IRecordInfo that describes it. These two
                // pointers make the payload 16 bytes and so the VARIANT 24.
                struct {
                    PVOID pvRecord;
                    IRecordInfo* pRecInfo;
                };
            };
        };
        // Overlays the header as well as the payload: scale and sign fall on wReserved1, Hi32 on
        // wReserved2 and wReserved3, and Lo64 on llVal.
        DECIMAL decVal;
    };
};
typedef struct tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;
static_assert(sizeof(VARIANT) == 24, "VARIANT must keep the 64-bit Windows layout");
static_assert(sizeof(DECIMAL) == 16, "DECIMAL must keep the Windows layout");

#define V_VT(X) ((X)->vt)
// Yields the flag bit, 0x4000, and not 1, so test it for non-zero.
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
#define V_UNION(X, Y) ((X)->Y)
#define V_UI1(X) V_UNION(X, bVal)
#define V_I1(X) V_UNION(X, cVal)
#define V_I2(X) V_UNION(X, iVal)
#define V_UI2(X) V_UNION(X, uiVal)
#define V_I4(X) V_UNION(X, lVal)
#define V_UI4(X) V_UNION(X, ulVal)
#define V_I8(X) V_UNION(X, llVal)
#define V_UI8(X) V_UNION(X, ullVal)
#define V_INT(X) V_UNION(X, intVal)
#define V_UINT(X) V_UNION(X, uintVal)
#define V_R4(X) V_UNION(X, fltVal)
#define V_R8(X) V_UNION(X, dblVal)
#define V_CY(X) V_UNION(X, cyVal)
#define V_DATE(X) V_UNION(X, date)
#define V_BSTR(X) V_UNION(X, bstrVal)
#define V_DISPATCH(X) V_UNION(X, pdispVal)
#define V_ERROR(X) V_UNION(X, scode)
#define V_BOOL(X) V_UNION(X, boolVal)
#define V_UNKNOWN(X) V_UNION(X, punkVal)
#define V_ARRAY(X) V_UNION(X, parray)
#define V_BYREF(X) V_UNION(X, byref)
#define V_VARIANTREF(X) V_UNION(X, pvarVal)
#define V_I4REF(X) V_UNION(X, plVal)
#define V_BSTRREF(X) V_UNION(X, pbstrVal)
#define V_BOOLREF(X) V_UNION(X, pboolVal)
#define V_DISPATCHREF(X) V_UNION(X, ppdispVal)
#define V_UNKNOWNREF(X) V_UNION(X, ppunkVal)
#define V_DECIMAL(X) ((X)->decVal)
#define V_RECORD(X) V_UNION(X, pvRecord)
#define V_RECORDINFO(X) V_UNION(X, pRecInfo)

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE (0)
// In a property put this id labels the new value: rgdispidNamedArgs[0] holds it, cNamedArgs is at
// least 1 and rgvarg[0] is the value.
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)
#define DISPID_COLLECT (-8)

// Bits that may be combined: a caller that cannot tell a method from a property read passes 0x1 |
// 0x2 = 3.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

// Arguments are stored last to first: rgvarg[cArgs - 1] is the first one
// written in the call, and named arguments come before all positional ones.
typedef struct tagDISPPARAMS {
    // For f(a, b, c) rgvarg[0] is c and rgvarg[2] is a; counting from 0, positional argument i is
    // rgvarg[cArgs - 1 - i].
    VARIANTARG* rgvarg;
    // Runs parallel to the first cNamedArgs entries of rgvarg.
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    // When not null, the caller runs this to have the strings filled in before reading them; the
    // caller then frees the three BSTRs.
    HRESULT(STDAPICALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
    SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

// Nothing here serves type information; the interface exists so that
// signatures naming it compile.
interface ITypeInfo : public IUnknown {};
typedef ITypeInfo* LPTYPEINFO;
WIN_DECLARE_UUID(ITypeInfo, "00020401-0000-0000-C000-000000000046");
inline constexpr const IID& IID_ITypeInfo = uuid_of<ITypeInfo>();

// The order of the methods fixes the vtable that callers rely on, so it must not change. In
// GetIDsOfNames the first name is the member and any further ones are its parameters.
interface IDispatch : public IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) PURE;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
};
typedef IDispatch* LPDISPATCH;
WIN_DECLARE_UUID(IDispatch, "00020400-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IDispatch = uuid_of<IDispatch>();

// Next returns S_FALSE when it delivers fewer than celt items, which SUCCEEDED accepts, so loops
// must check the count or compare with S_OK. The caller clears each VARIANT received.
interface IEnumVARIANT : public IUnknown {
    STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumVARIANT** ppEnum) PURE;
};
WIN_DECLARE_UUID(IEnumVARIANT, "00020404-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IEnumVARIANT = uuid_of<IEnumVARIANT>();

// The reading side of an error object; ICreateErrorInfo is the writing side. Strings come out as
// BSTRs that the caller frees.
interface IErrorInfo : public IUnknown {
    STDMETHOD(GetGUID)(GUID* pGUID) PURE;
    STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;
};
WIN_DECLARE_UUID(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119");
inline constexpr const IID& IID_IErrorInfo = uuid_of<IErrorInfo>();

interface ICreateErrorInfo : public IUnknown {
    STDMETHOD(SetGUID)(REFGUID rguid) PURE;
    STDMETHOD(SetSource)(LPOLESTR szSource) PURE;
    STDMETHOD(SetDescription)(LPOLESTR szDescription) PURE;
    STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) PURE;
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;
};
WIN_DECLARE_UUID(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119");
inline constexpr const IID& IID_ICreateErrorInfo = uuid_of<ICreateErrorInfo>();

// The answer no is S_FALSE, also a success code, so compare the result with S_OK.
interface ISupportErrorInfo : public IUnknown {
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) PURE;
};
WIN_DECLARE_UUID(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119");
inline constexpr const IID& IID_ISupportErrorInfo = uuid_of<ISupportErrorInfo>();

// Does the work on VT_RECORD data, which a VARIANT holds only as an untyped pvRecord.
// IsMatchingType and RecordCreate return their value directly, so FAILED does not apply to them.
interface IRecordInfo : public IUnknown {
    STDMETHOD(RecordInit)(PVOID pvNew) PURE;
    STDMETHOD(RecordClear)(PVOID pvExisting) PURE;
    STDMETHOD(RecordCopy)(PVOID pvExisting, PVOID pvNew) PURE;
    STDMETHOD(GetGuid)(GUID* pguid) PURE;
    STDMETHOD(GetName)(BSTR* pbstrName) PURE;
    STDMETHOD(GetSize)(ULONG* pcbSize) PURE;
    STDMETHOD(GetTypeInfo)(ITypeInfo** ppTypeInfo) PURE;
    STDMETHOD(GetField)(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField) PURE;
    STDMETHOD(GetFieldNoCopy)(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField, PVOID* ppvDataCArray) PURE;
    STDMETHOD(PutField)(ULONG wFlags, PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField) PURE;
    STDMETHOD(PutFieldNoCopy)(ULONG wFlags, PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField) PURE;
    STDMETHOD(GetFieldNames)(ULONG* pcNames, BSTR* rgBstrNames) PURE;
    STDMETHOD_(BOOL, IsMatchingType)(IRecordInfo* pRecordInfo) PURE;
    STDMETHOD_(PVOID, RecordCreate)() PURE;
    STDMETHOD(RecordCreateCopy)(PVOID pvSource, PVOID* ppvDest) PURE;
    STDMETHOD(RecordDestroy)(PVOID pvRecord) PURE;
};
WIN_DECLARE_UUID(IRecordInfo, "0000002F-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IRecordInfo = uuid_of<IRecordInfo>();
