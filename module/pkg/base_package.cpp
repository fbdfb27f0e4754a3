#include "pkg/base_package.h"

#include "pkg/package_path.h"

namespace pkg {

void BasePackage::SaveAs(const FSFileNamePtr& name, OpenMode mode) {
    AttachTarget(name, mode);
    FinishWrite();
}

void BasePackage::SaveAsPath(const std::u16string& path, OpenMode mode) {
    FSFileNamePtr name;
    fs_->MakeFileName(name, path);
    SaveAs(name, mode);
}

int BasePackage::GetEntryKindAt(const std::u16string& path, const DirectoryPtr& base) {
    return GetEntryKind(MakeAbsolutePath(path, base));
}

FilePtr BasePackage::GetFileAt(const std::u16string& path, const DirectoryPtr& base, bool must_exist) {
    return GetFile(MakeAbsolutePath(path, base), must_exist);
}

DirectoryPtr BasePackage::GetDirectoryAt(const std::u16string& path, const DirectoryPtr& base, bool must_exist) {
    return GetDirectory(MakeAbsolutePath(path, base), must_exist);
}

std::u16string BasePackage::GetArchivePath() const { return file_name_ ? file_name_->GetPath() : std::u16string(); }

void BasePackage::AttachTargetPath(const std::u16string& path, OpenMode mode) {
    FSFileNamePtr name;
    fs_->MakeFileName(name, path);
    AttachTarget(name, mode);
}

}  // namespace pkg
