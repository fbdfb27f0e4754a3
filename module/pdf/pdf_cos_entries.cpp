/*
 * Writes small pieces of PDF structure through the library: dictionary entries, annotation flags,
 * element transparency, colour pairs and an ICC colour space. The entry writers and annotation
 * helpers call the library directly, so a library error passes through them to the caller's frame.
 * The transparency and colour functions open their own frames and turn errors into negative
 * results. They keep handles outside the frame body, so that what was created before an error can
 * still be released after it.
 */
#include "pdf/pdf_cos_entries.h"

#include <cstdlib>
#include <cstring>

#include "pdf/folio_tables.h"

namespace {

void PutName(CosObj dict, const char* key, const char* name, CosDoc doc) {
    CosDictPut(dict, AtomFromString(key), CosNewName(doc, false, AtomFromString(name)));
}
void PutInt(CosObj dict, const char* key, int value, CosDoc doc) {
    CosDictPut(dict, AtomFromString(key), CosNewInteger(doc, false, value));
}

// Transparency runs opposite to PDF alpha: 0.25 becomes 0.75, and 0 becomes fully opaque. The
// caller supplies a value from 0 to 1.
Fixed Alpha(float transparency) { return FloatToFixed(1.0f - transparency); }

}  // namespace

void PutNameEntry(CosObj* dict, const char* key, const char* name, CosDoc* doc) { PutName(*dict, key, name, *doc); }

void PutNameEntries2(CosObj* dict, const char* key1, const char* name1, const char* key2, const char* name2,
                     CosDoc* doc) {
    PutName(*dict, key1, name1, *doc);
    PutName(*dict, key2, name2, *doc);
}

void PutNameEntries3(CosObj* dict, const char* key1, const char* name1, const char* key2, const char* name2,
                     const char* key3, const char* name3, CosDoc* doc) {
    PutNameEntries2(dict, key1, name1, key2, name2, doc);
    PutName(*dict, key3, name3, *doc);
}

void PutNameEntryInt(CosObj* dict, const char* key1, const char* name1, const char* key2, int value, CosDoc* doc) {
    PutName(*dict, key1, name1, *doc);
    PutInt(*dict, key2, value, *doc);
}

void PutNameEntries2Int(CosObj* dict, const char* key1, const char* name1, const char* key2, const char* name2,
                        const char* key3, int value, CosDoc* doc) {
    PutNameEntries2(dict, key1, name1, key2, name2, doc);
    PutInt(*dict, key3, value, *doc);
}

// Clearing comes last and so wins: flags 0x4 with set 0x3 and clear 0x2 give 0x7, then 0x5.
void SetAnnotFlags(PDAnnot annot, uint32_t set, uint32_t clear) {
    PDAnnotSetFlags(annot, (PDAnnotGetFlags(annot) | set) & ~clear);
}

void RemovePageAnnot(PDPage page, CosObj annot) {
    const int32_t count = PDPageGetNumAnnots(page);
    for (int32_t i = 0; i < count; ++i) {
        if (CosObjEqual(PDAnnotGetCosObj(PDPageGetAnnot(page, i)), annot)) {
            // Removal shifts the later annotations, so count and i no longer fit the page; the
            // loop ends here.
            PDPageRemoveAnnot(page, i);
            return;
        }
    }
}

int ApplyTransparencyToElement(PDEElement element, float transparency, CosDoc doc, int which) {
    // Declared outside the frame so that it can be released below even when a later call raises.
    PDEExtGState made = nullptr;
    FolioError error = FolioErrorFrame([&] {
        PDEGraphicState state{};
        PDEElementGetGState(element, &state, sizeof state);
        made = PDEExtGStateCreateNew(doc);
        PDEExtGStateSetAlphaIsShape(made, false);
        PDEExtGStateSetBlendMode(made, AtomFromString("Normal"));
        // The new state replaces the old one whole: its blend mode, soft
        // mask and the alpha not asked for are dropped, not merged.
        if (which & kTransparencyFill) PDEExtGStateSetOpacityFill(made, Alpha(transparency));
        if (which & kTransparencyStroke) PDEExtGStateSetOpacityStroke(made, Alpha(transparency));
        state.extGState = made;
        // The element is changed only by this last step; an error in any call before it leaves the
        // old state in place.
        PDEElementSetGState(element, &state, sizeof state);
    });
    // A frame of its own: an error during release neither escapes nor changes the result.
    if (made) FolioErrorFrame([&] { PDERelease(made); });
    return error ? -11 : 0;
}

int PairMatchingColorSpecs(const PDEColorSpec* a, const PDEColorSpec* b, ColorPair* out) {
    static const char* const kFamilies[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "CalGray",
                                            "CalRGB",     "Lab",       "ICCBased"};
    bool match = false;
    FolioError error = FolioErrorFrame([&] {
        const FolioAtom family = PDEColorSpaceGetName(a->space);
        // Leaves only the lambda: the frame ends normally, match stays false and the function
        // answers -1.
        if (family != PDEColorSpaceGetName(b->space)) return;
        bool supported = false;
        // Equal strings give equal atoms, so families compare as plain values. Special spaces such
        // as Separation or Indexed are not listed and are refused.
        for (const char* f : kFamilies) supported = supported || family == AtomFromString(f);
        if (!supported) return;
        // Needed for ICCBased, whose component count varies: 3 against 3 is a match, 3 against 4
        // is not.
        match = PDEColorSpaceGetNumComps(a->space) == PDEColorSpaceGetNumComps(b->space);
    });
    if (error || !match) return -1;
    *out = {a->space, a->value, b->value};
    return 0;
}

// Compares the fill colours only; stroke colours play no part.
int PairMatchingColors(const PDEGraphicState* a, const PDEGraphicState* b, ColorPair* out) {
    return PairMatchingColorSpecs(&a->fillColor, &b->fillColor, out);
}

// Works in three stages: find the profile, copy its data into a buffer, then build the stream and
// the array from that buffer. Each failure path releases what the stages before it acquired, and
// out receives the array only at the very end.
int CreateICCBasedColorSpace(CosObj* out, const OutputProfile* profile, CosDoc doc) {
    *out = CosNewNull();
    LCProfile icc = nullptr;
    size_t size = 0;
    // A null name raises in the library; it is as unknown as a wrong one.
    if (FolioErrorFrame([&] {
            icc = LCProfileFromName(static_cast<const char16_t*>(profile->name));
            if (icc) size = LCProfileGetDataSize(icc);
        }) != 0 ||
        !icc) {
        // The profile can be set here although the frame failed, namely when asking for its size
        // raised.
        if (icc) FolioErrorFrame([&] { LCProfileRelease(icc); });
        return -11;
    }
    void* data = size ? std::malloc(size) : nullptr;
    // No buffer gives -18, whether malloc failed or the profile reported size 0; an error while
    // copying gives -11.
    const int failure = !data ? -18 : FolioErrorFrame([&] { LCProfileCopyData(icc, data, size); }) ? -11 : 0;
    if (failure) {
        std::free(data);
        FolioErrorFrame([&] { LCProfileRelease(icc); });
        return failure;
    }
    CosObj space = CosNewNull();
    LSStm stm = nullptr;
    FolioError error = FolioErrorFrame([&] {
        stm = LSStmNewFromMemory(data, size);
        CosObj dict = CosNewDict(doc, false, 4);
        CosDictPut(dict, AtomFromString("Filter"), CosNewName(doc, false, AtomFromString("FlateDecode")));
        // Alternate names the device space for readers that cannot use the profile: 3 components
        // give DeviceRGB, any other count DeviceCMYK.
        const bool rgb = profile->components == 3;
        CosDictPut(dict, AtomFromString("Alternate"),
                   CosNewName(doc, false, AtomFromString(rgb ? "DeviceRGB" : "DeviceCMYK")));
        CosDictPut(dict, AtomFromString("N"), CosNewInteger(doc, false, profile->components));
        CosObj stream = CosNewStream(doc, true, stm, 0, true, dict, CosNewNull(), -1);
        space = CosNewArray(doc, true, 2);
        CosArrayPut(space, 0, CosNewName(doc, false, AtomFromString("ICCBased")));
        CosArrayPut(space, 1, stream);
    });
    // The memory stream reads from data, so it is closed before the buffer is freed.
    FolioErrorFrame([&] {
        if (stm) LSStmClose(stm);
        LCProfileRelease(icc);
    });
    std::free(data);
    if (error) return -11;
    *out = space;
    return 0;
}
