// A PowerPoint with the "basic" fixture deck open, and by-name calls as an
// automation client makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "deck_fixture.h"
#include "powerpoint/om/host.h"
#include "win/files.h"
#include "win/unicode.h"

namespace om_test {

// Runs a member by name (property get or method) with arguments in call
// order; returns the HRESULT and fills result.
inline HRESULT call(IDispatch* object, const char16_t* name, _variant_t& result, std::vector<_variant_t> args = {},
                    WORD flags = DISPATCH_PROPERTYGET | DISPATCH_METHOD, EXCEPINFO* excep = nullptr) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> slots;
    for (auto it = args.rbegin(); it != args.rend(); ++it) slots.push_back(*it);
    DISPPARAMS params{slots.data(), nullptr, UINT(slots.size()), 0};
    EXCEPINFO local{};
    hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, excep ? excep : &local, nullptr);
    if (!excep) {
        SysFreeString(local.bstrSource);
        SysFreeString(local.bstrDescription);
        SysFreeString(local.bstrHelpFile);
    }
    return hr;
}

// The value of a member by name; fails the test when the call fails.
inline _variant_t get(IDispatch* object, const char16_t* name, std::vector<_variant_t> args = {}) {
    _variant_t v;
    HRESULT hr = call(object, name, v, std::move(args));
    EXPECT_EQ(hr, S_OK) << "by name: " << win::to_utf8(name);
    return v;
}

inline IDispatchPtr obj(IDispatch* object, const char16_t* name, std::vector<_variant_t> args = {}) {
    _variant_t v = get(object, name, std::move(args));
    return v.vt == VT_DISPATCH ? IDispatchPtr(v.pdispVal) : IDispatchPtr();
}

inline HRESULT put(IDispatch* object, const char16_t* name, _variant_t value) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    DISPID named = DISPID_PROPERTYPUT;
    VARIANT slot = value;
    DISPPARAMS params{&slot, &named, 1, 1};
    return object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

class OmTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fixtures::temp_dir();
        setenv("SCRIBEX_REGISTRY", (dir_ + "/registry.reg").c_str(), 1);
        setenv("SCRIBEX_RUNTIME_DIR", dir_.c_str(), 1);
        unsetenv("SCRIBEX_PPT_VERSION");
        powerpoint::om::reset_host_for_tests();
        deck_path_ = fixtures::build_deck("basic");
        // Attach, not assignment: the platform's _com_ptr_t move assignment
        // does not compile yet.
        app.Attach(powerpoint::om::application().Detach());
        pres.Attach(app->GetPresentations()->Open(windows(deck_path_)).Detach());
    }
    void TearDown() override { powerpoint::om::reset_host_for_tests(); }

    static _bstr_t windows(const std::string& linux_path) { return _bstr_t(win::to_windows_path(linux_path).c_str()); }
    PowerPoint::_SlidePtr slide(long i) { return pres->GetSlides()->Item(_variant_t(i)); }
    PowerPoint::ShapePtr shape(long slide_index, long i) {
        return slide(slide_index)->GetShapes()->Item(_variant_t(i));
    }

    std::string dir_;
    std::string deck_path_;
    PowerPoint::_ApplicationPtr app;
    PowerPoint::_PresentationPtr pres;
};

}  // namespace om_test
