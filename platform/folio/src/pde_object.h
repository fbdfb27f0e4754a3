// The page-content element model behind PDFEditRead, PDFEditWrite and
// PagePDEContent.
//
//   PDEContentRec ── elems ──> PDEElementRec (text, path, image, form,
//        │                      container, place, shading)
//        └ resources: the Cos dictionary its names were read against
//   every element ── gs: GState (colour spaces, ExtGState by object)
//                 └─ clip: PDEClipRec ── paths (and text) that clip it
//   PDEContainerRec / PDEFormRec ── content: PDEContentRec
//
// Objects are reference counted. A content holds one reference to each of
// its elements, so one element can sit in two contents at once; a caller
// holds the references it acquired or created. Geometry is in the space of
// the content (page space for a page): the transforms the content applied
// when it drew an element are folded into the element, and each element
// keeps the transform it was drawn under (ctm) so that written back it draws
// the same, line widths and dashes included.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "cos_store.h"

// The handle type callers see (PDEObject).
struct PDEObjectRec {
    explicit PDEObjectRec(int32_t k);
    virtual ~PDEObjectRec();
    PDEObjectRec(const PDEObjectRec&) = delete;
    PDEObjectRec& operator=(const PDEObjectRec&) = delete;
    int32_t kind;
    std::atomic<int32_t> refs{1};
    CosDocRec* doc = nullptr;  // where its Cos objects live, once known
};

namespace folio {

// A PDF matrix [a b c d e f]: (x, y) -> (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This transform followed by next (ISO 32000 8.3.4: M' = this x next).
    Matrix then(const Matrix& n) const {
        return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    double det() const { return a * d - b * c; }
    bool invertible() const;
    Matrix inverse() const;
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};
Matrix from_fixed(const FixedMatrix& m);
FixedMatrix to_fixed_matrix(const Matrix& m);
Fixed fixed_of(double v);
inline double double_of(Fixed f) { return double(f) / 65536.0; }

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void add(double x, double y);
    void add(const Box& b);
    void add_transformed(const Matrix& m, double x0, double y0, double x1, double y1);
    FixedRect fixed() const;
};

void pde_acquire(PDEObjectRec* o);
void pde_release(PDEObjectRec* o);
// Raises kFolioErrBadParameter unless o is a live object.
PDEObjectRec* pde_checked(PDEObject o);
// pde_checked, and kPDEErrWrongKind unless the kind matches.
template <class T>
T* pde_as(PDEObject o, int32_t kind) {
    PDEObjectRec* r = pde_checked(o);
    if (r->kind != kind) raise(kPDEErrWrongKind);
    return static_cast<T*>(r);
}

// An owning reference.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller holds.
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    static Ref share(T* p) {
        if (p) pde_acquire(p);
        return adopt(p);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) pde_acquire(p_);
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_) pde_release(p_);
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// qpdf's handle queries are not const, so the handles below are mutable.
struct PDEColorSpaceRec : PDEObjectRec {
    PDEColorSpaceRec() : PDEObjectRec(kPDEColorSpace) {}
    std::string family;            // "DeviceRGB", "ICCBased", "Indexed", "Pattern" ...
    mutable QPDFObjectHandle obj;  // the name or the array
    Ref<PDEColorSpaceRec> base;    // of an Indexed space, made on first use
    int32_t components() const;
};
Ref<PDEColorSpaceRec> device_space(const std::string& family);
// A colour space as a content names it: a device family or a resource name.
Ref<PDEColorSpaceRec> space_from_object(QPDFObjectHandle obj, CosDocRec* doc);

struct PDEExtGStateRec : PDEObjectRec {
    PDEExtGStateRec() : PDEObjectRec(kPDEExtGState) {}
    mutable QPDFObjectHandle dict;
};

struct PDEPatternRec : PDEObjectRec {
    PDEPatternRec() : PDEObjectRec(kPDEPattern) {}
    mutable QPDFObjectHandle obj;
};

struct ColorState {
    Ref<PDEColorSpaceRec> space;
    std::vector<double> comps{0};
    Ref<PDEPatternRec> pattern;  // with a Pattern space
};

struct GState {
    GState();
    ColorState fill, stroke;
    double line_width = 1, miter_limit = 10, flatness = 0, dash_phase = 0;
    int32_t line_cap = 0, line_join = 0;
    std::vector<double> dashes;
    std::string intent;  // a rendering intent name, or empty
    Ref<PDEExtGStateRec> ext;
    // The transform the extended state was set under: its soft mask lies in
    // that space (ISO 32000 11.6.5.2), not in the space of what is painted.
    Matrix ext_ctm;
};
void gstate_to_record(const GState& g, PDEGraphicState& out);
GState gstate_from_record(const PDEGraphicState& r);

struct PDEClipRec;

struct PDEElementRec : PDEObjectRec {
    using PDEObjectRec::PDEObjectRec;
    GState gs;
    Ref<PDEClipRec> clip;
    Matrix ctm;  // the transform it was drawn under
    virtual Box bbox() const = 0;
    virtual Ref<PDEElementRec> copy() const = 0;
};

struct PDEContentRec : PDEObjectRec {
    PDEContentRec() : PDEObjectRec(kPDEContent) {}
    std::vector<Ref<PDEElementRec>> elems;
    mutable QPDFObjectHandle resources;  // a dictionary, or null
    int32_t struct_parents = -1;
    bool edited = false;  // elements were added or removed since it was read or written
};

struct PDEClipRec : PDEObjectRec {
    PDEClipRec() : PDEObjectRec(kPDEClip) {}
    std::vector<Ref<PDEElementRec>> elems;  // paths with their clip rule, and text
};

struct PathSeg {
    int32_t op;
    double p[6];
};
struct PDEPathRec : PDEElementRec {
    PDEPathRec() : PDEElementRec(kPDEPath) {}
    std::vector<PathSeg> segs;  // in content space
    int32_t paint = 0;          // kPDEStroke | kPDEFill | kPDEEoFill; for a clip path, kPDEEoFill is W*
    Box bbox() const override;
    Ref<PDEElementRec> copy() const override;
};

struct PDEFontRec : PDEObjectRec {
    PDEFontRec() : PDEObjectRec(kPDEFont) {}
    mutable QPDFObjectHandle dict;
    std::string file;  // the system font file it was made from, to embed
};
void embed_sys_font(PDEFontRec* font, CosDocRec* doc);

struct TextRun {
    std::string bytes;
    Ref<PDEFontRec> font;
    GState gs;
    double char_spacing = 0, word_spacing = 0, size = 1, hscale = 100, rise = 0;
    int32_t render = 0;
    Matrix tm;      // text space to content space at the run's start, without the font size
    Matrix stroke;  // the transform line widths are measured in
};
struct PDETextRec : PDEElementRec {
    PDETextRec() : PDEElementRec(kPDEText) {}
    std::vector<TextRun> runs;
    Box bbox() const override;
    Ref<PDEElementRec> copy() const override;
};

struct PDEImageRec : PDEElementRec {
    PDEImageRec() : PDEElementRec(kPDEImage) {}
    mutable QPDFObjectHandle stream;  // an image XObject, or null for an inline image
    mutable QPDFObjectHandle inline_dict;
    std::string inline_data;  // the bytes between ID and EI
    Ref<PDEColorSpaceRec> space;
    Box bbox() const override;
    Ref<PDEElementRec> copy() const override;
};

struct PDEFormRec : PDEElementRec {
    PDEFormRec() : PDEElementRec(kPDEForm) {}
    mutable QPDFObjectHandle stream;
    mutable QPDFObjectHandle resources;  // where its names resolve when it has none of its own
    Ref<PDEContentRec> content;          // read on first use
    Box bbox() const override;
    Ref<PDEElementRec> copy() const override;
};

struct PDEContainerRec : PDEElementRec {
    PDEContainerRec() : PDEElementRec(kPDEContainer) {}
    std::string tag;                // without the slash
    mutable QPDFObjectHandle dict;  // null for BMC
    bool is_inline = true;          // written inline, or through /Properties
    Ref<PDEContentRec> content;
    Box bbox() const override;
    Ref<PDEElementRec> copy() const override;
};

// MP and DP: a marked point.
struct PDEPlaceRec : PDEElementRec {
    PDEPlaceRec() : PDEElementRec(kPDEPlace) {}
    std::string tag;
    mutable QPDFObjectHandle dict;
    bool is_inline = true;
    Box bbox() const override { return {}; }
    Ref<PDEElementRec> copy() const override;
};

// sh: a shading painted over the clip.
struct PDEShadingRec : PDEElementRec {
    PDEShadingRec() : PDEElementRec(kPDEShading) {}
    mutable QPDFObjectHandle obj;
    Box bbox() const override;
    Ref<PDEElementRec> copy() const override;
};

Ref<PDEContentRec> copy_content(const PDEContentRec& c);
// Whether elements were added to or removed from the content or the
// marked content inside it; and clearing that once written.
bool content_edited(const PDEContentRec& c, int depth = 0);
void clear_content_edited(PDEContentRec& c, int depth = 0);
CosObj cos_of(PDEObjectRec* o, QPDFObjectHandle h);
Ref<PDEContentRec> form_content(PDEFormRec* f);

}  // namespace folio
