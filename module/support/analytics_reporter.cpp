#include "support/analytics_reporter.h"

#include <cstring>

#include <windows.h>

#include "support/dispatch_by_id.h"

namespace {

void replace(IDispatch*& held, IDispatch* next) {
    if (held == next) return;
    if (next) next->AddRef();
    if (held) held->Release();
    held = next;
}

void put32(unsigned char* record, size_t offset, uint32_t v) { std::memcpy(record + offset, &v, sizeof v); }

// Low 32 bits of the file's size; 0 when it cannot be read.
uint32_t file_size_low(const _bstr_t& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(static_cast<const WCHAR*>(path), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

}  // namespace

CAnalyticsReporter::CAnalyticsReporter()
    : eventCategory_(u""), eventKind_(u"Defined"), eventSource_(u"Scribex_Menu"), eventName_(u""), spare_(u"") {}

CAnalyticsReporter::~CAnalyticsReporter() {
    if (eventTarget_) eventTarget_->Release();
    if (settingsObject_) settingsObject_->Release();
}

void CAnalyticsReporter::SetComObjects(IDispatch* event_target, IDispatch* settings_object) {
    replace(eventTarget_, event_target);
    replace(settingsObject_, settings_object);
    if (event_target) event_target->Release();
    if (settings_object) settings_object->Release();
}

void CAnalyticsReporter::SetFirstMark() { firstMark_ = GetTickCount(); }
void CAnalyticsReporter::SetSecondMark() { secondMark_ = GetTickCount(); }

void CAnalyticsReporter::SetEventStrings(const _bstr_t& category, const _bstr_t& kind, const _bstr_t& source,
                                         int32_t value) {
    if (&category != &eventCategory_) eventCategory_ = category;
    if (&kind != &eventKind_) eventKind_ = kind;
    if (&source != &eventSource_) eventSource_ = source;
    eventValue_ = value;
}

void CAnalyticsReporter::send(const _bstr_t& a, const _bstr_t& b, const _bstr_t& c, int32_t value, void* record) {
    // The record travels as a bare reference (VT_BYREF alone): the product
    // reads its bytes, it is no VARIANT of any type.
    VARIANT byref;
    VariantInit(&byref);
    byref.vt = VT_BYREF;
    byref.byref = record;
    VARIANT args[6];
    for (VARIANT& v : args) VariantInit(&v);
    args[0].vt = VT_BSTR, args[0].bstrVal = static_cast<BSTR>(static_cast<WCHAR*>(a));
    args[1].vt = VT_BSTR, args[1].bstrVal = static_cast<BSTR>(static_cast<WCHAR*>(b));
    args[2].vt = VT_BSTR, args[2].bstrVal = static_cast<BSTR>(static_cast<WCHAR*>(c));
    args[3].vt = VT_I4, args[3].lVal = value;
    args[4] = byref;
    args[5].vt = VT_DISPATCH, args[5].pdispVal = settingsObject_;
    _variant_t answer;
    HRESULT hr = InvokeById(eventTarget_, kEventMethod, DISPATCH_METHOD, &answer, 6, args);
    if (FAILED(hr)) _com_issue_errorex(hr, eventTarget_, IID_IDispatch);
}

void CAnalyticsReporter::SendAnalyticsEvent(const _bstr_t& category, const _bstr_t& action, const _bstr_t& label) {
    if (!eventTarget_) _com_issue_error(E_POINTER);
    unsigned char record[80] = {};
    send(category, action, label, 0, record);
}

// The record names the event by the reporter's event name, not by the name given.
void CAnalyticsReporter::SendConversionStatus(int32_t result, const _bstr_t&, const _bstr_t& pdf_path,
                                              const int32_t* value, const int32_t* values12) {
    try {
        if (result == -2 || pdf_path.length() == 0) return;
        unsigned char record[kStatusRecordSize] = {};
        BSTR event_name = static_cast<BSTR>(static_cast<WCHAR*>(eventName_));
        std::memcpy(record, &event_name, sizeof event_name);
        put32(record, 8, value ? uint32_t(*value) : 0);
        put32(record, 12, thirdMark_ - firstMark_ + secondMark_);
        put32(record, 16, file_size_low(pdf_path));
        put32(record, 20, uint32_t(result));
        for (int i = 0; i < 12; ++i) put32(record, 24 + 4 * size_t(i), values12 ? uint32_t(values12[i]) : ~0u);
        if (!eventTarget_ || eventCategory_.length() == 0 || eventKind_.length() == 0 || eventSource_.length() == 0)
            return;
        send(eventCategory_, eventKind_, eventSource_, eventValue_, record);
    } catch (...) {
        // Analytics never fail a conversion.
    }
}
