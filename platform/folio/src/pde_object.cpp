// Life of page-content objects, their geometry and their graphics state.
#include "pde_object.h"

#include "pde_text.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace {

// Guards the set returned by live(); the constructor, the destructor and pde_checked all take it
// before touching the set.
std::mutex& live_lock() {
    static std::mutex m;
    return m;
}
std::unordered_set<PDEObjectRec*>& live() {
    // Allocated once and never deleted, so a record destroyed while the program exits can still
    // erase itself from the set.
    static auto* s = new std::unordered_set<PDEObjectRec*>;
    return *s;
}

}  // namespace

// The count starts at 1, which belongs to whoever called new; that is why fresh records are
// wrapped with Ref::adopt and not Ref::share, which would leave one reference too many.
PDEObjectRec::PDEObjectRec(int32_t k) : kind(k) {
    std::lock_guard g(live_lock());
    live().insert(this);
}
// This base destructor runs after the derived members are gone. Records they released have already
// taken and dropped the lock, so the non-recursive mutex is never locked twice by one thread.
PDEObjectRec::~PDEObjectRec() {
    std::lock_guard g(live_lock());
    live().erase(this);
}

namespace folio {

// Relaxed order is enough because the caller already holds a reference, so the count cannot reach
// zero meanwhile.
void pde_acquire(PDEObjectRec* o) { o->refs.fetch_add(1, std::memory_order_relaxed); }
void pde_release(PDEObjectRec* o) {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes writes by other former holders visible before the delete.
    if (o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete o;
}
// Looks the pointer up by address and never dereferences it, so null or an address not in the set
// raises without being read. It adds no reference; the caller must hold one for as long as it uses
// the result.
PDEObjectRec* pde_checked(PDEObject o) {
    bool ok;
    {
        std::lock_guard g(live_lock());
        ok = o && live().count(o);
    }
    if (!ok) raise(kFolioErrBadParameter);
    return o;
}

// The determinant is the factor by which areas scale. A NaN, an infinity or a magnitude of 1e-12
// or less counts as singular.
bool Matrix::invertible() const { return std::isfinite(det()) && std::fabs(det()) > 1e-12; }
Matrix Matrix::inverse() const {
    double k = det();
    // A singular matrix yields the identity, not an error, so a caller that must tell the two
    // apart asks invertible() first.
    if (!invertible()) return {};
    // For [2 0 0 2 10 20], k is 4 and the result is [0.5 0 0 0.5 -5 -10], which takes (12, 24)
    // back to (1, 2).
    return {d / k, -b / k, -c / k, a / k, (c * f - d * e) / k, (b * e - a * f) / k};
}

// Converts to 16.16 fixed point, rounding to the nearest step: 1.5 becomes 98304. Values out of
// range saturate, since casting them to an integer would be undefined; NaN and both infinities
// give 0.
Fixed fixed_of(double v) {
    if (!std::isfinite(v)) return 0;
    double s = std::round(v * 65536.0);
    if (s >= 2147483647.0) return FOLIO_FIXED_MAX;
    if (s <= -2147483648.0) return FOLIO_FIXED_MIN;
    return Fixed(s);
}
Matrix from_fixed(const FixedMatrix& m) {
    return {double_of(m.a), double_of(m.b), double_of(m.c), double_of(m.d), double_of(m.h), double_of(m.v)};
}
FixedMatrix to_fixed_matrix(const Matrix& m) {
    return {fixed_of(m.a), fixed_of(m.b), fixed_of(m.c), fixed_of(m.d), fixed_of(m.e), fixed_of(m.f)};
}

// A non-finite point is skipped so that it cannot spoil the box. The first point sets both
// corners, which makes a box of zero size that still counts as not empty.
void Box::add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (empty) {
        x0 = x1 = x;
        y0 = y1 = y;
        empty = false;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}
void Box::add(const Box& b) {
    // An empty box still holds zero coordinates; adding them would stretch this box to the origin.
    if (b.empty) return;
    add(b.x0, b.y0);
    add(b.x1, b.y1);
}
// All four corners are needed once the matrix rotates or skews. Turned by 45 degrees, corners (0,
// 0) and (1, 1) of a unit square land on one vertical line, and those two alone would give a box
// of no width.
void Box::add_transformed(const Matrix& m, double ax, double ay, double bx, double by) {
    double x, y;
    for (auto [px, py] : {std::pair{ax, ay}, {bx, ay}, {ax, by}, {bx, by}}) {
        m.apply(px, py, x, y);
        add(x, y);
    }
}
FixedRect Box::fixed() const {
    if (empty) return {0, 0, 0, 0};
    // The larger y goes second and the smaller last, because y grows upwards in content space.
    return {fixed_of(x0), fixed_of(y1), fixed_of(x1), fixed_of(y0)};
}

int32_t PDEColorSpaceRec::components() const {
    if (family == "DeviceGray" || family == "CalGray" || family == "Indexed" || family == "Separation" ||
        family == "Pattern")
        return 1;
    if (family == "DeviceRGB" || family == "CalRGB" || family == "Lab") return 3;
    if (family == "DeviceCMYK") return 4;
    if (family == "ICCBased" && obj.isArray() && obj.getArrayNItems() > 1) {
        // An ICC profile stream states its number of components in /N; a missing value or one
        // outside 1 to 8 is taken as 3.
        QPDFObjectHandle n = obj.getArrayItem(1).getDict().getKey("/N");
        if (n.isInteger() && n.getIntValue() > 0 && n.getIntValue() <= 8) return int32_t(n.getIntValue());
        return 3;
    }
    // The second item of a DeviceN array lists its colorant names, one component each. The cap of
    // 8 matches what color_to_record copies.
    if (family == "DeviceN" && obj.isArray() && obj.getArrayNItems() > 1 && obj.getArrayItem(1).isArray())
        return std::clamp(obj.getArrayItem(1).getArrayNItems(), 1, 8);
    return 1;
}

// Makes a new record on each call and leaves its doc null, as a device family needs no object from
// a document.
Ref<PDEColorSpaceRec> device_space(const std::string& family) {
    auto* s = new PDEColorSpaceRec;
    s->family = family;
    s->obj = QPDFObjectHandle::newName("/" + family);
    return Ref<PDEColorSpaceRec>::adopt(s);
}

// Abbreviations of inline images (ISO 32000 table 93) name the same families.
Ref<PDEColorSpaceRec> space_from_object(QPDFObjectHandle obj, CosDocRec* doc) {
    auto* s = new PDEColorSpaceRec;
    s->doc = doc;
    s->obj = obj;
    if (obj.isName()) {
        std::string n = obj.getName().substr(1);
        if (n == "G")
            n = "DeviceGray";
        else if (n == "RGB")
            n = "DeviceRGB";
        else if (n == "CMYK")
            n = "DeviceCMYK";
        else if (n == "I")
            n = "Indexed";
        // Only the family is expanded: for /RGB it becomes DeviceRGB, while obj keeps the name as
        // it was given.
        s->family = n;
    } else if (obj.isArray() && obj.getArrayNItems() > 0 && obj.getArrayItem(0).isName()) {
        s->family = obj.getArrayItem(0).getName().substr(1);
        if (s->family == "I") s->family = "Indexed";
    } else {
        // Anything that is neither a name nor an array starting with a name is replaced by
        // DeviceGray, obj included, so family and obj agree.
        s->family = "DeviceGray";
        s->obj = QPDFObjectHandle::newName("/DeviceGray");
    }
    return Ref<PDEColorSpaceRec>::adopt(s);
}

// Both spaces are set here because later code, such as gstate_to_record and gstate_from_record,
// uses them without a null check or relies on their family. With the default single component 0,
// both colours start as black.
GState::GState() {
    fill.space = device_space("DeviceGray");
    stroke.space = device_space("DeviceGray");
}

namespace {

void color_to_record(const ColorState& c, PDEColorSpec& out) {
    // The record gets a plain pointer with no reference added, so it is good only while the GState
    // or another owner keeps the space alive.
    out.space = c.space.get();
    out.value.count = int32_t(std::min<size_t>(c.comps.size(), 8));
    for (int i = 0; i < out.value.count; ++i) out.value.comps[i] = fixed_of(c.comps[size_t(i)]);
}
ColorState color_from_record(const PDEColorSpec& in) {
    ColorState c;
    // pde_as raises for a pointer that is not live or is of another kind, and share then adds a
    // reference, so the state no longer depends on the caller's.
    c.space = in.space ? Ref<PDEColorSpaceRec>::share(pde_as<PDEColorSpaceRec>(in.space, kPDEColorSpace))
                       : device_space("DeviceGray");
    int n = std::clamp(in.value.count, 0, 8);
    c.comps.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) c.comps[size_t(i)] = double_of(in.value.comps[i]);
    // A coloured pattern takes no components (ISO 32000 8.7.3.2).
    if (c.comps.empty() && c.space->family != "Pattern") c.comps.assign(size_t(c.space->components()), 0);
    return c;
}

}  // namespace

void gstate_to_record(const GState& g, PDEGraphicState& out) {
    // Clears the record first, so dashes and components beyond the counts do not keep values from
    // an earlier use.
    out = PDEGraphicState{};
    color_to_record(g.fill, out.fillColor);
    color_to_record(g.stroke, out.strokeColor);
    out.dashPhase = fixed_of(g.dash_phase);
    // The record takes at most 11 dashes; later ones are dropped, and gstate_from_record applies
    // the same limit when reading.
    out.dashCount = int32_t(std::min<size_t>(g.dashes.size(), 11));
    for (int i = 0; i < out.dashCount; ++i) out.dashes[i] = fixed_of(g.dashes[size_t(i)]);
    out.lineWidth = fixed_of(g.line_width);
    out.miterLimit = fixed_of(g.miter_limit);
    out.flatness = fixed_of(g.flatness);
    out.lineCap = g.line_cap;
    out.lineJoin = g.line_join;
    out.renderingIntent = g.intent.empty() ? FOLIO_NULL_ATOM : atom(g.intent.c_str());
    // These three pointers are borrowed like the colour spaces: null when unset, and not to be
    // released by the reader.
    out.extGState = g.ext.get();
    out.fillPattern = g.fill.pattern.get();
    out.strokePattern = g.stroke.pattern.get();
}

GState gstate_from_record(const PDEGraphicState& r) {
    GState g;
    g.fill = color_from_record(r.fillColor);
    g.stroke = color_from_record(r.strokeColor);
    g.dash_phase = double_of(r.dashPhase);
    for (int i = 0; i < std::clamp(r.dashCount, 0, 11); ++i) g.dashes.push_back(double_of(r.dashes[i]));
    g.line_width = double_of(r.lineWidth);
    g.miter_limit = double_of(r.miterLimit);
    g.flatness = double_of(r.flatness);
    // PDF defines cap and join styles 0 to 2 only, so other values from a caller move to the
    // nearest of these.
    g.line_cap = std::clamp(r.lineCap, 0, 2);
    g.line_join = std::clamp(r.lineJoin, 0, 2);
    if (const char* s = r.renderingIntent ? atom_string(r.renderingIntent) : nullptr) g.intent = s;
    if (r.extGState) g.ext = Ref<PDEExtGStateRec>::share(pde_as<PDEExtGStateRec>(r.extGState, kPDEExtGState));
    // A pattern only paints through a Pattern colour space (ISO 32000 8.7.3.1).
    if (r.fillPattern && g.fill.space->family == "Pattern")
        g.fill.pattern = Ref<PDEPatternRec>::share(pde_as<PDEPatternRec>(r.fillPattern, kPDEPattern));
    if (r.strokePattern && g.stroke.space->family == "Pattern")
        g.stroke.pattern = Ref<PDEPatternRec>::share(pde_as<PDEPatternRec>(r.strokePattern, kPDEPattern));
    return g;
}

// --- boxes: a path's box holds its points, control points included, and
// no line width, so a hairline's box stays degenerate.
Box PDEPathRec::bbox() const {
    Box b;
    for (const PathSeg& s : segs) {
        switch (s.op) {
            case kPDEMoveTo:
            case kPDELineTo:
                b.add(s.p[0], s.p[1]);
                break;
            case kPDECurveTo:
                // A Bezier curve stays within the hull of its end and control points, so this box
                // always contains the curve but can be larger.
                for (int i = 0; i < 6; i += 2) b.add(s.p[i], s.p[i + 1]);
                break;
            case kPDERect:
                b.add(s.p[0], s.p[1]);
                // A rectangle holds x, y, width and height. A negative size works, as add sorts
                // the corners: x 10 with width -4 spans 6 to 10.
                b.add(s.p[0] + s.p[2], s.p[1] + s.p[3]);
                break;
            default:
                break;
        }
    }
    return b;
}
Box PDETextRec::bbox() const {
    Box b;
    for (const TextRun& r : runs) b.add(run_box(r, doc));
    return b;
}
Box PDEImageRec::bbox() const {
    Box b;
    // PDF paints an image into the unit square, so ctm alone places it: [200 0 0 100 50 60] gives
    // a box from (50, 60) to (250, 160).
    b.add_transformed(ctm, 0, 0, 1, 1);
    return b;
}
Box PDEFormRec::bbox() const {
    Box b;
    QPDFObjectHandle r = stream.isStream() ? stream.getDict().getKey("/BBox") : QPDFObjectHandle();
    Matrix fm;
    QPDFObjectHandle m = stream.isStream() ? stream.getDict().getKey("/Matrix") : QPDFObjectHandle();
    if (m.isArray() && m.getArrayNItems() == 6) {
        double v[6];
        for (int i = 0; i < 6; ++i) v[i] = m.getArrayItem(i).isNumber() ? m.getArrayItem(i).getNumericValue() : 0;
        fm = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    if (r.isArray() && r.getArrayNItems() == 4) {
        double v[4];
        for (int i = 0; i < 4; ++i) v[i] = r.getArrayItem(i).isNumber() ? r.getArrayItem(i).getNumericValue() : 0;
        // The form's own matrix applies before ctm. With a /BBox of 0 to 10, a /Matrix scaling by
        // 2 and a ctm moving by 100, x spans 100 to 120; the reverse order would give 200 to 220.
        b.add_transformed(fm.then(ctm), v[0], v[1], v[2], v[3]);
    }
    return b;
}
Box PDEContainerRec::bbox() const {
    Box b;
    if (content)
        for (const auto& e : content->elems) b.add(e->bbox());
    return b;
}
Box PDEShadingRec::bbox() const {
    Box b;
    // A shading has no outline of its own, so its box joins those of its clip's elements; without
    // a clip it is empty.
    if (clip)
        for (const auto& e : clip->elems) b.add(e->bbox());
    return b;
}

// --- copies share the Cos objects and the colour spaces, fonts and clips
// (which are never changed in place) and copy everything else.
Ref<PDEContentRec> copy_content(const PDEContentRec& c) {
    // The copy's edited flag stays false whatever the source's was; a caller that needs it sets it
    // afterwards, as PDEFormRec::copy does.
    auto* n = new PDEContentRec;
    n->doc = c.doc;
    n->resources = c.resources;
    n->struct_parents = c.struct_parents;
    for (const auto& e : c.elems) n->elems.push_back(e->copy());
    return Ref<PDEContentRec>::adopt(n);
}

// Copies the fields common to every element, then lets extra copy those of T. Callers name T
// explicitly, since a lambda cannot convert to the function pointer while T is still being
// deduced.
template <class T>
Ref<PDEElementRec> copy_of(const T& src, void (*extra)(const T&, T&) = nullptr) {
    auto* n = new T;
    n->doc = src.doc;
    n->gs = src.gs;
    n->clip = src.clip;
    n->ctm = src.ctm;
    if (extra) extra(src, *n);
    return Ref<PDEElementRec>::adopt(n);
}

Ref<PDEElementRec> PDEPathRec::copy() const {
    return copy_of<PDEPathRec>(*this, [](const PDEPathRec& s, PDEPathRec& d) {
        d.segs = s.segs;
        d.paint = s.paint;
    });
}
Ref<PDEElementRec> PDETextRec::copy() const {
    return copy_of<PDETextRec>(*this, [](const PDETextRec& s, PDETextRec& d) { d.runs = s.runs; });
}
Ref<PDEElementRec> PDEImageRec::copy() const {
    return copy_of<PDEImageRec>(*this, [](const PDEImageRec& s, PDEImageRec& d) {
        // Only the handle is copied, so both elements draw the same image XObject, unlike a copied
        // form.
        d.stream = s.stream;
        d.inline_dict = s.inline_dict;
        d.inline_data = s.inline_data;
        d.space = s.space;
    });
}
namespace {

QPDFObjectHandle direct_copy(QPDFObjectHandle h, int depth) {
    // Indirect objects stay shared by reference, which also ends cycles, since those pass through
    // an indirect object. Direct values nested deeper than 32 levels are shared as well.
    if (h.isIndirect() || depth > 32) return h;
    if (h.isArray()) {
        std::vector<QPDFObjectHandle> items;
        for (QPDFObjectHandle x : h.aitems()) items.push_back(direct_copy(x, depth + 1));
        return QPDFObjectHandle::newArray(items);
    }
    if (h.isDictionary()) {
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        for (const auto& key : h.getKeys()) d.replaceKey(key, direct_copy(h.getKey(key), depth + 1));
        return d;
    }
    return h;
}

// A new indirect stream with the same dictionary and encoded data.
QPDFObjectHandle stream_copy(QPDFObjectHandle s) {
    // Without a stream or an owning document there is nowhere to create a new stream, so the
    // handle itself is returned and stays shared.
    QPDF* q = s.isStream() ? s.getOwningQPDF() : nullptr;
    if (!q) return s;
    QPDFObjectHandle dict = s.getDict();
    auto raw = s.getRawStreamData();
    QPDFObjectHandle n = q->newStream();
    // The bytes are still encoded, so the filter and its parameters must go with them.
    // replaceStreamData sets those keys and the length itself, which is why the loop below leaves
    // them out.
    n.replaceStreamData(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()),
                        direct_copy(dict.getKey("/Filter"), 0), direct_copy(dict.getKey("/DecodeParms"), 0));
    for (const auto& key : dict.getKeys())
        if (key != "/Length" && key != "/Filter" && key != "/DecodeParms")
            n.getDict().replaceKey(key, direct_copy(dict.getKey(key), 0));
    return n;
}

}  // namespace

// A copied form draws from a stream of its own, so that what is done to the
// copy (its content emptied or edited) never reaches the other drawings of
// the original. An edited content goes with the copy; an unedited one is
// read again from the copy's stream when asked for.
Ref<PDEElementRec> PDEFormRec::copy() const {
    return copy_of<PDEFormRec>(*this, [](const PDEFormRec& s, PDEFormRec& d) {
        d.stream = stream_copy(s.stream);
        d.resources = s.resources;
        if (s.content && content_edited(*s.content)) {
            d.content = copy_content(*s.content);
            // copy_content clears the flag at every level, so this one also stands for an edit
            // that was found only in a nested container.
            d.content->edited = true;
        }
    });
}
Ref<PDEElementRec> PDEContainerRec::copy() const {
    return copy_of<PDEContainerRec>(*this, [](const PDEContainerRec& s, PDEContainerRec& d) {
        d.tag = s.tag;
        d.dict = s.dict;
        d.is_inline = s.is_inline;
        // Marked content has no stream to be read from again, so it is copied whether edited or
        // not.
        if (s.content) d.content = copy_content(*s.content);
    });
}
Ref<PDEElementRec> PDEPlaceRec::copy() const {
    return copy_of<PDEPlaceRec>(*this, [](const PDEPlaceRec& s, PDEPlaceRec& d) {
        d.tag = s.tag;
        d.dict = s.dict;
        d.is_inline = s.is_inline;
    });
}
Ref<PDEElementRec> PDEShadingRec::copy() const {
    return copy_of<PDEShadingRec>(*this, [](const PDEShadingRec& s, PDEShadingRec& d) { d.obj = s.obj; });
}

// Looks through nested containers but not into forms, whose content belongs to their own stream.
// The search stops at the first edit found, or below 64 levels.
bool content_edited(const PDEContentRec& c, int depth) {
    if (c.edited) return true;
    if (depth > 64) return false;
    for (const auto& e : c.elems)
        if (e->kind == kPDEContainer) {
            const auto& k = static_cast<const PDEContainerRec&>(*e);
            if (k.content && content_edited(*k.content, depth + 1)) return true;
        }
    return false;
}
// Walks the same containers to the same depth as content_edited; a flag left set in one of them
// would keep the whole content reported as edited.
void clear_content_edited(PDEContentRec& c, int depth) {
    c.edited = false;
    if (depth > 64) return;
    for (const auto& e : c.elems)
        if (e->kind == kPDEContainer) {
            auto& k = static_cast<PDEContainerRec&>(*e);
            if (k.content) clear_content_edited(*k.content, depth + 1);
        }
}

CosObj cos_of(PDEObjectRec* o, QPDFObjectHandle h) {
    if (!h.isInitialized() || h.isNull()) return CosObj{0, 0};
    // A real object can only be handed out together with its document. A null or uninitialized
    // handle has returned the zero CosObj before this, even when no document is known.
    if (!o->doc) raise(kCosErrWrongDocument);
    return make_obj(o->doc, h);
}

}  // namespace folio
