#include "pkg/memory_pkg_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pkg/base_pkg_file_system.h"
#include "pkg/package_exception.h"

namespace pkg {

namespace {

[[noreturn]] void ThrowErrno(int e) { throw PackageIOException(std::strerror(e)); }

class MemoryPkgFSFile : public IPkgFSFile {
public:
    MemoryPkgFSFile(MemoryPkgFileSystem* fs, FSFileNamePtr name, OpenMode mode,
                    std::shared_ptr<MemoryPkgFileSystem::Bytes> bytes, bool unseekable)
        : fs_(fs), name_(std::move(name)), mode_(mode), bytes_(std::move(bytes)), unseekable_(unseekable) {}

    OpenMode GetMode() const override { return mode_; }
    void Close() override {
        if (!open_) ThrowErrno(EBADF);
        open_ = false;
    }
    uint32_t Read(void* buffer, uint32_t count) override {
        RequireOpen();
        if (!(mode_ & std::ios_base::in)) ThrowErrno(EBADF);
        const int64_t size = static_cast<int64_t>(bytes_->size());
        if (pos_ >= size) return 0;
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, size - pos_));
        std::memcpy(buffer, bytes_->data() + pos_, n);
        pos_ += n;
        return n;
    }
    void Write(const void* buffer, uint32_t count) override {
        RequireOpen();
        if (!(mode_ & std::ios_base::out)) ThrowErrno(EBADF);
        const int64_t end = pos_ + count;
        if (end > MemoryPkgFileSystem::kMaxFileSize) ThrowErrno(EFBIG);
        const int64_t growth = std::max<int64_t>(0, end - static_cast<int64_t>(bytes_->size()));
        int64_t& space = fs_->SpaceLeft();
        if (space >= 0 && growth > space) {
            space = 0;
            ThrowErrno(ENOSPC);
        }
        if (space >= 0) space -= growth;
        if (end > static_cast<int64_t>(bytes_->size())) bytes_->resize(end);
        if (count) std::memcpy(bytes_->data() + pos_, buffer, count);
        pos_ = end;
    }
    void Seek(int64_t offset, SeekOrigin origin) override {
        RequireOpen();
        if (unseekable_) ThrowErrno(ESPIPE);
        int64_t base = 0;
        if (origin == kSeekCurrent)
            base = pos_;
        else if (origin == kSeekEnd)
            base = static_cast<int64_t>(bytes_->size());
        else if (origin != kSeekStart)
            ThrowErrno(EINVAL);
        if ((offset > 0 && base > MemoryPkgFileSystem::kMaxFileSize) || offset > MemoryPkgFileSystem::kMaxFileSize)
            ThrowErrno(EINVAL);
        const int64_t target = base + offset;
        if (target < 0) ThrowErrno(EINVAL);
        pos_ = target;
    }
    int64_t Tell() override {
        RequireOpen();
        return pos_;
    }
    void Flush() override { RequireOpen(); }
    void Truncate(int64_t size) override {
        RequireOpen();
        if (size < 0 || size > MemoryPkgFileSystem::kMaxFileSize) ThrowErrno(EINVAL);
        bytes_->resize(size);
    }
    IPkgFileSystem* GetFileSystem() const override { return fs_; }
    FSFileNamePtr GetFileName() const override { return name_; }

private:
    void RequireOpen() const {
        if (!open_) ThrowErrno(EBADF);
    }

    MemoryPkgFileSystem* fs_;
    FSFileNamePtr name_;
    OpenMode mode_;
    std::shared_ptr<MemoryPkgFileSystem::Bytes> bytes_;
    bool unseekable_;
    bool open_ = true;
    int64_t pos_ = 0;
};

}  // namespace

FSFilePtr& MemoryPkgFileSystem::OpenFile(FSFilePtr& out, const FSFileNamePtr& name, OpenMode mode) {
    const std::string text = ModeText(mode);
    const std::u16string path = name->GetPath();
    auto it = files_.find(path);
    if (text[0] == 'r') {
        if (it == files_.end()) ThrowErrno(ENOENT);
    } else {
        if (it == files_.end())
            it = files_.emplace(path, std::make_shared<Bytes>()).first;
        else if (space_left_ >= 0)
            space_left_ += static_cast<int64_t>(it->second->size());
        it->second->clear();
    }
    const bool unseekable = writes_unseekable_ && !(mode & std::ios_base::in);
    out.reset(new MemoryPkgFSFile(this, name, mode, it->second, unseekable));
    return out;
}

FSFilePtr& MemoryPkgFileSystem::CreateTempFile(FSFilePtr& out) {
    const OpenMode mode = std::ios_base::in | std::ios_base::out | std::ios_base::trunc;
    out.reset(new MemoryPkgFSFile(this, FSFileNamePtr(), mode, std::make_shared<Bytes>(), false));
    return out;
}

FSFileNamePtr& MemoryPkgFileSystem::MakeFileName(FSFileNamePtr& out, const std::u16string& path) {
    out.reset(new BasePkgFSFileName(this, path));
    return out;
}

FSFilePtr& MemoryPkgFileSystem::CreateSiblingFile(FSFilePtr& out, const FSFileNamePtr& near) {
    std::u16string path;
    do {
        const std::string suffix = ".pkg" + std::to_string(++next_sibling_) + ".tmp";
        path = near->GetPath() + std::u16string(suffix.begin(), suffix.end());
    } while (files_.count(path));
    FSFileNamePtr name;
    MakeFileName(name, path);
    return OpenFile(out, name, std::ios_base::in | std::ios_base::out | std::ios_base::trunc);
}

void MemoryPkgFileSystem::ReplaceFile(const FSFileNamePtr& replacement, const FSFileNamePtr& replaced) {
    auto it = files_.find(replacement->GetPath());
    if (it == files_.end()) ThrowErrno(ENOENT);
    // Open files keep the bytes they had, as open descriptors keep a
    // replaced file's data on disk.
    std::shared_ptr<Bytes> bytes = it->second;
    files_.erase(it);
    files_[replaced->GetPath()] = std::move(bytes);
}

void MemoryPkgFileSystem::RemoveFile(const FSFileNamePtr& name) { files_.erase(name->GetPath()); }

bool MemoryPkgFileSystem::SameFile(const FSFileNamePtr& a, const FSFileNamePtr& b) {
    return a && b && a->GetPath() == b->GetPath();
}

void MemoryPkgFileSystem::Put(const std::u16string& path, Bytes bytes) {
    files_[path] = std::make_shared<Bytes>(std::move(bytes));
}

MemoryPkgFileSystem::Bytes MemoryPkgFileSystem::Get(const std::u16string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? Bytes() : *it->second;
}

}  // namespace pkg
