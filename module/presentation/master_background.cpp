// Master content as Background artifacts (ISO 32000 14.8.2.2): everything a
// page shows from its master goes into one artifact per page, attached to
// all four edges, so that assistive technology passes over it.
//
//   /Artifact << /Type /Background /BBox [l b r t] /Attached [/Top /Bottom /Left /Right] >> BDC
//     /OC /MC0 BDC          with optional content: the background group
//       ... the master's elements, in printed order ...
//     EMC
//   EMC
//
//   background group << /Type /OCG /Name (3451) /Usage << /PageElement << /Subtype /BG >> >> >>
//
// On the print route the artifact goes at the end of the content built so far
// (the master prints first); on the EMF route the engine has tagged the
// master content as ordinary content, so its structure goes and its
// content moves into an artifact at the head of the page.
#include <algorithm>
#include <initializer_list>

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/marker_lines.h"
#include "presentation/master.h"
#include "support/conversion_route.h"
#include "support/product_strings.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int kStringBackgroundGroup = 3451;

CosObj NewNameArray(CosDoc doc, std::initializer_list<const char*> names) {
    CosObj array = CosNewArray(doc, false, int32_t(names.size()));
    int32_t i = 0;
    for (const char* name : names) CosArrayPut(array, i++, CosNewName(doc, false, AtomFromString(name)));
    return array;
}

bool IsUsableBox(const FixedRect& box) {
    return !IsEmptyFixedRect(box) && box.right > box.left && box.top > box.bottom;
}

// The box the artifact covers: the page box chosen for the conversion (the
// slide's area, which the crop box is set to), else the page's media box.
FixedRect ArtifactBox(const CScribex& run) {
    if (IsUsableBox(run.slideBox)) return run.slideBox;
    if (IsUsableBox(run.pageBox) || !run.currentPage) return run.pageBox;
    FixedRect media{};
    PDPageGetMediaBox(run.currentPage, &media);
    return media;
}

CosObj ArtifactProperties(const CScribex& run, CosDoc doc) {
    CosObj dict = CosNewDict(doc, false, 3);
    CosDictPut(dict, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("Background")));
    const FixedRect box = ArtifactBox(run);
    CosObj bbox = CosNewArray(doc, false, 4);
    const Fixed values[] = {box.left, box.bottom, box.right, box.top};
    for (int32_t i = 0; i < 4; ++i) CosArrayPut(bbox, i, CosNewFixed(doc, false, values[i]));
    CosDictPut(dict, AtomFromString("BBox"), bbox);
    CosDictPut(dict, AtomFromString("Attached"), NewNameArray(doc, {"Top", "Bottom", "Left", "Right"}));
    return dict;
}

CosDoc CosDocOf(const CScribex& run) {
    if (run.cosDoc) return run.cosDoc;
    if (run.pdDoc) return PDDocGetCosDoc(run.pdDoc);
    return CosObjGetDoc(PDPageGetCosObj(run.currentPage));
}

PDDoc PDDocOf(const CScribex& run) { return run.pdDoc ? run.pdDoc : PDPageGetDoc(run.currentPage); }

// A kid of the slide element taken out of the tree, with its own kids.
void RemoveSlideKid(PDSElement slideElement, FolioAtom kind, CosObj kid, PDEContainer container, CosObj page) {
    if (kind == AtomFromString("StructElem")) {
        RemoveAllStructKids(kid);
        PDSElementRemoveKid(slideElement, kid);
    } else if (kind == AtomFromString("MC")) {
        PDSElementRemoveMCKid(slideElement, page, container);
    } else {
        PDSElementRemoveOBJRKid(slideElement, page, kid);
    }
}

}  // namespace

int CMaster::EmitElement(PDEElement element) {
    if (!settings || !settings->createTaggedPdf) return CShapeContainer::EmitElement(element);
    EmitBackgroundArtifact(element);
    return 0;
}

int CMaster::CopySourceElements(int first, int last) {
    if (!settings || !settings->createTaggedPdf) return CShapeContainer::CopySourceElements(first, last);
    if (!owner || !owner->pageContent) return 0;
    FolioErrorFrame([&] {
        const int32_t count = PDEContentGetNumElems(owner->pageContent);
        for (int32_t i = std::max(first, 0); i <= last && i < count; ++i)
            EmitBackgroundArtifact(PDEContentGetElem(owner->pageContent, i));
    });
    return 0;
}

int CMaster::EmitBackgroundArtifact(PDEElement element) {
    if (!owner || !settings || !element) return kScbxErrorBadInput;
    CScribex& run = *owner;
    const bool engineRoute = settings->conversionRoute == kRouteEmf;
    PDEContent target = engineRoute ? run.pageContent : run.newContent;
    if (!run.backgroundArtifact && !target) return kScbxErrorBadInput;
    // The group's name comes from the product's strings outside any frame,
    // so a missing strings object reaches the caller as its E_POINTER.
    CosObj group{};
    if (!run.backgroundArtifact && settings->useOptionalContent && CreateBackgroundOCG(&group) < 0)
        return kScbxErrorGeneric;

    const FolioError error = FolioErrorFrame([&] {
        if (!run.backgroundArtifact) {
            CosObj properties = ArtifactProperties(run, CosDocOf(run));
            PDEContainer artifact = PDEContainerCreate(AtomFromString("Artifact"), &properties, true);
            PDEContent inner = PDEContentCreate();
            PDEContainerSetContent(artifact, inner);
            PDERelease(inner);
            PDEContent holder = PDEContainerGetContent(artifact);
            if (settings->useOptionalContent) {
                PDEContainer oc = PDEContainerCreate(AtomFromString("OC"), &group, false);
                PDEContentAddElem(holder, FOLIO_AFTER_LAST, oc);
                holder = PDEContainerGetContent(oc);
                PDERelease(oc);
            }
            PDEContentAddElem(target, engineRoute ? FOLIO_BEFORE_FIRST : FOLIO_AFTER_LAST, artifact);
            PDERelease(artifact);
            if (engineRoute && run.pageContent == target) run.contentCount = PDEContentGetNumElems(target);
            // Borrowed: the page content keeps the artifact, and the artifact its content.
            run.backgroundArtifact = holder;
        }
        PDEContentAddElem(run.backgroundArtifact, FOLIO_AFTER_LAST, element);
    });
    return error ? -11 : 0;
}

int CMaster::CreateBackgroundOCG(CosObj* out) {
    if (!out) return kScbxErrorBadInput;
    *out = CosObj{};
    if (!owner) return kScbxErrorBadInput;
    CScribex& run = *owner;
    bool missing = true;
    if (FolioErrorFrame([&] { missing = CosObjGetType(run.backgroundOCG) == kCosNull; })) return kScbxErrorGeneric;
    if (missing) {
        _bstr_t name;
        GetLocalizedString(run.stringsObject, name, kStringBackgroundGroup);
        const FolioError error = FolioErrorFrame([&] {
            LSText text = LSTextFromWide(name.length() ? static_cast<const char16_t*>(name) : u"");
            PDOCG made{};
            const FolioError inner = FolioErrorFrame([&] { made = PDOCGCreate(PDDocOf(run), text); });
            LSTextDestroy(text);
            if (inner) RaiseFolioError(inner);
            CosObj dict = PDOCGGetCosObj(made);
            CosDoc doc = CosObjGetDoc(dict);
            CosObj element = CosNewDict(doc, false, 1);
            CosDictPut(element, AtomFromString("Subtype"), CosNewName(doc, false, AtomFromString("BG")));
            CosObj usage = CosNewDict(doc, false, 1);
            CosDictPut(usage, AtomFromString("PageElement"), element);
            CosDictPut(dict, AtomFromString("Usage"), usage);
            run.backgroundOCG = dict;
        });
        if (error) return kScbxErrorGeneric;
    }
    *out = run.backgroundOCG;
    return 0;
}

int CMaster::StripEngineMasterStructure(PDSElement slideElement) {
    if (!owner) return kScbxErrorBadInput;
    PDEContainer marker = nullptr;
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom structElem = AtomFromString("StructElem");
        const FolioAtom figure = AtomFromString("Figure");
        // The kids up to the master marker's Figure are the engine's
        // structure for master content. Nothing is taken until the marker
        // is found: a slide without one keeps its whole structure.
        const int32_t count = PDSElementGetNumKids(slideElement);
        int32_t markerKid = -1;
        for (int32_t i = 0; i < count && markerKid < 0; ++i) {
            CosObj kid{}, page{};
            PDEContainer container = nullptr;
            const FolioAtom kind = PDSElementGetKid(slideElement, i, &kid, &container, &page);
            if (kind == structElem && PDSElementGetType(kid) == figure && PDSElementGetNumKids(kid) == 1 &&
                FindMasterMarkerContent(kid, &marker))
                markerKid = i;
        }
        if (markerKid < 0) return;
        for (int32_t n = 0; n <= markerKid; ++n) {
            CosObj kid{}, page{};
            PDEContainer container = nullptr;
            const FolioAtom kind = PDSElementGetKid(slideElement, 0, &kid, &container, &page);
            RemoveSlideKid(slideElement, kind, kid, container, page);
        }
    });
    if (error) return kScbxErrorGeneric;
    if (!marker) return 0;
    return MoveMasterContentToArtifact(marker);
}

int CMaster::FindMasterMarkerContent(PDSElement figure, PDEContainer* out) {
    if (!out) return 0;
    *out = nullptr;
    int found = 0;
    FolioErrorFrame([&] {
        CosObj kid{}, page{};
        PDEContainer container = nullptr;
        if (PDSElementGetKid(figure, 0, &kid, &container, &page) != AtomFromString("MC") || !container) return;
        PDEContent content = PDEContainerGetContent(container);
        if (!content) return;
        const int32_t count = PDEContentGetNumElems(content);
        for (int32_t i = 0; i < count; ++i) {
            int markerKind = 0;
            if (IsMarkerPath(PDEContentGetElem(content, i), owner, &markerKind) == 0 && markerKind == kMarkerMaster) {
                *out = container;
                found = 1;
                return;
            }
        }
    });
    return found;
}

int CMaster::MoveMasterContentToArtifact(PDEContainer markerContainer) {
    if (!owner || !owner->pageContent || !markerContainer) return kScbxErrorBadInput;
    PDEContent content = owner->pageContent;
    const FolioError error = FolioErrorFrame([&] {
        // Only a marker that lies in the page content bounds the master's
        // part of it; without one nothing moves.
        int32_t count = PDEContentGetNumElems(content);
        int32_t stop = -1;
        for (int32_t i = 0; i < count && stop < 0; ++i)
            if (PDEContentGetElem(content, i) == markerContainer) stop = i;
        if (stop < 0) return;

        bool created = false;
        int32_t index = 0;
        while (index < stop) {
            const bool had = owner->backgroundArtifact != nullptr;
            EmitArtifactElement(PDEContentGetElem(content, index));
            // The first element makes the artifact, which goes in before it.
            if (!had && owner->backgroundArtifact) {
                created = true;
                ++stop;
                index += 2;
            } else {
                ++index;
            }
        }
        const int32_t first = created ? 1 : 0;
        for (int32_t i = stop; i >= first; --i) PDEContentRemoveElem(content, i);
        owner->contentCount = PDEContentGetNumElems(content);
    });
    return error ? -11 : 0;
}

int CMaster::EmitArtifactElement(PDEElement element) {
    if (!element) return kScbxErrorBadInput;
    FolioErrorFrame([&] {
        if (PDEObjectGetType(element) != kPDEContainer) {
            EmitElement(element);
            return;
        }
        // The engine's own marked-content wrapper goes: its elements become
        // background one by one.
        PDEContent inner = PDEContainerGetContent(element);
        const int32_t count = inner ? PDEContentGetNumElems(inner) : 0;
        for (int32_t i = 0; i < count; ++i) EmitElement(PDEContentGetElem(inner, i));
    });
    return 0;
}
