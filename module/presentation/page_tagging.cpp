// Per-page tagging of a slide: the printed or engine-rendered page content
// tied to the slide's shapes.
//
// Print route, per page:
//
//   printed content  [bg][master elements][master marker][begin][shape 1 ...][end?][begin][shape 2 ...] ...
//   built content    [Artifact /Background <<...>>][/Shape <</MCID n>> ...][leftover] ...
//   page             /CropBox = the slide's area (first page: the full-slide
//                    line or the slide centred in the media box), copied
//                    into /BleedBox /TrimBox /ArtBox where present;
//                    /Group << /S /Transparency /CS [/ICCBased ...] >> when a
//                    shape asked for one (ISO 32000 11.4.7)
//   structure        StructTreeRoot /K [... << /S /Slide /K [shape elements] >>]
//
// EMF route: the engine wrote the content and a "Slide" element; the slide
// moves the master's part out of the structure, lets each shape claim its
// engine element and puts the title's element first.
#include <algorithm>
#include <cstdint>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/pdf_cos_entries.h"
#include "pdf/slide_page_map.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/marker_lines.h"
#include "presentation/master.h"
#include "presentation/shape.h"
#include "presentation/shape_structure.h"
#include "presentation/slide.h"
#include "support/conversion_route.h"
#include "support/message_boxes.h"
#include "support/module_log.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr Fixed kWhiteBackgroundTolerance = 0x30000;  // 3 points
constexpr int kCmykColorModel = 4;

Fixed ToFixed(double points) { return Fixed(points * 65536.0); }
double ToPoints(Fixed value) { return double(value) / 65536.0; }

bool IsRealObject(CosObj obj) { return CosObjGetType(obj) != kCosNull; }

// Printer limits of the page-size check, in points.
struct PageLimit {
    double width, height;
};
constexpr PageLimit kLargeLimit{14400, 14400};
constexpr PageLimit kFitToPageLimit{1191, 1684};

// The slide centred in the media box, as the printer places it: at its own
// size, or scaled to fit the paper when the print asked to fit the page.
FixedRect CentredSlideBox(const FixedRect& media, int orientation, double slideWidth, double slideHeight,
                          bool fitToPage) {
    const double w = ToPoints(media.right - media.left), h = ToPoints(media.top - media.bottom);
    // Turned a quarter turn, the slide's width lies along the page's height.
    double across = orientation == 1 ? slideHeight : slideWidth;
    double up = orientation == 1 ? slideWidth : slideHeight;
    if (fitToPage && across > 0 && up > 0) {
        const double scale = std::min(w / across, h / up);
        across *= scale;
        up *= scale;
    }
    const double left = ToPoints(media.left) + (w - across) / 2, bottom = ToPoints(media.bottom) + (h - up) / 2;
    return FixedRect{ToFixed(left), ToFixed(bottom + up), ToFixed(left + across), ToFixed(bottom)};
}

struct IccSearch {
    int components;
    CosObj found;
};

bool FindIccSpace(CosObj, CosObj value, void* data) {
    auto* search = static_cast<IccSearch*>(data);
    if (CosObjGetType(value) != kCosArray || CosArrayLength(value) < 2) return true;
    CosObj family = CosArrayGet(value, 0);
    if (CosObjGetType(family) != kCosName || CosNameValue(family) != A("ICCBased")) return true;
    CosObj stream = CosArrayGet(value, 1);
    if (CosObjGetType(stream) != kCosStream) return true;
    CosObj n = CosDictGet(CosStreamDict(stream), A("N"));
    if (CosObjGetType(n) != kCosInteger || CosIntegerValue(n) != search->components) return true;
    search->found = value;
    return false;
}

}  // namespace

int CSlide::ProcessPdfPage() {
    if (!owner || !owner->pdDoc) return kScbxErrorBadInput;
    PDPage acquired = nullptr;
    PDEContent acquiredContent = nullptr;
    if (FolioErrorFrame([&] {
            acquired = PDDocAcquirePage(owner->pdDoc, pageIndex);
            acquiredContent = PDPageAcquirePDEContent(acquired, nullptr);
        })) {
        FolioErrorFrame([&] {
            if (acquiredContent) PDPageReleasePDEContent(acquired, nullptr);
            if (acquired) PDPageRelease(acquired);
        });
        return kScbxErrorGeneric;
    }
    int rc = TagPageContent(acquired, acquiredContent);
    return rc < 0 ? rc : 0;
}

int CSlide::TagPageContent(PDPage page_, PDEContent content_) {
    if (!owner || !settings || !page_ || !content_) return kScbxErrorBadInput;
    const bool printRoute = settings->conversionRoute != kRouteEmf;
    int result = 0;
    bool refused = false;
    FolioError error = FolioErrorFrame([&] {
        page = page_;
        content = content_;
        const int32_t count = PDEContentGetNumElems(content);
        const int16_t rotation = int16_t(PDPageGetRotate(page));
        FixedRect media{};
        PDPageGetMediaBox(page, &media);
        if (printRoute) {
            result = CheckPageSize(media);
            if (result < 0) {
                refused = true;
                return;
            }
        }
        owner->currentPage = page;
        owner->pageContent = content;
        owner->contentCount = count;
        owner->contentIndex = 0;
        owner->pageRotation = rotation;
        owner->pageBox = media;
        if (printRoute) {
            if (owner->newContent) PDERelease(owner->newContent);
            owner->newContent = PDEContentCreate();
        }
        int boxResult = SetSlideBox();
        if (settings->setPageBoxes && pageIndex == 0) result = boxResult;
        if (settings->setPageBoxes) CopyCropBoxToPageBoxes();
    });
    if (refused) {
        ReleasePage();
        return result;
    }
    if (error) return kScbxErrorGeneric;
    if (IsBackgroundWhite(1, 1) == 1) RemoveWhiteBackground();
    return result;
}

// Runs inside the caller's error frame. The slide's area on the page is
// found once, on the first page, and holds for every page: the mappings of
// every shape read it, so it is set whether or not the page boxes are.
int CSlide::SetSlideBox() {
    const bool known = owner->slideBox.right > owner->slideBox.left && owner->slideBox.top > owner->slideBox.bottom;
    if (pageIndex != 0 && known) {
        if (settings->setPageBoxes) PDPageSetCropBox(page, &owner->slideBox);
        return 0;
    }
    FixedRect media{};
    PDPageGetMediaBox(page, &media);
    FixedRect box{};
    if (settings->conversionRoute == kRouteEmf) {
        box = media;
        owner->slideOrientation = 2;
    } else {
        bool found = false;
        if (settings->addFullSlideLine) {
            const int32_t count = PDEContentGetNumElems(content);
            SlidePageMapping mapping = CurrentSlidePageMapping(owner);
            // The line was brought to the front: it is printed last.
            for (int32_t i = count - 1; i >= 0 && !found; --i) {
                PDEElement element = PDEContentGetElem(content, i);
                if (!IsSlideDiagonalPath(element, &mapping)) continue;
                found = true;
                PDEElementGetBBox(element, &box);
                // A line's box reaches past its ends by the pen: pull the
                // edges back in by what lies below the page's origin.
                Fixed d = box.left < 0 ? -box.left : box.bottom < 0 ? -box.bottom : 0;
                box.left += d;
                box.right -= d;
                box.top -= d;
                box.bottom += d;
                if (!owner->fullSlideLineDone) {
                    PDEContentRemoveElem(content, i);
                    --owner->contentCount;
                }
            }
            if (!found)
                LogInfoLine(
                    "CSlide::SetSlideBox: no full-slide line on the first page; the slide is taken as centred.");
        }
        // Without the line the printer centred the slide on its paper.
        if (!found)
            box = CentredSlideBox(media, owner->slideOrientation, owner->slideWidth, owner->slideHeight,
                                  owner->largePageLimit != 0);
    }
    const double boxWidth = ToPoints(box.right - box.left), boxHeight = ToPoints(box.top - box.bottom);
    const bool turned = owner->slideOrientation == 1;
    if (owner->slideWidth > 0) owner->pageScale = float((turned ? boxHeight : boxWidth) / owner->slideWidth);
    if (owner->slideHeight > 0) owner->markerScale = float((turned ? boxWidth : boxHeight) / owner->slideHeight);
    owner->slideBox = box;
    if (settings->setPageBoxes) PDPageSetCropBox(page, &box);
    return 0;
}

int CSlide::CheckPageSize(const FixedRect& media) {
    if (owner->sizeQuestionAsked) return 1;
    const int64_t w = int64_t(media.right) - media.left, h = int64_t(media.top) - media.bottom;
    PageLimit limit = kLargeLimit;
    if (!owner->largePageLimit) {
        const int64_t sw = ToFixed(owner->slideWidth), sh = ToFixed(owner->slideHeight);
        const bool smaller = owner->slideOrientation == 1 ? (h < sw || w < sh) : (w < sw || h < sh);
        if (smaller) {
            ShowMessageBoxById(3443, 3003, MB_ICONHAND, 1, owner->MessageOwner());
            owner->errorShown = 1;
            return -1;
        }
    } else {
        limit = kFitToPageLimit;
    }
    if (w > int64_t(ToFixed(limit.width)) || h > int64_t(ToFixed(limit.height))) {
        int answer = ShowMessageBoxById(797, 3003, MB_YESNO | MB_ICONEXCLAMATION, IDNO, owner->MessageOwner());
        owner->sizeQuestionAsked = 1;
        if (answer == IDYES) return 0;
        owner->errorShown = 1;
        return -1;
    }
    return 0;
}

// Runs inside the caller's error frame.
void CSlide::CopyCropBoxToPageBoxes() {
    CosObj dict = PDPageGetCosObj(page);
    if (!CosDictKnown(dict, A("CropBox"))) return;
    CosObj crop = CosDictGet(dict, A("CropBox"));
    CosDoc doc = owner->cosDoc ? owner->cosDoc : CosObjGetDoc(dict);
    for (const char* key : {"BleedBox", "TrimBox", "ArtBox"})
        if (CosDictKnown(dict, A(key))) CosDictPut(dict, A(key), CosObjCopy(crop, doc, true));
}

// PowerPoint prints a white slide background as a filled rectangle first;
// it only hides what lies below and would be read as a figure.
int CSlide::RemoveWhiteBackground() {
    if (FolioErrorFrame([&] {
            if (PDEContentGetNumElems(content) == 0) return;
            PDEElement examined = PDEContentGetElem(content, 0);
            if (PDEObjectGetType(examined) == kPDEContainer && PDEContainerGetMCTag(examined) == A("Span")) {
                PDEContent inside = PDEContainerGetContent(examined);
                if (inside && PDEContentGetNumElems(inside) > 0) examined = PDEContentGetElem(inside, 0);
            }
            if (PDEObjectGetType(examined) != kPDEPath) return;
            if (!(PDEPathGetPaintOp(examined) & (kPDEFill | kPDEEoFill))) return;
            PDEGraphicState state{};
            if (PDEElementGetGState(examined, &state, sizeof state) && state.fillColor.space &&
                PDEColorSpaceGetName(state.fillColor.space) == A("Pattern"))
                return;
            FixedRect box{};
            PDEElementGetBBox(examined, &box);
            const FixedRect& page_box = owner->slideBox;
            auto near = [](Fixed a, Fixed b) {
                return (a > b ? int64_t(a) - b : int64_t(b) - a) < kWhiteBackgroundTolerance;
            };
            if (!near(box.left, page_box.left) || !near(box.top, page_box.top) || !near(box.right, page_box.right) ||
                !near(box.bottom, page_box.bottom))
                return;
            PDEContentRemoveElem(content, 0);
            if (owner->pageContent == content) --owner->contentCount;
        }))
        return kScbxErrorGeneric;
    return 0;
}

int CSlide::WriteSlide() {
    if (!owner || !settings || !page || !content || !owner->newContent) return kScbxErrorBadInput;
    animationOcgArrays[0] = CosObj{};
    animationOcgArrays[1] = CosObj{};
    owner->needsTransparencyGroup = 0;
    owner->continueFlag = 1;
    owner->showFooter = footerVisible;
    owner->showDate = dateVisible;
    owner->showSlideNumber = slideNumberVisible;

    // Master shapes claim their printed content first: it was printed first.
    if (master) {
        master->SetShowMasterShapes(showMasterShapes);
        master->AttributeShapes();
    }
    for (CShape* shape : shapes) shape->AttributeContent();

    PDSElement slideElement{};
    int result = 0;
    if (settings->createTaggedPdf && FolioErrorFrame([&] {
            PDSElementCreate(owner->pdDoc, &slideElement);
            PDSElementSetType(slideElement, A("Slide"));
            if (settings->strictStructure) SetStructElemType(slideElement, owner->cosDoc);
        })) {
        // The page keeps its content untagged.
        slideElement = CosObj{};
        result = -11;
    }

    owner->contentIndex = 0;
    owner->backgroundArtifact = nullptr;
    if (master) {
        int rc = master->WriteOutput();
        if (rc < 0) return rc;
    }
    for (CShape* shape : shapes) result = shape->WriteOutput(slideElement);

    // What no shape claimed (shapes moved to the front because they were not
    // converted, for one) keeps its place at the end.
    int32_t printed = 0;
    FolioErrorFrame([&] { printed = PDEContentGetNumElems(content); });
    if (owner->contentIndex < printed) {
        int rc = CShapeContainer::CopySourceElements(owner->contentIndex, printed - 1);
        if (rc < 0) result = rc;
        owner->contentIndex = printed;
    }

    if (IsRealObject(slideElement) && FolioErrorFrame([&] {
            if (!IsRealObject(owner->structTreeRoot)) PDDocCreateStructTreeRoot(owner->pdDoc, &owner->structTreeRoot);
            PDSTreeRootInsertKid(owner->structTreeRoot, FOLIO_AFTER_LAST, slideElement);
            element = slideElement;
        }))
        result = -11;

    int rc = CommitPageContent();
    if (rc < 0) return rc;
    if (owner->needsTransparencyGroup) WriteTransparencyGroup();
    return result;
}

int CSlide::CommitPageContent() {
    if (FolioErrorFrame([&] {
            for (int32_t i = PDEContentGetNumElems(content) - 1; i >= 0; --i) PDEContentRemoveElem(content, i);
            const int32_t count = PDEContentGetNumElems(owner->newContent);
            for (int32_t i = 0; i < count; ++i)
                PDEContentAddElem(content, FOLIO_AFTER_LAST, PDEContentGetElem(owner->newContent, i));
            PDPageSetPDEContent(page, nullptr);
            owner->contentCount = count;
            PDERelease(owner->newContent);
            owner->newContent = nullptr;
        }))
        return kScbxErrorGeneric;
    return 0;
}

int CSlide::WriteTransparencyGroup() {
    const int components = settings->groupColorModel == kCmykColorModel ? 4 : 3;
    CosObj space{};
    if (settings->groupColorModel != 0) FindICCBasedColorSpace(components, &space);
    int result = 0;
    if (!IsRealObject(space)) {
        OutputProfile profile{components == 3 ? settings->rgbOutputCondition : settings->cmykOutputCondition,
                              components};
        result = CreateICCBasedColorSpace(&space, &profile, owner->cosDoc);
    }
    if (!IsRealObject(space)) return result < 0 ? result : -11;
    if (FolioErrorFrame([&] {
            CosObj group = CosNewDict(owner->cosDoc, true, 2);
            CosDictPut(group, A("S"), CosNewName(owner->cosDoc, false, A("Transparency")));
            CosDictPut(group, A("CS"), space);
            CosDictPut(PDPageGetCosObj(page), A("Group"), group);
        }))
        return kScbxErrorGeneric;
    return result;
}

int CSlide::FindICCBasedColorSpace(int components, CosObj* out) {
    *out = CosObj{};
    IccSearch search{components, CosObj{}};
    if (FolioErrorFrame([&] {
            CosObj resources = CosDictGet(PDPageGetCosObj(page), A("Resources"));
            if (CosObjGetType(resources) != kCosDict) return;
            CosObj spaces = CosDictGet(resources, A("ColorSpace"));
            if (CosObjGetType(spaces) != kCosDict) return;
            CosDictEnum(spaces, &FindIccSpace, &search);
        }))
        return kScbxErrorGeneric;
    *out = search.found;
    return IsRealObject(search.found) ? 0 : -13;
}

int CSlide::CompleteEngineStructure(PDSElement slideElement) {
    if (!owner || !settings) return kScbxErrorBadInput;
    element = slideElement;
    owner->backgroundArtifact = nullptr;
    // The master moves the engine's structure and content of the master only
    // when it finds the master marker that tells them apart.
    if (master) {
        int rc = master->StripEngineMasterStructure(slideElement);
        if (rc < 0) return rc;
    }

    int result = 0;
    int kid = 0;
    for (int i = 0; i < int(shapes.size()); ++i) {
        CShape* shape = shapes[i];
        result = shape->WriteRichContent();
        int32_t kids = 0;
        if (FolioErrorFrame([&] { kids = PDSElementGetNumKids(slideElement); })) return kScbxErrorGeneric;
        // Each shape claims at most its own element and moves the cursor past
        // it; one that finds none leaves the cursor for the next shape.
        if (kid < kids) result = shape->EmitStructure(slideElement, &kid, &i, CosObj{});
    }

    if (FolioErrorFrame([&] {
            const int32_t kids = PDSElementGetNumKids(slideElement);
            for (int32_t k = kid < 0 ? 0 : kid; k < kids; ++k) {
                CosObj element{};
                if (PDSElementGetKid(slideElement, k, &element, nullptr, nullptr) != A("StructElem")) continue;
                if (PDSElementGetType(element) != A("Span")) AddLayoutBBoxAttribute(owner->pdDoc, element);
            }
        }))
        return kScbxErrorGeneric;

    if (settings->convertAnimations && !animations.empty() && !animatedShapes.empty()) WriteAnimationSteps();

    if (titleKidIndex != 0 && FolioErrorFrame([&] {
            if (titleKidIndex < 0 || titleKidIndex >= PDSElementGetNumKids(slideElement)) return;
            CosObj title{};
            if (PDSElementGetKid(slideElement, titleKidIndex, &title, nullptr, nullptr) != A("StructElem")) return;
            PDSElementRemoveKid(slideElement, title);
            PDSElementInsertKid(slideElement, FOLIO_BEFORE_FIRST, title);
        }))
        return kScbxErrorGeneric;
    return result;
}

int CSlide::ReleasePage() {
    const bool printRoute = !settings || settings->conversionRoute != kRouteEmf;
    if (owner && content && owner->pageContent == content) owner->pageContent = nullptr;
    if (owner && page && owner->currentPage == page) owner->currentPage = nullptr;
    // The engine's pages and contents are its own; printed ones were acquired
    // by ProcessPdfPage.
    if (printRoute && (page || content || (owner && owner->newContent))) {
        FolioErrorFrame([&] {
            if (owner && owner->newContent) {
                PDERelease(owner->newContent);
                owner->newContent = nullptr;
            }
            if (content && page) PDPageReleasePDEContent(page, nullptr);
            if (page) PDPageRelease(page);
        });
    }
    page = nullptr;
    content = nullptr;
    return 0;
}
