/*
 * Moves numbers, rectangles and matrices between PDF objects and 16.16 fixed point, and makes or
 * completes form XObject streams with them. The dictionary readers first set a fallback, the
 * identity for a matrix and zeros for a rectangle, and catch library errors, so a missing entry
 * simply gives the fallback. NumberToFixed and PlacedElementBox let errors through to their
 * callers. CreateFormStream makes a stream with box and resources; MakeFormXObject adds the Type,
 * the Subtype and, if needed, a matrix.
 */
#include "pdf/cos_form_helpers.h"

#include <cstring>

#include "pdf/folio_tables.h"

namespace {

constexpr FolioError kErrNotANumber = 0x20010010;
// In bytes: a text of exactly 300 stays uncompressed, one of 301 is compressed.
constexpr int32_t kCompressAbove = 300;

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

double ToDouble(Fixed f) { return double(f) / 65536.0; }

}  // namespace

// Integers beyond the 16.16 range are clamped to its ends instead of wrapping: 40000 gives
// FOLIO_FIXED_MAX, while 3 gives 0x30000. Anything but an integer or a fixed raises.
Fixed NumberToFixed(CosObj number) {
    switch (CosObjGetType(number)) {
        case kCosInteger: {
            int32_t v = CosIntegerValue(number);
            if (v >= 32768) return FOLIO_FIXED_MAX;
            if (v <= -32768) return FOLIO_FIXED_MIN;
            // Shifted as unsigned so that negative values keep their bit pattern: -1 becomes
            // 0xFFFF0000, which is -1.0.
            return Fixed(uint32_t(v) << 16);
        }
        case kCosFixed:
            return CosFixedValue(number);
        default:
            RaiseFolioError(kErrNotANumber);
    }
}

// A value under the key that is not a dictionary is replaced by a new one. The indirect flag
// counts only for a dictionary made here; an existing one is returned as it is.
CosObj GetOrCreateSubDict(CosObj dict, FolioAtom key, bool indirect) {
    CosObj sub = CosNewNull();
    FolioErrorFrame([&] {
        sub = CosDictGet(dict, key);
        if (CosObjGetType(sub) == kCosDict) return;
        sub = CosNewDict(CosObjGetDoc(dict), indirect, 2);
        CosDictPut(dict, key, sub);
    });
    return sub;
}

void GetDictMatrix(CosObj dict, FolioAtom key, FixedMatrix* out) {
    *out = {FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 0};
    FolioErrorFrame([&] {
        CosObj array = CosDictGet(dict, key);
        if (CosObjGetType(array) != kCosArray) return;
        // PDF order a b c d h v, with the translation last; PutDictMatrix writes the same order.
        Fixed* fields[] = {&out->a, &out->b, &out->c, &out->d, &out->h, &out->v};
        for (int32_t i = 0; i < 6; ++i) *fields[i] = CosFixedValue(CosArrayGet(array, i));
    });
}

void RectFromArray(CosObj array, FixedRect* out) {
    *out = {0, 0, 0, 0};
    // Read into a local first, so an error at the third number does not leave a rectangle with two
    // sides set.
    FixedRect r{};
    FolioError error = FolioErrorFrame([&] {
        if (CosObjGetType(array) != kCosArray) return;
        r.left = NumberToFixed(CosArrayGet(array, 0));
        r.bottom = NumberToFixed(CosArrayGet(array, 1));
        r.right = NumberToFixed(CosArrayGet(array, 2));
        r.top = NumberToFixed(CosArrayGet(array, 3));
    });
    if (!error) *out = r;
}

void GetDictRect(CosObj dict, FolioAtom key, FixedRect* out) {
    *out = {0, 0, 0, 0};
    CosObj value = CosNewNull();
    if (FolioErrorFrame([&] { value = CosDictGet(dict, key); }) == 0) RectFromArray(value, out);
}

void PutDictMatrix(CosDoc doc, CosObj dict, FolioAtom key, const FixedMatrix* m) {
    FolioErrorFrame([&] {
        CosObj array = CosNewArray(doc, false, 6);
        const Fixed values[] = {m->a, m->b, m->c, m->d, m->h, m->v};
        for (int32_t i = 0; i < 6; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, values[i]));
        CosDictPut(dict, key, array);
    });
}

void PutDictRect(CosDoc doc, CosObj dict, FolioAtom key, const FixedRect* r) {
    FolioErrorFrame([&] {
        CosObj array = CosNewArray(doc, false, 4);
        // PDF arrays run left, bottom, right, top, while the struct is initialised as left, top,
        // right, bottom; the fields are named here to keep the two apart.
        const Fixed values[] = {r->left, r->bottom, r->right, r->top};
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, values[i]));
        CosDictPut(dict, key, array);
    });
}

CosObj CreateFormStream(CosDoc doc, const char* content, int32_t length, const FixedRect* box, CosObj* resources,
                        bool compress) {
    // A length below 1 means "measure it", which needs zero-terminated content; null content gives
    // an empty stream.
    if (length < 1) length = content ? int32_t(std::strlen(content)) : 0;
    CosObj stream = CosNewNull();
    FolioErrorFrame([&] {
        CosObj attributes = CosNewNull();
        const bool flate = compress && length > kCompressAbove;
        if (flate) {
            attributes = CosNewDict(doc, false, 2);
            // The filter goes in with the attributes when the stream is made, because the data is
            // encoded at that moment; adding the entry later would only mislabel plain bytes.
            CosDictPut(attributes, AtomFromString("Filter"), CosNewName(doc, false, AtomFromString("FlateDecode")));
        }
        LSStm data = LSStmNewFromMemory(content ? content : "", size_t(length));
        try {
            stream = CosNewStream(doc, true, data, 0, true, attributes, CosNewNull(), length);
        } catch (...) {
            LSStmClose(data);
            throw;
        }
        LSStmClose(data);
        CosObj dict = CosStreamDict(stream);
        // Without a box the form gets [0 0 100 100].
        static const FixedRect kDefaultBox{0, 100 << 16, 100 << 16, 0};
        PutDictRect(doc, dict, AtomFromString("BBox"), box ? box : &kDefaultBox);
        CosObj res = CosNewDict(doc, false, 1);
        CosDictPut(dict, AtomFromString("Resources"), res);
        if (resources) *resources = res;
    });
    return stream;
}

// m1 acts first, then m2, so the order matters: scaling by 2 and then moving by 10 gives h = 10,
// while moving by 10 and then scaling gives h = 20. Doubles keep the intermediate products from
// overflowing 16.16.
FixedMatrix ConcatFixedMatrices(const FixedMatrix& m1, const FixedMatrix& m2) {
    const double a1 = ToDouble(m1.a), b1 = ToDouble(m1.b), c1 = ToDouble(m1.c), d1 = ToDouble(m1.d);
    const double h1 = ToDouble(m1.h), v1 = ToDouble(m1.v);
    const double a2 = ToDouble(m2.a), b2 = ToDouble(m2.b), c2 = ToDouble(m2.c), d2 = ToDouble(m2.d);
    const double h2 = ToDouble(m2.h), v2 = ToDouble(m2.v);
    return {DoubleToFixed(a1 * a2 + b1 * c2),      DoubleToFixed(a1 * b2 + b1 * d2),
            DoubleToFixed(c1 * a2 + d1 * c2),      DoubleToFixed(c1 * b2 + d1 * d2),
            DoubleToFixed(h1 * a2 + v1 * c2 + h2), DoubleToFixed(h1 * b2 + v1 * d2 + v2)};
}

// Null comes back as null. With inPlace the given stream itself is changed, otherwise a copy in
// the same document is. A null box leaves an existing BBox alone.
CosObj MakeFormXObject(CosObj stream, const FixedMatrix* matrix, const FixedRect* box, bool inPlace) {
    if (IsNull(stream)) return stream;
    CosObj form = stream;
    FolioErrorFrame([&] {
        if (!inPlace) form = CosObjCopy(stream, CosObjGetDoc(stream), true);
        CosDoc doc = CosObjGetDoc(form);
        CosObj dict = CosStreamDict(form);
        CosDictPut(dict, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("XObject")));
        CosDictPut(dict, AtomFromString("Subtype"), CosNewName(doc, false, AtomFromString("Form")));
        if (box) PutDictRect(doc, dict, AtomFromString("BBox"), box);
        // Returns from the frame only: an identity would change nothing, so no Matrix is added and
        // an existing one stays.
        if (!matrix || IsIdentityMatrix(*matrix)) return;
        const FolioAtom key = AtomFromString("Matrix");
        FixedMatrix stored = *matrix;
        if (CosDictKnown(dict, key)) {
            FixedMatrix existing{};
            GetDictMatrix(dict, key, &existing);
            // The form's own matrix keeps acting first and the new one is added after it. Calling
            // this twice in place with the same matrix therefore applies it twice.
            stored = ConcatFixedMatrices(existing, *matrix);
        }
        PutDictMatrix(doc, dict, key, &stored);
    });
    return form;
}

namespace {

// Demands the exact length as well as numbers throughout, so the caller can read each slot without
// further tests.
bool IsNumberArray(CosObj array, int32_t count) {
    if (CosObjGetType(array) != kCosArray || CosArrayLength(array) != count) return false;
    for (int32_t i = 0; i < count; ++i) {
        const CosType t = CosObjGetType(CosArrayGet(array, i));
        if (t != kCosInteger && t != kCosFixed) return false;
    }
    return true;
}

Fixed NumberAt(CosObj array, int32_t i) {
    CosObj v = CosArrayGet(array, i);
    return CosObjGetType(v) == kCosInteger ? IntToFixed(CosIntegerValue(v)) : CosFixedValue(v);
}

}  // namespace

// Accepts form and image elements only and raises for others. The box comes from the object's BBox
// if that is four numbers, else from the element, and is then taken through the object's Matrix if
// it has a valid one.
FixedRect PlacedElementBox(PDEElement element) {
    CosObj object{};
    switch (PDEObjectGetType(element)) {
        case kPDEForm:
            object = PDEFormGetCosObj(element);
            break;
        case kPDEImage:
            object = PDEImageGetCosObj(element);
            break;
        default:
            RaiseFolioError(kFolioErrBadParameter);
    }
    // A stream keeps its entries in its dictionary; any other object is used as the dictionary
    // directly.
    CosObj dict = CosObjGetType(object) == kCosStream ? CosStreamDict(object) : object;
    FixedRect box{};
    CosObj bbox = CosDictGet(dict, AtomFromString("BBox"));
    if (IsNumberArray(bbox, 4))
        box = {NumberAt(bbox, 0), NumberAt(bbox, 3), NumberAt(bbox, 2), NumberAt(bbox, 1)};
    else
        PDEElementGetBBox(element, &box);
    CosObj m = CosDictGet(dict, AtomFromString("Matrix"));
    if (IsNumberArray(m, 6)) {
        const FixedMatrix matrix{NumberAt(m, 0), NumberAt(m, 1), NumberAt(m, 2),
                                 NumberAt(m, 3), NumberAt(m, 4), NumberAt(m, 5)};
        FixedRect moved{};
        FixedMatrixTransformRect(&moved, &matrix, &box);
        box = moved;
    }
    return box;
}
