// The process-wide factory of zip packages.
#pragma once

#include "pkg/base_package_factory.h"

namespace pkg::zip {

// Holds a borrowed pointer to the default file system, which must outlive the factory and is used
// whenever a call, file or name supplies none.
class ZipPackageFactory : public pkg::BasePackageFactory {
public:
    explicit ZipPackageFactory(IPkgFileSystem* default_fs) : default_fs_(default_fs) {}

    PackagePtr CreatePackage(const FSFilePtr& file) override;
    PackagePtr OpenPackage(const FSFileNamePtr& name, OpenMode mode) override;
    PackagePtr OpenPackagePath(const std::u16string& path, OpenMode mode, IPkgFileSystem* fs = nullptr) override;
    bool IsZipFile(const FSFilePtr& file) override;
    bool IsZipFileName(const FSFileNamePtr& name) override;
    bool IsZipPath(const std::u16string& path, IPkgFileSystem* fs = nullptr) override;
    // Affects later calls only; packages made earlier were handed their file system at
    // construction.
    void SetDefaultFileSystem(IPkgFileSystem* fs) override { default_fs_ = fs; }
    IPkgFileSystem* DefaultFileSystem() const { return default_fs_; }

private:
    IPkgFileSystem* default_fs_;
};

ZipPackageFactory& GetZipPackageFactory();

}  // namespace pkg::zip
