// A table-driven IDispatch for the platform's automation objects.
//
// A class lists its members once, each with a name, a dispatch id and the
// callbacks that serve it; GetIDsOfNames and Invoke are answered from that
// table, and the same object may also implement a dual interface's typed
// methods directly:
//
//   class Counter : public win::DispatchObject<Counter> {
//   public:
//       static const win::DispatchTable<Counter>& dispatch_table() {
//           static const win::DispatchTable<Counter> table{
//               {u"Name", 1, win::getter(&Counter::name), win::setter(&Counter::set_name)},
//               {u"Count", 2, win::getter([](Counter& c) { return c.count_; })},
//               {u"Add", 3, win::method([](Counter& c, long by, std::optional<long> times) {
//                    c.count_ += by * times.value_or(1);
//                    return c.count_;
//                }), win::params(u"By", u"Times")},
//               {u"Raw", 4, win::method([](Counter&, win::DispatchCall& call) -> HRESULT {
//                    call.set_result(_variant_t(long(call.count())));
//                    return S_OK;
//                })},
//           };
//           return table;
//       }
//       _bstr_t name() const { return name_; }
//       void set_name(_bstr_t n) { name_ = n; }
//   private:
//       _bstr_t name_;
//       long count_ = 0;
//   };
//
// Callbacks are member functions or non-generic lambdas taking the object
// first. Their further parameters are the call's arguments in call order,
// each converted with VariantChangeType to the parameter's type; a setter's
// last parameter receives the assigned value. std::optional<T> parameters are
// optional (absent, or VT_ERROR DISP_E_PARAMNOTFOUND); `const VARIANT*` or
// `VARIANT*` parameters see the argument as passed (null when absent). A
// callback whose only further parameter is `win::DispatchCall&` reads the
// call itself and returns an HRESULT (or void).
//
// A typed callback's return value becomes the result: integers as VT_I4
// (VT_I8 beyond 32 bits), bool as VT_BOOL, strings as VT_BSTR, smart
// pointers as VT_DISPATCH or VT_UNKNOWN (their reference moves into the
// result; a raw interface pointer is AddRef'd).
//
// Errors: throw win::DispatchError(hr) or (hr, description), or _com_error;
// a description reaches the caller through EXCEPINFO with DISP_E_EXCEPTION.
// Any other std::exception becomes DISP_E_EXCEPTION with its what() text.
//
// Flags: DISPATCH_PROPERTYGET runs the getter, DISPATCH_METHOD the method,
// both together (as Visual Basic calls) the method or else the getter;
// DISPATCH_PROPERTYPUT the setter and DISPATCH_PROPERTYPUTREF the reference
// setter, each with the value as the named argument DISPID_PROPERTYPUT.
// Named arguments are the indices of win::params names.
//
// A new object holds one reference, owned by whoever created it.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "comdef.h"
#include "win/unicode.h"

namespace win {

// Raised by a member to fail the call with an HRESULT and, optionally, a
// description for EXCEPINFO.
class DispatchError : public std::exception {
public:
    explicit DispatchError(HRESULT hr, std::u16string description = {});
    HRESULT hr() const noexcept { return hr_; }
    const std::u16string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    HRESULT hr_;
    std::u16string description_;
    std::string what_;
};

// One call of Invoke as a member sees it: the arguments in call order.
class DispatchCall {
public:
    static constexpr size_t kValue = size_t(-1);

    // The spans are the caller's and outlive the call.
    DispatchCall(DISPID member, WORD flags, std::span<const VARIANT* const> args, std::span<const UINT> arg_slots,
                 const VARIANT* value, UINT value_slot, VARIANT* result);

    DISPID member() const noexcept { return member_; }
    WORD flags() const noexcept { return flags_; }
    // Arguments given, counting the gaps left by named arguments.
    size_t count() const noexcept { return args_.size(); }
    // The argument as passed, or null when absent.
    const VARIANT* arg(size_t i) const noexcept { return i < args_.size() ? args_[i] : nullptr; }
    // Absent, or passed as VT_ERROR DISP_E_PARAMNOTFOUND.
    bool missing(size_t i) const noexcept;
    // The assigned value of a property put, or null.
    const VARIANT* value() const noexcept { return value_; }

    // The argument converted to vt; throws the call's error when it is
    // absent (DISP_E_BADPARAMCOUNT), missing (DISP_E_PARAMNOTOPTIONAL) or
    // does not convert. kValue stands for the assigned value.
    _variant_t coerce(size_t i, VARTYPE vt) const;
    template <class T>
    T get(size_t i) const;
    template <class T>
    T get_or(size_t i, T fallback) const {
        return missing(i) ? fallback : get<T>(i);
    }
    template <class T>
    T value_as() const {
        return get<T>(kValue);
    }

    // Writes through a by-reference argument ([out] or [in, out]),
    // converting to the referenced type.
    void set_out(size_t i, const _variant_t& v) const;
    // The caller's result slot (null when the caller wants none).
    VARIANT* result() const noexcept { return result_; }
    void set_result(_variant_t v) const;

    // Fails the call with hr, naming argument i as the culprit (puArgErr).
    [[noreturn]] void fail_arg(size_t i, HRESULT hr) const;
    // The rgvarg index of argument i, for puArgErr.
    UINT slot(size_t i) const noexcept;

private:
    DISPID member_;
    WORD flags_;
    std::span<const VARIANT* const> args_;
    std::span<const UINT> slots_;
    const VARIANT* value_;
    UINT value_slot_;
    VARIANT* result_;
};

namespace dispatch_detail {

// Thrown by DispatchCall for a bad argument; carries its rgvarg slot.
struct ArgError {
    HRESULT hr;
    UINT slot;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_com_ptr : std::false_type {};
template <class I>
struct is_com_ptr<_com_ptr_t<I>> : std::true_type {};

template <class T>
constexpr VARTYPE vartype_for() {
    if constexpr (std::is_same_v<T, bool>)
        return VT_BOOL;
    else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char>)
        return VT_I1;
    else if constexpr (std::is_same_v<T, unsigned char>)
        return VT_UI1;
    else if constexpr (std::is_same_v<T, short>)
        return VT_I2;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return VT_UI2;
    else if constexpr (std::is_same_v<T, int>)
        return VT_I4;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return VT_UI4;
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return VT_I8;
    else if constexpr (std::is_integral_v<T>)
        return VT_UI8;
    else if constexpr (std::is_same_v<T, float>)
        return VT_R4;
    else if constexpr (std::is_same_v<T, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<T, _bstr_t> || std::is_same_v<T, std::u16string>)
        return VT_BSTR;
    else if constexpr (std::is_same_v<T, CY>)
        return VT_CY;
    else if constexpr (std::is_same_v<T, DECIMAL>)
        return VT_DECIMAL;
    else if constexpr (std::is_same_v<T, IDispatch*>)
        return VT_DISPATCH;
    else if constexpr (std::is_same_v<T, IUnknown*> || is_com_ptr<T>::value)
        return VT_UNKNOWN;
    else
        return VT_EMPTY;
}

// Turns a variant already converted to vartype_for<T>() into a T.
template <class T>
T take(_variant_t& v) {
    if constexpr (std::is_same_v<T, bool>)
        return v.boolVal != VARIANT_FALSE;
    else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char>)
        return T(v.cVal);
    else if constexpr (std::is_same_v<T, unsigned char>)
        return v.bVal;
    else if constexpr (std::is_same_v<T, short>)
        return v.iVal;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return v.uiVal;
    else if constexpr (std::is_same_v<T, int>)
        return v.lVal;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return v.ulVal;
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return T(v.llVal);
    else if constexpr (std::is_integral_v<T>)
        return T(v.ullVal);
    else if constexpr (std::is_same_v<T, float>)
        return v.fltVal;
    else if constexpr (std::is_same_v<T, double>)
        return v.dblVal;
    else if constexpr (std::is_same_v<T, _bstr_t>)
        return _bstr_t(v.Detach().bstrVal, false);
    else if constexpr (std::is_same_v<T, std::u16string>)
        return v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
    else if constexpr (std::is_same_v<T, CY>)
        return v.cyVal;
    else if constexpr (std::is_same_v<T, DECIMAL>)
        return v.decVal;
    else
        static_assert(sizeof(T) == 0, "unsupported argument type");
}

template <class T>
_variant_t to_result(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, _variant_t>)
        return std::forward<T>(value);
    else if constexpr (std::is_same_v<V, VARIANT>)
        return _variant_t(value);
    else if constexpr (std::is_same_v<V, bool>)
        return _variant_t(value);
    else if constexpr (std::is_integral_v<V> && std::is_signed_v<V> && sizeof(V) <= 2)
        return _variant_t(short(value));
    else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        if (value >= INT32_MIN && value <= INT32_MAX) return _variant_t(long(value), VT_I4);
        return _variant_t(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<V>) {
        if (value <= UINT64_C(0x7fffffff)) return _variant_t(long(value), VT_I4);
        if (value <= UINT32_MAX) return _variant_t(static_cast<unsigned long>(value));
        return _variant_t(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_floating_point_v<V>)
        return _variant_t(value);
    else if constexpr (std::is_same_v<V, _bstr_t>)
        return _variant_t(value);
    else if constexpr (std::is_same_v<V, std::u16string> || std::is_same_v<V, std::u16string_view>)
        return _variant_t(_bstr_t(std::u16string(value).c_str()));
    else if constexpr (std::is_convertible_v<V, const WCHAR*>)
        return _variant_t(static_cast<const WCHAR*>(value));
    else if constexpr (std::is_same_v<V, CY> || std::is_same_v<V, DECIMAL>)
        return _variant_t(value);
    else if constexpr (is_com_ptr<V>::value) {
        using I = typename V::Interface;
        V ptr(std::forward<T>(value));
        if constexpr (std::is_base_of_v<IDispatch, I>)
            return _variant_t(static_cast<IDispatch*>(ptr.Detach()), false);
        else
            return _variant_t(static_cast<IUnknown*>(ptr.Detach()), false);
    } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<IDispatch, std::remove_pointer_t<V>>)
        return _variant_t(static_cast<IDispatch*>(value), true);
    else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<IUnknown, std::remove_pointer_t<V>>)
        return _variant_t(static_cast<IUnknown*>(value), true);
    else
        static_assert(sizeof(V) == 0, "unsupported result type");
}

// Interface pointers arrive borrowed: valid for the length of the call.
IUnknown* borrow_unknown(const DispatchCall& call, size_t i);
IDispatch* borrow_dispatch(const DispatchCall& call, size_t i);

template <class T>
T fetch(const DispatchCall& call, size_t i) {
    if constexpr (is_optional<T>::value) {
        if (call.missing(i)) return std::nullopt;
        return fetch<typename T::value_type>(call, i);
    } else if constexpr (std::is_same_v<T, const VARIANT*> || std::is_same_v<T, VARIANT*>) {
        return const_cast<VARIANT*>(i == DispatchCall::kValue ? call.value() : call.arg(i));
    } else if constexpr (std::is_same_v<T, _variant_t>) {
        return call.coerce(i, VT_VARIANT);
    } else {
        return call.get<T>(i);
    }
}

template <class T>
constexpr bool optional_param = is_optional<std::remove_cvref_t<T>>::value ||
                                std::is_same_v<std::remove_cvref_t<T>, const VARIANT*> ||
                                std::is_same_v<std::remove_cvref_t<T>, VARIANT*>;

template <class T>
struct callable_traits : callable_traits<decltype(&T::operator())> {
    static constexpr bool member = false;
};
template <class C, class R, class... A>
struct callable_traits<R (C::*)(A...)> {
    using result = R;
    using args = std::tuple<A...>;
    static constexpr bool member = true;
};
template <class C, class R, class... A>
struct callable_traits<R (C::*)(A...) const> : callable_traits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct callable_traits<R (C::*)(A...) noexcept> : callable_traits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct callable_traits<R (C::*)(A...) const noexcept> : callable_traits<R (C::*)(A...)> {};
template <class R, class... A>
struct callable_traits<R (*)(A...)> {
    using result = R;
    using args = std::tuple<A...>;
    static constexpr bool member = false;
};

template <class Tuple>
struct tail;
template <class H, class... T>
struct tail<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
};

// The parameters a callback takes after the object.
template <class F, bool member = std::is_member_function_pointer_v<F>>
struct params_of_impl {
    using type = typename callable_traits<F>::args;
};
template <class F>
struct params_of_impl<F, false> {
    using type = typename tail<typename callable_traits<F>::args>::type;
};
template <class F>
using params_of = typename params_of_impl<F>::type;

enum class Kind { get, put, method };

using Handler = std::function<HRESULT(void* self, DispatchCall& call)>;

template <class Self, Kind kind, class F, class... P, size_t... I>
HRESULT run_typed(F& f, Self& self, DispatchCall& call, std::index_sequence<I...>) {
    constexpr size_t n = sizeof...(P);
    constexpr size_t positional = kind == Kind::put ? (n == 0 ? 0 : n - 1) : n;
    if (call.count() > positional) {
        size_t extra = positional;
        while (extra < call.count() && call.arg(extra) == nullptr) ++extra;
        throw ArgError{DISP_E_BADPARAMCOUNT, call.slot(extra < call.count() ? extra : positional)};
    }
    [[maybe_unused]] auto index = [](size_t i) { return kind == Kind::put && i + 1 == n ? DispatchCall::kValue : i; };
    std::tuple<std::remove_cvref_t<P>...> values{fetch<std::remove_cvref_t<P>>(call, index(I))...};
    using R = decltype(std::invoke(f, self, std::get<I>(values)...));
    if constexpr (std::is_void_v<R>) {
        std::invoke(f, self, std::get<I>(values)...);
    } else {
        call.set_result(to_result(std::invoke(f, self, std::get<I>(values)...)));
    }
    return S_OK;
}

template <class Self, Kind kind, class F, class Params>
struct typed_runner;
template <class Self, Kind kind, class F, class... P>
struct typed_runner<Self, kind, F, std::tuple<P...>> {
    static HRESULT run(F& f, Self& self, DispatchCall& call) {
        return run_typed<Self, kind, F, P...>(f, self, call, std::index_sequence_for<P...>{});
    }
};

template <class Self, Kind kind, class F>
Handler make_handler(F f) {
    using Params = params_of<F>;
    if constexpr (std::is_same_v<Params, std::tuple<DispatchCall&>>) {
        return [f](void* self, DispatchCall& call) mutable -> HRESULT {
            using R = decltype(std::invoke(f, *static_cast<Self*>(self), call));
            if constexpr (std::is_void_v<R>) {
                std::invoke(f, *static_cast<Self*>(self), call);
                return S_OK;
            } else {
                return std::invoke(f, *static_cast<Self*>(self), call);
            }
        };
    } else {
        return [f](void* self, DispatchCall& call) mutable -> HRESULT {
            return typed_runner<Self, kind, F, Params>::run(f, *static_cast<Self*>(self), call);
        };
    }
}

template <class F>
struct Getter {
    F f;
};
template <class F>
struct Setter {
    F f;
};
template <class F>
struct RefSetter {
    F f;
};
template <class F>
struct Method {
    F f;
};
struct Params {
    std::vector<std::u16string> names;
};

}  // namespace dispatch_detail

template <class F>
dispatch_detail::Getter<F> getter(F f) {
    return {f};
}
template <class F>
dispatch_detail::Setter<F> setter(F f) {
    return {f};
}
template <class F>
dispatch_detail::RefSetter<F> ref_setter(F f) {
    return {f};
}
template <class F>
dispatch_detail::Method<F> method(F f) {
    return {f};
}
template <class... Names>
dispatch_detail::Params params(Names... names) {
    return {{std::u16string(names)...}};
}

// The part of a table that does not depend on the object's class.
class DispatchTableBase {
public:
    struct Entry {
        std::u16string name;
        DISPID id = DISPID_UNKNOWN;
        dispatch_detail::Handler get, put, putref, method;
        std::vector<std::u16string> params;
    };

    const Entry* find(DISPID id) const noexcept;
    const Entry* find(std::u16string_view name) const noexcept;
    const std::vector<Entry>& entries() const noexcept { return entries_; }

    HRESULT get_ids_of_names(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const noexcept;
    HRESULT invoke(void* self, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* arg_err, std::u16string_view source) const noexcept;

protected:
    void add(Entry entry);

private:
    std::vector<Entry> entries_;
    // Ids 0..kDenseIds-1 (most of them) index a flat list (entry + 1, 0 for
    // none); the others go through the map.
    static constexpr DISPID kDenseIds = 1024;
    std::vector<uint32_t> dense_ids_;
    std::unordered_map<DISPID, size_t> by_id_;
    // Keys are case-folded names; lookups take a folded view without
    // making a string (every by-name call asks).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const noexcept { return std::hash<std::u16string_view>{}(name); }
    };
    std::unordered_map<std::u16string, size_t, NameHash, std::equal_to<>> by_name_;
    // Callers ask by the same few name strings (literals, mostly) over and
    // over: the entry last found for a string's address, tried first. Only
    // a hint: an entry is taken only when its name is the asked text.
    static constexpr size_t kNameCacheSlots = 64;
    mutable std::atomic<const Entry*> name_cache_[kNameCacheSlots] = {};
    const Entry* cached(const char16_t* name) const noexcept;
    void remember(const char16_t* name, const Entry* entry) const noexcept;
};

template <class Self>
class DispatchTable : public DispatchTableBase {
public:
    struct Member {
        Entry entry;
        template <class... Parts>
        Member(std::u16string_view name, DISPID id, Parts... parts) {
            entry.name = std::u16string(name);
            entry.id = id;
            (apply(std::move(parts)), ...);
        }

    private:
        template <class F>
        void apply(dispatch_detail::Getter<F> p) {
            entry.get = dispatch_detail::make_handler<Self, dispatch_detail::Kind::get>(p.f);
        }
        template <class F>
        void apply(dispatch_detail::Setter<F> p) {
            entry.put = dispatch_detail::make_handler<Self, dispatch_detail::Kind::put>(p.f);
        }
        template <class F>
        void apply(dispatch_detail::RefSetter<F> p) {
            entry.putref = dispatch_detail::make_handler<Self, dispatch_detail::Kind::put>(p.f);
        }
        template <class F>
        void apply(dispatch_detail::Method<F> p) {
            entry.method = dispatch_detail::make_handler<Self, dispatch_detail::Kind::method>(p.f);
        }
        void apply(dispatch_detail::Params p) { entry.params = std::move(p.names); }
    };

    DispatchTable(std::initializer_list<Member> members) {
        for (const Member& m : members) add(m.entry);
    }
};

// Sets the thread's error object (as a server does before failing a typed
// call) and returns hr.
HRESULT set_error_info(HRESULT hr, std::u16string_view description, std::u16string_view source = {},
                       REFGUID iid = GUID_NULL) noexcept;

// Runs the body of a typed (vtable) method: S_OK when it returns, the
// HRESULT of a DispatchError or _com_error it throws (with the description
// set as the thread's error object), E_OUTOFMEMORY, or E_FAIL.
template <class F>
HRESULT com_call(F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return S_OK;
    } catch (const DispatchError& e) {
        return e.description().empty() ? e.hr() : set_error_info(e.hr(), e.description());
    } catch (const _com_error& e) {
        return e.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        return set_error_info(E_FAIL, to_utf16(e.what()));
    } catch (...) {
        return E_FAIL;
    }
}

// IUnknown, IDispatch and ISupportErrorInfo over Derived::dispatch_table().
// First (an IDispatch-derived dual interface, or IDispatch) and More are the
// interfaces QueryInterface answers, beside IUnknown and IDispatch.
template <class Derived, class First = IDispatch, class... More>
class DispatchObject : public First, public More..., public ISupportErrorInfo {
    static_assert(std::is_base_of_v<IDispatch, First>, "the first interface must derive from IDispatch");

public:
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;
    virtual ~DispatchObject() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(static_cast<First*>(this));
        } else if (riid == IID_ISupportErrorInfo) {
            *ppv = static_cast<ISupportErrorInfo*>(this);
        } else if (!find_interface<First, More...>(riid, ppv)) {
            return query_extra(riid, ppv);
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
        return Derived::dispatch_table().get_ids_of_names(riid, rgszNames, cNames, rgDispId);
    }
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        Derived* self = static_cast<Derived*>(this);
        return Derived::dispatch_table().invoke(self, dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo,
                                                puArgErr, self->dispatch_source());
    }
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override {
        void* unused = nullptr;
        return (riid == IID_IDispatch || find_interface<First, More...>(riid, &unused)) ? S_OK : S_FALSE;
    }

    // The EXCEPINFO source of failed calls (usually the ProgID).
    virtual std::u16string dispatch_source() const { return {}; }

protected:
    DispatchObject() = default;
    // Interfaces beyond the listed ones; *ppv is null on entry.
    virtual HRESULT query_extra(REFIID, void**) { return E_NOINTERFACE; }
    ULONG ref_count() const noexcept { return refs_.load(); }

private:
    std::atomic<ULONG> refs_{1};

    template <class... I>
    bool find_interface(REFIID riid, void** ppv) {
        return ((riid == uuid_of<I>() ? (*ppv = static_cast<I*>(this), true) : false) || ...);
    }
};

template <class T>
T DispatchCall::get(size_t i) const {
    using namespace dispatch_detail;
    if constexpr (std::is_same_v<T, IUnknown*>) {
        return borrow_unknown(*this, i);
    } else if constexpr (std::is_same_v<T, IDispatch*>) {
        return borrow_dispatch(*this, i);
    } else if constexpr (is_com_ptr<T>::value) {
        IUnknown* unknown = borrow_unknown(*this, i);
        if (!unknown) return T();
        typename T::Interface* found = nullptr;
        if (FAILED(unknown->QueryInterface(T::GetIID(), reinterpret_cast<void**>(&found))))
            throw ArgError{DISP_E_TYPEMISMATCH, slot(i)};
        return T(found, false);
    } else if constexpr (std::is_same_v<T, _variant_t>) {
        return coerce(i, VT_VARIANT);
    } else {
        _variant_t v = coerce(i, vartype_for<T>());
        return take<T>(v);
    }
}

}  // namespace win
