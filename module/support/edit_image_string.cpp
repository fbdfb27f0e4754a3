#include "support/edit_image_string.h"

#include "support/product_strings.h"

namespace {

constexpr const char16_t* kProductProgId = u"TorvaneScribexX.Word";
constexpr DISPID kStringsObject = 9;
constexpr int kCaptionId = 3003;
constexpr const char16_t* kFallbackCaption = u"Lumora Scribex";
// The strings object's interface.
constexpr IID kIidStrings = win::guid_from_string("283D7DD2-08FF-11D2-1C81-8D92B8321370");

// Kept for the life of the process once both were obtained.
struct EditImageObjects {
    IDispatchPtr product;
    IDispatchPtr strings;
    bool complete = false;
};

EditImageObjects& objects() {
    static EditImageObjects kept;
    return kept;
}

void obtain_objects(EditImageObjects& kept) {
    IDispatchPtr product;
    HRESULT hr = product.CreateInstance(kProductProgId, nullptr, CLSCTX_ALL);
    if (FAILED(hr)) _com_issue_error(hr);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    _variant_t child;
    hr = product->Invoke(kStringsObject, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &child, nullptr,
                         nullptr);
    if (FAILED(hr)) _com_issue_errorex(hr, product, IID_IDispatch);
    IDispatchPtr strings;
    if (child.vt == VT_DISPATCH || child.vt == VT_UNKNOWN) {
        IUnknown* unknown = child.vt == VT_DISPATCH ? child.pdispVal : child.punkVal;
        if (unknown) {
            IDispatch* found = nullptr;
            hr = unknown->QueryInterface(kIidStrings, reinterpret_cast<void**>(&found));
            if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
            strings.Attach(found);
        }
    }
    if (!strings) _com_issue_error(E_NOINTERFACE);
    kept.product = product;
    kept.strings = strings;
    kept.complete = true;
}

}  // namespace

std::u16string GetEditImageFallbackText(int id) {
    switch (id) {
        case 33145:
            return u"Unable to edit this image because it may be locked or read-only. Please try selecting another one.";
        case 33146:
            return u"An image is already being edited in PowerPoint. Please close that image before opening a new one.";
        case 33147:
            return u"Edit image with Torvane Brisko";
        case 33148:
            return u"Edit image";
        case 33149:
            return u"Remove background";
        case 33150:
            return u"Crop image";
        default:
            return {};
    }
}

HWND FindPowerPointFrameWindow() {
    for (const char16_t* frame_class :
         {u"PP9FrameClass", u"PP10FrameClass", u"PP11FrameClass", u"PP12FrameClass", u"PPTFrameClass"}) {
        if (HWND found = FindWindowW(frame_class, nullptr)) return found;
    }
    return nullptr;
}

_bstr_t& GetEditImageString(_bstr_t& text, int id, bool show) {
    text = _bstr_t();
    try {
        EditImageObjects& kept = objects();
        if (!kept.complete) obtain_objects(kept);
        if (show) {
            _bstr_t caption, message;
            GetLocalizedString(kept.strings, caption, kCaptionId);
            GetLocalizedString(kept.strings, message, id);
            ShowProductMessageBox(kept.product, FindPowerPointFrameWindow(), message, caption, MB_OK);
        }
        GetLocalizedString(kept.strings, text, id);
        return text;
    } catch (...) {
        std::u16string fallback = GetEditImageFallbackText(id);
        text = _bstr_t(fallback.c_str());
        if (show) MessageBoxW(FindPowerPointFrameWindow(), fallback.c_str(), kFallbackCaption, MB_ICONWARNING);
        return text;
    }
}

void ResetEditImageStringsForTesting() { objects() = EditImageObjects{}; }
