/*
 * Makes zip packages from an open file, a file name or a path, and tests whether such a source
 * starts like a zip archive. Path calls turn the path into a file name and hand over to the calls
 * that take names. A file or name brings its own file system if it has one; otherwise the default
 * is used.
 */
#include "pkg/zip/zip_package_factory.h"

#include "pkg/base_pkg_file_system.h"
#include "pkg/zip/zip_package.h"
#include "pkg/zip/zip_records.h"

namespace pkg::zip {

PackagePtr ZipPackageFactory::CreatePackage(const FSFilePtr& file) {
    IPkgFileSystem* fs = file->GetFileSystem() ? file->GetFileSystem() : default_fs_;
    // Owned by a shared_ptr before loading, so a failed load frees the package and
    // shared_from_this works from the start.
    boost::shared_ptr<ZipPackage> package(new ZipPackage(file->GetFileName(), fs));
    package->OpenOn(file);
    return package;
}

PackagePtr ZipPackageFactory::OpenPackage(const FSFileNamePtr& name, OpenMode mode) {
    IPkgFileSystem* fs = name->GetFileSystem() ? name->GetFileSystem() : default_fs_;
    boost::shared_ptr<ZipPackage> package(new ZipPackage(name, fs));
    package->Open(mode);
    return package;
}

PackagePtr ZipPackageFactory::OpenPackagePath(const std::u16string& path, OpenMode mode, IPkgFileSystem* fs) {
    if (!fs) fs = default_fs_;
    FSFileNamePtr name;
    fs->MakeFileName(name, path);
    return OpenPackage(name, mode);
}

bool ZipPackageFactory::IsZipFile(const FSFilePtr& file) { return StartsWithLocalHeader(*file); }

bool ZipPackageFactory::IsZipFileName(const FSFileNamePtr& name) {
    IPkgFileSystem* fs = name->GetFileSystem() ? name->GetFileSystem() : default_fs_;
    FSFilePtr file;
    fs->OpenFile(file, name, std::ios_base::in);
    return IsZipFile(file);
}

bool ZipPackageFactory::IsZipPath(const std::u16string& path, IPkgFileSystem* fs) {
    if (!fs) fs = default_fs_;
    FSFileNamePtr name;
    fs->MakeFileName(name, path);
    return IsZipFileName(name);
}

ZipPackageFactory& GetZipPackageFactory() {
    // Built on the first call, which C++ guarantees to happen once even with several threads.
    static ZipPackageFactory factory(&GetDefaultPkgFileSystem());
    return factory;
}

}  // namespace pkg::zip
