#include "pkg/base_pkg_entry.h"

#include "pkg/base_package.h"
#include "pkg/package_exception.h"

namespace pkg {

BasePkgEntry::BasePkgEntry(BasePackage* package, std::u16string name, int kind, int method, uint64_t reserved)
    : name_(std::move(name)), kind_(kind), method_(method), reserved_(reserved), package_(package) {
    if (reserved_ != 0) throw PackageException("unimplemented");
}

void BasePkgEntry::SetMethod(int method) {
    if (method != kStored && method != kDeflated)
        throw PackageException("Illegal compression method: " + std::to_string(method));
    method_ = method;
}

IPackage* BasePkgEntry::GetPackage() const { return package_; }

void BasePkgEntry::Release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace pkg
