// The flattening pass over a document and each of its pages.
//
//   page i           << /Group << /S /Transparency /CS ... >>   (taken away)
//                       /Resources << /XObject << /Fm1 form >> >> >>
//   form             << /Subtype /Form /Group ... >>           (taken away)
//   scratch page n   << /MediaBox as page i, boxes and /Rotate as page i,
//                       /Group the same object when page i's is indirect >>
//
// PDF/A-1 (ISO 19005-1 6.4) and PDF/X-1a admit no transparency groups, so a
// page that is flattened loses its group and those of the forms it draws
// even where the walk found nothing to replace.
#include <cmath>
#include <cstring>
#include <set>

#include "pdf/flatten_context.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"

namespace {

bool IsDict(CosObj o) { return CosObjGetType(o) == kCosDict; }

ImageSettings* DefaultSettings() { return new ImageSettings; }

// Settings are deleted only when FlattenTransparency made them itself; those passed in stay the
// caller's.
void DestroyContext(FlattenContext& ctx) {
    RemoveScratchPage(&ctx);
    if (ctx.ownsSettings) delete ctx.settings;
    ctx.settings = nullptr;
}

void ReleaseProfile(FlattenContext* ctx) {
    if (!ctx->blendProfile) return;
    LCProfile p = ctx->blendProfile;
    // Cleared before the release, so a release that raises cannot be repeated on the same profile.
    ctx->blendProfile = nullptr;
    FolioErrorFrame([&] { LCProfileRelease(p); });
}

// Visits the forms of an XObject dictionary, each once.
void StripFormGroups(CosObj xobjects, std::set<int32_t>& seen, int depth) {
    // A form without XObject resources ends the recursion here. The depth limit bounds the stack
    // on long chains of distinct forms, which the seen set alone would not.
    if (!IsDict(xobjects) || depth > 64) return;
    struct Visit {
        std::set<int32_t>* seen;
        int depth;
        std::vector<CosObj> forms;
    } visit{&seen, depth, {}};
    // The values are collected first and edited afterwards, so no dictionary is changed while it
    // is being enumerated.
    CosDictEnum(
        xobjects,
        [](CosObj, CosObj value, void* data) {
            static_cast<Visit*>(data)->forms.push_back(value);
            return true;
        },
        &visit);
    for (CosObj value : visit.forms) {
        // Each form has its own frame: one that raises is given up, and its siblings are still
        // visited.
        FolioErrorFrame([&] {
            if (CosObjGetType(value) != kCosStream) return;
            // Keyed by object number, so a form shared by several dictionaries is handled once and
            // a form that reaches itself ends the descent.
            if (!seen.insert(CosObjGetID(value)).second) return;
            CosObj dict = CosStreamDict(value);
            CosObj subtype = CosDictGet(dict, A("Subtype"));
            if (CosObjGetType(subtype) != kCosName || CosNameValue(subtype) != A("Form")) return;
            CosDictRemove(dict, A("Group"));
            CosObj resources = CosDictGet(dict, A("Resources"));
            if (IsDict(resources)) StripFormGroups(CosDictGet(resources, A("XObject")), seen, depth + 1);
        });
    }
}

}  // namespace

int32_t FlattenTransparency(PDDoc document, ImageSettings* settings) {
    if (!document) return 1;
    FlattenContext ctx;
    ctx.document = document;
    ctx.settings = settings;
    if (!ctx.settings) {
        ctx.settings = DefaultSettings();
        ctx.ownsSettings = true;
    }
    int32_t result = 1;
    int32_t count = 0;
    // With a count of 0 the loop is skipped and -1 goes back after the usual cleanup. The count is
    // taken before any scratch page exists, and those are added at the end, so the loop never
    // reaches one.
    if (FolioErrorFrame([&] { count = PDDocGetNumPages(document); })) count = 0, result = -1;
    PDPage page = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        bool transparent = false;
        FolioError error = FolioErrorFrame([&] {
            // The page of the previous round is released here; the last one is released after the
            // loop, which also covers the breaks.
            if (page) PDPageRelease(page);
            page = nullptr;
            page = PDDocAcquirePage(document, i);
            transparent = PDPageHasTransparency(page, false);
        });
        if (error) {
            result = -1;
            break;
        }
        if (transparent) {
            result = FlattenPage(&ctx, page);
            if (result == -1 || result == 2) break;
        }
        // Reported for pages without transparency too: the first of four gives 25, the last 100. A
        // callback returning 0 cancels, even after the last page.
        const double percent = double(i + 1) * 100.0 / double(count);
        if (ctx.settings->progressProc && !ctx.settings->progressProc(percent, ctx.settings->progressData)) {
            result = 2;
            break;
        }
    }
    if (page) FolioErrorFrame([&] { PDPageRelease(page); });
    // Takes the last scratch page out of the document again, so this must run on every way out of
    // the loop.
    DestroyContext(ctx);
    return result;
}

int32_t FlattenPage(FlattenContext* ctx, PDPage page) {
    int32_t result = -1;
    // The order matters: ReadBlendingSpace reads the group from the scratch page, which
    // PrepareScratchPage has just set up.
    if (!PrepareScratchPage(ctx, page) || !ReadBlendingSpace(ctx)) return -1;
    PDEContent content = nullptr;
    if (FolioErrorFrame([&] { content = PDPageAcquirePDEContent(page, kFlattenClient); }) || !content) return -1;
    PDEContent scratch = nullptr;
    if (FolioErrorFrame([&] { scratch = PDPageAcquirePDEContent(ctx->scratchPage, kFlattenClient); }) || !scratch) {
        // The page's content is already held at this point, so it has to be given back before
        // leaving.
        FolioErrorFrame([&] { PDPageReleasePDEContent(page, kFlattenClient); });
        return -1;
    }
    // The context is shared by all pages, so the transform and path left by the previous page are
    // reset.
    ctx->toPage = Affine{};
    ctx->walkPath.clear();
    if (FolioErrorFrame([&] { result = WalkContent(ctx, content, scratch, nullptr, true, false); })) result = -1;
    // Only a result of 1 means elements were replaced, so only then is the content written back to
    // the page.
    if (result == 1) {
        RemoveCoveredImages(ctx, page);
        if (FolioErrorFrame([&] { PDPageSetPDEContent(page, kFlattenClient); })) result = -1;
    }
    if (result >= 0 && !RemoveTransparencyGroups(ctx, page)) result = -1;
    FolioErrorFrame([&] { PDPageReleasePDEContent(ctx->scratchPage, kFlattenClient); });
    FolioErrorFrame([&] { PDPageReleasePDEContent(page, kFlattenClient); });
    ReleaseProfile(ctx);
    return result;
}

bool PrepareScratchPage(FlattenContext* ctx, PDPage page) {
    if (!ctx->document) return true;
    // The previous scratch page goes first, so the page count read below covers the document's own
    // pages only.
    if (!RemoveScratchPage(ctx)) return false;
    bool made = false;
    FolioError error = FolioErrorFrame([&] {
        FixedRect media;
        PDPageGetMediaBox(page, &media);
        const int32_t n = PDDocGetNumPages(ctx->document);
        // The new page is inserted after the last one. With 5 pages it goes after index 4 and
        // becomes index 5, which is n.
        ctx->scratchPage = PDDocCreatePage(ctx->document, n - 1, &media);
        if (!ctx->scratchPage) return;
        CopyPageSetup(ctx, page);
        ctx->scratchPageIndex = n;
        made = true;
    });
    return !error && made;
}

void CopyPageSetup(FlattenContext* ctx, PDPage page) {
    PDPage scratch = ctx->scratchPage;
    PDPageSetPDEContentFlags(scratch, PDPageGetPDEContentFlags(page));
    const CosObj from = PDPageGetCosObj(page);
    for (const char* box : {"ArtBox", "BleedBox", "CropBox", "TrimBox"}) {
        // Only boxes present in the page's own dictionary are copied. The MediaBox is absent from
        // the list because the scratch page was created with it.
        if (!CosDictKnown(from, A(box))) continue;
        FixedRect r;
        PDPageGetBox(page, A(box), &r);
        PDPageSetBox(scratch, A(box), &r);
    }
    PDPageSetRotate(scratch, PDPageGetRotate(page));
    const CosObj group = CosDictGet(from, A("Group"));
    const CosObj to = PDPageGetCosObj(scratch);
    // Both pages then refer to one group object. A direct group is not carried over, and
    // ReadBlendingSpace then falls back to DeviceRGB.
    if (IsDict(group) && CosObjIsIndirect(group) && IsDict(to)) CosDictPut(to, A("Group"), group);
}

// Also does the per-page cleanup of replaced images and the profile, and returns true when there
// is no scratch page. The page is released before it is deleted.
bool RemoveScratchPage(FlattenContext* ctx) {
    bool ok = true;
    if (ctx->document && ctx->scratchPage) {
        ok = !FolioErrorFrame([&] {
            PDPageRelease(ctx->scratchPage);
            PDDocDeletePages(ctx->document, ctx->scratchPageIndex, ctx->scratchPageIndex);
        });
    }
    // Reset even when the deletion failed, so a later call does not try the same page again.
    ctx->scratchPage = nullptr;
    ctx->scratchPageIndex = -1;
    ClearReplacedImages(ctx);
    ReleaseProfile(ctx);
    return ok;
}

bool ReadBlendingSpace(FlattenContext* ctx) {
    bool ok = false;
    FolioError error = FolioErrorFrame([&] {
        const CosObj dict = PDPageGetCosObj(ctx->scratchPage);
        if (!IsDict(dict)) return;
        const CosObj group = CosDictGet(dict, A("Group"));
        // Without a group the page blends in DeviceRGB with three components, and no profile is
        // read.
        if (CosObjGetType(group) == kCosNull) {
            ctx->blendColorSpace = CosNewName(CosObjGetDoc(dict), false, A("DeviceRGB"));
            ctx->blendComponents = 3;
            ok = true;
            return;
        }
        if (!IsDict(group)) return;
        const CosObj cs = CosDictGet(group, A("CS"));
        if (CosObjGetType(cs) == kCosNull) return;
        PDEColorSpace space = PDEColorSpaceCreateFromCosObj(cs);
        if (!space) return;
        ctx->blendColorSpace = cs;
        ctx->blendComponents = PDEColorSpaceGetNumComps(space);
        // An indexed colour has one component, the index, while blending needs those of the base:
        // over DeviceCMYK the count goes from 1 to 4. The base is element 1 of the array, after
        // the family name.
        if (PDEColorSpaceGetName(space) == A("Indexed")) {
            PDEColorSpace base = PDEColorSpaceGetBase(space);
            if (base) ctx->blendComponents = PDEColorSpaceGetNumComps(base);
            ctx->blendColorSpace = CosArrayGet(cs, 1);
        }
        // The result is not checked: a space without an ICC profile is valid and simply leaves
        // blendProfile null.
        ReadBlendingProfile(ctx, space, &ctx->blendProfile);
        PDERelease(space);
        ok = true;
    });
    return !error && ok;
}

bool ReadBlendingProfile(FlattenContext*, PDEColorSpace space, LCProfile* out) {
    *out = nullptr;
    CosObj obj = PDEColorSpaceGetCosObj(space);
    const FolioAtom family = PDEColorSpaceGetName(space);
    if (family == A("Indexed")) {
        PDEColorSpace base = PDEColorSpaceGetBase(space);
        if (!base || PDEColorSpaceGetName(base) != A("ICCBased") || CosObjGetType(obj) != kCosArray) return false;
        // Steps from the Indexed array to its base, so both cases go on below with an ICCBased
        // array whose element 1 is the profile stream.
        obj = CosArrayGet(obj, 1);
    } else if (family != A("ICCBased")) {
        return false;
    }
    if (CosObjGetType(obj) != kCosArray || CosArrayLength(obj) < 2) return false;
    const CosObj stream = CosArrayGet(obj, 1);
    if (CosObjGetType(stream) != kCosStream) return false;
    const int64_t length = CosStreamLength(stream);
    if (length < 1) return false;
    std::vector<uint8_t> data(size_t(length), 0);
    LSStm stm = CosStreamOpenStm(stream, kCosStreamDecoded);
    size_t total = 0;
    // The decoded data may be longer than the stream's length, so the buffer grows by that length
    // after each full read. With a length of 100 and 250 decoded bytes the reads give 100, 100 and
    // 50, and the short one ends the loop.
    for (;;) {
        const int32_t want = int32_t(data.size() - total);
        const int32_t got = LSStmRead(data.data() + total, 1, want, stm);
        if (got > 0) total += size_t(got);
        if (got != want) break;
        data.resize(data.size() + size_t(length), 0);
    }
    LSStmClose(stm);
    if (total == 0) return false;
    // Passes the bytes actually read, not the buffer's size, which includes zero padding after a
    // short read.
    return LCProfileFromData(data.data(), total, out) == 0;
}

bool RemoveTransparencyGroups(FlattenContext*, PDPage page) {
    return !FolioErrorFrame([&] {
        const CosObj dict = PDPageGetCosObj(page);
        CosDictRemove(dict, A("Group"));
        const CosObj resources = CosDictGet(dict, A("Resources"));
        if (!IsDict(resources)) return;
        // The set is new for each page, so a form used on several pages is visited once per page;
        // removing its group again changes nothing.
        std::set<int32_t> seen;
        StripFormGroups(CosDictGet(resources, A("XObject")), seen, 0);
    });
}

Affine Affine::inverse() const {
    const double k = a * d - b * c;
    // A matrix that is singular, nearly so or not finite has no usable inverse, and a default
    // Affine is returned instead of dividing by k.
    if (!std::isfinite(k) || std::fabs(k) < 1e-12) return {};
    // For a = 2, d = 4, e = 10, f = 20 and b = c = 0, k is 8 and the result scales by 0.5 and 0.25
    // and moves by -5 and -5, so (12, 24) goes back to (1, 1).
    return {d / k, -b / k, -c / k, a / k, (c * f - d * e) / k, (b * e - a * f) / k};
}

// All four corners are mapped, because a rotation can make any of them an extreme. A quarter turn
// (b = 1, c = -1, a = d = 0) takes x 0 to 2, y 0 to 1 into x -1 to 0, y 0 to 2.
FixedRect Affine::map(const FixedRect& r) const {
    const double x[2] = {FixedToDouble(r.left), FixedToDouble(r.right)};
    const double y[2] = {FixedToDouble(r.bottom), FixedToDouble(r.top)};
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (double px : x)
        for (double py : y) {
            const double qx = a * px + c * py + e, qy = b * px + d * py + f;
            // The first corner sets the limits; starting from zero would pull the origin into
            // every box.
            if (first) x0 = x1 = qx, y0 = y1 = qy, first = false;
            x0 = std::min(x0, qx), x1 = std::max(x1, qx), y0 = std::min(y0, qy), y1 = std::max(y1, qy);
        }
    return {DoubleToFixed(x0), DoubleToFixed(y1), DoubleToFixed(x1), DoubleToFixed(y0)};
}
