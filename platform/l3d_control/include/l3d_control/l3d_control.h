// The 3D control (ProgID "L3DOFC.L3DOfcCtrl"): the interfaces through which
// its container and the add-in read the model it shows. The control, its
// data and script objects and its views are automation objects; beside
// IDispatch, each answers one interface of its own whose members are laid
// out in the order below.
//
//   control (I3DControl, dispatch only)
//     1  method ChooseFile() -> VT_I4     non-zero when a 3D file was taken
//     2  property VT_I4                   the poster's bitmap handle
//     3  property VT_DISPATCH             the poster picture: "Handle" VT_I4
//     5  property VT_DISPATCH             the 3D data (I3DDataObject)
//     7  property VT_DISPATCH             the start-up script (I3DDataObject)
//     14 property VT_DISPATCH             the current view (I3DViewObject)
//     19 property VT_I4                   the number of views
//     20 method View(VT_I4 index) -> VT_DISPATCH
//
// A data object also answers "DataType" (VT_BSTR) by name.
#pragma once

#include <oaidl.h>

namespace l3d {

inline constexpr const char16_t* kProgId = u"L3DOFC.L3DOfcCtrl";
inline constexpr const char16_t* kProgIdVersion1 = u"L3DOFC.L3DOfcCtrl.1";
// {8E0B6A3C-2F41-4C7D-9A15-6B3E0D2C7F51}
inline constexpr CLSID kClsidControl = win::guid_from_string("8E0B6A3C-2F41-4C7D-9A15-6B3E0D2C7F51");

inline constexpr DISPID kDispChooseFile = 1;
inline constexpr DISPID kDispPosterHandle = 2;
inline constexpr DISPID kDispPoster = 3;
inline constexpr DISPID kDispData = 5;
inline constexpr DISPID kDispScript = 7;
inline constexpr DISPID kDispCurrentView = 14;
inline constexpr DISPID kDispViewCount = 19;
inline constexpr DISPID kDispView = 20;

// The environment variable through which the command line hands the 3D file
// to the control's file choice (a Linux or Windows path).
inline constexpr const char* kFileEnv = "SCRIBEX_3D_FILE";

}  // namespace l3d

interface I3DControl : public IDispatch {};
WIN_DECLARE_UUID(I3DControl, "3AB3E8A9-21E2-4CFA-A39A-FFC88BA70859");

interface I3DDataObject : public IDispatch {
    // *count holds the bytes wanted on entry and the bytes read on return;
    // S_FALSE once the data is done.
    STDMETHOD(Read)(BYTE* buffer, ULONG* count) PURE;
    STDMETHOD(GetSize)(ULONGLONG* size) PURE;
    // Back to the first byte; the argument is reserved (0).
    STDMETHOD(Reset)(LONG reserved) PURE;
};
WIN_DECLARE_UUID(I3DDataObject, "20FFA636-6F8A-4A03-9230-7A22B71E305E");

interface I3DViewObject : public IDispatch {
    STDMETHOD(get_ExternalName)(BSTR* name) PURE;
    STDMETHOD(get_CenterOfOrbit)(double* distance) PURE;
    // 0 perspective, 1 orthographic.
    STDMETHOD(get_ProjectionType)(LONG* type) PURE;
    STDMETHOD(get_ExplicitClipping)(VARIANT_BOOL* on) PURE;
    STDMETHOD(get_NearClipping)(double* distance) PURE;
    STDMETHOD(get_FarClipping)(double* distance) PURE;
    // 0 min, 1 max, 2 width, 3 height, 4 the perspective scale.
    STDMETHOD(get_ScaleBinding)(LONG* mode) PURE;
    STDMETHOD(get_FieldOfView)(double* radians) PURE;
    STDMETHOD(get_PerspectiveScale)(double* scale) PURE;
    STDMETHOD(get_OrthographicScale)(double* scale) PURE;
    STDMETHOD(GetCameraToWorld)(double matrix[12]) PURE;
    STDMETHOD(GetBackgroundColor)(double* red, double* green, double* blue) PURE;
    STDMETHOD(get_InternalName)(BSTR* name) PURE;
    STDMETHOD(GetNode)(LONG index, IDispatch** node) PURE;
    STDMETHOD(get_NodeCount)(LONG* count) PURE;
    STDMETHOD(get_CrossSectionCount)(LONG* count) PURE;
    STDMETHOD(GetCrossSection)(LONG index, IDispatch** section) PURE;
    STDMETHOD(get_RenderMode)(BSTR* name) PURE;
    STDMETHOD(get_LightingScheme)(BSTR* name) PURE;
};
WIN_DECLARE_UUID(I3DViewObject, "FA3224D5-9BA3-433E-97D6-4C376B4CB029");

interface I3DNodeObject : public IDispatch {
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(GetMatrix)(double matrix[12]) PURE;
    STDMETHOD(get_Opacity)(double* opacity) PURE;
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(get_RenderMode)(BSTR* name) PURE;
};
WIN_DECLARE_UUID(I3DNodeObject, "711F186A-3CAF-4E91-94F4-4A61375A3F3C");

interface I3DCrossSectionObject : public IDispatch {
    STDMETHOD(get_PlaneOpacity)(double* opacity) PURE;
    STDMETHOD(GetPlaneColor)(double* red, double* green, double* blue) PURE;
    STDMETHOD(get_PlaneColorSpace)(BSTR* name) PURE;
    STDMETHOD(get_IntersectionVisible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(get_IntersectionColorSpace)(BSTR* name) PURE;
    // noCenter is VARIANT_TRUE when the section names no centre.
    STDMETHOD(GetCenter)(double* x, double* y, double* z, VARIANT_BOOL* noCenter) PURE;
    STDMETHOD(GetIntersectionColor)(double* red, double* green, double* blue) PURE;
    // Per axis: free (VARIANT_TRUE, the angle unused) and the angle.
    STDMETHOD(GetOrientation)
    (VARIANT_BOOL* free1, double* angle1, VARIANT_BOOL* free2, double* angle2, VARIANT_BOOL* free3,
     double* angle3) PURE;
};
WIN_DECLARE_UUID(I3DCrossSectionObject, "435BD0D7-F300-4D13-BEEA-9EAD586D2EC3");
