// The conversion object: one per export call, on the exporting function's
// stack. It holds the PowerPoint objects of the request, the product's COM
// objects, the progress dialog, the open PDF and the state of the page being
// tagged, the options record and what the workflow's steps hand each other.
// Its member functions are the workflow's steps; the presentation model
// reads and writes its fields as its run context through the two
// process-wide pointers below.
#pragma once

#include <cstdint>

#include <comdef.h>
#include <windows.h>

#include "folio/folio_types.h"
#include "powerpoint/om/msppt.h"
#include "support/conversion_options.h"
#include "support/message_boxes.h"
#include "support/scribex_ret_vals.h"

class CAnalyticsReporter;
class CPresentationDoc;
class CProgressDialog;
class CShape;
struct ConversionRequestRecord;

class CScribex {
public:
    CScribex();
    ~CScribex();
    CScribex(const CScribex&) = delete;
    CScribex& operator=(const CScribex&) = delete;

    // ---- Workflow steps (each returns a ScribexRetVals code) ----
    int DoConversion();
    bool IsShareRun();

    // Options: populated from the product's conversion-settings object.
    int PopulatePreConversionOptions();
    int PopulateStartConversionOptions();
    int PopulateConversionOptions();
    int ValidateConversionOptions();

    // Start checks.
    int VerifyStartConversion();
    int VerifyPresentationSaved();
    int VerifyValidJobOptions();
    int VerifySelectionDiscoverable();
    int VerifyPredictedPaperSizeOK();
    int ValidateLocaleFile();

    // Output name.
    int GetFinalPdfName();
    _bstr_t ResolveDefaultPdfName(const _bstr_t& default_path, const _bstr_t& folder);

    // Document state.
    SCRIBEXAPILib::ScribexRetVals SaveDocState();
    SCRIBEXAPILib::ScribexRetVals RestoreDocState();
    int ReopenPresentation();

    // PDF production and hand-off of the result.
    int ReconcileConversionOptions();
    int ConvertToPDF();
    int CreateStructureContainer();
    int CreatePDFByEMF();
    int ProcessPDFFile();
    int HandOffResult();

    // What the product's message box needs of this request.
    MessageBoxOwner MessageOwner() const;

    // ---- Fields, in the order the presentation model knows them ----
    PowerPoint::_Application* application = nullptr;
    PowerPoint::_Presentation* presentation = nullptr;
    CPresentationDoc* presentationDoc = nullptr;  // not owning
    int32_t slideOrientation = 1;
    int32_t largePageLimit = 0;
    float slideWidth = 0;
    float slideHeight = 0;
    float pageScale = 1;
    float markerScale = 1;
    PowerPoint::_Slide* helperSlide = nullptr;
    Office::CommandBarControl* commandBarControl = nullptr;
    int32_t silentRequest = 0;
    int32_t errorShown = 0;
    int32_t documentChanged = 0;
    _bstr_t outputName;
    int32_t attachGate = 0;
    PowerPoint::Shapes* currentShapes = nullptr;
    PowerPoint::Shape* beginMarkerShape = nullptr;
    PowerPoint::Shape* endMarkerShape = nullptr;
    int32_t shapeCount = 0;
    int32_t tooManyShapes = 0;
    CShape* pendingShape = nullptr;
    int32_t rasterBudget = 0;
    int32_t rasterCount = 0;
    int32_t showFooter = 0;
    int32_t showDate = 0;
    int32_t showSlideNumber = 0;
    int32_t markerMode = 0;
    IUnknown* markerReference = nullptr;
    IDispatch* applicationInfo = nullptr;
    IDispatch* jobOptionsObject = nullptr;
    IDispatch* stringsObject = nullptr;
    IDispatch* productObject = nullptr;
    IDispatch* settingsObject = nullptr;
    CProgressDialog* progressDialog = nullptr;  // owned
    // The dialog the hand-off hid and detached: no report reaches it, and it
    // goes with this object.
    CProgressDialog* detachedProgressDialog = nullptr;  // owned
    int32_t noPromptCopy = 0;
    int32_t conversionRouteCopy = kRoutePrint;
    int32_t fullSlideLineDone = 0;
    HWND hwnd = nullptr;
    int32_t pptMajorVersion = 0;
    _bstr_t versionTag;
    _bstr_t versionName;
    int32_t savedPrintColorType = 1;
    int32_t savedViewType = 9;
    int32_t savedOutputType = 1;
    VARIANT_BOOL savedPrintComments = 0;
    PDDoc pdDoc = nullptr;
    CosDoc cosDoc = nullptr;
    CosObj structTreeRoot{};
    PDPage currentPage = nullptr;
    PDEContent pageContent = nullptr;
    PDEContent newContent = nullptr;
    CosObj animationOCGs{};
    CosObj commentOCGs{};
    // The masters' Background artifact of the page being tagged: the content
    // that receives the master's elements (borrowed from the artifact's
    // container in the page content; null until the page's first master
    // element, reset per page), and the conversion's background optional
    // content group (the null object until first use).
    PDEContent backgroundArtifact = nullptr;
    CosObj backgroundOCG{};
    int32_t contentIndex = -1;
    int32_t contentCount = 0;
    int16_t pageRotation = 0;
    FixedRect pageBox{};
    FixedRect slideBox{};
    uint16_t pdfVersionMajor = 0;
    uint16_t pdfVersionMinor = 0;
    uint32_t engineSaveFlags = 0;
    uint32_t engineSaveFlags2 = 0;
    PDEFont spaceFont = nullptr;
    int32_t spaceFontAllowed = 1;
    int32_t needsTransparencyGroup = 0;
    int32_t continueFlag = 1;
    int32_t sizeQuestionAsked = 0;
    int32_t richMediaWritten = 0;
    int32_t animationCounter = 0;
    int32_t pageCount = 0;
    ConversionRequestRecord* requestRecord = nullptr;  // the caller's
    CAnalyticsReporter* analyticsReporter = nullptr;   // owned
    int32_t presentationWasUnsaved = 0;
    ConversionOptions options;
    CPresentationDoc* ownedPresentationDoc = nullptr;
    _bstr_t actionTarget;

    // The document state beyond the print options' own fields: which of
    // them the save changed, the printer it found, and whether the
    // presentation held no unsaved changes before the conversion (only
    // then may the clean-up close it).
    unsigned docStateSaved = 0;
    _bstr_t savedActivePrinter;
    int32_t presentationSavedBefore = 0;

    // How the production's objects are let go: the PDF production sets
    // these with the objects, so this object never links what it does not
    // use. Each runs at most once, from the destructor.
    void (*destroyPresentationDoc)(CPresentationDoc*) = nullptr;
    void (*closePdDoc)(PDDoc) = nullptr;
    void (*releaseSpaceFont)(PDEFont) = nullptr;
};

// The product's status-dialog object behind the progress dialog; null when
// there is none.
IDispatch* StatusDialogOf(const CProgressDialog* dialog);

// The running conversion and its options, as the shape code reaches them.
extern CScribex* gScribex;
extern ConversionOptions* gScribexOptions;

// The final messages of the conversion export: nothing once a step has
// shown its own message.
void ShowCopyFailedMessage(CScribex& scribex, int rc);
void ShowConversionFailedMessage(CScribex& scribex);
// The export's rule: a failed copy (-24) gives 3105, every other failure 253;
// a cancel (-2) and missing product objects (-10) give none.
void ShowFinalMessage(CScribex& scribex, int rc);
