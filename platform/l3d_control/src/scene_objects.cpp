/*
 * Wraps the plain records of a scene in automation objects. Each data, view, node and
 * cross-section object holds its own copy of its record, so it stays valid after the control moves
 * on to another scene; the picture object holds only a bitmap handle. Most values are read through
 * the typed interface, whose getters share the Put helpers for null checks and conversion, while
 * the dispatch tables offer a few members by name. A view creates its node and cross-section
 * objects on demand, and the New functions return each object with one reference.
 */
#include "scene_objects.h"

#include <algorithm>
#include <cstring>

#include "win/dispatch_table.h"

namespace l3d {

namespace {

// An empty text becomes a null BSTR, which by COM convention means the empty string, so callers
// must accept null along with S_OK. Otherwise the caller owns the string and frees it.
HRESULT PutString(BSTR* out, const std::u16string& text) {
    if (!out) return E_POINTER;
    *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
    return S_OK;
}

// T is deduced from both arguments, so a caller whose field type may differ from the output type
// names it, as in Put<LONG>.
template <class T>
HRESULT Put(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// VARIANT_TRUE is -1, so a bool cannot simply be stored as it is.
HRESULT PutBool(VARIANT_BOOL* out, bool value) { return Put(out, value ? VARIANT_TRUE : VARIANT_FALSE); }

// All three pointers are checked before the first write, so a failure leaves the outputs
// untouched. GetCenter uses it for x, y and z as well.
HRESULT PutRgb(double* r, double* g, double* b, const Rgb& c) {
    if (!r || !g || !b) return E_POINTER;
    *r = c[0];
    *g = c[1];
    *b = c[2];
    return S_OK;
}

// The caller must supply room for twelve doubles; the array bound in the method signatures is not
// enforced by the language.
HRESULT PutMatrix(double* out, const Matrix12& m) {
    if (!out) return E_POINTER;
    std::copy(m.begin(), m.end(), out);
    return S_OK;
}

// Answers one entry of a view's list by zero-based index. The output is cleared before the range
// check, so a bad index leaves null behind. With two entries, index 2 gives E_INVALIDARG, while an
// entry without a value gives S_OK and null: callers must test the pointer as well as the result.
template <class T, class Make>
HRESULT PutItem(IDispatch** out, const std::vector<std::optional<T>>& items, LONG index, Make make) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index < 0 || size_t(index) >= items.size()) return E_INVALIDARG;
    // Detach hands the new object's reference to the caller, who must release it.
    if (items[size_t(index)]) *out = make(*items[size_t(index)]).Detach();
    return S_OK;
}

// A forward-only reader over its own copy of the bytes, used for both the model data and the
// start-up script.
class DataObject : public win::DispatchObject<DataObject, I3DDataObject> {
public:
    DataObject(std::string bytes, std::optional<std::u16string> type, uint32_t chunk, std::optional<uint64_t> size)
        : bytes_(std::move(bytes)), type_(std::move(type)), chunk_(chunk), size_(size) {}
    static const win::DispatchTable<DataObject>& dispatch_table() {
        using S = DataObject;
        // Size gives the true byte count, whereas GetSize may answer the reported size set in the
        // scene.
        static const win::DispatchTable<S> table{
            {u"DataType", 1, win::getter([](S& s) -> _variant_t {
                 // Reached without a type only by a caller that uses the id directly, since
                 // GetIDsOfNames denies the name.
                 if (!s.type_) throw win::DispatchError(DISP_E_MEMBERNOTFOUND);
                 return _variant_t(_bstr_t(s.type_->c_str()));
             })},
            {u"Size", 2, win::getter([](S& s) { return int64_t(s.bytes_.size()); })},
        };
        return table;
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        // Without a type the member does not exist at all.
        if (!type_ && count >= 1 && names && names[0] && std::u16string_view(names[0]) == u"DataType") {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        return DispatchObject::GetIDsOfNames(riid, names, count, lcid, ids);
    }
    // With 10 bytes, a chunk limit of 4 and 8 wanted each time, successive calls return 4 and 4
    // with S_OK, then 2 with S_FALSE. S_FALSE can thus come with data, and the caller must use the
    // count before stopping. A further call returns 0 with S_FALSE.
    STDMETHODIMP Read(BYTE* buffer, ULONG* count) override {
        if (!count || (!buffer && *count)) return E_POINTER;
        // at_ never passes the end, so the subtraction cannot wrap.
        size_t n = std::min<size_t>(*count, bytes_.size() - at_);
        if (chunk_) n = std::min<size_t>(n, chunk_);
        // A null buffer is allowed when no bytes are wanted, so the copy is skipped for zero.
        if (n) std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        *count = ULONG(n);
        return at_ == bytes_.size() ? S_FALSE : S_OK;
    }
    STDMETHODIMP GetSize(ULONGLONG* size) override { return Put<ULONGLONG>(size, size_.value_or(bytes_.size())); }
    STDMETHODIMP Reset(LONG) override {
        at_ = 0;
        return S_OK;
    }

private:
    std::string bytes_;
    std::optional<std::u16string> type_;
    uint32_t chunk_;
    std::optional<uint64_t> size_;
    // Offset of the next byte to read, from 0 to the size of bytes_; only Read and Reset move it.
    size_t at_ = 0;
};

class NodeObject : public win::DispatchObject<NodeObject, I3DNodeObject> {
public:
    explicit NodeObject(NodeInfo info) : n_(std::move(info)) {}
    // By name only Name can be read; matrix, opacity, visibility and render mode need
    // I3DNodeObject.
    static const win::DispatchTable<NodeObject>& dispatch_table() {
        static const win::DispatchTable<NodeObject> table{
            {u"Name", 1, win::getter([](NodeObject& s) { return s.n_.name; })},
        };
        return table;
    }
    STDMETHODIMP get_Name(BSTR* name) override { return PutString(name, n_.name); }
    STDMETHODIMP GetMatrix(double matrix[12]) override { return PutMatrix(matrix, n_.matrix); }
    STDMETHODIMP get_Opacity(double* opacity) override { return Put(opacity, n_.opacity); }
    STDMETHODIMP get_Visible(VARIANT_BOOL* visible) override { return PutBool(visible, n_.visible); }
    STDMETHODIMP get_RenderMode(BSTR* name) override { return PutString(name, n_.renderMode); }

private:
    NodeInfo n_;
};

class CrossSectionObject : public win::DispatchObject<CrossSectionObject, I3DCrossSectionObject> {
public:
    explicit CrossSectionObject(CrossSectionInfo info) : c_(std::move(info)) {}
    static const win::DispatchTable<CrossSectionObject>& dispatch_table() {
        static const win::DispatchTable<CrossSectionObject> table{
            {u"PlaneOpacity", 1, win::getter([](CrossSectionObject& s) { return s.c_.planeOpacity; })},
        };
        return table;
    }
    STDMETHODIMP get_PlaneOpacity(double* opacity) override { return Put(opacity, c_.planeOpacity); }
    STDMETHODIMP GetPlaneColor(double* r, double* g, double* b) override { return PutRgb(r, g, b, c_.planeColor); }
    STDMETHODIMP get_PlaneColorSpace(BSTR* name) override { return PutString(name, c_.planeColorSpace); }
    STDMETHODIMP get_IntersectionVisible(VARIANT_BOOL* v) override { return PutBool(v, c_.intersectionVisible); }
    STDMETHODIMP get_IntersectionColorSpace(BSTR* name) override { return PutString(name, c_.intersectionColorSpace); }
    // The centre is copied even when noCenter is set, so a caller must look at the flag before
    // using the coordinates.
    STDMETHODIMP GetCenter(double* x, double* y, double* z, VARIANT_BOOL* noCenter) override {
        if (!noCenter) return E_POINTER;
        *noCenter = c_.noCenter ? VARIANT_TRUE : VARIANT_FALSE;
        return PutRgb(x, y, z, c_.center);
    }
    STDMETHODIMP GetIntersectionColor(double* r, double* g, double* b) override {
        return PutRgb(r, g, b, c_.intersectionColor);
    }
    STDMETHODIMP GetOrientation(VARIANT_BOOL* f1, double* a1, VARIANT_BOOL* f2, double* a2, VARIANT_BOOL* f3,
                                double* a3) override {
        // The six outputs are paired by axis so that one loop can serve them. Each pair is checked
        // just before it is written, so after E_POINTER the earlier axes may already be filled.
        VARIANT_BOOL* free[] = {f1, f2, f3};
        double* angle[] = {a1, a2, a3};
        for (size_t i = 0; i < 3; ++i) {
            if (!free[i] || !angle[i]) return E_POINTER;
            *free[i] = c_.freeAxis[i] ? VARIANT_TRUE : VARIANT_FALSE;
            *angle[i] = c_.angles[i];
        }
        return S_OK;
    }

private:
    CrossSectionInfo c_;
};

// Exposes one view record. Nodes and cross sections are wrapped anew at each request, so asking
// twice for the same index gives two separate objects.
class ViewObject : public win::DispatchObject<ViewObject, I3DViewObject> {
public:
    explicit ViewObject(ViewInfo info) : v_(std::move(info)) {}
    static const win::DispatchTable<ViewObject>& dispatch_table() {
        static const win::DispatchTable<ViewObject> table{
            {u"ExternalName", 1, win::getter([](ViewObject& s) { return s.v_.externalName; })},
        };
        return table;
    }
    STDMETHODIMP get_ExternalName(BSTR* name) override { return PutString(name, v_.externalName); }
    STDMETHODIMP get_CenterOfOrbit(double* d) override { return Put(d, v_.centerOfOrbit); }
    STDMETHODIMP get_ProjectionType(LONG* t) override { return Put<LONG>(t, v_.projection); }
    STDMETHODIMP get_ExplicitClipping(VARIANT_BOOL* on) override { return PutBool(on, v_.explicitClipping); }
    STDMETHODIMP get_NearClipping(double* d) override { return Put(d, v_.nearClipping); }
    STDMETHODIMP get_FarClipping(double* d) override { return Put(d, v_.farClipping); }
    STDMETHODIMP get_ScaleBinding(LONG* mode) override { return Put<LONG>(mode, v_.scaleBinding); }
    STDMETHODIMP get_FieldOfView(double* r) override { return Put(r, v_.fieldOfView); }
    STDMETHODIMP get_PerspectiveScale(double* s) override { return Put(s, v_.perspectiveScale); }
    STDMETHODIMP get_OrthographicScale(double* s) override { return Put(s, v_.orthographicScale); }
    STDMETHODIMP GetCameraToWorld(double matrix[12]) override { return PutMatrix(matrix, v_.cameraToWorld); }
    STDMETHODIMP GetBackgroundColor(double* r, double* g, double* b) override { return PutRgb(r, g, b, v_.background); }
    STDMETHODIMP get_InternalName(BSTR* name) override { return PutString(name, v_.internalName); }
    STDMETHODIMP GetNode(LONG index, IDispatch** node) override {
        return PutItem(node, v_.nodes, index, [](const NodeInfo& n) { return NewNodeObject(n); });
    }
    // Entries without a value are counted too, so a loop up to this count may meet null nodes.
    STDMETHODIMP get_NodeCount(LONG* count) override { return Put<LONG>(count, LONG(v_.nodes.size())); }
    STDMETHODIMP get_CrossSectionCount(LONG* count) override { return Put<LONG>(count, LONG(v_.crossSections.size())); }
    STDMETHODIMP GetCrossSection(LONG index, IDispatch** section) override {
        return PutItem(section, v_.crossSections, index,
                       [](const CrossSectionInfo& c) { return NewCrossSectionObject(c); });
    }
    STDMETHODIMP get_RenderMode(BSTR* name) override { return PutString(name, v_.renderMode); }
    STDMETHODIMP get_LightingScheme(BSTR* name) override { return PutString(name, v_.lightingScheme); }

private:
    ViewInfo v_;
};

// Borrows the bitmap and never deletes it; the control that drew it remains the owner.
class PictureObject : public win::DispatchObject<PictureObject> {
public:
    explicit PictureObject(HBITMAP bitmap) : bitmap_(bitmap) {}
    static const win::DispatchTable<PictureObject>& dispatch_table() {
        // Id 0 is DISPID_VALUE, which makes Handle the default member of the picture.
        static const win::DispatchTable<PictureObject> table{
            // OLE_HANDLE: GDI handles are 32-bit values.
            {u"Handle", 0, win::getter([](PictureObject& s) { return int32_t(uintptr_t(s.bitmap_)); })},
        };
        return table;
    }

private:
    HBITMAP bitmap_;
};

}  // namespace

IDispatchPtr NewDataObject(std::string bytes, std::optional<std::u16string> dataType, uint32_t readChunk,
                           std::optional<uint64_t> reportedSize) {
    // The false argument adopts the reference the object is born with; adding another would leak
    // it. The same holds for the functions below.
    return IDispatchPtr(
        static_cast<I3DDataObject*>(new DataObject(std::move(bytes), std::move(dataType), readChunk, reportedSize)),
        false);
}
// The constructor takes its record by value, so the object gets a copy and the caller's view need
// not outlive it.
IDispatchPtr NewViewObject(const ViewInfo& view) {
    return IDispatchPtr(static_cast<I3DViewObject*>(new ViewObject(view)), false);
}
IDispatchPtr NewNodeObject(const NodeInfo& node) {
    return IDispatchPtr(static_cast<I3DNodeObject*>(new NodeObject(node)), false);
}
IDispatchPtr NewCrossSectionObject(const CrossSectionInfo& section) {
    return IDispatchPtr(static_cast<I3DCrossSectionObject*>(new CrossSectionObject(section)), false);
}
IDispatchPtr NewPictureObject(HBITMAP bitmap) {
    return IDispatchPtr(static_cast<IDispatch*>(new PictureObject(bitmap)), false);
}

}  // namespace l3d
