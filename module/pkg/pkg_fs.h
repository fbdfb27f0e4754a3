// The file-system layer under a package: a byte store with seek and tell.
// The package library does all its file work through these interfaces, so a
// package can live on disk (BasePkgFileSystem) or in memory
// (MemoryPkgFileSystem). Every failure raises PackageIOException.
#pragma once

#include <cstdint>
#include <ios>
#include <string>

#include <boost/shared_ptr.hpp>

namespace pkg {

using OpenMode = std::ios_base::openmode;

class IPkgFileSystem;
class IPkgFSFile;
class IPkgFSFileName;
using FSFilePtr = boost::shared_ptr<IPkgFSFile>;
using FSFileNamePtr = boost::shared_ptr<IPkgFSFileName>;

enum SeekOrigin { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class IPkgFSFileCommon {
public:
    virtual ~IPkgFSFileCommon() = default;
    virtual OpenMode GetMode() const = 0;
    virtual void Close() = 0;
    // Answers the bytes read; 0 is the end of the file.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual void Write(const void* buffer, uint32_t count) = 0;
    virtual void Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Tell() = 0;
    virtual void Flush() = 0;
    virtual void Truncate(int64_t size) = 0;
};

class IPkgFSFile : public IPkgFSFileCommon {
public:
    virtual IPkgFileSystem* GetFileSystem() const = 0;
    // Empty for an anonymous temporary file.
    virtual FSFileNamePtr GetFileName() const = 0;
};

class IPkgFSFileName {
public:
    virtual ~IPkgFSFileName() = default;
    virtual IPkgFileSystem* GetFileSystem() const = 0;
    virtual std::u16string GetPath() const = 0;
};

class IPkgFileSystem {
public:
    virtual FSFilePtr& OpenFile(FSFilePtr& out, const FSFileNamePtr& name, OpenMode mode) = 0;
    // An anonymous file, removed when closed; mode in, out and trunc.
    virtual FSFilePtr& CreateTempFile(FSFilePtr& out) = 0;
    virtual FSFileNamePtr& MakeFileName(FSFileNamePtr& out, const std::u16string& path) = 0;
    virtual ~IPkgFileSystem() = default;

    // A new named file beside `near` (same folder, so that it can replace
    // it by a rename); mode in, out and trunc.
    virtual FSFilePtr& CreateSiblingFile(FSFilePtr& out, const FSFileNamePtr& near) = 0;
    // Puts `replacement` in the place of `replaced` in one step.
    virtual void ReplaceFile(const FSFileNamePtr& replacement, const FSFileNamePtr& replaced) = 0;
    // Removes a file; a missing file is no failure.
    virtual void RemoveFile(const FSFileNamePtr& name) = 0;
    // Whether two names denote the same file.
    virtual bool SameFile(const FSFileNamePtr& a, const FSFileNamePtr& b) = 0;
};

// The stdio-style mode text for a mode, with ate and binary ignored;
// raises "Illegal open mode: " + bits for any other combination.
const char* ModeText(OpenMode mode);

}  // namespace pkg
