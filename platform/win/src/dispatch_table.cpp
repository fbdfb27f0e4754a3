// The table-driven IDispatch: name lookup, argument order and conversion,
// flag dispatch and error reporting. See win/dispatch_table.h.
#include "win/dispatch_table.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace win {

using dispatch_detail::ArgError;

DispatchError::DispatchError(HRESULT hr, std::u16string description)
    : hr_(hr), description_(std::move(description)), what_(to_utf8(description_)) {
    // Gives what() some text when there is no description, for example "HRESULT 0x80004005".
    if (what_.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "HRESULT 0x%08X", unsigned(hr));
        what_ = text;
    }
}

// args and arg_slots run in parallel: args[i] is the i-th argument in declaration order, null for
// a gap, and arg_slots[i] its index in rgvarg for error reports.
DispatchCall::DispatchCall(DISPID member, WORD flags, std::span<const VARIANT* const> args,
                           std::span<const UINT> arg_slots, const VARIANT* value, UINT value_slot, VARIANT* result)
    : member_(member),
      flags_(flags),
      args_(args),
      slots_(arg_slots),
      value_(value),
      value_slot_(value_slot),
      result_(result) {}

namespace {

// Follows a chain of by-reference variants to the innermost one. A wrapper with a null pvarVal
// ends the walk and is itself returned.
const VARIANT* referenced(const VARIANT* v) {
    while (v && v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    return v;
}

// An argument counts as left out if it is a null gap or carries DISP_E_PARAMNOTFOUND as a
// VT_ERROR, the COM convention for an omitted optional argument, directly or by reference.
bool is_missing_marker(const VARIANT* v) {
    v = referenced(v);
    if (!v) return true;
    if (v->vt == VT_ERROR) return v->scode == DISP_E_PARAMNOTFOUND;
    if (v->vt == (VT_ERROR | VT_BYREF)) return v->pscode && *v->pscode == DISP_E_PARAMNOTFOUND;
    return false;
}

}  // namespace

bool DispatchCall::missing(size_t i) const noexcept { return is_missing_marker(arg(i)); }

// Translates an argument index to its position in rgvarg; an index past the end gives 0.
UINT DispatchCall::slot(size_t i) const noexcept {
    if (i == kValue) return value_slot_;
    return i < slots_.size() ? slots_[i] : 0;
}

// Does not return: the ArgError unwinds the handler to invoke, which passes the slot to the
// caller. Code after a fail_arg call can therefore rely on the check before it.
void DispatchCall::fail_arg(size_t i, HRESULT hr) const { throw ArgError{hr, slot(i)}; }

_variant_t DispatchCall::coerce(size_t i, VARTYPE vt) const {
    const VARIANT* v = i == kValue ? value_ : arg(i);
    // Past the last argument the count is wrong; a gap left by named
    // arguments, or an explicit "missing", is a required one left out.
    if (!v && i == kValue) fail_arg(i, DISP_E_PARAMNOTFOUND);
    if (!v && i >= args_.size()) fail_arg(args_.size(), DISP_E_BADPARAMCOUNT);
    if (is_missing_marker(v)) fail_arg(i, DISP_E_PARAMNOTOPTIONAL);
    _variant_t out;
    // VariantCopyInd also resolves references, so a handler asking for VT_VARIANT gets a value of
    // its own and not a pointer into the caller's data.
    HRESULT hr = vt == VT_VARIANT ? VariantCopyInd(&out, v) : VariantChangeType(&out, v, 0, vt);
    // Overflow and lack of memory are reported as they are; every other conversion failure becomes
    // a type mismatch.
    if (FAILED(hr)) fail_arg(i, hr == E_OUTOFMEMORY ? hr : (hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH));
    return out;
}

// Stores v in the caller's variable behind a by-reference argument, in the type that variable has.
// Conversion comes before any old value is freed, so a failed conversion leaves the variable
// unchanged.
void DispatchCall::set_out(size_t i, const _variant_t& v) const {
    const VARIANT* target = arg(i);
    if (!target || !(target->vt & VT_BYREF) || !target->byref) fail_arg(i, DISP_E_TYPEMISMATCH);
    VARTYPE base = target->vt & ~VT_BYREF;
    if (base == VT_VARIANT) {
        // For a by-reference VARIANT the target may change type, so v is copied whole, and
        // VariantCopy releases what was there.
        HRESULT hr = VariantCopy(target->pvarVal, &v);
        if (FAILED(hr)) fail_arg(i, hr);
        return;
    }
    _variant_t converted;
    HRESULT hr = VariantChangeType(&converted, &v, 0, base);
    if (FAILED(hr)) fail_arg(i, hr);
    void* p = target->byref;
    switch (base) {
        case VT_BSTR:
            // The caller's variable owns its string, so the old one is freed and the new one is
            // detached from the temporary; otherwise both would free it.
            SysFreeString(*static_cast<BSTR*>(p));
            *static_cast<BSTR*>(p) = converted.Detach().bstrVal;
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            // One branch serves both types because IDispatch derives from IUnknown. The reference
            // held by the temporary passes to the caller's variable.
            IUnknown*& slot = *static_cast<IUnknown**>(p);
            if (slot) slot->Release();
            slot = converted.Detach().punkVal;
            break;
        }
        case VT_DECIMAL:
            *static_cast<DECIMAL*>(p) = converted.decVal;
            break;
        case VT_I1:
        case VT_UI1:
            *static_cast<BYTE*>(p) = converted.bVal;
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            *static_cast<SHORT*>(p) = converted.iVal;
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        // From here on only the width matters: a float is carried as its raw 32 bits through lVal,
        // just as doubles, dates and currency go through llVal below.
        case VT_R4:
        case VT_ERROR:
            *static_cast<LONG*>(p) = converted.lVal;
            break;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_DATE:
        case VT_CY:
            *static_cast<LONGLONG*>(p) = converted.llVal;
            break;
        default:
            fail_arg(i, DISP_E_TYPEMISMATCH);
    }
}

void DispatchCall::set_result(_variant_t v) const {
    // The result is null when the caller did not ask for one and also for property puts, so
    // handlers may call this unconditionally.
    if (!result_) return;
    VariantClear(result_);
    *result_ = v.Detach();
}

namespace dispatch_detail {

// Returns the pointer without adding a reference, so it is good only while the argument lives and
// must not be released by the receiver.
IUnknown* borrow_unknown(const DispatchCall& call, size_t i) {
    const VARIANT* raw = i == DispatchCall::kValue ? call.value() : call.arg(i);
    if (!raw && (i == DispatchCall::kValue || i >= call.count()))
        call.fail_arg(i, i == DispatchCall::kValue ? DISP_E_PARAMNOTFOUND : DISP_E_BADPARAMCOUNT);
    if (is_missing_marker(raw)) call.fail_arg(i, DISP_E_PARAMNOTOPTIONAL);
    const VARIANT* v = referenced(raw);
    // An empty variant stands for "no object" and gives null, whereas a left-out argument has
    // already failed above.
    if (v->vt == VT_EMPTY) return nullptr;
    if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) return v->punkVal;
    if ((v->vt == (VT_DISPATCH | VT_BYREF) || v->vt == (VT_UNKNOWN | VT_BYREF)) && v->ppunkVal) return *v->ppunkVal;
    call.fail_arg(i, DISP_E_TYPEMISMATCH);
}

IDispatch* borrow_dispatch(const DispatchCall& call, size_t i) {
    IUnknown* unknown = borrow_unknown(call, i);
    if (!unknown) return nullptr;
    IDispatch* dispatch = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        call.fail_arg(i, DISP_E_TYPEMISMATCH);
    // The argument keeps the object alive for the call.
    dispatch->Release();
    return dispatch;
}

}  // namespace dispatch_detail

// Indexes an entry by id and by name. Positions are stored instead of pointers because entries_
// may move its elements as it grows.
void DispatchTableBase::add(Entry entry) {
    size_t index = entries_.size();
    if (entry.id >= 0 && entry.id < kDenseIds) {
        if (dense_ids_.size() <= size_t(entry.id)) dense_ids_.resize(size_t(entry.id) + 1, 0);
        // Positions are stored plus one so that 0 can mean "no entry": id 3 on the first entry
        // added gives {0, 0, 0, 1}. When an id is repeated, the first entry keeps it.
        if (!dense_ids_[size_t(entry.id)]) dense_ids_[size_t(entry.id)] = uint32_t(index + 1);
    }
    by_id_.emplace(entry.id, index);
    // Must come before the push_back, which moves the name out of entry.
    by_name_.emplace(fold_case(entry.name), index);
    entries_.push_back(std::move(entry));
}

const DispatchTableBase::Entry* DispatchTableBase::find(DISPID id) const noexcept {
    if (id >= 0 && id < kDenseIds) {
        // An id in the dense range that is absent here is in no entry, since add records each of
        // them, so the map need not be searched.
        if (size_t(id) >= dense_ids_.size() || !dense_ids_[size_t(id)]) return nullptr;
        return &entries_[dense_ids_[size_t(id)] - 1];
    }
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : &entries_[it->second];
}

const DispatchTableBase::Entry* DispatchTableBase::find(std::u16string_view name) const noexcept {
    try {
        // Names of up to 64 characters are folded on the stack without allocating. Longer ones
        // allocate, and a failure there is reported like an unknown name because this function may
        // not throw.
        char16_t folded[64];
        if (name.size() <= std::size(folded)) {
            for (size_t i = 0; i < name.size(); ++i) folded[i] = fold_case(name[i]);
            auto it = by_name_.find(std::u16string_view(folded, name.size()));
            return it == by_name_.end() ? nullptr : &entries_[it->second];
        }
        auto it = by_name_.find(std::u16string_view(fold_case(name)));
        return it == by_name_.end() ? nullptr : &entries_[it->second];
    } catch (...) {
        return nullptr;
    }
}

namespace {

size_t slot_of(const char16_t* name, size_t slots) {
    // Hashes the address, not the text. The shift by one drops a bit that alignment keeps at zero,
    // and the upper bits of the product are used because they mix best.
    return size_t((uintptr_t(name) >> 1) * 0x9E3779B97F4A7C15ull >> 40) % slots;
}

// The name exactly as the entry spells it, NUL-terminated.
bool spells(const DispatchTableBase::Entry& entry, const char16_t* name) {
    const std::u16string& own = entry.name;
    // A shorter name stops the loop at its own terminator, which differs from the character
    // expected there, so nothing past it is read.
    for (size_t i = 0; i < own.size(); ++i)
        if (name[i] != own[i]) return false;
    return name[own.size()] == 0;
}

}  // namespace

const DispatchTableBase::Entry* DispatchTableBase::cached(const char16_t* name) const noexcept {
    // The slot is picked by address, and two addresses can share a slot or one buffer can later
    // hold other text. A hit therefore counts only after its characters have been compared.
    const Entry* e = name_cache_[slot_of(name, kNameCacheSlots)].load(std::memory_order_relaxed);
    return e && spells(*e, name) ? e : nullptr;
}

void DispatchTableBase::remember(const char16_t* name, const Entry* entry) const noexcept {
    // The cache holds addresses of entries, so the entries must stay in place once lookups have
    // begun.
    name_cache_[slot_of(name, kNameCacheSlots)].store(entry, std::memory_order_relaxed);
}

HRESULT DispatchTableBase::get_ids_of_names(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (count == 0) return S_OK;
    if (!names || !ids) return E_INVALIDARG;
    // Filled in up front so that each name left unresolved reads DISPID_UNKNOWN on every return
    // below.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const Entry* entry = names[0] ? cached(names[0]) : nullptr;
    if (!entry && names[0]) {
        entry = find(std::u16string_view(names[0]));
        // Only an exact spelling is remembered. The cache check is case-sensitive, so a
        // differently cased name would never hit and would just push out a useful entry.
        if (entry && spells(*entry, names[0])) remember(names[0], entry);
    }
    if (!entry) return DISP_E_UNKNOWNNAME;
    ids[0] = entry->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        // A parameter's id is its position, so with parameters "a" and "b" the name "B" gets 1.
        // One unknown name fails the call, but the ids found are still filled in.
        for (size_t p = 0; p < entry->params.size(); ++p)
            if (names[i] && equal_no_case(entry->params[p], names[i])) ids[i] = DISPID(p);
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

namespace {

// Overwrites *excep without freeing earlier strings; the caller owns the new BSTRs.
void fill_exception(EXCEPINFO* excep, HRESULT scode, std::u16string_view description, std::u16string_view source) {
    *excep = EXCEPINFO{};
    excep->scode = scode;
    excep->bstrDescription = SysAllocStringLen(description.data(), UINT(description.size()));
    if (!source.empty()) excep->bstrSource = SysAllocStringLen(source.data(), UINT(source.size()));
}

// A failure with a description goes through EXCEPINFO when the caller
// gave one; without it the bare HRESULT is all the caller can get.
HRESULT report(HRESULT hr, std::u16string_view description, EXCEPINFO* excep, std::u16string_view source) {
    if (description.empty() || !excep) return hr;
    fill_exception(excep, hr, description, source);
    return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT DispatchTableBase::invoke(void* self, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excep, UINT* arg_err,
                                  std::u16string_view source) const noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    // The code below depends on these checks: rgvarg can be indexed, and cArgs - cNamedArgs cannot
    // wrap below zero.
    if ((params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    const Entry* entry = find(member);
    if (!entry) return DISP_E_MEMBERNOTFOUND;

    const dispatch_detail::Handler* handler = nullptr;
    bool is_put = false;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) return E_INVALIDARG;
        is_put = true;
        // When both put flags are set, putref is preferred and put is the fallback.
        if ((flags & DISPATCH_PROPERTYPUTREF) && entry->putref)
            handler = &entry->putref;
        else if ((flags & DISPATCH_PROPERTYPUT) && entry->put)
            handler = &entry->put;
    } else if ((flags & DISPATCH_METHOD) && entry->method) {
        // Callers may set the method and get flags together when their syntax cannot tell the two
        // apart; the method then wins and get is tried next.
        handler = &entry->method;
    } else if ((flags & DISPATCH_PROPERTYGET) && entry->get) {
        handler = &entry->get;
    } else if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        return E_INVALIDARG;
    }
    // The member exists but has no handler for this kind of access, such as a put on a read-only
    // property.
    if (!handler) return DISP_E_MEMBERNOTFOUND;

    try {
        // rgvarg holds the named arguments first, then the positional ones
        // from last to first.
        UINT named = params->cNamedArgs;
        UINT positional = params->cArgs - named;
        // Named arguments may reach past the positional ones, up to the
        // last parameter the entry names.
        size_t count = positional;
        // With two positional arguments and a named one for parameter 4 of five, count is 5 and
        // parameters 2 and 3 stay null gaps. The negative DISPID_PROPERTYPUT does not count.
        for (UINT k = 0; k < named; ++k) {
            DISPID id = params->rgdispidNamedArgs[k];
            if (id >= 0 && size_t(id) < entry->params.size()) count = std::max(count, size_t(id) + 1);
        }
        // Calls of a few arguments keep them on the stack.
        constexpr size_t kInline = 16;
        const VARIANT* inline_args[kInline];
        UINT inline_slots[kInline];
        // Declared outside the if below because args and slots point into them until the handler
        // returns.
        std::vector<const VARIANT*> many_args;
        std::vector<UINT> many_slots;
        const VARIANT** args = inline_args;
        UINT* slots = inline_slots;
        if (count > kInline) {
            many_args.resize(count);
            many_slots.resize(count);
            args = many_args.data();
            slots = many_slots.data();
        }
        for (size_t i = 0; i < count; ++i) {
            args[i] = nullptr;
            slots[i] = 0;
        }
        for (UINT i = 0; i < positional; ++i) {
            // With cArgs 3 and one named argument, rgvarg[0] is the named one, argument 0 is
            // rgvarg[2] and argument 1 is rgvarg[1].
            slots[i] = params->cArgs - 1 - i;
            args[i] = &params->rgvarg[slots[i]];
        }
        size_t given = positional;
        const VARIANT* value = nullptr;
        UINT value_slot = 0;
        for (UINT k = 0; k < named; ++k) {
            DISPID id = params->rgdispidNamedArgs[k];
            // In a put this id marks the new value, which is kept apart from the arguments. The
            // test precedes the named-argument check so that a property without parameters can be
            // set.
            if (id == DISPID_PROPERTYPUT && is_put) {
                value = &params->rgvarg[k];
                value_slot = k;
                continue;
            }
            if (entry->params.empty()) return DISP_E_NONAMEDARGS;
            // A non-null args[id] means the parameter was already given, by position or by an
            // earlier name. The range tests come first, so args is never indexed with a bad id.
            if (id < 0 || size_t(id) >= entry->params.size() || args[id]) {
                if (arg_err) *arg_err = k;
                return DISP_E_PARAMNOTFOUND;
            }
            args[id] = &params->rgvarg[k];
            slots[id] = k;
            given = std::max(given, size_t(id) + 1);
        }
        if (is_put && !value) return DISP_E_PARAMNOTFOUND;
        VARIANT* out = is_put ? nullptr : result;
        // The caller's result is initialised, not cleared, since its contents may be garbage on
        // entry.
        if (out) VariantInit(out);
        DispatchCall call(member, flags, std::span<const VARIANT* const>(args, given),
                          std::span<const UINT>(slots, given), value, value_slot, out);
        // Runs inside the try because no exception may leave this noexcept function; the handlers
        // below turn each one into an HRESULT.
        return (*handler)(self, call);
    } catch (const ArgError& e) {
        if (arg_err) *arg_err = e.slot;
        return e.hr;
    } catch (const DispatchError& e) {
        return report(e.hr(), e.description(), excep, source);
    } catch (const _com_error& e) {
        // Building the description can itself throw, and an exception escaping from here would end
        // the process, so the bare HRESULT is the fallback.
        try {
            _bstr_t description = e.Description();
            return report(e.Error(),
                          std::u16string_view(description.length() ? static_cast<const WCHAR*>(description) : u"",
                                              description.length()),
                          excep, source);
        } catch (...) {
            return e.Error();
        }
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, which would otherwise catch this derived
        // type and report E_FAIL.
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        try {
            std::u16string what = to_utf16(e.what());
            return report(E_FAIL, what.empty() ? u"Unspecified error" : what, excep, source);
        } catch (...) {
            return E_FAIL;
        }
    } catch (...) {
        return E_FAIL;
    }
}

// Returns hr whether or not the error object could be set up, so a method can end with a return of
// this call.
HRESULT set_error_info(HRESULT hr, std::u16string_view description, std::u16string_view source, REFGUID iid) noexcept {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return hr;
    std::u16string d(description), s(source);
    create->SetGUID(iid);
    create->SetDescription(d.data());
    if (!s.empty()) create->SetSource(s.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        // SetErrorInfo keeps its own reference for the thread, so the local ones are released here
        // and below.
        info->Release();
    }
    create->Release();
    return hr;
}

}  // namespace win
