// A directory entry. A directory that the archive holds no record for is
// absent; it still gives access to the files under it, and Create makes it
// exist in the archive.
#pragma once

#include "pkg/zip/zip_pkg_entry.h"

namespace pkg::zip {

class ZipPkgDirectory final : public ZipPkgEntry, public pkg::IPkgDirectory {
public:
    ZipPkgDirectory(ZipPackage* package, std::u16string key, bool must_exist, CentralDirEntryPtr record = {});

    FilePtr AsFile() override;
    DirectoryPtr AsDirectory() override;
    void Create() override;

    void Write() override;
    void Commit() override;
    bool IsAbsent() const { return absent_; }

private:
    bool absent_ = false;
    bool pending_ = false;
};

}  // namespace pkg::zip
