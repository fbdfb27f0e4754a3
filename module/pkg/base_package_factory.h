// The entry to a package implementation: opens packages on file names,
// paths or open files, and tells whether a file is one of its archives.
#pragma once

#include "pkg/char_conv.h"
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

    // The characters path handling works with, as 16-bit code units of the
    // interfaces' strings.
    const char16_t path_separator;
    const char16_t dot;
    const char16_t scheme_separator;
    const char16_t fragment_mark;

protected:
    BasePackageFactory()
        : path_separator(CharConv::FromUtf8("/")[0]),
          dot(CharConv::FromUtf8(".")[0]),
          scheme_separator(CharConv::FromUtf8(":")[0]),
          fragment_mark(CharConv::FromUtf8("#")[0]) {}
};

}  // namespace pkg
