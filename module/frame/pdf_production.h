// The PDF production of one conversion: the route to the page content (the
// conversion engine's EMF route, or the print route on the product's PDF
// printer), the engine's per-page listener, and the processing and save of
// the produced PDF.
#pragma once

#include <cstdint>

#include <comdef.h>

#include "folio/folio.h"
#include "product/scbx_engine.h"

class CScribex;
struct ConversionOptions;

// The engine's listener for one run: page k of the run is tied to the k-th
// slide of the conversion's slide list and tagged at once.
class CScbxEngineListener : public IScbxEngineListener {
public:
    CScbxEngineListener(CScribex* owner, ConversionOptions* options);
    HRESULT OnPage(PDDoc document, PDPage page, PDEContent content) override;
    HRESULT GetValue(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* value,
                     void** out) override;
    HRESULT NotImplemented1() override { return NotImplemented(); }
    HRESULT NotImplemented2() override { return NotImplemented(); }
    HRESULT NotImplemented3() override { return NotImplemented(); }
    HRESULT NotImplemented4() override { return NotImplemented(); }
    static HRESULT NotImplemented() { return E_NOTIMPL; }

    EngineListenerContext* Context() { return &context_; }

private:
    CScribex* owner_;
    ConversionOptions* options_;
    EngineListenerContext context_{};
};

// Loads and initialises ScbxEngine.dll from the install tree once per
// process; false when the install folder is unknown, the module is missing
// or its initialisation failed (such an engine is never used).
bool LoadScbxEngine(CScribex& scribex);

// Whether the EMF route is taken: the option asks for it and PowerPoint is
// 12 or later. Decided once per conversion, before the pass before
// conversion; everything after follows the route taken.
bool TakesEmfRoute(const CScribex& scribex);

// Whether the EMF route's PDF must be made free of transparency.
bool NeedsTransparencyFlattening(const ConversionOptions& options);

// The index of the next page the engine reports.
int32_t EnginePageCounter();

// The engine module's path: <Smelter folder>\..\Scribex\Office\x64\ScbxEngine.dll;
// empty when the Smelter folder is not registered.
_bstr_t ScbxEnginePath();

// For tests: forget the engine module (without unloading it).
void ResetScbxEngineForTesting();
