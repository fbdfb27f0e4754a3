// A recording IDispatch: every call of a listed member keeps its flags and
// its arguments (in call order, copied), and answers with a set result,
// which on_call may replace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/dispatch_table.h"

namespace support_test {

struct RecordedCall {
    DISPID member = 0;
    WORD flags = 0;
    std::vector<_variant_t> args;  // by-reference arguments are kept as passed
    std::vector<VARIANT> raw;      // bitwise, for arguments no VARIANT copy accepts
    _variant_t value;              // the assigned value of a put
};

class FakeDispatch : public win::DispatchObject<FakeDispatch> {
public:
    static const win::DispatchTable<FakeDispatch>& dispatch_table() {
        static const win::DispatchTable<FakeDispatch> table{
            {u"Item", 1, win::getter(&FakeDispatch::record), win::setter(&FakeDispatch::record),
             win::method(&FakeDispatch::record)},
            {u"Value", 2, win::getter(&FakeDispatch::record), win::setter(&FakeDispatch::record),
             win::method(&FakeDispatch::record)},
            {u"Event", 23, win::getter(&FakeDispatch::record), win::setter(&FakeDispatch::record),
             win::method(&FakeDispatch::record)},
            {u"Box", 27, win::getter(&FakeDispatch::record), win::setter(&FakeDispatch::record),
             win::method(&FakeDispatch::record)},
        };
        return table;
    }
    HRESULT record(win::DispatchCall& call) {
        RecordedCall r;
        r.member = call.member();
        r.flags = call.flags();
        for (size_t i = 0; i < call.count(); ++i) {
            const VARIANT* a = call.arg(i);
            r.raw.push_back(a ? *a : VARIANT{});
            _variant_t copy;
            if (a && (a->vt & VT_BYREF) == 0) copy = *a;
            r.args.push_back(copy);
        }
        if (call.value()) r.value = *call.value();
        calls.push_back(r);
        if (FAILED(fail)) return fail;
        call.set_result(result);
        if (on_call) on_call(call);
        return S_OK;
    }

    std::vector<RecordedCall> calls;
    _variant_t result;
    HRESULT fail = S_OK;
    std::function<void(win::DispatchCall&)> on_call;
};

}  // namespace support_test
