// The presentation document: the structure container of one conversion and
// its pass before the page content exists (slide list, comments question,
// shapes and markers of every slide, the blank helper slide of the print
// route) and the per-page pass over the printed PDF.
#include "presentation/presentation_doc.h"

#include <string>

#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "presentation/marker_lines.h"
#include "presentation/ole_attachments.h"
#include "presentation/shape_container.h"
#include "presentation/slide.h"
#include "support/bstr_text.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/localized_format.h"
#include "support/message_boxes.h"
#include "support/module_log.h"
#include "support/product_server.h"
#include "support/product_strings.h"
#include "support/progress_dialog.h"
#include "support/scope_guards.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// The settings object's "do not ask again" answer of the comments question.
constexpr DISPID kSettingsCommentsDontAsk = 110;

constexpr int kStatusPrepareSlide = 491;
constexpr int kStatusProcessPage = 492;
constexpr int kTextConvertComments = 650;
constexpr int kCaptionProduct = 3003;

// The status line of one slide: the localized text with its number filled
// in, cut to what the dialog's buffer of `capacity` characters held.
_bstr_t slide_status(const _bstr_t& format, int number, size_t capacity) {
    std::u16string text = FillLocalizedString(TextOf(format), {number});
    if (text.size() >= capacity) text.resize(capacity - 1);
    return _bstr_t(text.c_str());
}

HRESULT set_status(CScribex* owner, const _bstr_t& text) {
    if (!owner->progressDialog) return S_OK;
    return owner->progressDialog->SetStatusText(text, true);
}

HRESULT advance(CScribex* owner) {
    if (!owner->progressDialog) return S_OK;
    return owner->progressDialog->Advance(-1.0f);
}

PowerPoint::_Presentation* presentation_of(CScribex* owner) {
    if (!owner || !owner->presentation) _com_issue_error(E_POINTER);
    return owner->presentation;
}

// Takes the blank helper slide out of the presentation again and lets the
// conversion object forget it, so no later selection reaches a deleted
// slide. Failures are logged: the pass's own result stands.
void delete_helper_slide(CScribex* owner) {
    if (!owner->helperSlide) return;
    PowerPoint::_Slide* helper = owner->helperSlide;
    owner->helperSlide = nullptr;
    HRESULT hr = helper->raw_Delete();
    if (FAILED(hr))
        LogInfoLine("CPresentationDoc::PrepareSlides: the helper slide could not be deleted (" +
                    std::to_string(long(hr)) + ").");
    helper->Release();
}

}  // namespace

CPresentationDoc::CPresentationDoc() = default;

CPresentationDoc::~CPresentationDoc() {
    // Saved copies of embedded objects are the conversion's own temporary
    // files, whatever road it ended by.
    RemoveSavedOleCopies(attachments);
    for (CSlide* slide : slides) delete slide;
    slides.clear();
}

int CPresentationDoc::Init(CScribex* owner_, ConversionOptions* options_) {
    owner = owner_;
    options = options_;
    ReadHyperlinkBase();
    return 0;
}

int CPresentationDoc::ReadHyperlinkBase() {
    try {
        IDispatchPtr properties = presentation_of(owner)->GetBuiltInDocumentProperties();
        _variant_t item;
        _com_util::CheckError(GetPropertyByName(properties, u"Item", &item, {_variant_t(_bstr_t(u"Hyperlink Base"))}));
        if (item.vt != VT_DISPATCH || !item.pdispVal) _com_issue_error(E_POINTER);
        _variant_t value;
        _com_util::CheckError(GetPropertyByName(item.pdispVal, u"Value", &value));
        _bstr_t text(value);
        if (text.length()) options->hyperlinkBase = text;
        return 0;
    } catch (...) {
        return kScbxErrorGeneric;
    }
}

int CPresentationDoc::PrepareSlides() {
    int rc = BuildSlideList();
    if (rc < 0) return rc;
    if (slides.empty()) return kScbxErrorGeneric;
    AskConvertComments();
    if (!options->slidesOutput) return rc;

    PowerPoint::SlidesPtr collection = presentation_of(owner)->GetSlides();
    long count = collection->GetCount();
    bool printRoute = options->conversionRoute != kRouteEmf;

    // The helper slide goes again on every road out of the pass: a cancel
    // or a failing slide must not leave a blank slide in the user's deck.
    CGuardImpl1<void (*)(CScribex*), CScribex*> helperGuard(&delete_helper_slide, owner);
    if (printRoute) {
        PowerPoint::_SlidePtr helper = collection->Add(count + 1, PowerPoint::ppLayoutBlank);
        if (owner->helperSlide) owner->helperSlide->Release();
        owner->helperSlide = helper.Detach();
        PowerPoint::DocumentWindow* window = nullptr;
        if (owner->application && SUCCEEDED(owner->application->get_ActiveWindow(&window))) {
            PowerPoint::DocumentWindowPtr active(window, false);
            active->PutViewType(PowerPoint::ppViewSlide);
        }
    }

    _bstr_t format;
    GetLocalizedString(owner->stringsObject, format, kStatusPrepareSlide);

    if (options->collectEffectShapes)
        for (CSlide* slide : slides) slide->CollectEffectShapes();

    rc = 0;
    for (size_t i = 0; i < slides.size(); ++i) {
        if (set_status(owner, slide_status(format, int(i + 1), 256)) == E_ABORT) return kScbxCancelled;
        rc = slides[i]->CollectShapes();
        if (rc < 0) return rc;
        if (options->createTaggedPdf) {
            rc = slides[i]->AddMasterMarker();
            if (rc < 0) return rc;
        }
        if (advance(owner) == E_ABORT) return kScbxCancelled;
    }

    if (options->addFullSlideLine && owner->fullSlideLineDone == 0) AddFullSlideLine();

    if (printRoute) {
        helperGuard.armed = 0;
        PowerPoint::_Slide* helper = owner->helperSlide;
        owner->helperSlide = nullptr;
        PowerPoint::_SlidePtr deleted(helper, false);
        deleted->Delete();
    }
    return rc;
}

int CPresentationDoc::PrepareDocumentRoot() {
    FolioError error = FolioErrorFrame([&] {
        owner->cosDoc = PDDocGetCosDoc(owner->pdDoc);
        if (!options->createTaggedPdf) return;
        PDSTreeRoot root{};
        if (!PDDocGetStructTreeRoot(owner->pdDoc, &root)) PDDocCreateStructTreeRoot(owner->pdDoc, &root);
        owner->structTreeRoot = root;
    });
    if (error) {
        LogInfoLine("CPresentationDoc::PrepareDocumentRoot: the library raised " + std::to_string(error) + " .");
        return kScbxErrorGeneric;
    }
    return 0;
}

int CPresentationDoc::ProcessPages() {
    int rc = PrepareDocumentRoot();
    if (rc < 0) return rc;
    if (!options->slidesOutput) return 1;

    _bstr_t format;
    GetLocalizedString(owner->stringsObject, format, kStatusProcessPage);
    rc = 0;
    for (size_t i = 0; i < slides.size(); ++i) {
        CSlide* slide = slides[i];
        if (set_status(owner, slide_status(format, int(i + 1), 255)) == E_ABORT) return kScbxCancelled;
        int r = slide->ProcessPdfPage();
        if (r < 0) return r;
        rc = slide->WriteSlide();
        slide->RestoreUngroupedTables();
        if (rc < 0) return rc;
        if (options->convertTransitions) slide->WritePageTransition();
        if (options->convertComments) slide->WriteCommentAnnot();
        slide->FixFonts();
        slide->ReleasePage();
        if (advance(owner) == E_ABORT) return kScbxCancelled;
    }
    return rc;
}

int CPresentationDoc::AskConvertComments() {
    if (!options->slidesOutput) {
        options->convertComments = 0;
        return 0;
    }
    if (options->noPrompt) return 1;
    try {
        if (product_server::GetSettingFlag(owner->settingsObject, kSettingsCommentsDontAsk)) return 1;
        if (!HasComments()) return 0;

        CLSID clsid{};
        if (FAILED(CLSIDFromProgID(product_server::kYesNoDontAskProgId, &clsid))) return kScbxErrorInitialization;
        IDispatch* raw = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, product_server::kClassContext, product_server::kIidYesNoDontAsk,
                                    reinterpret_cast<void**>(&raw))) ||
            !raw)
            return -1;
        IDispatchPtr dialog(raw, false);

        _bstr_t text;
        _bstr_t caption;
        GetLocalizedString(owner->stringsObject, text, kTextConvertComments);
        GetLocalizedString(owner->stringsObject, caption, kCaptionProduct);
        int dontAsk = 0;
        int answer = ShowYesNoDontAskDialog(dialog, owner->hwnd, text, caption, 0, MB_YESNO, 32514, &dontAsk);
        options->convertComments = answer == IDYES ? 1 : 0;
        if (dontAsk) product_server::PutSettingFlag(owner->settingsObject, kSettingsCommentsDontAsk, true);
        return 0;
    } catch (const _com_error& e) {
        LogInfoLine("CPresentationDoc::AskConvertComments: the question failed (" + std::to_string(long(e.Error())) +
                    ").");
        return kScbxErrorGeneric;
    }
}

bool CPresentationDoc::HasComments() {
    try {
        for (CSlide* slide : slides)
            if (slide->GetCommentsText().length()) return true;
    } catch (...) {
    }
    return false;
}

int CPresentationDoc::AddFullSlideLine() {
    if (slides.empty()) return 0;
    PowerPoint::Shapes* raw = nullptr;
    slides.front()->GetShapes(&raw, true);
    PowerPoint::ShapesPtr shapes(raw, false);
    PowerPoint::ShapePtr line = shapes->AddLine(0, 0, owner->slideWidth, owner->slideHeight);
    line->ZOrder(Office::msoBringToFront);
    SetUpMarkerLine(line, kMarkerFullSlideLine);
    return 0;
}

int CPresentationDoc::SelectSlideForCopy(CShapeContainer* container, bool useHelperSlide, int) {
    if (useHelperSlide) {
        if (!owner->helperSlide) _com_issue_error(E_POINTER);
        if (SUCCEEDED(owner->helperSlide->raw_Select())) lastSelectedSlide = nullptr;
        return 0;
    }
    if (container == lastSelectedSlide) return 1;
    if (!container) _com_issue_error(E_POINTER);
    IDispatch* raw = nullptr;
    container->GetPptObject(&raw);
    IDispatchPtr object(raw, false);
    if (!object) _com_issue_error(E_POINTER);
    _variant_t ignored;
    if (SUCCEEDED(InvokeMethodByName(object, u"Select", &ignored))) lastSelectedSlide = container;
    return 0;
}

CSlide* CPresentationDoc::SlideAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= slides.size()) return nullptr;
    return slides[static_cast<size_t>(index)];
}
