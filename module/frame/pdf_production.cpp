/*
 * Runs one conversion from the presentation to a saved PDF. ConvertToPDF settles the options and
 * the route and prepares the slides; then either the engine builds the document in memory and
 * calls the listener back for its pages, or the print route leaves a file that is opened by its
 * output name. Both routes meet in ProcessPDFFile, which finishes, saves and closes the document.
 * The engine's load state and the page counter are shared by the whole process, while the document
 * handles live in the CScribex object.
 */
#include "frame/pdf_production.h"

#include <cstring>
#include <string>

#include "frame/conversion_workflow.h"
#include "frame/print_route.h"
#include "frame/starter.h"
#include "pdf/folio_loader.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_document_io.h"
#include "pdf/text_run_geometry.h"
#include "pdf/transparency_flattening.h"
#include "presentation/presentation_doc.h"
#include "presentation/slide.h"
#include "presentation/tagged_pdf_corrections.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_id.h"
#include "support/feature_state.h"
#include "support/message_boxes.h"
#include "support/module_log.h"
#include "support/product_server.h"
#include "support/progress_dialog.h"
#include "support/registry_helpers.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

// While convertToPdf is set here, ConvertToPDF hands the whole conversion to it and runs none of
// its own steps.
ProductionSteps gProductionSteps;

// Set to 0 by CreatePDFByEMF before each run and raised by OnPage, which uses it both as the slide
// index and as the index of the structure root's kid.
int32_t gPageCounter = 0;
// Set once ScbxEngineInitLibs has failed: that engine is never used.
bool gEngineUnusable = false;
// Kept apart from gEngineModule, which is already set while the module is loaded but not yet
// initialised.
bool gEngineReady = false;

std::string rc_text(int rc) { return std::to_string(rc); }

int engine_keep_going() { return 1; }

// The open document is the conversion's own: closed once, then forgotten.
void close_document(CScribex& s) {
    if (!s.pdDoc) return;
    PDDoc doc = s.pdDoc;
    // The fields are cleared before the close, so a second call finds no document and cannot close
    // the same one twice.
    s.pdDoc = nullptr;
    s.cosDoc = nullptr;
    FolioErrorFrame([&] { PDDocClose(doc); });
}

// This function and release_space_font are stored as function pointers in the CScribex object by
// ConvertToPDF, and destroy_presentation_doc by CreateStructureContainer, so a holder of that
// object can release the handles through it.
void close_pd_doc(PDDoc doc) {
    FolioErrorFrame([&] { PDDocClose(doc); });
}

void destroy_presentation_doc(CPresentationDoc* doc) { delete doc; }

void release_space_font(PDEFont font) {
    FolioErrorFrame([&] { PDERelease(reinterpret_cast<PDEObject>(font)); });
}

// Copies the fields that opening and saving work with into a plain record. take_back returns only
// the version pair and errorShown; a change to another field of the record is dropped.
PdfDocumentState document_state_of(const CScribex& s) {
    PdfDocumentState state;
    state.pdfVersionMajor = int16_t(s.pdfVersionMajor);
    state.pdfVersionMinor = int16_t(s.pdfVersionMinor);
    state.engineSaveFlags = s.engineSaveFlags;
    state.engineSaveFlags2 = s.engineSaveFlags2;
    state.richMediaWritten = s.richMediaWritten;
    state.outputName = s.outputName;
    state.pptMajorVersion = s.pptMajorVersion;
    state.errorShown = s.errorShown;
    return state;
}

void take_back(CScribex& s, const PdfDocumentState& state) {
    s.pdfVersionMajor = uint16_t(state.pdfVersionMajor);
    s.pdfVersionMinor = uint16_t(state.pdfVersionMinor);
    s.errorShown = state.errorShown;
}

// The status dialog's calls around the engine run; their meaning is the
// product's. Failures are not the conversion's.
void call_status_dialog(CScribex& s, DISPID id) {
    IDispatch* dialog = StatusDialogOf(s.progressDialog);
    if (!dialog) return;
    VARIANT result;
    VariantInit(&result);
    InvokeById(dialog, id, DISPATCH_METHOD, &result, 0, nullptr);
    VariantClear(&result);
}

// The product's ten image-setting values, when it gives them.
void read_image_settings(CScribex& s, ImageSettings& settings) {
    if (!s.settingsObject) return;
    uint32_t values[10] = {};
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_VARIANT;
    inner.byref = values;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_VARIANT | VT_BYREF;
    arg.pvarVal = &inner;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = InvokeById(s.settingsObject, product_server::kSettingsImageSettings, DISPATCH_METHOD, &result, 1,
                            &arg);
    VariantClear(&result);
    // Only S_OK itself counts: with another success code, such as S_FALSE, the settings keep the
    // values they came with.
    if (hr != S_OK) return;
    // The order of this table is the order of the product's values: 0 to 3 are colour, 4 to 7
    // grey, 8 and 9 monochrome, which has no quality or tile size. Swapping two entries would
    // silently swap two settings.
    uint32_t* fields[10] = {&settings.colorResolution, &settings.colorCompression, &settings.colorQuality,
                            &settings.colorTileSize,   &settings.grayResolution,   &settings.grayCompression,
                            &settings.grayQuality,     &settings.grayTileSize,     &settings.monoResolution,
                            &settings.monoCompression};
    for (int i = 0; i < 10; ++i) *fields[i] = values[i];
}

}  // namespace

void SetProductionStepsForTesting(ProductionSteps steps) { gProductionSteps = std::move(steps); }
const ProductionSteps& ProductionStepsInForce() { return gProductionSteps; }

int32_t EnginePageCounter() { return gPageCounter; }

void ResetScbxEngineForTesting() {
    gEngineModule = nullptr;
    gEngineReady = false;
    gEngineUnusable = false;
}

bool TakesEmfRoute(const CScribex& s) { return s.options.conversionRoute == kRouteEmf && s.pptMajorVersion >= 12; }

bool NeedsTransparencyFlattening(const ConversionOptions& o) {
    // pdfStandard 1 and 2 count only with strictStructure, 7 and 8 always, and a
    // compatibilityLevel up to 4 is enough alone. So pdfStandard 1 without strictStructure gives
    // false at level 5 and true at level 4.
    return (o.strictStructure && (o.pdfStandard == 1 || o.pdfStandard == 2)) || o.pdfStandard == 7 ||
           o.pdfStandard == 8 || o.compatibilityLevel <= 4;
}

_bstr_t ScbxEnginePath() {
    _bstr_t smelter;
    GetSmelterInstallDir(smelter);
    if (smelter.length() == 0) return _bstr_t();
    return smelter + _bstr_t(u"\\..\\Scribex\\Office\\x64\\ScbxEngine.dll");
}

bool LoadScbxEngine(CScribex&) {
    // A ready engine and an unusable one are both answered at once. A missing install folder or a
    // failed LoadLibraryW is not remembered, so the next conversion tries again; only a failed
    // initialisation is final for the process.
    if (gEngineModule && gEngineReady) return true;
    if (gEngineUnusable) return false;
    if (!gEngineModule) {
        _bstr_t path = ScbxEnginePath();
        if (path.length() == 0) {
            LogInfoLine(
                "LoadScbxEngine: the converter's install folder is not registered; the engine cannot be "
                "loaded.");
            return false;
        }
        gEngineModule = LoadLibraryW(path);
        if (!gEngineModule) return false;
    }
    auto init = reinterpret_cast<ScbxEngineInitLibsFn>(GetProcAddress(gEngineModule, "ScbxEngineInitLibs"));
    FolioHFTSet tables;
    std::memset(&tables, 0, sizeof tables);
    // The tests run left to right: init is called only once its entry point is found and the
    // tables are copied, and a negative result counts as failure.
    if (!init || !CopyFolioHFTs(gEngineModule, &tables) || init(&tables) < 0) {
        // Never used again in this process; shutdown still unloads it.
        gEngineUnusable = true;
        return false;
    }
    gEngineReady = true;
    return true;
}

CScbxEngineListener::CScbxEngineListener(CScribex* owner, ConversionOptions* options)
    : owner_(owner), options_(options) {
    context_.hwnd = owner->hwnd;
    // Value 2 marks a silent request and value 1 noPromptCopy, so a conversion with both passes 3.
    // The silent mark is passed once more on its own in the next field.
    context_.flags = (owner->silentRequest ? 2u : 0u) | (owner->noPromptCopy ? 1u : 0u);
    context_.silent = owner->silentRequest ? 1 : 0;
    context_.application = owner->application;
    context_.presentation = owner->presentation;
    context_.product = owner->productObject;
    // The pointer leads into the options' own string, which must stay unchanged while the engine
    // runs; an empty name becomes null.
    context_.finalPdfName = options->finalPdfName.length() ? static_cast<const char16_t*>(options->finalPdfName)
                                                           : nullptr;
    context_.keepGoing = &engine_keep_going;
    // The context points back at this object, so the listener must stay in place during the run;
    // CreatePDFByEMF keeps it on its stack around the engine call.
    context_.listener = this;
}

HRESULT CScbxEngineListener::OnPage(PDDoc document, PDPage page, PDEContent content) {
    // Without slides output the page is neither tagged nor counted.
    if (!options_->slidesOutput) return S_OK;
    CScribex& s = *owner_;
    // Nothing may unwind into the engine: a failure tags this page partly,
    // and the next page is still processed.
    try {
        FolioErrorFrame([&] {
            if (!s.presentationDoc) return;
            // The handles are set for the slide's work during the run. When the engine returns,
            // CreatePDFByEMF sets pdDoc anew, to the finished document or to null.
            s.pdDoc = document;
            s.cosDoc = PDDocGetCosDoc(document);
            CSlide* slide = s.presentationDoc->SlideAt(gPageCounter);
            // This return leaves only the lambda: the page stays untagged, but the counter below
            // still moves on.
            if (!slide) return;
            slide->TagPageContent(page, content);
            if (options_->createTaggedPdf) {
                // ConvertToPDF leaves structTreeRoot as a null object. The first tagged page
                // fetches the document's root, or creates it when there is none, and later pages
                // find it set.
                if (CosObjGetType(s.structTreeRoot) == kCosNull) {
                    if (!PDDocGetStructTreeRoot(document, &s.structTreeRoot))
                        PDDocCreateStructTreeRoot(document, &s.structTreeRoot);
                }
                // Kid k of the root is taken for page k. A page beyond the last kid, or a kid of a
                // type other than Slide, is left as the engine made it.
                if (gPageCounter < PDSTreeRootGetNumKids(s.structTreeRoot)) {
                    PDSElement kid;
                    PDSTreeRootGetKid(s.structTreeRoot, gPageCounter, &kid);
                    if (PDSElementGetType(kid) == AtomFromString("Slide")) {
                        if (IsSplitTextPathElemsEnabled()) SplitTextPathElems(s.pageContent, kid);
                        slide->CompleteEngineStructure(kid);
                    }
                }
            }
            if (options_->convertTransitions) slide->WritePageTransition();
            if (options_->convertComments) slide->WriteCommentAnnot();
            slide->FixFonts();
            slide->RestoreUngroupedTables();
        });
    } catch (const _com_error& e) {
        LogInfoLine("CScbxEngineListener::OnPage: page " + std::to_string(gPageCounter) +
                    " was left partly tagged (COM error " + std::to_string(long(e.Error())) + ").");
    } catch (...) {
        LogInfoLine("CScbxEngineListener::OnPage: page " + std::to_string(gPageCounter) + " was left partly tagged.");
    }
    // Advances after a failed page too. If page 3 threw and the counter stood still, page 4 would
    // be tagged with the data of slide 3.
    ++gPageCounter;
    return S_OK;
}

HRESULT CScbxEngineListener::GetValue(void*, void*, void*, void*, void*, void*, void*, void* value, void** out) {
    // Hands the eighth argument back unchanged; the first seven are not used, and a null out is
    // accepted.
    if (out) *out = value;
    return S_OK;
}

int CScribex::ConvertToPDF() {
    if (gProductionSteps.convertToPdf) return gProductionSteps.convertToPdf(*this);
    LogInfoLine("Scribex::ConvertToPDF: PowerPoint to PDF Conversion workflow has started.");
    int rc = 0;
    if (pptMajorVersion == 9) {
        // Set before the print-out, which adds a slide to the presentation and deletes it again. A
        // failure there ends the conversion before the options are reconciled.
        documentChanged = 1;
        if ((rc = DoPrintOutPpt9(*this)) < 0) return rc;
    }
    // Must come before the route is decided below, because TakesEmfRoute reads the options this
    // step settles.
    if ((rc = ReconcileConversionOptions()) < 0) return rc;
    if (progressDialog) {
        progressDialog->SetStatusTextById(3180, true);
        // E_ABORT is the dialog's way to report a cancel; other failures of the dialog do not stop
        // the conversion.
        if (progressDialog->Advance(-1.0f) == E_ABORT) return kScbxCancelled;
    }
    documentChanged = 1;

    if (!LoadFolioLibrary()) {
        ShowMessageBoxById(245, 3003, 0, 1, MessageOwner());
        errorShown = 1;
        LogInfoLine("Scribex::ConvertToPDF: Failed to Intialize FolioLib with error 'kScbxErrorInitialization'.");
        return kScbxErrorInitialization;
    }
    closePdDoc = &close_pd_doc;
    releaseSpaceFont = &release_space_font;
    // These calls need the loaded library, hence their place after LoadFolioLibrary. The null
    // objects give the handles a defined start, which OnPage tests before it looks for the
    // structure root.
    FolioErrorFrame([&] {
        structTreeRoot = CosNewNull();
        animationOCGs = CosNewNull();
        commentOCGs = CosNewNull();
    });

    // The route is decided here, once: an EMF request on a PowerPoint before
    // 12 is printed, and every later step (the pass before conversion, the
    // per-page pass, the save flags) sees the print route.
    bool emf = TakesEmfRoute(*this);
    if (options.conversionRoute == kRouteEmf && !emf) {
        LogInfoLine("Scribex::ConvertToPDF: PowerPoint " + std::to_string(pptMajorVersion) +
                    " cannot render through the engine; the presentation is printed.");
        options.conversionRoute = kRoutePrint;
    }
    // Only the EMF route needs the engine, so printing works without it. An engine that cannot be
    // loaded ends the conversion; there is no change to the print route at this point.
    if (emf && !LoadScbxEngine(*this)) return kScbxErrorGeneric;
    SelectTextRunBBox(pptMajorVersion);

    // The slides must be ready before either route runs, because OnPage looks them up while the
    // engine is still producing pages.
    if ((rc = CreateStructureContainer()) < 0) return rc;

    auto status_or_cancel = [&]() -> bool {
        if (progressDialog && progressDialog->SetStatusTextById(3004, true) == E_ABORT) {
            LogInfoLine("Scribex::ConvertToPDF: User has cancelled Power Point to PDF conversion workflow.");
            return false;
        }
        return true;
    };
    if (emf) {
        if (!status_or_cancel()) return kScbxCancelled;
        // Kept in one variable, so that a start call is followed by its finish call whichever code
        // CreatePDFByEMF returns.
        bool hooks = options.engineStatusHooks && !silentRequest && !noPromptCopy && StatusDialogOf(progressDialog);
        if (hooks) call_status_dialog(*this, product_server::kStatusEngineStarting);
        rc = CreatePDFByEMF();
        if (hooks) call_status_dialog(*this, product_server::kStatusEngineFinished);
    } else {
        if (!status_or_cancel()) return kScbxCancelled;
        rc = DoPrintOut(*this);
    }
    if (rc < 0) {
        LogInfoLine("Scribex::ConvertToPDF: Convert to PDF workflow has failed with return value " + rc_text(rc) +
                    " .");
        return rc;
    }
    rc = ProcessPDFFile();
    if (rc < 0)
        LogInfoLine("Scribex::ConvertToPDF: Processing of Converted PDF has Failed with return value " + rc_text(rc) +
                    " .");
    else
        LogInfoLine("Scribex::ConvertToPDF: PowerPoint to PDF Conversion workflow has completed with return value " +
                    rc_text(rc) + " .");
    return rc;
}

int CScribex::CreateStructureContainer() {
    try {
        auto* doc = new CPresentationDoc();
        // The pointer is stored in the conversion object before Init and PrepareSlides run, so an
        // exception from either does not lose the new object.
        ownedPresentationDoc = doc;
        presentationDoc = doc;
        destroyPresentationDoc = &destroy_presentation_doc;
        doc->Init(this, &options);
        return doc->PrepareSlides();
    } catch (...) {
        return kScbxErrorGeneric;
    }
}

int CScribex::CreatePDFByEMF() {
    LogInfoLine("Scribex::CreatePDFByEMF: Create PDF from EMF workflow has started.");
    auto convert = reinterpret_cast<ScbxEngineConvertDocFn>(
        gEngineModule ? GetProcAddress(gEngineModule, "ScbxEngineConvertDoc") : nullptr);
    // Reached with a null module as well, so calling this without a loaded engine fails here,
    // before a request is built.
    if (!convert) return kScbxErrorGeneric;

    EngineRequest request;
    // Zeroed first, so a field not set below reaches the engine as 0.
    std::memset(&request, 0, sizeof request);
    request.size = sizeof request;
    request.createTaggedPdf = options.createTaggedPdf;
    request.convertExternalLinks = options.convertExternalLinks;
    // The flag is 1 for pdfStandard 1 to 6 and 0 otherwise, so 7 gives 0; the exact number travels
    // separately in request.pdfStandard.
    request.pdfAStandard = options.pdfStandard >= 1 && options.pdfStandard <= 6 ? 1 : 0;
    _bstr_t jobOptions;
    try {
        if (settingsObject) product_server::GetJobOptionsText(settingsObject, jobOptions, _bstr_t(u""));
    } catch (const _com_error&) {
        jobOptions = _bstr_t();
    }
    // Points into the local jobOptions, which outlives the engine call. An empty text, which is
    // also the outcome of a failed read, goes in as null and does not stop the conversion.
    request.jobOptions = jobOptions.length() ? static_cast<const char16_t*>(jobOptions) : nullptr;
    request.pdfStandard = options.pdfStandard;
    request.slideRangeMode = options.slideRangeMode;
    VariantInit(&request.slideRanges);
    request.convertHiddenSlides = options.convertHiddenSlides;
    // The request holds its own reference on the ranges for the run.
    _variant_t ranges;
    // Other modes leave slideRanges empty. In mode 3 a failure to read the ranges fails the
    // conversion, as the engine would otherwise run without the slides that were asked for.
    if (options.slideRangeMode == 3) {
        try {
            PowerPoint::PrintRangesPtr printRanges = presentation->GetPrintOptions()->GetRanges();
            ranges = _variant_t(static_cast<IUnknown*>(printRanges.GetInterfacePtr()), true);
            request.slideRanges = ranges;  // a bitwise view; `ranges` keeps the reference
        } catch (const _com_error&) {
            return kScbxErrorGeneric;
        }
    }

    CScbxEngineListener listener(this, &options);
    gPageCounter = 0;
    LogInfoLine("Scribex::CreatePDFByEMF: ScbxEngine workflow has started to create PDF from EMF.");
    EngineResult result;
    std::memset(&result, 0, sizeof result);
    result.size = sizeof result;
    VariantInit(&result.reserved24);
    PDDoc document = nullptr;
    int r = convert(kEngineConvertKind, &request, listener.Context(), &document, &result);
    // VariantInit only blanks the copy. VariantClear would release a reference that still belongs
    // to `ranges`, and that object would then release it a second time.
    VariantInit(&request.slideRanges);  // the view goes before `ranges` releases

    int rc = kScbxErrorGeneric;
    // Both are needed: a done code without a document falls through to the generic error.
    if (r == kEngineDone && document) {
        engineSaveFlags = result.saveFlags;
        engineSaveFlags2 = result.saveFlags2;
        pdfVersionMajor = result.versionMajor;
        pdfVersionMinor = result.versionMinor;
        pdDoc = document;
        rc = 0;
    } else {
        // A document the engine handed back with a failure is still ours to close.
        if (document) {
            pdDoc = document;
            close_document(*this);
        } else {
            pdDoc = nullptr;
        }
        if (r == kEngineCancelled) {
            LogInfoLine("Scribex::CreatePDFByEMF: User has cancelled Power Point to PDF conversion workflow.");
            rc = kScbxCancelled;
        }
    }
    LogInfoLine("Scribex::CreatePDFByEMF: Create PDF from EMF workflow has Completed with return value " + rc_text(rc) +
                " .");
    return rc;
}

int CScribex::ProcessPDFFile() {
    LogInfoLine("Scribex::ProcessPDFFile: Processing of Converted PDF has Started.");
    int rc = 0;
    bool emf = options.conversionRoute == kRouteEmf;
    try {
        // The EMF route arrives with pdDoc already set by CreatePDFByEMF; after printing it is
        // null and the printed file is opened here.
        if (!pdDoc) {
            PdfDocumentState state = document_state_of(*this);
            rc = OpenPdfDocument(outputName, &pdDoc, &state);
            // Taken back whatever the open returned, so an errorShown set there is not lost.
            take_back(*this, state);
        }
        if (pdDoc) {
            FolioErrorFrame([&] { cosDoc = PDDocGetCosDoc(pdDoc); });
            // Pages of the EMF route were already tagged one by one in OnPage, so this pass is for
            // the print route alone.
            if (!emf && ownedPresentationDoc) rc = ownedPresentationDoc->ProcessPages();
            if (options.strictStructure && spaceFont) FolioErrorFrame([&] { PDEFontEmbedNow(spaceFont, cosDoc); });
            // A PDF that claims PDF/X or PDF/A-1 must not keep transparency:
            // a flattening that failed (or stopped) fails the conversion and
            // nothing is saved.
            if (emf && NeedsTransparencyFlattening(options) && rc >= 0) {
                ImageSettings settings;
                read_image_settings(*this, settings);
                const int32_t flattened = FlattenTransparency(pdDoc, &settings);
                // Only -1 and 2 count as failure; with another result the document goes on to the
                // save.
                if (flattened == -1 || flattened == 2) {
                    LogInfoLine("Scribex::ProcessPDFFile: Transparency flattening has failed with return value " +
                                rc_text(flattened) + " .");
                    rc = kScbxErrorGeneric;
                }
            }
            if (rc >= 0 && presentationDoc) rc = presentationDoc->PostProcessDocument();
            if (rc >= 0) {
                // Built afresh rather than reused from the open, so a version or flag changed
                // since then reaches the save.
                PdfDocumentState state = document_state_of(*this);
                PdfSaveOptions save;
                save.conversionRoute = options.conversionRoute;
                save.extraSaveFlag = options.extraSaveFlag != 0;
                save.saveMode = options.saveMode;
                // The save asks its questions through this callback, so its boxes follow the same
                // silent rules and owner window as the other boxes of the conversion.
                rc = SavePdfDocument(pdDoc, &state, &save, [this](int text, int caption, unsigned flags, int silent) {
                    return ShowMessageBoxById(text, caption, flags, silent, MessageOwner());
                });
                take_back(*this, state);
            }
        }
    } catch (...) {
        rc = kScbxErrorGeneric;
    }
    if (pdDoc) {
        // The count must be read while the document is open. This block stands after the try, so a
        // failed step does not leave the document open.
        FolioErrorFrame([&] { pageCount = PDDocGetNumPages(pdDoc); });
        close_document(*this);
    }
    LogInfoLine("Scribex::ProcessPDFFile: Processing of Converted PDF has Completed with return value " + rc_text(rc) +
                " .");
    return rc;
}
