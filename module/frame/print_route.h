// The print route: PowerPoint prints the presentation on the product's
// virtual PDF printer, whose converter writes the PDF. PowerPoint gives the
// printer no arguments, so the job's settings go into the registry first,
// in an entry under the converter's PrinterJobControl key named after the
// job's title; the converter reads the output path and its switches there.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <comdef.h>
#include <windows.h>

#include "powerpoint/om/msppt.h"

class CScribex;

// The converter's per-user job entries, and the entry PowerPoint's own
// (non-module) print jobs would leave behind.
inline constexpr const char16_t* kPrinterJobControlKey = u"SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl";
inline constexpr const char16_t* kStalePrinterJobEntry = u"POWERPNT.EXE";
// The job entry's name is cut to this many characters.
inline constexpr DWORD kMaxJobTitleLength = 200;

// PowerPoint 12's print values and the module's copy of them while changed.
inline constexpr const char16_t* kPpt12OptionsKey = u"Software\\Microsoft\\Office\\12.0\\PowerPoint\\Options";
inline constexpr const char16_t* kModuleSettingsKey = u"Software\\Torvane\\Lumora\\Scribex\\KX\\PowerPoint\\Settings";

// What SetPpt12PrintSettings found, so the restore puts back exactly that.
struct Ppt12PrintSettings {
    uint32_t flags = 0;  // 0x1: PrintTileMem was there, 0x2: PrintDisableRasterEffects was there
    uint32_t printTileMem = 0;
    uint32_t disableRasterEffects = 0;
};
inline constexpr uint32_t kPpt12HadTileMem = 0x1;
inline constexpr uint32_t kPpt12HadDisableRaster = 0x2;

// Prints the prepared presentation to the PDF printer into outputName and
// waits for the product to report the PDF complete: 0, -2 (cancelled), -3
// (no printer or printing failed), or the job entry's failure code. The
// print options, the active printer and PowerPoint 12's print values are
// put back on every exit; a COM error is caught here and gives -11.
int DoPrintOut(CScribex& scribex);

// PowerPoint 9 needs one throwaway print of a blank slide before the real
// conversion; 0, -3 or the job entry's failure code.
int DoPrintOutPpt9(CScribex& scribex);

// Makes the PDF printer PowerPoint's active printer; previous gets the one
// that was active. -3 (message shown, errorShown set) when not installed.
int SelectPdfPrinter(CScribex& scribex, PowerPoint::PrintOptions* print, _bstr_t& previous);
// The printer's full name as PowerPoint knows it; empty when not installed.
_bstr_t GetPdfPrinterFullName(IDispatch* jobOptions, const _bstr_t& printer);

// The title PowerPoint gives the print job: Application.Name, " - ", the
// document name. With a null buffer or a too small *length, *length gets
// the size needed (terminator included) and the result is -15.
int BuildJobTitle(CScribex& scribex, WCHAR* buffer, DWORD* length);
// Writes the job entry: 0, -18, -1 (registry), -11 (COM error).
int WritePrinterJobControl(CScribex& scribex, const _bstr_t& outFile);
// Deletes the entry PowerPoint's own print jobs leave behind.
void RemoveStalePrinterJobEntry();

// Tells the status dialog which job to watch (its answer is ignored).
void AnnouncePrintJob(IDispatch* statusDialog, const _bstr_t& outFile, const _bstr_t& presentationFullName);

// PowerPoint 12 only; for any other version 0 with no flags.
int SetPpt12PrintSettings(CScribex& scribex, Ppt12PrintSettings& saved);
int RestorePpt12PrintSettings(CScribex& scribex, const Ppt12PrintSettings& saved);
void MirrorPpt12PrintSettings(CScribex& scribex, const Ppt12PrintSettings& saved, uint32_t mask);
void ClearPpt12PrintSettingsMirror(CScribex& scribex);

// The print ranges kept across the PowerPoint 9 print-out.
void SavePrintRanges(PowerPoint::PrintRanges* ranges);
void RestorePrintRanges(PowerPoint::PrintRanges* ranges);
const std::vector<std::pair<int32_t, int32_t>>& SavedPrintRanges();
