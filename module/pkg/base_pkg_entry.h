// What every entry shares: its key, kind, method, flags, owning package and
// reference count. An entry deletes itself when its count falls to 0.
#pragma once

#include <atomic>

#include "pkg/package.h"

namespace pkg {

class BasePackage;

class BasePkgEntry : public virtual IPkgEntry {
public:
    void Remove() override { removed_ = true; }
    bool IsRemoved() const override { return removed_; }
    void SetMethod(int method) override;
    int GetMethod() const override { return method_; }
    std::u16string GetName() const override { return name_; }
    uint64_t GetReserved() const override { return reserved_; }
    IPackage* GetPackage() const override;
    void AddRef() override { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() override;
    int GetKind() const override { return kind_; }

    // The package is going away: later uses raise instead of touching it.
    void DetachFromPackage() { package_ = nullptr; }
    bool IsChangedOutside() const { return changed_outside_; }
    bool IsChangedDuring() const { return changed_during_; }

protected:
    BasePkgEntry(BasePackage* package, std::u16string name, int kind, int method, uint64_t reserved = 0);

    std::u16string name_;
    int kind_;
    int method_;
    uint64_t reserved_;
    BasePackage* package_;
    bool changed_outside_ = false;
    bool changed_during_ = false;
    bool removed_ = false;

private:
    std::atomic<uint32_t> refs_{1};
};

}  // namespace pkg
