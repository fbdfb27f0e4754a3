// The request the Office host hands to the conversion export: a dual
// interface the module reads through its vtable getters, in this order,
// and its security settings. The host implements both.
#pragma once

#include "comdef.h"
#include "oaidl.h"

// Describes one conversion as a COM contract: the reader takes its values from the request's
// getters, then queries the object from get_SecuritySettings for IRequestSecurity, because it
// arrives only as IUnknown. Each getter returns an HRESULT and answers through its pointer, so a
// value counts only after success. Moving, adding or removing a method shifts the vtable slots
// after it, so host and module must change together.
struct IConversionRequest : IDispatch {
    STDMETHOD(get_ViewResult)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_PromptForFileName)(VARIANT_BOOL* value) PURE;
    // By COM convention the caller owns the returned BSTR and frees it with SysFreeString; the
    // same holds for the other BSTR getters.
    STDMETHOD(get_OutputPath)(BSTR* value) PURE;
    STDMETHOD(get_ShareLink)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_Review)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_JobOptionsName)(BSTR* value) PURE;
    STDMETHOD(get_AttachSourceFile)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CreateTaggedPdf)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CreateBookmarks)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ConvertExternalLinks)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo43)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ActionKind)(long* value) PURE;
    STDMETHOD(get_SecuritySettings)(IUnknown** value) PURE;
    STDMETHOD(get_ConvertDocumentInfo)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo52)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo61)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ConvertMultimedia)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ConvertHiddenSlides)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ConvertTransitions)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ConvertAnimations)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_KeepPrintOutputType)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo55)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo9)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo56)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo53)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ConvertInternalLinks)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo11)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo17)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo77)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_NoPrompt)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_EngineStatusHooks)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_RenderEffects)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo89)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo86)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_PdfStandard)(long* value) PURE;
    // The caller passes an initialised VARIANT, checks vt before reading the union, and clears it
    // afterwards.
    STDMETHOD(get_SlideRanges)(VARIANT* value) PURE;
    STDMETHOD(get_ConvertComments)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_StandardFlag)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_UseEmfRoute)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_RequestRecord)(VARIANT* value) PURE;
    STDMETHOD(get_CopyTo132)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo141)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_ActionTarget)(BSTR* value) PURE;
    STDMETHOD(get_Sign)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_PdfUaIdentification)(VARIANT_BOOL* value) PURE;
};

// The mode is the one value a reader can also write back, through put_SecurityMode; that setter
// takes a vtable slot between the getters, so it counts in the order too.
struct IRequestSecurity : IDispatch {
    STDMETHOD(get_SecurityMode)(long* value) PURE;
    STDMETHOD(put_SecurityMode)(long value) PURE;
    STDMETHOD(get_RequireOpenPassword)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_OpenPassword)(BSTR* value) PURE;
    STDMETHOD(get_RestrictPermissions)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_PermissionsPassword)(BSTR* value) PURE;
    STDMETHOD(get_PrintLevel)(long* value) PURE;
    STDMETHOD(get_ChangeFlags)(long* value) PURE;
    STDMETHOD(get_AllowCopy)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_AllowAccessibility)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo59)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo75)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo82)(VARIANT_BOOL* value) PURE;
    STDMETHOD(get_CopyTo83)(BSTR* value) PURE;
};

// The record a request may carry as VT_RECORD: the host owns it (the
// VARIANT has no record information, so clearing it leaves the record).
struct ConversionRequestRecord {
    // Both sides read this layout through a raw pointer: with 8-byte pointers the strings lie at
    // offsets 0, 8 and 16 and value at 24. The strings belong to the record, so a reader copies
    // what it keeps and frees none.
    BSTR entryPointId;
    BSTR hostName;
    BSTR label;
    int32_t value;
};

WIN_DECLARE_UUID(IConversionRequest, "683612FA-79BD-49FB-B417-C9F8013FCA2A");
WIN_DECLARE_UUID(IRequestSecurity, "EACCD3E7-8805-403A-B8FB-A5FFE8FA269E");

// Defines IConversionRequestPtr; it needs the id declared above, which uuid_of looks up.
_COM_SMARTPTR_TYPEDEF(IConversionRequest, uuid_of<IConversionRequest>());
_COM_SMARTPTR_TYPEDEF(IRequestSecurity, uuid_of<IRequestSecurity>());
