// Iterates a package's entries: first the central directory's records in
// their order, then the new entries not yet written. Over a directory it
// yields the direct children, and each deeper subdirectory once.
#pragma once

#include <set>
#include <string>

#include "pkg/package.h"

namespace pkg::zip {

class ZipPackage;

class ZipPkgEntryIteratorImpl : public pkg::IPkgEntryIteratorImpl {
public:
    ZipPkgEntryIteratorImpl(boost::shared_ptr<ZipPackage> package, DirectoryPtr directory);

    EntryPtr Current() override { return current_; }
    void Next() override;
    bool IsValid() const override { return current_ != nullptr; }

private:
    void Advance();
    EntryPtr Match(IPkgEntry* entry);

    boost::shared_ptr<ZipPackage> package_;
    DirectoryPtr directory_;
    bool in_list_ = false;
    size_t position_ = 0;
    std::set<std::u16string> reported_;
    EntryPtr current_;
};

}  // namespace pkg::zip
