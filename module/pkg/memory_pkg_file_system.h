// A file system held in memory: files are byte vectors named by path. It
// serves the fuzz target and the tests, which use its switches to stand for
// a full disk or a target that cannot seek (a pipe).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "pkg/pkg_fs.h"

namespace pkg {

class MemoryPkgFileSystem : public IPkgFileSystem {
public:
    using Bytes = std::vector<char>;

    FSFilePtr& OpenFile(FSFilePtr& out, const FSFileNamePtr& name, OpenMode mode) override;
    FSFilePtr& CreateTempFile(FSFilePtr& out) override;
    FSFileNamePtr& MakeFileName(FSFileNamePtr& out, const std::u16string& path) override;
    FSFilePtr& CreateSiblingFile(FSFilePtr& out, const FSFileNamePtr& near) override;
    void ReplaceFile(const FSFileNamePtr& replacement, const FSFileNamePtr& replaced) override;
    void RemoveFile(const FSFileNamePtr& name) override;
    bool SameFile(const FSFileNamePtr& a, const FSFileNamePtr& b) override;

    void Put(const std::u16string& path, Bytes bytes);
    bool Exists(const std::u16string& path) const { return files_.count(path) != 0; }
    // The file's bytes; empty when it does not exist.
    Bytes Get(const std::u16string& path) const;
    size_t FileCount() const { return files_.size(); }

    // Total bytes all files may grow by before a write fails as on a full
    // disk; negative means no limit.
    void SetSpaceLeft(int64_t bytes) { space_left_ = bytes; }
    // Files opened for writing (not reading) refuse every seek.
    void SetWritesUnseekable(bool on) { writes_unseekable_ = on; }

    // Largest size a file may reach: a guard against hostile offsets.
    static constexpr int64_t kMaxFileSize = int64_t(1) << 32;

    int64_t& SpaceLeft() { return space_left_; }

private:
    std::map<std::u16string, std::shared_ptr<Bytes>> files_;
    int64_t space_left_ = -1;
    bool writes_unseekable_ = false;
    unsigned next_sibling_ = 0;
};

}  // namespace pkg
