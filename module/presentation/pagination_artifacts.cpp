// Pagination artifacts of footer, date and slide-number placeholders
// (ISO 32000 14.8.2.2). Each piece of marked content under the
// placeholder's element leaves the structure tree and is marked again as
//
//   /Artifact << /Type /Pagination /Subtype /Footer /BBox [l b r t] >> BDC ... EMC
//
// in the page content, where it stays; object references are dropped and
// the element is emptied (its caller takes it out of the tree).
#include "presentation/pagination_artifacts.h"

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "presentation/shape.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

struct KidAtoms {
    FolioAtom structElem = AtomFromString("StructElem");
    FolioAtom mc = AtomFromString("MC");
    FolioAtom objr = AtomFromString("OBJR");
};

// Where a container sits: the content that holds it and its index there.
bool FindContainer(PDEContent content, PDEContainer target, PDEContent* holder, int32_t* index) {
    if (!content) return false;
    const int32_t count = PDEContentGetNumElems(content);
    for (int32_t i = 0; i < count; ++i) {
        PDEElement e = PDEContentGetElem(content, i);
        if (e == target) {
            *holder = content;
            *index = i;
            return true;
        }
        if (PDEObjectGetType(e) == kPDEContainer && FindContainer(PDEContainerGetContent(e), target, holder, index))
            return true;
    }
    return false;
}

CosObj NewArtifactProperties(PDEContainer container) {
    CosDoc cos = gScribex->cosDoc ? gScribex->cosDoc : PDDocGetCosDoc(gScribex->pdDoc);
    CosObj dict = CosNewDict(cos, false, 3);
    CosDictPut(dict, AtomFromString("Type"), CosNewName(cos, false, AtomFromString("Pagination")));
    CosDictPut(dict, AtomFromString("Subtype"), CosNewName(cos, false, AtomFromString("Footer")));
    FixedRect box{};
    PDEElementGetBBox(container, &box);
    if (!IsEmptyFixedRect(box)) {
        CosObj array = CosNewArray(cos, false, 4);
        const Fixed values[] = {box.left, box.bottom, box.right, box.top};
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(array, i, CosNewFixed(cos, false, values[i]));
        CosDictPut(dict, AtomFromString("BBox"), array);
    }
    return dict;
}

// The container's content under a new "Artifact" container in its place: a
// marked-content tag cannot be changed in place. A container outside the
// page contents the conversion holds keeps its tag and gets the artifact's
// properties.
void MarkAsArtifact(PDSElement element, PDEContainer container, CosObj page) {
    PDSElementRemoveMCKid(element, page, container);  // first: it reads the MCID from the old properties
    CosObj properties = NewArtifactProperties(container);
    PDEContent holder = nullptr;
    int32_t index = -1;
    if (!FindContainer(gScribex->pageContent, container, &holder, &index) &&
        !FindContainer(gScribex->newContent, container, &holder, &index)) {
        PDEContainerSetDict(container, properties, true);
        return;
    }
    PDEContainer artifact = PDEContainerCreate(AtomFromString("Artifact"), &properties, true);
    try {
        PDEContainerSetContent(artifact, PDEContainerGetContent(container));
        PDEContentRemoveElem(holder, index);
        PDEContentAddElem(holder, index - 1, artifact);
    } catch (...) {
        PDERelease(artifact);
        throw;
    }
    PDERelease(artifact);
}

int Walk(const KidAtoms& atoms, PDSElement element) {
    int result = 0;
    const int32_t passes = PDSElementGetNumKids(element);
    int32_t index = 0;  // kinds this walk does not know stay, and are stepped over
    for (int32_t pass = 0; pass < passes && index < PDSElementGetNumKids(element); ++pass) {
        CosObj kid{};
        CosObj page{};
        PDEContainer container = nullptr;
        const FolioAtom kind = PDSElementGetKid(element, index, &kid, &container, &page);
        if (kind == atoms.structElem) {
            result = Walk(atoms, kid);
            PDSElementRemoveKid(element, kid);
        } else if (kind == atoms.mc && container) {
            MarkAsArtifact(element, container, page);
        } else if (kind == atoms.objr) {
            PDSElementRemoveOBJRKid(element, page, kid);
        } else {
            ++index;
        }
    }
    return result;
}

}  // namespace

int WritePaginationArtifact(CShape*, PDSElement element) {
    if (!gScribex || !gScribex->pdDoc) return kScbxErrorGeneric;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        if (CosObjGetType(element) == kCosNull) return;
        result = Walk(KidAtoms{}, element);
    });
    return error ? -11 : result;
}
