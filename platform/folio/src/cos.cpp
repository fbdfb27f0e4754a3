// Cos: objects of ISO 32000 7.3 over qpdf's object handles.
#include <qpdf/Buffer.hh>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cos_store.h"

namespace folio {

// Implements the Cos function table: creating, reading, changing and copying PDF objects through
// small CosObj handles. An entry point typically turns its handle into a qpdf object with
// handle_of or expect, checks its arguments, does the qpdf work inside guarded and wraps a
// resulting object with make_obj. Arrays and dictionaries accept only values of their own
// document, or null; obj_copy is the way to bring an object over from another one. Stream data is
// encoded by encode_for on its way in and decoded, if asked, by stream_open on its way out.
std::string flate_encode(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        raise(kCosErrBadStream);
    out.resize(size);
    return out;
}

// Applies the stream's filters to raw data (only those the library can
// encode: FlateDecode). Answers the encoded bytes.
std::string encode_for(QPDFObjectHandle dict, const std::string& raw) {
    QPDFObjectHandle filter = dict.getKey("/Filter");
    // Without a filter the stored bytes are the raw bytes.
    if (filter.isNull()) return raw;
    std::vector<std::string> names;
    if (filter.isName())
        names.push_back(filter.getName());
    else if (filter.isArray())
        for (auto& f : filter.aitems())
            if (f.isName()) names.push_back(f.getName());
    std::string data = raw;
    // The first filter listed decodes first, so encoding runs the list backwards.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // /Fl is the short form of the same filter. Any other name raises, so the caller never
        // receives data encoded by only part of the list.
        if (*it == "/FlateDecode" || *it == "/Fl")
            data = flate_encode(data);
        else
            raise(kFolioErrNotImplemented);
    }
    return data;
}

namespace {

CosObj wrap(CosDoc doc, bool indirect, QPDFObjectHandle h) {
    CosDocRec* d = cos_doc_checked(doc);
    // makeIndirectObject gives the value an object number in the document, and the handle then
    // refers to that numbered object. A direct value exists only where it is put, so it must be
    // placed in a container to be saved.
    if (indirect) h = d->qpdf->makeIndirectObject(h);
    return make_obj(d, h);
}

// Null belongs to no document. Its slot is 0, which is what lets it through the document checks in
// dict_put, array_put and array_insert.
CosObj new_null() { return CosObj{0, 0}; }
CosObj new_integer(CosDoc doc, bool ind, int32_t v) {
    return guarded([&] { return wrap(doc, ind, QPDFObjectHandle::newInteger(v)); });
}
CosObj new_boolean(CosDoc doc, bool ind, bool v) {
    return guarded([&] { return wrap(doc, ind, QPDFObjectHandle::newBool(v)); });
}
// A real with at most `places` decimals, trailing zeros dropped ("0.5",
// "12", "-3.25"). to_chars rounds as printf does, without a stream or a
// locale per number.
QPDFObjectHandle new_real(double v, int places) {
    // Room for the longest fixed notation of a double: 309 digits, a sign, a point and the few
    // decimals asked for.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, places);
    if (ec != std::errc()) return QPDFObjectHandle::newReal(v, places, true);
    std::string text(buffer, end);
    // Zeros are dropped only behind a decimal point, or "100" would shrink to "1". "12.500000"
    // becomes "12.5"; "12.000000" becomes "12." and then loses the point too.
    if (text.find('.') != std::string::npos) {
        while (text.size() > 1 && text.back() == '0') text.pop_back();
        if (text.size() > 1 && text.back() == '.') text.pop_back();
    }
    return QPDFObjectHandle::newReal(text);
}

// Reals are written with five decimals: 16.16 fixed point carries no more.
CosObj new_fixed(CosDoc doc, bool ind, Fixed v) {
    // Five decimals are enough to get the same value back from fixed_value. The smallest step,
    // 1/65536, is written as 0.00002; times 65536 that is 1.31, which rounds to 1 again.
    return guarded([&] { return wrap(doc, ind, new_real(double(v) / 65536.0, 5)); });
}
CosObj new_double(CosDoc doc, bool ind, double v) {
    // PDF has no notation for infinity or NaN, so they are refused before any text is made.
    if (!std::isfinite(v)) raise(kFolioErrBadParameter);
    return guarded([&] { return wrap(doc, ind, new_real(v, 6)); });
}
CosObj new_float(CosDoc doc, bool ind, float v) { return new_double(doc, ind, double(v)); }
CosObj new_name(CosDoc doc, bool ind, FolioAtom a) {
    std::string n = name_text(a);
    return guarded([&] { return wrap(doc, ind, QPDFObjectHandle::newName(n)); });
}
CosObj new_string(CosDoc doc, bool ind, const char* bytes, int64_t len) {
    // The length counts, not a terminator, so the string may contain zero bytes. A null pointer is
    // accepted for length 0 only.
    if (len < 0 || (!bytes && len > 0)) raise(kFolioErrBadParameter);
    return guarded(
        [&] { return wrap(doc, ind, QPDFObjectHandle::newString(std::string(bytes ? bytes : "", size_t(len)))); });
}
// The last argument, like that of new_dict, is ignored: the container starts empty and grows as
// items are put.
CosObj new_array(CosDoc doc, bool ind, int32_t) {
    return guarded([&] { return wrap(doc, ind, QPDFObjectHandle::newArray()); });
}
CosObj new_dict(CosDoc doc, bool ind, int32_t) {
    return guarded([&] { return wrap(doc, ind, QPDFObjectHandle::newDictionary()); });
}

// The second argument is ignored, since a PDF stream is always an indirect object. The data is
// read completely here, so the source is not needed once this returns.
CosObj new_stream(CosDoc doc, bool, LSStm data, int64_t start, bool not_encoded, CosObj attrs, CosObj encode_parms,
                  int64_t length) {
    CosDocRec* d = cos_doc_checked(doc);
    QPDFObjectHandle dict = handle_of(attrs);
    // A null attrs is allowed and stands for an empty dictionary.
    if (!dict.isNull() && !dict.isDictionary()) raise(kCosErrBadType);
    std::string bytes;
    if (data) {
        // With a start of 0 or less there is no seek, and reading begins wherever the source
        // stands.
        if (start > 0) stm_seek_to(data, start);
        bytes = stm_read_all(data, length);
    }
    QPDFObjectHandle parms = handle_of(encode_parms);
    return guarded([&] {
        QPDFObjectHandle s = d->qpdf->newStream();
        // Works on a copy, so that the entries set here do not show up in the caller's attrs. The
        // copy is shallow: nested direct arrays and dictionaries are not duplicated one by one.
        QPDFObjectHandle sd = dict.isNull() ? QPDFObjectHandle::newDictionary() : dict.shallowCopy();
        if (!parms.isNull()) sd.replaceKey("/DecodeParms", parms);
        // When not_encoded is set the bytes are plain and go through the filters named in the
        // dictionary; otherwise they are taken as already encoded and stored as they are.
        std::string stored = not_encoded ? encode_for(sd, bytes) : bytes;
        // replaceStreamData writes both entries from its arguments, so they are read from the
        // finished dictionary, after the parameters were added, and handed back unchanged.
        QPDFObjectHandle filter = sd.getKey("/Filter");
        QPDFObjectHandle decode = sd.getKey("/DecodeParms");
        s.replaceDict(sd);
        s.replaceStreamData(stored, filter, decode);
        return make_obj(d, s);
    });
}

CosType obj_type(CosObj o) {
    return guarded([&] { return type_of(handle_of(o)); });
}

bool obj_equal(CosObj a, CosObj b) {
    return guarded([&] {
        QPDFObjectHandle x = handle_of(a), y = handle_of(b);
        CosType tx = type_of(x), ty = type_of(y);
        // Decided before the documents are compared, because null has none: two nulls are equal
        // wherever they came from.
        if (tx == kCosNull || ty == kCosNull) return tx == ty;
        if (tx != ty || doc_of(a) != doc_of(b)) return false;
        // An indirect object equals only itself, by number and generation. Two numbered objects
        // that both hold 5 differ, and so do a numbered 5 and a direct 5.
        if (x.isIndirect() || y.isIndirect()) return x.isIndirect() && y.isIndirect() && x.getObjGen() == y.getObjGen();
        if (x.isSameObjectAs(y)) return true;
        // Only direct values of the same type and document get here. Simple ones compare by value;
        // arrays and dictionaries with the same contents are still unequal unless they are one and
        // the same object, which was tested above.
        switch (tx) {
            case kCosInteger:
                return x.getIntValue() == y.getIntValue();
            case kCosFixed:
                return x.getNumericValue() == y.getNumericValue();
            case kCosBoolean:
                return x.getBoolValue() == y.getBoolValue();
            case kCosName:
                return x.getName() == y.getName();
            case kCosString:
                return x.getStringValue() == y.getStringValue();
            default:
                return false;
        }
    });
}
bool obj_is_indirect(CosObj o) {
    return guarded([&] { return handle_of(o).isIndirect(); });
}
// Direct objects have no number and answer 0.
int32_t obj_id(CosObj o) {
    return guarded([&] { return int32_t(handle_of(o).getObjectID()); });
}
int32_t obj_gen(CosObj o) {
    return guarded([&] { return int32_t(handle_of(o).getGeneration()); });
}
CosDoc obj_doc(CosObj o) {
    return guarded([&] { return static_cast<CosDoc>(doc_of(o)); });
}

CosObj obj_copy(CosObj o, CosDoc dest, bool deep) {
    CosDocRec* to = cos_doc_checked(dest);
    CosDocRec* from = doc_of(o);
    if (!from) return new_null();
    return guarded([&] {
        QPDFObjectHandle h = handle_of(o);
        if (from == to) {
            // A stream cannot be direct, so its copy is a new numbered stream in the same
            // document.
            if (h.isStream()) return make_obj(to, h.copyStream());
            QPDFObjectHandle c = h.shallowCopy();
            // The shallow copy still points at the same indirect objects; deep replaces those
            // references with direct copies. The true argument lets streams remain references
            // instead of failing on them.
            if (deep) c.makeDirect(true);
            return make_obj(to, c);
        }
        // Across documents deep makes no difference: copyForeignObject brings along the objects
        // that this one refers to, as their numbers mean nothing in the target.
        if (h.isIndirect()) return make_obj(to, to->qpdf->copyForeignObject(h));
        // copyForeignObject takes indirect objects only: lift a direct one
        // into its document for the copy, then hand out a direct result.
        QPDFObjectHandle lifted = from->qpdf->makeIndirectObject(h.shallowCopy());
        QPDFObjectHandle copied = to->qpdf->copyForeignObject(lifted);
        return make_obj(to, copied.shallowCopy());
    });
}
void obj_destroy(CosObj o) {
    guarded([&] {
        QPDFObjectHandle h = handle_of(o);
        // The number stays and now holds null, so references elsewhere in the document read as
        // null. A direct object has no number to clear and is left as it is.
        if (h.isIndirect()) doc_of(o)->qpdf->replaceObject(h.getObjGen(), QPDFObjectHandle::newNull());
    });
}

int32_t integer_value(CosObj o) {
    QPDFObjectHandle h = handle_of(o);
    if (h.isInteger()) {
        long long v = h.getIntValue();
        // Integers outside the 32-bit range are clamped, not wrapped: 3000000000 gives 2147483647.
        if (v > INT32_MAX) return INT32_MAX;
        if (v < INT32_MIN) return INT32_MIN;
        return int32_t(v);
    }
    // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (h.isReal()) return int32_t(std::lround(h.getNumericValue()));
    raise(kCosErrExpectedNumber);
}
double double_value(CosObj o) {
    QPDFObjectHandle h = handle_of(o);
    if (!h.isNumber()) raise(kCosErrExpectedNumber);
    return h.getNumericValue();
}
Fixed fixed_value(CosObj o) {
    double v = double_value(o);
    // 1.5 becomes 98304. The limits are tested while the value is still a double, since converting
    // one that is out of range is undefined: 40000 would need 2621440000 and gives
    // FOLIO_FIXED_MAX.
    double s = std::round(v * 65536.0);
    if (s >= 2147483647.0) return FOLIO_FIXED_MAX;
    if (s <= -2147483648.0) return FOLIO_FIXED_MIN;
    return Fixed(s);
}
float float_value(CosObj o) { return float(double_value(o)); }
bool boolean_value(CosObj o) { return expect(o, kCosBoolean).getBoolValue(); }
FolioAtom name_value(CosObj o) { return name_atom(expect(o, kCosName).getName()); }

const char* string_value(CosObj o, int64_t* len) {
    QPDFObjectHandle h = expect(o, kCosString);
    // The bytes are kept in the document under the handle's slot, so the pointer outlives this
    // call. The next call for the same slot overwrites them; a caller who needs them longer uses
    // copy_string_value.
    std::string& kept = doc_of(o)->strings[o.slot];
    kept = h.getStringValue();
    if (len) *len = int64_t(kept.size());
    return kept.c_str();
}
char* copy_string_value(CosObj o, int64_t* len) {
    std::string bytes = expect(o, kCosString).getStringValue();
    // The caller owns this block and releases it with free. The extra byte holds a terminator that
    // the reported length does not count.
    char* out = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!out) raise(kFolioErrNoMemory);
    std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = 0;
    if (len) *len = int64_t(bytes.size());
    return out;
}

// A stream stands for its dictionary here, so the dict_ functions that go through this work on
// streams directly.
QPDFObjectHandle dict_of(CosObj o) {
    QPDFObjectHandle h = handle_of(o);
    if (h.isStream()) return h.getDict();
    if (!h.isDictionary()) raise(kCosErrBadType);
    return h;
}
CosObj dict_get(CosObj dict, FolioAtom key) {
    QPDFObjectHandle h = dict_of(dict);
    std::string k = name_text(key);
    return guarded([&] { return make_obj(doc_of(dict), h.getKey(k)); });
}
void dict_put(CosObj dict, FolioAtom key, CosObj value) {
    QPDFObjectHandle h = dict_of(dict);
    std::string k = name_text(key);
    // A reference is only a number within its own document, so a value from another one is
    // refused; copy it over with obj_copy first.
    if (value.slot && doc_of(value) != doc_of(dict)) raise(kCosErrWrongDocument);
    QPDFObjectHandle v = handle_of(value);
    guarded([&] {
        if (v.isNull())
            h.removeKey(k);  // a null value is the same as no entry (ISO 32000 7.3.7)
        else
            h.replaceKey(k, v);
    });
}
void dict_remove(CosObj dict, FolioAtom key) {
    QPDFObjectHandle h = dict_of(dict);
    std::string k = name_text(key);
    guarded([&] { h.removeKey(k); });
}
bool dict_known(CosObj dict, FolioAtom key) {
    QPDFObjectHandle h = dict_of(dict);
    std::string k = name_text(key);
    // A key whose value is null, directly or through a reference, counts as unknown, in line with
    // dict_put, which removes a key when given null.
    return guarded([&] { return h.hasKey(k) && !h.getKey(k).isNull(); });
}
int32_t dict_length(CosObj dict) {
    QPDFObjectHandle h = dict_of(dict);
    return guarded([&] { return int32_t(h.getKeys().size()); });
}
bool dict_enum(CosObj dict, CosDictEnumProc proc, void* data) {
    if (!proc) raise(kFolioErrBadParameter);
    QPDFObjectHandle h = dict_of(dict);
    CosDocRec* d = doc_of(dict);
    // The walk runs over a copy of the entries, so the callback may add or remove keys. Keys added
    // meanwhile are not visited, and removed ones still are.
    auto items = guarded([&] { return h.getDictAsMap(); });
    for (auto& item : items) {
        const std::string& k = item.first;
        QPDFObjectHandle& v = item.second;
        if (v.isNull()) continue;
        CosObj key = guarded([&] { return make_obj(d, QPDFObjectHandle::newName(k)); });
        // The callback stops the walk by answering false, and that answer is passed on; true at
        // the end means that it was not stopped.
        if (!proc(key, make_obj(d, v), data)) return false;
    }
    return true;
}

QPDFObjectHandle array_of(CosObj o) { return expect(o, kCosArray); }
CosObj array_get(CosObj a, int32_t i) {
    QPDFObjectHandle h = array_of(a);
    // Reading outside the array gives null, whereas array_remove_nth raises for the same index.
    if (i < 0 || i >= h.getArrayNItems()) return new_null();
    return guarded([&] { return make_obj(doc_of(a), h.getArrayItem(i)); });
}
// Putting past the end extends the array with nulls.
void array_put(CosObj a, int32_t i, CosObj v) {
    QPDFObjectHandle h = array_of(a);
    if (i < 0) raise(kCosErrBadIndex);
    if (v.slot && doc_of(v) != doc_of(a)) raise(kCosErrWrongDocument);
    QPDFObjectHandle item = handle_of(v);
    // Putting at index 5 of an array of 2 appends four nulls, which makes 6 items, and then
    // replaces the last of them.
    guarded([&] {
        while (h.getArrayNItems() <= i) h.appendItem(QPDFObjectHandle::newNull());
        h.setArrayItem(i, item);
    });
}
// A position past the end appends.
void array_insert(CosObj a, int32_t pos, CosObj v) {
    QPDFObjectHandle h = array_of(a);
    if (pos < 0) raise(kCosErrBadIndex);
    if (v.slot && doc_of(v) != doc_of(a)) raise(kCosErrWrongDocument);
    QPDFObjectHandle item = handle_of(v);
    guarded([&] {
        // A position equal to the length also appends; insertItem is used only in front of an
        // existing item.
        if (pos >= h.getArrayNItems())
            h.appendItem(item);
        else
            h.insertItem(pos, item);
    });
}
void array_remove_nth(CosObj a, int32_t i) {
    QPDFObjectHandle h = array_of(a);
    if (i < 0 || i >= h.getArrayNItems()) raise(kCosErrBadIndex);
    guarded([&] { h.eraseItem(i); });
}
int32_t array_length(CosObj a) { return array_of(a).getArrayNItems(); }

CosObj stream_dict(CosObj s) {
    QPDFObjectHandle h = expect(s, kCosStream);
    return make_obj(doc_of(s), h.getDict());
}
int64_t stream_length(CosObj s) {
    QPDFObjectHandle h = expect(s, kCosStream);
    return guarded([&] {
        // This is the length as stored, before any decoding. An integer /Length is taken at its
        // word; without one the raw data is fetched and measured.
        QPDFObjectHandle len = h.getDict().getKey("/Length");
        if (len.isInteger()) return int64_t(len.getIntValue());
        return int64_t(h.getRawStreamData()->getSize());
    });
}
LSStm stream_open(CosObj s, int32_t mode) {
    QPDFObjectHandle h = expect(s, kCosStream);
    std::string data = guarded([&] {
        // Raw mode gives the bytes as stored. Any other mode decodes through all filters qpdf
        // supports, lossy image filters such as DCT included.
        std::shared_ptr<Buffer> b = mode == kCosStreamRaw ? h.getRawStreamData() : h.getStreamData(qpdf_dl_all);
        // Copied out by size because the data may contain zero bytes, and so that the opened
        // stream does not depend on qpdf's buffer.
        return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    });
    return stm_owning(std::move(data));
}

CosObj doc_root(CosDoc doc) {
    CosDocRec* d = cos_doc_checked(doc);
    return guarded([&] { return make_obj(d, d->qpdf->getRoot()); });
}
CosObj doc_info(CosDoc doc) {
    CosDocRec* d = cos_doc_checked(doc);
    // A document without /Info answers a null object here; none is created.
    return guarded([&] { return make_obj(d, d->qpdf->getTrailer().getKey("/Info")); });
}
CosObj doc_trailer(CosDoc doc) {
    CosDocRec* d = cos_doc_checked(doc);
    return guarded([&] { return make_obj(d, d->qpdf->getTrailer()); });
}
CosObj doc_obj_by_id(CosDoc doc, int32_t id, int32_t gen) {
    CosDocRec* d = cos_doc_checked(doc);
    // Object numbers start at 1 in a PDF file, so anything lower is answered with null before qpdf
    // is asked.
    if (id <= 0) return new_null();
    return guarded([&] { return make_obj(d, d->qpdf->getObject(id, gen)); });
}

CosHFTRec make() {
    CosHFTRec t{};
    // Must stay ahead of the assignments, as it fills the same entries. An entry added to the
    // table needs its own assignment below to get past the stub.
    FOLIO_COS_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "Cos", kFolioPublicHFTVersion, kCosEntryCount);
    t.CosNewNull = &new_null;
    t.CosNewInteger = &new_integer;
    t.CosNewBoolean = &new_boolean;
    t.CosNewFixed = &new_fixed;
    t.CosNewFloat = &new_float;
    t.CosNewDouble = &new_double;
    t.CosNewName = &new_name;
    t.CosNewString = &new_string;
    t.CosNewArray = &new_array;
    t.CosNewDict = &new_dict;
    t.CosNewStream = &new_stream;
    t.CosObjGetType = &obj_type;
    t.CosObjEqual = &obj_equal;
    t.CosObjIsIndirect = &obj_is_indirect;
    t.CosObjGetID = &obj_id;
    t.CosObjGetGeneration = &obj_gen;
    t.CosObjGetDoc = &obj_doc;
    t.CosObjCopy = &obj_copy;
    t.CosObjDestroy = &obj_destroy;
    t.CosIntegerValue = &integer_value;
    t.CosFixedValue = &fixed_value;
    t.CosFloatValue = &float_value;
    t.CosDoubleValue = &double_value;
    t.CosBooleanValue = &boolean_value;
    t.CosNameValue = &name_value;
    t.CosStringValue = &string_value;
    t.CosCopyStringValue = &copy_string_value;
    t.CosDictGet = &dict_get;
    t.CosDictPut = &dict_put;
    t.CosDictRemove = &dict_remove;
    t.CosDictKnown = &dict_known;
    t.CosDictLength = &dict_length;
    t.CosDictEnum = &dict_enum;
    t.CosArrayGet = &array_get;
    t.CosArrayPut = &array_put;
    t.CosArrayInsert = &array_insert;
    t.CosArrayRemoveNth = &array_remove_nth;
    t.CosArrayLength = &array_length;
    t.CosStreamDict = &stream_dict;
    t.CosStreamLength = &stream_length;
    t.CosStreamOpenStm = &stream_open;
    t.CosDocGetRoot = &doc_root;
    t.CosDocGetInfoDict = &doc_info;
    t.CosDocGetTrailer = &doc_trailer;
    t.CosDocGetObjByID = &doc_obj_by_id;
    return t;
}

}  // namespace

const CosHFTRec* cos_table() {
    // Built on the first call and shared from then on, so the pointer handed out stays the same.
    static const CosHFTRec t = make();
    return &t;
}

}  // namespace folio
