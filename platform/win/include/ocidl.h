// OLE control interfaces: the picture object (IPicture, IPictureDisp), and
// the two ways a control keeps its state in its container's document: a
// property bag of named values (IPersistPropertyBag over IPropertyBag) and
// a stream of its own bytes (IPersistStreamInit).
#pragma once

#include "oaidl.h"
#include "objidl.h"

// Defines the contracts between a control, its pictures and the container that stores it. A
// picture offers IPicture for drawing and IPictureDisp for scripting. To restore a control, the
// container passes either a property bag, read by name with failures going to an IErrorLog, or a
// stream the control reads in its own format. Both persistence interfaces derive from IPersist, so
// the container can ask either one for the class ID.
typedef UINT OLE_HANDLE;
// HIMETRIC units are hundredths of a millimetre, so one inch is 2540; 96 pixels at 96 dpi are 2540
// units.
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;

// Sizes and the source rectangle are in HIMETRIC, while the x, y, cx and cy of Render are in the
// units of the target device context.
interface IPicture : public IUnknown {
    // The GDI handle, cut to 32 bits as the interface defines OLE_HANDLE.
    STDMETHOD(get_Handle)(OLE_HANDLE* pHandle) PURE;
    STDMETHOD(get_hPal)(OLE_HANDLE* phPal) PURE;
    STDMETHOD(get_Type)(SHORT* pType) PURE;
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* pWidth) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* pHeight) PURE;
    STDMETHOD(Render)
    (HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
     OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) PURE;
    STDMETHOD(set_hPal)(OLE_HANDLE hPal) PURE;
    STDMETHOD(get_CurDC)(HDC* phDC) PURE;
    STDMETHOD(SelectPicture)(HDC hDCIn, HDC* phDCOut, OLE_HANDLE* phBmpOut) PURE;
    STDMETHOD(get_KeepOriginalFormat)(BOOL* pKeep) PURE;
    STDMETHOD(put_KeepOriginalFormat)(BOOL keep) PURE;
    STDMETHOD(PictureChanged)() PURE;
    STDMETHOD(SaveAsFile)(IStream* pStream, BOOL fSaveMemCopy, LONG* pCbSize) PURE;
    STDMETHOD(get_Attributes)(DWORD* pDwAttr) PURE;
};
typedef IPicture* LPPICTURE;
WIN_DECLARE_UUID(IPicture, "7BF80980-BF32-101A-8BBB-00AA00300CAB");
inline constexpr const IID& IID_IPicture = uuid_of<IPicture>();

// Adds no methods to IDispatch; the picture's properties are reached by DISPID through Invoke.
interface IPictureDisp : public IDispatch {};
typedef IPictureDisp* LPPICTUREDISP;
WIN_DECLARE_UUID(IPictureDisp, "7BF80981-BF32-101A-8BBB-00AA00300CAB");
inline constexpr const IID& IID_IPictureDisp = uuid_of<IPictureDisp>();

interface IErrorLog : public IUnknown {
    STDMETHOD(AddError)(LPCOLESTR pszPropName, EXCEPINFO* pExcepInfo) PURE;
};
WIN_DECLARE_UUID(IErrorLog, "3127CA40-446E-11CE-8135-00AA004BB851");
inline constexpr const IID& IID_IErrorLog = uuid_of<IErrorLog>();

interface IPropertyBag : public IUnknown {
    // *pVar comes in with the type wanted (VT_EMPTY for any).
    STDMETHOD(Read)(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) PURE;
    STDMETHOD(Write)(LPCOLESTR pszPropName, VARIANT* pVar) PURE;
};
WIN_DECLARE_UUID(IPropertyBag, "55272A00-42CB-11CE-8135-00AA004BB851");
inline constexpr const IID& IID_IPropertyBag = uuid_of<IPropertyBag>();

// A fresh control gets InitNew and a restored one gets Load; a container calls one of them, not
// both.
interface IPersistPropertyBag : public IPersist {
    STDMETHOD(InitNew)() PURE;
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) PURE;
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) PURE;
};
WIN_DECLARE_UUID(IPersistPropertyBag, "37D84F60-42CB-11CE-8135-00AA004BB851");
inline constexpr const IID& IID_IPersistPropertyBag = uuid_of<IPersistPropertyBag>();

// Repeats the methods of IPersistStream and adds InitNew, but derives from IPersist, so a pointer
// to it can't be used as an IPersistStream pointer.
interface IPersistStreamInit : public IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(LPSTREAM pStm) PURE;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
    STDMETHOD(InitNew)() PURE;
};
WIN_DECLARE_UUID(IPersistStreamInit, "7FD52380-4E07-101B-AE2D-08002B2EC713");
inline constexpr const IID& IID_IPersistStreamInit = uuid_of<IPersistStreamInit>();
