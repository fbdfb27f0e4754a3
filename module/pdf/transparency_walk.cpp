// The element walk of the flattener and the transparency test of an
// element (ISO 32000 11.3.7: constant alpha, 11.3.5: blend modes, 11.5:
// soft masks, 11.6.5.3: image soft masks, 8.7.3: tiling patterns).
//
// The walk copies each element of a page, in painting order, onto the
// scratch page, so the scratch page shows what was painted up to that
// element. A transparent element is drawn there too and replaced on the
// page by an opaque image of its area; an invisible one is deleted.
#include <algorithm>
#include <vector>

#include "pdf/flatten_context.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"

namespace {

// Enters a form or pattern unless it is already on the walk's path.
class PathEntry {
public:
    // A direct object has no ID, so id_ stays -1: it is entered each time and leaves no trace on
    // walkPath. Only indirect objects are recognised when the walk meets them again.
    PathEntry(FlattenContext* ctx, CosObj obj) : ctx_(ctx) {
        id_ = CosObjIsIndirect(obj) ? CosObjGetID(obj) : -1;
        // Returning here leaves entered_ false, so the destructor does not pop the ID, which
        // belongs to the outer entry that pushed it.
        if (id_ >= 0 && std::find(ctx->walkPath.begin(), ctx->walkPath.end(), id_) != ctx->walkPath.end()) return;
        entered_ = true;
        if (id_ >= 0) ctx->walkPath.push_back(id_);
    }
    ~PathEntry() {
        if (entered_ && id_ >= 0) ctx_->walkPath.pop_back();
    }
    PathEntry(const PathEntry&) = delete;
    PathEntry& operator=(const PathEntry&) = delete;
    bool entered() const { return entered_; }

private:
    FlattenContext* ctx_;
    int32_t id_ = -1;
    bool entered_ = false;
};

// The form's /Matrix (ISO 32000 8.10.1), the identity when it has none.
Affine FormMatrix(CosObj form) {
    const CosObj m = CosDictGet(CosStreamDict(form), A("Matrix"));
    if (CosObjGetType(m) != kCosArray || CosArrayLength(m) != 6) return {};
    double v[6];
    for (int32_t i = 0; i < 6; ++i) {
        const CosObj x = CosArrayGet(m, i);
        v[i] = CosObjGetType(x) == kCosInteger || CosObjGetType(x) == kCosFixed ? CosDoubleValue(x) : 0;
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

Affine ElementMatrix(PDEElement element) {
    FixedMatrix m;
    PDEElementGetMatrix(element, &m);
    return {FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c),
            FixedToDouble(m.d), FixedToDouble(m.h), FixedToDouble(m.v)};
}

// Puts element at position index of content in place of what stands there.
void ReplaceAt(PDEContent content, int32_t index, PDEElement element) {
    // The new element goes in after index, and the removal then shifts it down to index: with X
    // for B, A B C becomes A B X C, then A X C. The count and the other positions stay as they
    // were, which the loop in WalkContent relies on.
    PDEContentAddElem(content, index, element);
    PDEContentRemoveElem(content, index);
}

// A form drawing. Flattening works on a copy of the form for this drawing
// alone, with a stream of its own, so the backdrop of this place never
// reaches another drawing of the form on this page or another; the copy
// takes the drawing's place only when something in it was replaced. A
// second copy, emptied, collects the form's elements on the scratch page.
int32_t WalkForm(FlattenContext* ctx, PDEContent source, int32_t index, PDEForm form, PDEContent destination,
                 bool flatten) {
    if (!PDEFormGetContent(form)) return 0;
    const CosObj formObj = PDEFormGetCosObj(form);
    PathEntry entry(ctx, formObj);
    if (!entry.entered()) {
        // The form contains itself here. It goes onto the scratch page whole, without a second
        // walk, so the recursion ends and the form is still part of the backdrop.
        if (flatten) PDEContentAddElem(destination, FOLIO_AFTER_LAST, form);
        return 0;
    }
    if (!flatten) return WalkContent(ctx, PDEFormGetContent(form), nullptr, nullptr, false, true);

    PDEForm work = PDEElementCopy(form, 0);
    PDEForm copy = PDEElementCopy(form, 0);
    if (!work || !copy) {
        if (work) PDERelease(work);
        if (copy) PDERelease(copy);
        return -1;
    }
    int32_t result = 0;
    const CosObj copyObj = PDEFormGetCosObj(copy);
    if (CosObjGetType(copyObj) == kCosStream) {
        // The data is emptied before WalkContent is given the copy's content, so the copy starts
        // without the form's elements and gains them one at a time in painting order.
        LSStm empty = LSStmNewFromMemory("", 0);
        CosStreamReplaceData(copyObj, empty, true, 0);
        LSStmClose(empty);
        // The copy stands on the scratch page before the walk starts, because elements inside the
        // form are rasterized while the walk is still filling it.
        PDEContentAddElem(destination, FOLIO_AFTER_LAST, copy);
        const Affine outer = ctx->toPage;
        // Points of the form go through its /Matrix first, then the drawing's matrix, then the
        // surrounding space. With a /Matrix that moves x by 10 and a drawing that doubles it, x =
        // 5 becomes 15 and then 30 before outer is applied.
        ctx->toPage = FormMatrix(formObj).then(ElementMatrix(form)).then(outer);
        try {
            result = WalkContent(ctx, PDEFormGetContent(work), PDEFormGetContent(copy), nullptr, true, true);
        } catch (...) {
            ctx->toPage = outer;
            PDERelease(work);
            PDERelease(copy);
            throw;
        }
        ctx->toPage = outer;
        // With 0 nothing in the form was replaced and the original stays; with -1 the half-worked
        // copy is dropped and the source keeps the untouched form.
        if (result == 1) ReplaceAt(source, index, work);
    }
    PDERelease(work);
    PDERelease(copy);
    return result;
}

// An element that is neither a form nor a container.
int32_t WalkElement(FlattenContext* ctx, PDEContent source, int32_t index, PDEElement element, int32_t kind,
                    PDEContent destination, const ContainerInfo* info, bool flatten, bool insideForm,
                    std::vector<int32_t>& deletions) {
    int32_t result = 0;
    PDEElement copy = PDEElementCopy(element, 0);
    bool allClear = false;
    try {
        const bool transparent = IsTransparent(ctx, element, kind, &allClear);
        if (!transparent) {
            if (flatten) PDEContentAddElem(destination, FOLIO_AFTER_LAST, copy);
        } else if (!flatten) {
            result = 1;
        } else if (allClear) {
            // Only the index is noted, since removing the element now would shift those after it
            // under the loop of WalkContent. It is not added to the scratch page either, and
            // result stays 0 because WalkContent reports the deletion itself.
            deletions.push_back(index);
        } else {
            PDEContentAddElem(destination, FOLIO_AFTER_LAST, copy);
            PDPageSetPDEContent(ctx->scratchPage, kFlattenClient);
            PDPageNotifyContentsDidChange(ctx->scratchPage);
            PDEImage image = RasterizeElement(ctx, copy);
            if (!image) {
                result = -1;
            } else {
                // Images inside a form stand in that drawing's working copy and are not recorded
                // here, so RemoveCoveredImages does not consider them.
                if (!insideForm) {
                    ReplacedImageRecord r;
                    r.content = source;
                    r.imageIndex = index;
                    PDEElementGetBBox(image, &r.box);
                    if (info) {
                        r.container = info->container;
                        r.parentContent = info->parentContent;
                        r.containerIndex = info->containerIndex;
                    }
                    r.image = image;
                    // The record keeps a reference of its own, which ClearReplacedImages gives
                    // back; the release below drops the one that came from RasterizeElement.
                    PDEAcquire(image);
                    ctx->replacedImages.push_back(r);
                }
                ReplaceAt(source, index, image);
                PDERelease(image);
                result = 1;
            }
        }
    } catch (...) {
        PDERelease(copy);
        throw;
    }
    PDERelease(copy);
    return result;
}

// Compares handles rather than relying on a recorded index, because deletions and removals may
// have moved the element since. -1 means it no longer stands there.
int32_t FindElement(PDEContent content, PDEObject element) {
    const int32_t n = PDEContentGetNumElems(content);
    for (int32_t i = 0; i < n; ++i)
        if (PDEContentGetElem(content, i) == element) return i;
    return -1;
}

// Takes the marked-content reference of container off its structure
// element, then every element that is left without kids.
void PruneStructure(PDPage page, PDEContainer container) {
    const CosObj pageObj = PDPageGetCosObj(page);
    PDSElement elem;
    if (!PDSMCGetParent(container, pageObj, &elem)) return;
    PDSElementRemoveMCKid(elem, pageObj, container);
    // Each round removes one childless element and moves up to its parent, which may have become
    // childless by that. The limit of 256 ends the climb even if the parent links form a loop.
    for (int depth = 0; depth < 256 && PDSElementGetNumKids(elem) == 0; ++depth) {
        CosObj parent;
        const FolioAtom kind = PDSElementGetParent(elem, &parent);
        if (kind == A("StructTreeRoot")) {
            PDSTreeRootRemoveKid(parent, elem);
            return;
        }
        if (kind != A("StructElem")) return;
        PDSElementRemoveKid(parent, elem);
        elem = parent;
    }
}

}  // namespace

// Returns 0 when nothing transparent was found, 1 when something was found or, with flatten,
// changed, and -1 on failure. Without flatten the source is only read and destination may be null.
int32_t WalkContent(FlattenContext* ctx, PDEContent source, PDEContent destination, const ContainerInfo* info,
                    bool flatten, bool insideForm) {
    // One count serves the whole loop: replacements keep the number of elements, and deletions
    // wait until the loop is over.
    const int32_t count = PDEContentGetNumElems(source);
    int32_t result = 0;
    std::vector<int32_t> deletions;
    bool ended = false;
    for (int32_t i = 0; i < count && !ended; ++i) {
        PDEElement element = PDEContentGetElem(source, i);
        const int32_t kind = PDEObjectGetType(element);
        int32_t r = 0;
        if (kind == kPDEForm) {
            if (FolioErrorFrame([&] { r = WalkForm(ctx, source, i, element, destination, flatten); })) r = -1;
        } else if (kind == kPDEContainer) {
            FolioError error = FolioErrorFrame([&] {
                PDEContent inner = PDEContainerGetContent(element);
                if (!inner) return;
                const ContainerInfo here{element, source, i};
                r = WalkContent(ctx, inner, destination, &here, flatten, insideForm);
            });
            if (error) r = -1;
        } else {
            r = WalkElement(ctx, source, i, element, kind, destination, info, flatten, insideForm, deletions);
        }
        // A later 0 does not wipe out an earlier find: results 0, 1, 0 give 1, while 1 followed by
        // -1 gives -1 and stops the loop.
        if (r != 0) result = r;
        ended = result == -1 || result == 2;
    }
    if (ended || deletions.empty()) return result;
    FolioError error = FolioErrorFrame([&] {
        // The indices were collected in rising order, so going backwards keeps the remaining ones
        // valid. With 2 and 5, removing 2 first would move the other element to 4.
        for (auto it = deletions.rbegin(); it != deletions.rend(); ++it) PDEContentRemoveElem(source, *it);
    });
    return error ? -1 : 1;
}

// The kind chooses the test, and an element hands its extended graphics state and its pattern on
// to further calls. allClear is set to true here but not reset, so the caller starts it at false.
bool IsTransparent(FlattenContext* ctx, PDEObject object, int32_t kind, bool* allClear) {
    if (kind == kPDEExtGState) {
        const double fill = FixedToDouble(PDEExtGStateGetOpacityFill(object));
        const double stroke = FixedToDouble(PDEExtGStateGetOpacityStroke(object));
        // Both must be zero for the element to count as invisible. Fill 0 with stroke 0.5 is
        // merely transparent and gets an image.
        if (fill == 0.0 && stroke == 0.0) {
            *allClear = true;
            return true;
        }
        if (fill < 1.0 || stroke < 1.0) return true;
        const FolioAtom mode = PDEExtGStateGetBlendMode(object);
        if (mode != A("Normal") && mode != A("Compatible")) return true;
        if (!PDEExtGStateHasSoftMask(object)) return false;
        return CosObjGetType(CosDictGet(PDEExtGStateGetCosObj(object), A("SMask"))) == kCosDict;
    }
    if (kind == kPDEPattern) {
        const CosObj obj = PDEPatternGetCosObj(object);
        if (CosObjGetType(obj) != kCosStream) return false;  // a shading pattern
        PathEntry entry(ctx, obj);
        // A pattern that is already being tested counts as opaque here; the outer test of the same
        // pattern goes on and decides.
        if (!entry.entered()) return false;
        PDEContent content = PDEContentCreateFromCosObj(obj, CosDictGet(CosStreamDict(obj), A("Resources")));
        if (!content) return false;
        int32_t r = 0;
        FolioError error = FolioErrorFrame([&] { r = WalkContent(ctx, content, nullptr, nullptr, false, false); });
        PDERelease(content);
        return !error && r == 1;
    }
    const int32_t elementKind = kind;
    if (elementKind == kPDEText || elementKind == kPDEPath || elementKind == kPDEImage || elementKind == kPDEShading ||
        elementKind == kPDEPlace) {
        PDEGraphicState state{};
        if (PDEElementGetGState(object, &state, sizeof state) && state.extGState &&
            IsTransparent(ctx, state.extGState, kPDEExtGState, allClear))
            return true;
        if (elementKind == kPDEPath) {
            const int32_t op = PDEPathGetPaintOp(object);
            const PDEColorSpec* color = nullptr;
            PDEPattern pattern = nullptr;
            if (op & (kPDEFill | kPDEEoFill)) {
                color = &state.fillColor;
                pattern = state.fillPattern;
            } else if (op & kPDEStroke) {
                color = &state.strokeColor;
                pattern = state.strokePattern;
            }
            if (!color || !color->space || PDEColorSpaceGetName(color->space) != A("Pattern") || !pattern) return false;
            return IsTransparent(ctx, pattern, kPDEPattern, allClear);
        }
        if (elementKind == kPDEImage) {
            const CosObj image = PDEImageGetCosObj(object);
            if (CosObjGetType(image) != kCosStream) return false;  // an inline image
            const CosObj dict = CosStreamDict(image);
            // An SMask of any type but null counts here, unlike in a graphics state, where it has
            // to be a dictionary.
            if (CosObjGetType(CosDictGet(dict, A("SMask"))) != kCosNull) return true;
            const CosObj inData = CosDictGet(dict, A("SMaskInData"));
            return CosObjGetType(inData) == kCosInteger && CosIntegerValue(inData) != 0;
        }
    }
    return false;
}

void ClearReplacedImages(FlattenContext* ctx) {
    for (ReplacedImageRecord& r : ctx->replacedImages)
        if (r.image) FolioErrorFrame([&] { PDERelease(r.image); });
    ctx->replacedImages.clear();
}

void RemoveCoveredImages(FlattenContext* ctx, PDPage page) {
    auto& records = ctx->replacedImages;
    if (records.empty()) return;
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].covered = false;
        for (size_t j = i + 1; j < records.size() && !records[i].covered; ++j)
            records[i].covered = CompareBoxes(ctx, &records[j].box, &records[i].box) == 2;
        any = any || records[i].covered;
    }
    for (size_t k = records.size(); any && k-- > 0;) {
        ReplacedImageRecord& r = records[k];
        if (!r.covered) continue;
        FolioErrorFrame([&] {
            const int32_t at = FindElement(r.content, r.image);
            if (at >= 0) PDEContentRemoveElem(r.content, at);
            // Only a container the image leaves empty goes, with the
            // structure elements that are then left without kids; one
            // that still holds other content keeps it and its tags.
            if (!r.container || PDEContentGetNumElems(r.content) != 0) return;
            // The structure goes first, because the lookup of the structure element needs the
            // container, which is taken out of its parent content afterwards.
            PruneStructure(page, r.container);
            if (!r.parentContent) return;
            const int32_t c = FindElement(r.parentContent, r.container);
            if (c >= 0) PDEContentRemoveElem(r.parentContent, c);
        });
    }
    ClearReplacedImages(ctx);
}

int32_t CompareBoxes(FlattenContext*, const FixedRect* a, const FixedRect* b) {
    const double al = FixedToDouble(a->left), at = FixedToDouble(a->top), ar = FixedToDouble(a->right),
                 ab = FixedToDouble(a->bottom);
    const double bl = FixedToDouble(b->left), bt = FixedToDouble(b->top), br = FixedToDouble(b->right),
                 bb = FixedToDouble(b->bottom);
    // 1 means that a lies within b, 2 that b lies within a, 0 neither. With a from 0 to 100 both
    // ways and b from 10 to 20, the result is 2. Equal boxes pass the first test and give 1, so
    // RemoveCoveredImages does not treat one as covering the other.
    if (bt >= at && ab >= bb && al >= bl && br >= ar) return 1;
    if (at >= bt && bb >= ab && bl >= al && ar >= br) return 2;
    return 0;
}
