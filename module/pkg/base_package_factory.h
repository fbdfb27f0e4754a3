// The entry to a package implementation: opens packages on file names,
// paths or open files, and tells whether a file is one of its archives.
#pragma once

#include "pkg/package.h"

namespace pkg {

class BasePackageFactory {
public:
    virtual PackagePtr CreatePackage(const FSFilePtr& file) = 0;
    virtual PackagePtr OpenPackage(const FSFileNamePtr& name, OpenMode mode) = 0;
    // A null file system means the factory's default.
    virtual PackagePtr OpenPackagePath(const std::u16string& path, OpenMode mode, IPkgFileSystem* fs = nullptr) = 0;
    virtual bool IsZipFile(const FSFilePtr& file) = 0;
    virtual bool IsZipFileName(const FSFileNamePtr& name) = 0;
    virtual bool IsZipPath(const std::u16string& path, IPkgFileSystem* fs = nullptr) = 0;
    virtual void SetDefaultFileSystem(IPkgFileSystem* fs) = 0;
    virtual ~BasePackageFactory() = default;

    // The characters path handling works with.
    const char path_separator = '/';
    const char dot = '.';
    const char scheme_separator = ':';
    const char fragment_mark = '#';
};

}  // namespace pkg
