// The record's life and what it reads of the 3D control: the integer
// property, the 3D data with its type and current view, and the script.
#include "media/u3d_annot_data.h"

#include <cstdlib>
#include <limits>

#include "pdf/folio_tables.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"

namespace {

void Check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

_variant_t Property(IDispatch* control, DISPID id) { return InvokeByIdOrThrow(control, id, DISPATCH_PROPERTYGET, {}); }

// The data or script object behind a property; none when the property
// cannot be read or answers no data object.
I3DDataObjectPtr DataObjectOf(I3DControl* control, DISPID id) {
    try {
        _variant_t value = Property(control, id);
        if (value.vt != VT_DISPATCH || !value.pdispVal) return nullptr;
        I3DDataObjectPtr data;
        if (FAILED(value.pdispVal->QueryInterface(uuid_of<I3DDataObject>(), reinterpret_cast<void**>(&data))))
            return nullptr;
        return data;
    } catch (const _com_error&) {
        return nullptr;
    }
}

_bstr_t DataTypeOf(I3DDataObject* data) {
    _variant_t type;
    if (SUCCEEDED(GetPropertyByName(data, u"DataType", &type)) && type.vt == VT_BSTR && SysStringLen(type.bstrVal))
        return _bstr_t(type.Detach().bstrVal, false);
    return _bstr_t(u"U3D");
}

// A model or script larger than this is not taken into a PDF: a size a
// control claims is checked before anything is allocated for it.
constexpr uint64_t kMaxDataBytes = uint64_t(1) << 30;

// A buffer for size bytes (a zero-byte buffer is one too); null when the
// size is past what a PDF here takes or the memory is not there.
uint8_t* Allocate(uint64_t size) {
    if (size > kMaxDataBytes) return nullptr;
    return static_cast<uint8_t*>(std::malloc(size_t(size ? size : 1)));
}

// Reads until the object says it is done, counting in 64 bits: a Read may
// hand back fewer bytes than asked, and only what it handed back is kept.
uint64_t ReadAll(I3DDataObject* data, uint8_t* buffer, uint64_t size) {
    uint64_t got = 0;
    while (got < size) {
        const uint64_t left = size - got;
        ULONG count = ULONG(left > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max() : left);
        const ULONG asked = count;
        const HRESULT hr = data->Read(buffer + got, &count);
        Check(hr);
        if (count > asked) _com_issue_error(E_UNEXPECTED);
        got += count;
        if (count == 0 || hr == S_FALSE) break;
    }
    return got;
}

// The object's bytes into a new buffer: the buffer (null when it could not
// be had) with the count read.
uint8_t* TakeBytes(I3DDataObject* data, uint64_t* count) {
    uint64_t size = 0;
    Check(data->GetSize(&size));
    uint8_t* bytes = Allocate(size);
    *count = 0;
    if (!bytes) return nullptr;
    try {
        Check(data->Reset(0));
        *count = ReadAll(data, bytes, size);
    } catch (...) {
        std::free(bytes);
        throw;
    }
    return bytes;
}

}  // namespace

void U3DAnnotData::Init(float left, float top, float right, float bottom, CScribex* owner) {
    dataType = _bstr_t();
    controlValue = 0;
    dataSize = scriptSize = 0;
    dataBytes = scriptBytes = nullptr;
    pictureHandle = 0;
    shapeRect[0] = left;
    shapeRect[1] = top;
    shapeRect[2] = right;
    shapeRect[3] = bottom;
    MakeEmptyFixedRect(&annotRect);
    annotation = PDAnnot{CosNewNull()};
    defaultView = CosNewNull();
    document = owner ? (owner->cosDoc ? owner->cosDoc : (owner->pdDoc ? PDDocGetCosDoc(owner->pdDoc) : nullptr))
                     : nullptr;
    conversion = owner;
}

void U3DAnnotData::Release() {
    if (dataBytes) std::free(dataBytes);
    if (scriptBytes) std::free(scriptBytes);
    dataBytes = scriptBytes = nullptr;
    dataSize = scriptSize = 0;
    dataType = _bstr_t();
}

int U3DAnnotData::ReadFromControl(I3DControl* control) {
    if (!control) _com_issue_error(E_POINTER);
    controlValue = VariantToInt32(Property(control, l3d::kDispPosterHandle));

    if (I3DDataObjectPtr data = DataObjectOf(control, l3d::kDispData)) {
        dataType = DataTypeOf(data);
        dataBytes = TakeBytes(data, &dataSize);
        if (dataBytes) {
            _variant_t view = Property(control, l3d::kDispCurrentView);
            ReadDefaultView(view.vt == VT_DISPATCH ? view.pdispVal : nullptr);
        }
    }
    if (I3DDataObjectPtr script = DataObjectOf(control, l3d::kDispScript)) scriptBytes = TakeBytes(script, &scriptSize);
    return dataBytes ? 0 : -13;
}

int32_t VariantToInt32(const VARIANT& value) {
    if (value.vt == VT_I4) return value.lVal;
    _variant_t changed;
    Check(VariantChangeType(&changed, &value, 0, VT_I4));
    return changed.lVal;
}
