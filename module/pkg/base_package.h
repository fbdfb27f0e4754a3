// What every package implementation shares: its archive file, modes and
// default method, and the operations that reduce to others (the ...At forms
// make the path absolute against a directory; SaveAs attaches a target and
// finishes the write pass).
#pragma once

#include "pkg/package.h"

namespace pkg {

class BasePackage : public IPackage {
public:
    OpenMode GetMode(bool current) const override { return current ? mode_ : write_mode_; }
    void SetDefaultMethod(int method) override { default_method_ = method; }
    int GetDefaultMethod() const override { return default_method_; }
    bool IsModified() const override { return modified_; }
    void SaveAs(const FSFileNamePtr& name, OpenMode mode) override;
    void SaveAsPath(const std::u16string& path, OpenMode mode) override;
    void Close() override { DoClose(); }
    int GetEntryKindAt(const std::u16string& path, const DirectoryPtr& base) override;
    FilePtr GetFileAt(const std::u16string& path, const DirectoryPtr& base, bool must_exist) override;
    DirectoryPtr GetDirectoryAt(const std::u16string& path, const DirectoryPtr& base, bool must_exist) override;
    std::u16string GetArchivePath() const override;
    FSFilePtr GetArchiveFile() const override { return file_; }
    void AttachTargetPath(const std::u16string& path, OpenMode mode) override;

protected:
    BasePackage(FSFileNamePtr name, IPkgFileSystem* fs) : file_name_(std::move(name)), fs_(fs) {}

    OpenMode mode_{};
    OpenMode write_mode_{};
    int default_method_ = 8;
    FSFilePtr file_;
    FSFileNamePtr file_name_;
    IPkgFileSystem* fs_;
    bool modified_ = false;
};

}  // namespace pkg
