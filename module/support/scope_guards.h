// Scope guards: small heap objects kept in a function's guard list, each
// undoing one side effect (busy flag, document state, progress dialog,
// printer handle, buffer, VARIANT) when the list is deleted, whatever road
// the function leaves by. A guard is disarmed by clearing `armed`.
#pragma once

#include <cstdint>
#include <vector>

class CGuardBase {
public:
    CGuardBase() = default;
    CGuardBase(const CGuardBase&) = delete;
    CGuardBase& operator=(const CGuardBase&) = delete;
    virtual ~CGuardBase() = default;

    int32_t armed = 1;
};

// Calls a member function without arguments on an object.
template <class TPtr, class MemberFn>
class CObjGuardImpl0 : public CGuardBase {
public:
    CObjGuardImpl0(TPtr object, MemberFn member) : object_(object), member_(member) {}
    ~CObjGuardImpl0() override {
        if (!armed || !object_) return;
        try {
            (object_->*member_)();
        } catch (...) {
            // A clean-up that fails must not stop the guards after it.
        }
    }

private:
    TPtr object_;
    MemberFn member_;
};

// Calls a plain function with one argument.
template <class F, class A>
class CGuardImpl1 : public CGuardBase {
public:
    CGuardImpl1(F function, A argument) : function_(function), argument_(argument) {}
    ~CGuardImpl1() override {
        if (!armed || !function_) return;
        try {
            function_(argument_);
        } catch (...) {
        }
    }

private:
    F function_;
    A argument_;
};

using GuardList = std::vector<CGuardBase*>;

// Appends an armed guard for object->member() and hands it out for disarming.
template <class T, class R>
CObjGuardImpl0<T*, R (T::*)()>* AddObjGuard(GuardList& guards, T* object, R (T::*member)()) {
    auto* guard = new CObjGuardImpl0<T*, R (T::*)()>(object, member);
    try {
        guards.push_back(guard);
    } catch (...) {
        guard->armed = 0;
        delete guard;
        throw;
    }
    return guard;
}

// Appends an armed guard for function(argument).
template <class F, class A>
CGuardImpl1<F, A>* AddGuard(GuardList& guards, F function, A argument) {
    auto* guard = new CGuardImpl1<F, A>(function, argument);
    try {
        guards.push_back(guard);
    } catch (...) {
        guard->armed = 0;
        delete guard;
        throw;
    }
    return guard;
}

// Deletes the guards in list order, so the guard added first runs first,
// then frees the list's storage.
void DeleteGuards(GuardList& guards) noexcept;
