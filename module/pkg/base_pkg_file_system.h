// The package library's file system on disk, over the platform's wide-path
// file calls. Reads go through a read-ahead buffer, as the C library's
// streams do, so that small header reads and seeks within it cost no call.
#pragma once

#include <vector>

#include "pkg/pkg_fs.h"

namespace pkg {

class BasePkgFSFileName : public IPkgFSFileName {
public:
    BasePkgFSFileName(IPkgFileSystem* fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}
    IPkgFileSystem* GetFileSystem() const override { return fs_; }
    std::u16string GetPath() const override { return path_; }

private:
    IPkgFileSystem* fs_;
    std::u16string path_;
};

class BasePkgFSFile : public IPkgFSFile {
public:
    // Takes ownership of an open handle. A temporary file keeps its path
    // apart from its (empty) name so that closing can remove it.
    BasePkgFSFile(IPkgFileSystem* fs, FSFileNamePtr name, OpenMode mode, void* handle, std::u16string temp_path = {});
    ~BasePkgFSFile() override;

    OpenMode GetMode() const override { return mode_; }
    void Close() override;
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    void Flush() override;
    void Truncate(int64_t size) override;
    IPkgFileSystem* GetFileSystem() const override { return fs_; }
    FSFileNamePtr GetFileName() const override { return name_; }

private:
    void RequireOpen() const;
    void SyncHandlePosition();
    uint32_t ReadHandle(void* buffer, uint32_t count);

    IPkgFileSystem* fs_;
    FSFileNamePtr name_;
    OpenMode mode_;
    void* handle_;
    bool open_ = true;
    std::u16string temp_path_;

    int64_t pos_ = 0;         // the file's position as callers see it
    int64_t handle_pos_ = 0;  // where the handle's own pointer stands
    std::vector<char> buffer_;
    int64_t buffer_start_ = 0;
    uint32_t buffer_length_ = 0;
};

class BasePkgFileSystem : public IPkgFileSystem {
public:
    FSFilePtr& OpenFile(FSFilePtr& out, const FSFileNamePtr& name, OpenMode mode) override;
    FSFilePtr& CreateTempFile(FSFilePtr& out) override;
    FSFileNamePtr& MakeFileName(FSFileNamePtr& out, const std::u16string& path) override;
    FSFilePtr& CreateSiblingFile(FSFilePtr& out, const FSFileNamePtr& near) override;
    void ReplaceFile(const FSFileNamePtr& replacement, const FSFileNamePtr& replaced) override;
    void RemoveFile(const FSFileNamePtr& name) override;
    bool SameFile(const FSFileNamePtr& a, const FSFileNamePtr& b) override;
};

BasePkgFileSystem& GetDefaultPkgFileSystem();

}  // namespace pkg
