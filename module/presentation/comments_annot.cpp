// The comments annotation of a slide: one Text annotation (ISO 32000
// 12.5.6.4) in the page's top-left corner holding the slide's notes.
//
//   << /Type /Annot /Subtype /Text /Rect [...] /Contents (notes, UTF-16BE)
//      /C [1 0.5 0]                 not under PDF/A
//      /CA 0.5                      1.0 under PDF/A
//      /Name /Comment /T (599) /Subj (600)
//      /F 28                        under PDF/A: Print NoZoom NoRotate
//      /AP << /N form >>            PDF/A-2 and PDF/A-3 (ISO 19005-2 6.3.3
//                                   asks every annotation for an appearance)
//      /OC group >>                 with optional content: the comments group
//
// The annotation goes first in the page's /Annots.
#include <cstdlib>
#include <string>

#include "pdf/appearance_content_builder.h"
#include "pdf/cos_form_helpers.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_cos_entries.h"
#include "pdf/pdf_text.h"
#include "pdf/slide_page_map.h"
#include "presentation/marker_lines.h"
#include "presentation/slide.h"
#include "support/product_strings.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int kStringAuthor = 599;
constexpr int kStringSubject = 600;

constexpr uint32_t kPdfAFlagsSet = 0x1C;    // Print, NoZoom, NoRotate
constexpr uint32_t kPdfAFlagsClear = 0x23;  // Invisible, Hidden, NoView

// A sheet of paper with four lines of text, 18 x 20 points: the note icon
// drawn as the annotation's appearance where PDF/A needs one.
const std::string& NoteIconContent() {
    static const std::string content = [] {
        const char* ops[] = {
            "1 1 0 rg",
            "0 G",
            "0 i",
            "0.61 w",
            "4 M",
            "0 j",
            "0 J",
            "[]0 d",
            "q",
            "1 0 0 1 16.959 1.3672 cm",
            "0 0 m",
            "0 -0.434 -0.352 -0.785 -0.784 -0.785 c",
            "-14.911 -0.785 l",
            "-15.345 -0.785 -15.696 -0.434 -15.696 0 c",
            "-15.696 17.266 l",
            "-15.696 17.699 -15.345 18.051 -14.911 18.051 c",
            "-0.784 18.051 l",
            "-0.352 18.051 0 17.699 0 17.266 c",
            "h",
            "b",
            "Q",
        };
        const char* lines[][2] = {
            {"4.4023", "13.9243"}, {"4.4019", "11.2207"}, {"4.4023", "8.5176"}, {"4.4023", "5.8135"}};
        std::string text = " ";
        for (const char* op : ops) text += std::string(op) + " \n";
        for (const auto& at : lines) {
            text += "q \n";
            text += std::string("1 0 0 1 ") + at[0] + " " + at[1] + " cm \n";
            text += "0 0 m \n9.418 0 l \nS \nQ \n";
        }
        return text;
    }();
    return content;
}

CosObj NewPdfTextString(CosDoc doc, const _bstr_t& text) {
    int64_t length = 0;
    char* bytes = BstrToPdfText(text, &length);
    if (!bytes) RaiseFolioError(kFolioErrNoMemory);
    CosObj value{};
    const FolioError error = FolioErrorFrame([&] { value = CosNewString(doc, false, bytes, length); });
    std::free(bytes);
    if (error) RaiseFolioError(error);
    return value;
}

void PutFixedArray3(CosObj dict, const char* key, float a, float b, float c, CosDoc doc) {
    CosObj array = CosNewArray(doc, false, 3);
    const float values[] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, FloatToFixed(values[i])));
    CosDictPut(dict, AtomFromString(key), array);
}

void PutNoteIconAppearance(CosObj annotDict, CosDoc doc) {
    const std::string& content = NoteIconContent();
    CosObj resources{};
    CosObj stream = CreateFormStream(doc, content.data(), int32_t(content.size()), nullptr, &resources, true);
    if (CosObjGetType(stream) == kCosNull) RaiseFolioError(kFolioErrGeneral);
    const FixedRect box{0, FloatToFixed(20.0f), FloatToFixed(18.0f), 0};
    CosObj form = MakeFormXObject(stream, nullptr, &box, true);
    CosObj wrapped = WrapFormWithOpacity(form, FloatToFixed(0.3f), AtomFromString("Normal"));
    if (CosObjGetType(wrapped) == kCosNull) RaiseFolioError(kFolioErrGeneral);
    CosObj appearance = GetOrCreateSubDict(annotDict, AtomFromString("AP"), false);
    CosDictPut(appearance, AtomFromString("N"), wrapped);
}

}  // namespace

int CSlide::WriteCommentAnnot() {
    _bstr_t notes = GetCommentsText();
    if (notes.length() == 0) return 0;
    CScribex* run = owner ? owner : gScribex;
    ConversionOptions* options = settings ? settings : gScribexOptions;
    if (!run || !options || !page) return kScbxErrorBadInput;

    // The product's texts are asked for before anything is made: without
    // its strings object this raises E_POINTER to the caller.
    _bstr_t author, subject;
    GetLocalizedString(run->stringsObject, author, kStringAuthor);
    GetLocalizedString(run->stringsObject, subject, kStringSubject);

    char* text = nullptr;
    const int64_t textLength = WideToPdfText(static_cast<const char16_t*>(notes), &text);
    if (!text) return kScbxErrorGeneric;

    const bool pdfA = options->strictStructure != 0;
    const int32_t standard = options->pdfStandard;
    const bool withAppearance = pdfA && standard >= 3 && standard <= 6;
    const bool withGroup = options->useOptionalContent != 0;
    const FolioError error = FolioErrorFrame([&] {
        const SlidePageMapping mapping = CurrentSlidePageMapping(run);
        const SlideRect corner{1.0f, 1.0f, 20.0f, 20.0f};
        FixedRect rect{};
        SlideRectToPageRect(&corner, &rect, &mapping);

        PDAnnot annot = PDPageCreateAnnot(page, AtomFromString("Text"), &rect);
        CosObj dict = PDAnnotGetCosObj(annot);
        CosDoc doc = CosObjGetDoc(dict);
        CosDictPut(dict, AtomFromString("Contents"), CosNewString(doc, false, text, textLength));
        if (!pdfA) PutFixedArray3(dict, "C", 1.0f, 0.5f, 0.0f, doc);
        CosDictPut(dict, AtomFromString("CA"), CosNewFixed(doc, false, FloatToFixed(pdfA ? 1.0f : 0.5f)));
        CosDictPut(dict, AtomFromString("Name"), CosNewName(doc, false, AtomFromString("Comment")));
        CosDictPut(dict, AtomFromString("T"), NewPdfTextString(doc, author));
        CosDictPut(dict, AtomFromString("Subj"), NewPdfTextString(doc, subject));
        PDPageAddAnnot(page, FOLIO_BEFORE_FIRST, annot);

        if (pdfA) {
            SetAnnotFlags(annot, kPdfAFlagsSet, kPdfAFlagsClear);
            if (withAppearance) PutNoteIconAppearance(dict, doc);
        }
        if (withGroup) {
            if (CosObjGetType(run->commentOCGs) == kCosNull) {
                LSText name = LSTextFromWide(subject.length() ? static_cast<const char16_t*>(subject) : u"");
                PDOCG group{};
                const FolioError made = FolioErrorFrame([&] { group = PDOCGCreate(PDPageGetDoc(page), name); });
                LSTextDestroy(name);
                if (made) RaiseFolioError(made);
                run->commentOCGs = PDOCGGetCosObj(group);
            }
            CosDictPut(dict, AtomFromString("OC"), run->commentOCGs);
        }
    });
    std::free(text);
    return error ? -11 : 0;
}
