// The interface ids and class ids of the product's automation server.
//
// The module asks each object for one dispatch interface; every one of
// them is reached by dispatch id only, so they add nothing to IDispatch.
#pragma once

#include "oaidl.h"

namespace product {

struct IScribexProduct : IDispatch {};
struct IScribexJobOptions : IDispatch {};
struct IScribexConversionSettings : IDispatch {};
struct IScribexStrings : IDispatch {};
struct IScribexStatusDialog : IDispatch {};
struct IScribexApplicationInfo : IDispatch {};
struct IScribexYesNoDontAsk : IDispatch {};
struct IScribexVideoSettings : IDispatch {};

// The classes the install registers, one per ProgID.
inline constexpr CLSID kClsidProduct = win::guid_from_string("8A4C2E10-5B7D-4F21-9C3E-6D1F0A2B3C41");
inline constexpr CLSID kClsidStatusDialog = win::guid_from_string("8A4C2E10-5B7D-4F21-9C3E-6D1F0A2B3C42");
inline constexpr CLSID kClsidApplicationInfo = win::guid_from_string("8A4C2E10-5B7D-4F21-9C3E-6D1F0A2B3C43");
inline constexpr CLSID kClsidYesNoDontAsk = win::guid_from_string("8A4C2E10-5B7D-4F21-9C3E-6D1F0A2B3C44");

// Private to the product: the host module's UpdateProgress hands each
// progress report to the status dialog through this dispatch id, with
// (kind VT_I4, percent VT_R4, text VT_BSTR, hidden VT_BOOL), and reads the
// cancel state from its VT_BOOL answer.
inline constexpr DISPID kDispidStatusReportProgress = 200;

}  // namespace product

WIN_DECLARE_UUID(product::IScribexProduct, "EE7D3D61-3649-4E1A-1C81-8D92B8321370");
WIN_DECLARE_UUID(product::IScribexJobOptions, "EE7D3D6A-3649-4E1A-1C81-8D92B8321370");
WIN_DECLARE_UUID(product::IScribexConversionSettings, "EE7D3D64-3649-4E1A-1C81-8D92B8321370");
WIN_DECLARE_UUID(product::IScribexStrings, "283D7DD2-08FF-11D2-1C81-8D92B8321370");
WIN_DECLARE_UUID(product::IScribexStatusDialog, "99D9FB81-0FE4-11D2-1C81-8D92B8321370");
WIN_DECLARE_UUID(product::IScribexApplicationInfo, "D213C8CC-7D24-4809-AF76-D3099FAF10CE");
WIN_DECLARE_UUID(product::IScribexYesNoDontAsk, "546323ED-6974-46D0-A27D-9E290402B414");
WIN_DECLARE_UUID(product::IScribexVideoSettings, "387072AF-E15A-4F96-931C-77DD2187E7A4");
