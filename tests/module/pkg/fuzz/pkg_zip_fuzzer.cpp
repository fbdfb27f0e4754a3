// Opens a package from the fuzzer's bytes (in a memory file system), reads
// every entry whole, raw and with seeks, walks the directories, and saves
// the package to a new archive that is read again. Package exceptions are
// the expected answer to bad input; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pkg/memory_pkg_file_system.h"
#include "pkg/package_exception.h"
#include "pkg/zip/zip_package_factory.h"

namespace {

void ReadFile(const pkg::FilePtr& file, bool raw) {
    pkg::StreamPtr stream;
    file->OpenStream(stream, std::ios_base::in, raw);
    std::vector<char> block(8192);
    while (stream->read(block.data(), std::streamsize(block.size())), stream->gcount() > 0) {
    }
    stream->clear();
    stream->seekg(3);
    stream->get();
    stream->seekg(-1, std::ios_base::end);
    stream->get();
    stream->Close();
}

void ReadAll(const pkg::PackagePtr& package) {
    pkg::IteratorPtr it;
    package->CreateIterator(it, pkg::DirectoryPtr(), u"");
    for (int n = 0; it->IsValid() && n < 256; it->Next(), ++n) {
        pkg::EntryPtr entry = it->Current();
        if (entry->GetKind() != pkg::kEntryFile) continue;
        try {
            ReadFile(entry->AsFile(), false);
        } catch (const pkg::PackageException&) {
        }
        try {
            ReadFile(entry->AsFile(), true);
        } catch (const pkg::PackageException&) {
        }
    }
}

void Walk(const pkg::PackagePtr& package, const pkg::DirectoryPtr& directory, int depth) {
    if (depth > 8) return;
    pkg::IteratorPtr it;
    package->CreateIterator(it, directory, u"");
    for (int n = 0; it->IsValid() && n < 256; it->Next(), ++n)
        if (it->Current()->GetKind() == pkg::kEntryDirectory) Walk(package, it->Current()->AsDirectory(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pkg::MemoryPkgFileSystem fs;
    fs.Put(u"in.zip", pkg::MemoryPkgFileSystem::Bytes(data, data + size));
    auto& factory = pkg::zip::GetZipPackageFactory();
    try {
        pkg::PackagePtr package = factory.OpenPackagePath(u"in.zip", std::ios_base::in, &fs);
        ReadAll(package);
        Walk(package, package->GetRootDirectory(), 0);
        package->GetEntryKind(u"a/../b");
        package->ReadMimeType();
        package->SaveAsPath(u"out.zip", std::ios_base::out);
        ReadAll(factory.OpenPackagePath(u"out.zip", std::ios_base::in, &fs));
    } catch (const pkg::PackageException&) {
    }
    return 0;
}
