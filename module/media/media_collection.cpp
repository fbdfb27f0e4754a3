#include "media/media_collection.h"

#include <windows.h>

#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"

namespace {

constexpr DISPID kMediaCollectionDispId = 98;

bool HasPrefixNoCase(const _bstr_t& text, const char16_t* prefix) {
    const char16_t* s = static_cast<const char16_t*>(text);
    if (!s) return false;
    size_t n = wcslen(prefix);
    return wcslen(s) >= n && _wcsnicmp(s, prefix, n) == 0;
}

_bstr_t TakeBstr(BSTR raw) { return _bstr_t(raw, false); }

// The named string property of the control; the reference is released.
_bstr_t ReadControlString(IDispatch* control, const char16_t* name) {
    if (!control) return _bstr_t();
    _variant_t value;
    HRESULT hr = GetPropertyByName(control, name, &value);
    control->Release();
    if (FAILED(hr) || value.vt != VT_BSTR) return _bstr_t();
    return _bstr_t(value.bstrVal);
}

}  // namespace

int32_t ReadMediaCollectionSetting(IDispatch* settings) {
    if (!settings) _com_issue_error(E_POINTER);
    _variant_t value = InvokeByIdOrThrow(settings, kMediaCollectionDispId, DISPATCH_METHOD, {});
    value.ChangeType(VT_I4);
    return value.lVal;
}

bool IsVividwaveProgId(const _bstr_t& progId) { return HasPrefixNoCase(progId, u"Vividwave"); }

bool IsMediaPlayerProgId(const _bstr_t& progId) { return HasPrefixNoCase(progId, u"MediaPlayer"); }

_bstr_t GetSoundEffectName(PowerPoint::SoundEffect* effect) {
    if (!effect) _com_issue_error(E_POINTER);
    BSTR raw = nullptr;
    HRESULT hr = effect->get_Name(&raw);
    if (FAILED(hr)) _com_issue_error(hr);
    return TakeBstr(raw);
}

_bstr_t GetOleProgID(PowerPoint::OLEFormat* format) {
    if (!format) _com_issue_error(E_POINTER);
    BSTR raw = nullptr;
    HRESULT hr = format->get_ProgID(&raw);
    if (FAILED(hr)) _com_issue_error(hr);
    return TakeBstr(raw);
}

_bstr_t GetLinkSourceFullName(PowerPoint::LinkFormat* format) {
    if (!format) _com_issue_error(E_POINTER);
    BSTR raw = nullptr;
    HRESULT hr = format->get_SourceFullName(&raw);
    if (FAILED(hr)) _com_issue_error(hr);
    return TakeBstr(raw);
}

_bstr_t GetApplicationPath(PowerPoint::_Application* application) {
    if (!application) _com_issue_error(E_POINTER);
    BSTR raw = nullptr;
    HRESULT hr = application->get_Path(&raw);
    if (FAILED(hr)) _com_issue_error(hr);
    return TakeBstr(raw);
}

_bstr_t GetShapeTag(PowerPoint::Tags* tags, const _bstr_t& name) {
    if (!tags) _com_issue_error(E_POINTER);
    BSTR raw = nullptr;
    HRESULT hr = tags->raw_Item(name, &raw);
    if (FAILED(hr)) _com_issue_error(hr);
    return TakeBstr(raw);
}

_bstr_t GetControlMovie(IDispatch* control) { return ReadControlString(control, u"Movie"); }

_bstr_t GetControlRemote(IDispatch* control) { return ReadControlString(control, u"VWRemote"); }

_bstr_t GetControlFileName(IDispatch* control) {
    _bstr_t name = ReadControlString(control, u"FileName");
    const char16_t* s = static_cast<const char16_t*>(name);
    constexpr size_t kPrefix = 7;  // "file://"
    if (s && wcslen(s) >= kPrefix && _wcsnicmp(s, u"file://", kPrefix) == 0) return _bstr_t(s + kPrefix);
    return name;
}

int StripTrailingBackslash(char16_t* path, size_t length, int a, int b) {
    if (!path || a != 0 || b == 0) return 0;
    size_t n = length ? length : wcslen(path);
    if (n == 0 || path[n - 1] != u'\\') return 0;
    path[n - 1] = u'\0';
    return 1;
}

bool IsPlainSoundName(const _bstr_t& name) {
    const char16_t* chars = static_cast<const char16_t*>(name);
    if (!chars || !*chars) return false;
    const std::u16string text(chars);
    if (text.find(u"..") != std::u16string::npos) return false;
    return text.find_first_of(u"\\/:") == std::u16string::npos;
}

_bstr_t GetSoundsFolder(int pptMajorVersion, PowerPoint::_Application* application) {
    if (pptMajorVersion == 9) {
        char16_t windows[MAX_PATH] = {};
        UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return _bstr_t();
        StripTrailingBackslash(windows, n, 0, 1);
        return _bstr_t(windows) + u"\\Media\\Microsoft Office 2000";
    }
    return GetApplicationPath(application) + u"\\Media";
}
