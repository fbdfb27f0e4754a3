// The package interfaces: a file-system view of an archive. A package holds
// directories and files named by "/"-separated UTF-16 paths (their UTF-8
// form is what the archive holds, see char_conv.h); file contents are read
// and written as iostreams of bytes.
//
//   IPackage ── entry map ──> IPkgEntry (IPkgFile | IPkgDirectory)
//                               └── OpenStream ──> IPkgStream
//
// Packages, streams and iterators are held by boost::shared_ptr. Entries are
// reference counted: the package's map holds the first reference and every
// handle given out holds one more (see sp_ref_type.h), so an entry lives as
// long as its package or any handle does. An entry or stream that outlives
// its package answers every further use with a PackageException.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include <boost/shared_ptr.hpp>

#include "pkg/pkg_fs.h"

namespace pkg {

class IPackage;
class IPkgEntry;
class IPkgFile;
class IPkgDirectory;
class IPkgStream;
class IPkgEntryIteratorImpl;

using PackagePtr = boost::shared_ptr<IPackage>;
using EntryPtr = boost::shared_ptr<IPkgEntry>;
using FilePtr = boost::shared_ptr<IPkgFile>;
using DirectoryPtr = boost::shared_ptr<IPkgDirectory>;
using StreamPtr = boost::shared_ptr<IPkgStream>;
using IteratorPtr = boost::shared_ptr<IPkgEntryIteratorImpl>;

enum EntryKind { kEntryNone = 0, kEntryFile = 1, kEntryDirectory = 2 };
enum CompressionMethod { kStored = 0, kDeflated = 8 };

class IPkgEntry {
public:
    virtual void Remove() = 0;
    virtual bool IsRemoved() const = 0;
    // 0 or 8; anything else raises "Illegal compression method: " + value.
    virtual void SetMethod(int method) = 0;
    virtual int GetMethod() const = 0;
    // The entry key: no leading "/", a directory's ends in "/".
    virtual std::u16string GetName() const = 0;
    virtual uint64_t GetReserved() const = 0;
    // Null once the package is gone.
    virtual IPackage* GetPackage() const = 0;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual int GetKind() const = 0;
    virtual FilePtr AsFile() = 0;
    virtual DirectoryPtr AsDirectory() = 0;
    virtual ~IPkgEntry() = default;
};

class IPkgFile : public virtual IPkgEntry {
public:
    // Mode in reads, mode out writes; raw reads or writes the compressed
    // bytes unchanged (write passes copy unchanged entries so).
    virtual StreamPtr& OpenStream(StreamPtr& out, OpenMode mode, bool raw = false) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetCompressedSize() const = 0;
    virtual uint64_t GetRecordSize() const = 0;
    virtual uint64_t GetRecordCompressedSize() const = 0;
    // Announces the size before writing; 4 GiB or more gives the local
    // header its Zip64 block, without which such an entry cannot be written.
    virtual void SetSize(uint64_t size) = 0;
    virtual uint32_t GetCrc() const = 0;
    virtual void SetCrc(uint32_t crc) = 0;
    // A relationship-style reference made absolute against this file's key.
    virtual std::u16string ResolveReference(const std::u16string& reference) const = 0;
};

class IPkgDirectory : public virtual IPkgEntry {
public:
    // Makes an absent directory exist in the archive.
    virtual void Create() = 0;
};

class IPkgStream : public std::basic_iostream<char> {
public:
    IPkgStream() : std::basic_iostream<char>(nullptr) {}
    virtual void Close() = 0;
    // Null when the stream has no file any more.
    virtual IPkgFile* GetFile() const = 0;
};

class IPkgEntryIteratorImpl {
public:
    virtual ~IPkgEntryIteratorImpl() = default;
    virtual EntryPtr Current() = 0;
    virtual void Next() = 0;
    virtual bool IsValid() const = 0;
};

class IPackage {
public:
    virtual ~IPackage() = default;
    // The archive's open mode when current, else the write target's.
    virtual OpenMode GetMode(bool current) const = 0;
    virtual void SetDefaultMethod(int method) = 0;
    virtual int GetDefaultMethod() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SaveAs(const FSFileNamePtr& name, OpenMode mode) = 0;
    virtual void SaveAsPath(const std::u16string& path, OpenMode mode) = 0;
    virtual void Close() = 0;
    virtual void DoClose() = 0;
    virtual int GetEntryKindAt(const std::u16string& path, const DirectoryPtr& base) = 0;
    virtual int GetEntryKind(const std::u16string& path) = 0;
    virtual FilePtr GetFileAt(const std::u16string& path, const DirectoryPtr& base, bool must_exist) = 0;
    virtual FilePtr GetFile(const std::u16string& path, bool must_exist) = 0;
    virtual DirectoryPtr GetDirectoryAt(const std::u16string& path, const DirectoryPtr& base, bool must_exist) = 0;
    virtual DirectoryPtr GetDirectory(const std::u16string& path, bool must_exist) = 0;
    virtual DirectoryPtr GetRootDirectory() = 0;
    virtual std::u16string GetArchivePath() const = 0;
    virtual FSFilePtr GetArchiveFile() const = 0;
    virtual void WriteMimeType(const std::u16string& content) = 0;
    virtual std::u16string ReadMimeType() = 0;
    virtual void AttachTarget(const FSFileNamePtr& name, OpenMode mode) = 0;
    virtual void AttachTargetPath(const std::u16string& path, OpenMode mode) = 0;
    virtual void BeginWrite() = 0;
    virtual void FinishWrite() = 0;
    virtual void CancelWrite() = 0;
    // Over the whole package when the directory is empty, else over its
    // direct children; deeper entries show as one directory each.
    virtual IteratorPtr& CreateIterator(IteratorPtr& out, const DirectoryPtr& directory,
                                        const std::u16string& pattern) = 0;
};

}  // namespace pkg
