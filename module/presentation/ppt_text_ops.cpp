// PowerPoint text and shape-range operations.
//
// Character positions handed to PowerPoint are 1-based; the start position
// FindTextInRange takes is 0-based, as the module's own text ranges are.
// Typed calls raise the COM error of the call; a null interface raises
// E_POINTER; only GetNotesPageText never raises.
#include "presentation/ppt_text_ops.h"

#include <oleauto.h>

#include <string_view>

#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

const char16_t kBlankCharacters[] = u" \t\v\f\r\n\u0015";
const char16_t kLeftTrimCharacters[] = u" \f\r\n\t\u00A0";

namespace {

std::u16string_view view_of(const _bstr_t& text) {
    const WCHAR* p = static_cast<const WCHAR*>(text);
    return p ? std::u16string_view(p, text.length()) : std::u16string_view();
}

_bstr_t make_bstr(std::u16string_view s) {
    return _bstr_t(SysAllocStringLen(s.empty() ? u"" : s.data(), static_cast<UINT>(s.size())), false);
}

template <class T>
T* require(T* p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

// The list of z-order indexes first..last that Shapes.Range takes: a
// one-dimensional SAFEARRAY of VT_I4 variants. False when it cannot be made
// or filled (an empty or reversed span included).
bool MakeIndexArray(_variant_t* out, long first, long last) {
    if (last < first) return false;
    const long long count = static_cast<long long>(last) - first + 1;
    if (count > 0x7FFFFFFF) return false;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (!array) return false;
    for (LONG i = 0; i < count; ++i) {
        VARIANT item;
        VariantInit(&item);
        item.vt = VT_I4;
        item.lVal = static_cast<LONG>(first + i);
        if (FAILED(SafeArrayPutElement(array, &i, &item))) {
            SafeArrayDestroy(array);
            return false;
        }
    }
    out->Clear();
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = array;
    return true;
}

PowerPoint::ShapeRangePtr RangeOf(PowerPoint::Shapes* shapes, const _variant_t& indices) {
    return require(shapes)->Range(indices);
}

}  // namespace

void TrimBstr(_bstr_t* out, const _bstr_t& text, int flags, const _bstr_t& characters) {
    if (!out) return;
    const std::u16string_view s = view_of(text);
    const std::u16string_view set = view_of(characters);
    size_t begin = 0;
    size_t end = s.size();
    if (flags & kTrimLeft) {
        while (begin < end && set.find(s[begin]) != std::u16string_view::npos) ++begin;
    }
    if (flags & kTrimRight) {
        while (end > begin && set.find(s[end - 1]) != std::u16string_view::npos) --end;
    }
    *out = make_bstr(s.substr(begin, end - begin));
}

bool HasNonBlankText(PowerPoint::Shape* shape, int* hasTextFrame) {
    const bool frame = require(shape)->GetHasTextFrame() != 0;
    if (hasTextFrame) *hasTextFrame = frame ? 1 : 0;
    if (!frame) return false;
    PowerPoint::TextFramePtr textFrame = shape->GetTextFrame();
    if (textFrame->GetHasText() == 0) return false;
    _bstr_t trimmed;
    TrimBstr(&trimmed, textFrame->GetTextRange()->GetText(), kTrimBoth, _bstr_t(kBlankCharacters));
    return trimmed.length() > 0;
}

void GetNotesPageText(_bstr_t* out, PowerPoint::_Slide* slide) {
    if (!out) return;
    *out = make_bstr(u"");
    try {
        PowerPoint::PlaceholdersPtr placeholders = require(slide)->GetNotesPage()->GetShapes()->GetPlaceholders();
        const long count = placeholders->GetCount();
        for (long i = 1; i <= count; ++i) {
            PowerPoint::ShapePtr placeholder = placeholders->Item(i);
            if (placeholder->GetHasTextFrame() == 0) continue;
            PowerPoint::TextFramePtr frame = placeholder->GetTextFrame();
            if (frame->GetHasText() == 0) continue;
            *out = frame->GetTextRange()->GetText();
            return;
        }
    } catch (...) {
        *out = make_bstr(u"");
    }
}

void FindTextInRange(PowerPoint::TextRange** out, const _bstr_t& text, long start, PowerPoint::TextRange* range,
                     CScribex* owner) {
    if (!out) _com_issue_error(E_POINTER);
    *out = nullptr;
    require(range);
    const CScribex* scribex = require(owner ? owner : gScribex);
    const std::u16string_view needle = view_of(text);
    // An empty text is found everywhere and at no width: no caller could
    // step past it.
    if (needle.empty()) return;
    if (start < 0) start = 0;
    if (scribex->pptMajorVersion >= 12) {
        const _bstr_t whole = range->GetText();
        const std::u16string_view hay = view_of(whole);
        if (static_cast<size_t>(start) >= hay.size()) return;
        const size_t at = hay.find(needle, static_cast<size_t>(start));
        if (at == std::u16string_view::npos) return;
        *out = range->Characters(static_cast<long>(at) + 1, static_cast<long>(needle.size())).Detach();
        return;
    }
    *out = range->Find(text, start, Office::msoTrue, Office::msoFalse).Detach();
}

void GetShapeRangeOfIndices(PowerPoint::ShapeRange** out, PowerPoint::Shapes* shapes, long first, long last) {
    if (!out) _com_issue_error(E_POINTER);
    *out = nullptr;
    _variant_t indices;
    if (!MakeIndexArray(&indices, first, last)) return;
    *out = RangeOf(shapes, indices).Detach();
}

int RegroupShapesByIndices(PowerPoint::Shapes* shapes, long first, long last, PowerPoint::Shape** out) {
    if (out) *out = nullptr;
    _variant_t indices;
    if (!MakeIndexArray(&indices, first, last)) return kScbxErrorOutOfMemory;
    PowerPoint::ShapeRangePtr range = RangeOf(shapes, indices);
    PowerPoint::Shape* grouped = nullptr;
    if (FAILED(require(range.GetInterfacePtr())->raw_Regroup(&grouped))) return -1;
    if (out)
        *out = grouped;
    else if (grouped)
        grouped->Release();
    return 0;
}
