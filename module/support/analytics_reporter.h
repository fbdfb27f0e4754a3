// Usage events and the status of a finished conversion, sent to the product
// as method 23 of its status-dialog object, which forwards them to the
// product's analytics.
#pragma once

#include <array>
#include <cstdint>

#include <comdef.h>

class CAnalyticsReporter {
public:
    // The dispatch id of the event method on the status-dialog object.
    static constexpr DISPID kEventMethod = 23;
    // Size of the status record a conversion status carries.
    static constexpr size_t kStatusRecordSize = 72;

    CAnalyticsReporter();
    ~CAnalyticsReporter();
    CAnalyticsReporter(const CAnalyticsReporter&) = delete;
    CAnalyticsReporter& operator=(const CAnalyticsReporter&) = delete;

    // Holds a reference of each (the event target receives the calls, the
    // settings object goes with each event as the last argument). The two
    // by-value arguments are the caller's references, released here.
    void SetComObjects(IDispatch* event_target, IDispatch* settings_object);

    void SetFirstMark();   // when the conversion options are read
    void SetSecondMark();  // when the workflow reports its status

    void SetEventStrings(const _bstr_t& category, const _bstr_t& kind, const _bstr_t& source, int32_t value);
    void SetEventName(const _bstr_t& name) { eventName_ = name; }
    _bstr_t GetEventName() const { return eventName_; }
    void SetResult(int32_t result) { result_ = result; }
    int32_t GetResult() const { return result_; }

    // One event; raises _com_error for a missing event target or a failed call.
    void SendAnalyticsEvent(const _bstr_t& category, const _bstr_t& action, const _bstr_t& label);

    // The status event of a conversion; never throws, sends nothing for a
    // cancel (-2), an empty PDF path, a missing event target or an empty
    // category, kind or source.
    void SendConversionStatus(int32_t result, const _bstr_t& name, const _bstr_t& pdf_path, const int32_t* value,
                              const int32_t* values12);

private:
    void send(const _bstr_t& a, const _bstr_t& b, const _bstr_t& c, int32_t value, void* record);

    uint32_t word0_ = 0;
    int32_t result_ = 0;
    std::array<uint64_t, 6> reserved_{};
    uint32_t firstMark_ = 0;
    uint32_t secondMark_ = 0;
    uint32_t thirdMark_ = 0;
    _bstr_t eventCategory_;
    _bstr_t eventKind_;
    _bstr_t eventSource_;
    int32_t eventValue_ = 0;
    _bstr_t eventName_;
    _bstr_t spare_;
    IDispatch* settingsObject_ = nullptr;
    IDispatch* eventTarget_ = nullptr;
};
