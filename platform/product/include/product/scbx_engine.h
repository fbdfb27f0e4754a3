// The conversion engine (ScbxEngine.dll, libScbxEngine.so here): the records
// the add-in and the engine exchange and the engine's three exports. The
// layouts are fixed by the binary interface between the two modules, so each
// record carries static_asserts on its size and offsets.
//
//   ScbxEngineInitLibs(FolioHFTSet*)            the PDF library's tables; >= 0 success
//   ScbxEngineConvertDoc(kind 3, request, listener context, PDDoc* out, result)
//                                                0 done (document open), 4 cancelled, else failed
//   ScbxEngineUnloadLibs()                      at the add-in's shutdown
#pragma once

#include <cstddef>
#include <cstdint>

#include "folio/folio_init.h"
#include "folio/folio_types.h"
#include "oaidl.h"
#include "windows.h"

// What the engine renders (88 bytes).
struct EngineRequest {
    uint32_t size;                 // 0: 88
    int32_t createTaggedPdf;       // 4
    int32_t reserved8;             // 8: 0
    int32_t convertExternalLinks;  // 12
    int32_t pdfAStandard;          // 16: 1 for a PDF/A standard
    int32_t reserved20;            // 20
    const char16_t* jobOptions;    // 24: job-options file path, or null
    int32_t pdfStandard;           // 32
    int32_t slideRangeMode;        // 36: 0 all, 1 current slide, 2 selection, 3 ranges
    uint8_t reserved40[9];         // 40
    uint8_t reserved49;            // 49: 0
    uint8_t reserved50[6];         // 50
    VARIANT slideRanges;           // 56: VT_UNKNOWN PrintOptions.Ranges for mode 3, no reference held
    int32_t convertHiddenSlides;   // 80
    int32_t reserved84;            // 84
};
static_assert(sizeof(VARIANT) == 24);
static_assert(sizeof(EngineRequest) == 88 && offsetof(EngineRequest, jobOptions) == 24 &&
              offsetof(EngineRequest, pdfStandard) == 32 && offsetof(EngineRequest, slideRangeMode) == 36 &&
              offsetof(EngineRequest, reserved49) == 49 && offsetof(EngineRequest, slideRanges) == 56 &&
              offsetof(EngineRequest, convertHiddenSlides) == 80);

// What the engine hands back beside the document (72 bytes, zeroed by the caller).
struct EngineResult {
    uint32_t size;           // 0: 72
    uint32_t saveFlags;      // 4: the save uses the low 16 bits
    uint32_t saveFlags2;     // 8
    uint16_t versionMajor;   // 12
    uint16_t versionMinor;   // 14
    uint8_t reserved16[8];   // 16
    VARIANT reserved24;      // 24: empty
    uint8_t reserved48[24];  // 48
};
static_assert(sizeof(EngineResult) == 72 && offsetof(EngineResult, saveFlags2) == 8 &&
              offsetof(EngineResult, versionMajor) == 12 && offsetof(EngineResult, versionMinor) == 14 &&
              offsetof(EngineResult, reserved24) == 24 && offsetof(EngineResult, reserved48) == 48);

// The add-in's per-page callback. No virtual destructor: the slots are the
// six operations below, in this order, and nothing else.
class IScbxEngineListener {
public:
    // Once per page, in page order, on the calling thread; always S_OK.
    virtual HRESULT OnPage(PDDoc document, PDPage page, PDEContent content) = 0;
    // Stores `value` into `*out`.
    virtual HRESULT GetValue(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* value,
                             void** out) = 0;
    virtual HRESULT NotImplemented1() = 0;
    virtual HRESULT NotImplemented2() = 0;
    virtual HRESULT NotImplemented3() = 0;
    virtual HRESULT NotImplemented4() = 0;

protected:
    ~IScbxEngineListener() = default;
};

// Answers 1 while the conversion should go on.
typedef int (*EngineContinueProc)();

// The listener's context: the third argument of ScbxEngineConvertDoc.
struct EngineListenerContext {
    HWND hwnd;                      // 0: PowerPoint's main window
    uint32_t flags;                 // 8: 2 silent, + 1 no copy prompt
    uint8_t silent;                 // 12
    uint8_t reserved13[3];          // 13
    IDispatch* application;         // 16: _Application, no reference taken
    IDispatch* presentation;        // 24: _Presentation
    IDispatch* product;             // 32
    const char16_t* finalPdfName;   // 40: or null
    EngineContinueProc keepGoing;   // 48
    IScbxEngineListener* listener;  // 56
};
static_assert(sizeof(EngineListenerContext) == 64 && offsetof(EngineListenerContext, flags) == 8 &&
              offsetof(EngineListenerContext, silent) == 12 && offsetof(EngineListenerContext, application) == 16 &&
              offsetof(EngineListenerContext, presentation) == 24 && offsetof(EngineListenerContext, product) == 32 &&
              offsetof(EngineListenerContext, finalPdfName) == 40 && offsetof(EngineListenerContext, keepGoing) == 48 &&
              offsetof(EngineListenerContext, listener) == 56);

// ScbxEngineConvertDoc's answers.
enum EngineConvertResult : int {
    kEngineDone = 0,
    kEngineFailed = 1,
    kEngineBadRequest = 2,
    kEngineNotInitialised = 3,
    kEngineCancelled = 4,
};
inline constexpr int kEngineConvertKind = 3;

extern "C" {
typedef int (*ScbxEngineInitLibsFn)(FolioHFTSet* tables);
typedef int (*ScbxEngineConvertDocFn)(int kind, EngineRequest* request, EngineListenerContext* context, PDDoc* document,
                                      EngineResult* result);
typedef void (*ScbxEngineUnloadLibsFn)();
}
