// The per-document pass: what belongs to the PDF as a whole once every page
// carries its content, structure and annotations.
//
//   Catalog
//     /StructTreeRoot << /K [ Document << /K [Slide Slide ...] >> ]
//                        /RoleMap << /Slide /Sect /Group /Div /TextBox /Art /Shape /Figure >> >>
//     /MarkInfo << /Marked true [/LetterspaceFlags 0] >>
//     /PieceInfo << /MarkedPDF << /LastModified (D:...) >> >>  /LastModified (D:...)
//     /PageLayout /SinglePage
//     /OCProperties << /D << /Order [background ... comments] >> >>
//     /Metadata  the XMP: PDF/A and PDF/UA identification, the document
//                information repeated where the PDF claims either
//     and what PDF/UA asks of the document and its annotations, where the
//     PDF claims it (pdf_ua_entries.cpp)
#include "presentation/presentation_doc.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "folio/folio.h"
#include "pdf/document_security.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_document_io.h"
#include "presentation/tagged_pdf_corrections.h"
#include "support/conversion_route.h"
#include "support/feature_state.h"
#include "support/module_log.h"
#include "support/progress_dialog.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int kStatusBookmarks = 186;
constexpr int kStatusAttachSource = 169;
// Versions up to 14 attach the source also when it came from a web address.
constexpr int kLastVersionAttachingWebSource = 14;

HRESULT status_by_id(CScribex* owner, int id) {
    if (!owner->progressDialog) return S_OK;
    return owner->progressDialog->SetStatusTextById(id, true);
}

FolioAtom atom(const char* name) { return AtomFromString(name); }

CosObj pdf_string(CosDoc cos, const std::string& text) {
    return CosNewString(cos, false, text.data(), int64_t(text.size()));
}

void log_library_error(const char* step, FolioError error) {
    LogInfoLine(std::string("CPresentationDoc::") + step + ": the library raised " + std::to_string(error) + " .");
}

}  // namespace

int CPresentationDoc::PostProcessDocument() {
    bool printRoute = options->conversionRoute != kRouteEmf;
    if (options->createTaggedPdf && printRoute) {
        WriteRoleMap();
        WriteMarkInfo();
    }
    int result = WriteStructureRoot();
    if (options->createBookmarks) {
        if (status_by_id(owner, kStatusBookmarks) == E_ABORT) return kScbxCancelled;
        if (WriteBookmarks() < 0) return kScbxErrorGeneric;
    }
    // A cancel here skips only the properties: the pass goes on.
    WriteDocumentInfo();
    WritePdfaIdentification();
    FolioError error = FolioErrorFrame(
        [&] { AddPdfUaIdentification(owner->pdDoc, options->pdfUaIdentification != 0); });
    if (error) log_library_error("PostProcessDocument", error);
    if (options->attachSourceFile) {
        if (status_by_id(owner, kStatusAttachSource) == E_ABORT) return kScbxCancelled;
        if (owner->pptMajorVersion <= kLastVersionAttachingWebSource || !owner->attachGate) AttachSourcePresentation();
    }
    if (options->attachmentsAsAnnotations) WriteFileAttachments();
    if (options->attachJobOptions) AttachExtraFile();
    if (options->applySecurity) {
        try {
            ApplySecuritySettings(owner->pdDoc, owner->settingsObject);
        } catch (...) {
            LogInfoLine("CPresentationDoc::PostProcessDocument: the security settings could not be applied.");
        }
    }
    WritePageLayout();
    WriteLanguage();
    if (options->createTaggedPdf) AddGroupToOCOrder(owner->backgroundOCG, 0);
    if (options->convertComments) AddGroupToOCOrder(owner->commentOCGs, -1);
    WriteXmpDocumentInfo();
    WritePdfUaEntries();
    InsertXmpExtension();
    return result;
}

int CPresentationDoc::WriteRoleMap() {
    bool hasRoot = true;
    FolioError error = FolioErrorFrame([&] {
        PDSTreeRoot root{};
        hasRoot = PDDocGetStructTreeRoot(owner->pdDoc, &root);
        if (!hasRoot) return;
        PDSRoleMap map{};
        if (!PDSTreeRootGetRoleMap(root, &map)) PDSTreeRootCreateRoleMap(root, &map);
        static constexpr std::pair<const char*, const char*> kRoles[] = {
            {"Slide", "Sect"}, {"Group", "Div"}, {"TextBox", "Art"}, {"Shape", "Figure"}};
        for (const auto& [type, role] : kRoles) PDSRoleMapMap(map, atom(type), atom(role));
    });
    if (error) {
        log_library_error("WriteRoleMap", error);
        return kScbxErrorGeneric;
    }
    return hasRoot ? 0 : -13;
}

int CPresentationDoc::WriteMarkInfo() {
    if (!options->createTaggedPdf) return 1;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::snprintf(date, sizeof date, "D:%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    FolioError error = FolioErrorFrame([&] {
        CosDoc cos = PDDocGetCosDoc(owner->pdDoc);
        CosObj catalog = CosDocGetRoot(cos);
        CosObj marked = CosNewDict(cos, false, 1);
        CosDictPut(marked, atom("LastModified"), pdf_string(cos, date));
        CosObj pieceInfo = CosNewDict(cos, false, 1);
        CosDictPut(pieceInfo, atom("MarkedPDF"), marked);
        CosDictPut(catalog, atom("PieceInfo"), pieceInfo);
        CosDictPut(catalog, atom("LastModified"), pdf_string(cos, date));
        CosObj markInfo = CosNewDict(cos, false, 2);
        CosDictPut(markInfo, atom("Marked"), CosNewBoolean(cos, false, true));
        if (!options->strictStructure) CosDictPut(markInfo, atom("LetterspaceFlags"), CosNewInteger(cos, false, 0));
        CosDictPut(catalog, atom("MarkInfo"), markInfo);
    });
    if (error) {
        log_library_error("WriteMarkInfo", error);
        return kScbxErrorGeneric;
    }
    return 0;
}

int CPresentationDoc::WriteStructureRoot() {
    PDSTreeRoot root = owner->structTreeRoot;
    if (CosObjGetType(root) == kCosNull) return 0;
    FolioError error = FolioErrorFrame([&] {
        std::vector<PDSElement> kids;
        int32_t count = PDSTreeRootGetNumKids(root);
        for (int32_t i = 0; i < count; ++i) {
            PDSElement kid{};
            PDSTreeRootGetKid(root, i, &kid);
            if (CosObjGetType(kid) != kCosDict) continue;
            FolioAtom type = PDSElementGetType(kid);
            if (type == FOLIO_NULL_ATOM) continue;
            kids.push_back(kid);
            if (type != atom("Slide")) continue;
            int32_t slideKids = PDSElementGetNumKids(kid);
            for (int32_t j = 0; j < slideKids; ++j) {
                CosObj group{};
                if (PDSElementGetKid(kid, j, &group, nullptr, nullptr) != atom("StructElem")) continue;
                if (CosObjGetType(group) == kCosNull || PDSElementGetType(group) != atom("Group")) continue;
                if (IsGroupImagesTagCorrectionEnabled()) CorrectGroupImageTags(owner->pdDoc, group, nullptr, 3);
            }
        }
        PDSElement document{};
        PDSElementCreate(owner->pdDoc, &document);
        PDSElementSetType(document, atom("Document"));
        for (PDSElement kid : kids) {
            PDSTreeRootRemoveKid(root, kid);
            PDSElementInsertKid(document, FOLIO_AFTER_LAST, kid);
        }
        if (CosObjGetType(document) != kCosNull) PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, document);
    });
    if (error) {
        log_library_error("WriteStructureRoot", error);
        return kScbxErrorGeneric;
    }
    return 0;
}

int CPresentationDoc::WritePageLayout() {
    FolioError error = FolioErrorFrame([&] {
        CosDoc cos = PDDocGetCosDoc(owner->pdDoc);
        CosDictPut(CosDocGetRoot(cos), atom("PageLayout"), CosNewName(cos, false, atom("SinglePage")));
    });
    if (error) {
        log_library_error("WritePageLayout", error);
        return kScbxErrorGeneric;
    }
    return 0;
}

int CPresentationDoc::AddGroupToOCOrder(CosObj group, int position) {
    if (!options->useOptionalContent || CosObjGetType(group) == kCosNull) return 1;
    int rc = 0;
    FolioError error = FolioErrorFrame([&] {
        CosDoc cos = PDDocGetCosDoc(owner->pdDoc);
        CosObj properties = CosDictGet(CosDocGetRoot(cos), atom("OCProperties"));
        if (CosObjGetType(properties) != kCosDict) {
            rc = -11;
            return;
        }
        CosObj config = CosDictGet(properties, atom("D"));
        if (CosObjGetType(config) != kCosDict) {
            rc = -11;
            return;
        }
        CosObj order = CosDictGet(config, atom("Order"));
        if (CosObjGetType(order) != kCosArray) {
            order = CosNewArray(cos, false, 1);
            CosDictPut(config, atom("Order"), order);
            // A direct array is stored by value: go on with the stored one.
            order = CosDictGet(config, atom("Order"));
        }
        // The library may have listed the group when it made it; it goes
        // where it is asked for, once (a viewer would show it twice).
        for (int32_t i = CosArrayLength(order); i-- > 0;)
            if (CosObjEqual(CosArrayGet(order, i), group)) CosArrayRemoveNth(order, i);
        // The array's insertion appends at any position past its end.
        int32_t at = position == -1 ? CosArrayLength(order) + 1 : position;
        CosArrayInsert(order, at, group);
    });
    if (error) {
        log_library_error("AddGroupToOCOrder", error);
        return kScbxErrorGeneric;
    }
    return rc;
}
