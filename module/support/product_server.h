// The product's automation server as the frame reaches it: objects created
// by ProgID, then driven by dispatch id only. A failed call raises
// _com_error (E_POINTER for a missing object), which the calling step
// catches at its boundary; E_ABORT from the status dialog is a cancel.
#pragma once

#include <initializer_list>

#include <comdef.h>
#include <oleauto.h>

namespace product_server {

inline constexpr const char16_t* kApplicationInfoProgId = u"TorvaneScribexX.ApplicationInfo";
inline constexpr const char16_t* kProductProgId = u"TorvaneScribexX.Word";
inline constexpr const char16_t* kStatusDialogProgId = u"TorvaneScribexX.WordStatusDlg";
inline constexpr const char16_t* kYesNoDontAskProgId = u"TorvaneScribexX.CustomYesNoDontAskDlg";

// In-process server and handler, local and remote server.
inline constexpr DWORD kClassContext = 23;

// The interfaces the frame asks of the objects.
inline constexpr IID kIidProduct = win::guid_from_string("EE7D3D61-3649-4E1A-1C81-8D92B8321370");
inline constexpr IID kIidJobOptions = win::guid_from_string("EE7D3D6A-3649-4E1A-1C81-8D92B8321370");
inline constexpr IID kIidConversionSettings = win::guid_from_string("EE7D3D64-3649-4E1A-1C81-8D92B8321370");
inline constexpr IID kIidStrings = win::guid_from_string("283D7DD2-08FF-11D2-1C81-8D92B8321370");
inline constexpr IID kIidStatusDialog = win::guid_from_string("99D9FB81-0FE4-11D2-1C81-8D92B8321370");
inline constexpr IID kIidYesNoDontAsk = win::guid_from_string("546323ED-6974-46D0-A27D-9E290402B414");

// Application information.
inline constexpr DISPID kAppInfoVersionName = 1;
inline constexpr DISPID kAppInfoVideoSettings = 39;

// The product object.
inline constexpr DISPID kProductJobOptions = 3;
inline constexpr DISPID kProductConversionSettings = 4;
inline constexpr DISPID kProductSettingsDialog = 6;
inline constexpr DISPID kProductStrings = 9;
inline constexpr DISPID kProductSaveDialog = 11;
inline constexpr DISPID kProductStartUp = 12;
inline constexpr DISPID kProductView = 18;
inline constexpr DISPID kProductReview = 20;
inline constexpr DISPID kProductMessageBox = 27;
inline constexpr DISPID kProductViewAlternate = 45;
inline constexpr DISPID kProductShare = 47;
inline constexpr DISPID kProductSign = 48;
inline constexpr DISPID kProductReviewAlternate = 49;

// The job-options child.
inline constexpr DISPID kJobOptionsPrinterName = 10;
inline constexpr DISPID kJobOptionsCheck = 18;

// Methods of the conversion-settings object (its properties are the
// settings, each by its own dispatch id).
inline constexpr DISPID kSettingsPutSlideRanges = 99;
inline constexpr DISPID kSettingsGetSlideRanges = 100;
inline constexpr DISPID kSettingsEndTransfer = 109;
inline constexpr DISPID kSettingsResetStandard = 118;
inline constexpr DISPID kSettingsJobOptionsText = 122;
inline constexpr DISPID kSettingsImageSettings = 139;
inline constexpr DISPID kSettingsActionTarget = 142;

// The status dialog.
inline constexpr DISPID kStatusCancelled = 1;
inline constexpr DISPID kStatusText = 4;
inline constexpr DISPID kStatusEngineStarting = 5;
inline constexpr DISPID kStatusHide = 6;
inline constexpr DISPID kStatusProgressMode = 8;
inline constexpr DISPID kStatusWaitMode = 9;
inline constexpr DISPID kStatusAnnouncePrintJob = 14;
inline constexpr DISPID kStatusPrintJobComplete = 15;
inline constexpr DISPID kStatusShow = 16;
inline constexpr DISPID kStatusReopened = 17;
inline constexpr DISPID kStatusReopening = 18;
inline constexpr DISPID kStatusAnalyticsEvent = 23;
inline constexpr DISPID kStatusEngineFinished = 24;
inline constexpr DISPID kStatusHasLocaleFile = 26;
inline constexpr DISPID kStatusLocaleFileValid = 27;

// The strings object and the yes/no/don't-ask dialog.
inline constexpr DISPID kStringsLocalized = 1;
inline constexpr DISPID kYesNoDontAskShow = 1;

// CLSIDFromProgID, then CoCreateInstance for the interface; an unregistered
// or not creatable ProgID is the failure HRESULT.
HRESULT CreateProductObject(LPCOLESTR prog_id, REFIID iid, IDispatch** object);

// A child object returned by a method without arguments, asked for iid.
// Raises the call's error; E_NOINTERFACE when the answer is no such object.
IDispatchPtr GetChildObject(IDispatch* parent, DISPID method, REFIID iid);

// One call by dispatch id with the arguments in call order; raises the
// call's error. The result is VT_EMPTY when the member returns nothing.
_variant_t Invoke(IDispatch* object, DISPID id, WORD flags, std::initializer_list<_variant_t> args = {});

// Settings by dispatch id. Flags come back as the VARIANT_BOOL
// sign-extended (true is -1); integers as VT_I4; strings are taken over.
int32_t GetSettingFlag(IDispatch* settings, DISPID id);
int32_t GetSettingInt(IDispatch* settings, DISPID id);
_bstr_t GetSettingString(IDispatch* settings, DISPID id);
void PutSetting(IDispatch* settings, DISPID id, const _variant_t& value);
inline void PutSettingFlag(IDispatch* settings, DISPID id, bool value) { PutSetting(settings, id, _variant_t(value)); }
inline void PutSettingInt(IDispatch* settings, DISPID id, long value) {
    PutSetting(settings, id, _variant_t(value, VT_I4));
}

// Method 122 of the settings object: the job-options text for the
// argument; with an empty argument the full path of the job-options file.
_bstr_t& GetJobOptionsText(IDispatch* settings, _bstr_t& text, const _bstr_t& argument);

}  // namespace product_server
