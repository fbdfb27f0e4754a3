// Reads every entry of the archive named on the command line to its end,
// as `unzip -p` does, and prints the bytes read.
#include <cstdio>
#include <vector>

#include "pkg/package_exception.h"
#include "pkg/zip/zip_package_factory.h"
#include "win/files.h"

// Opens the archive for input, walks its entries with one iterator started at an empty directory
// pointer, skips whatever is not a file, and adds up what each stream delivers. The exit code is 2
// for a wrong argument count, 1 when a package exception ends the walk, in which case no total is
// printed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pkg_read_all ARCHIVE\n");
        return 2;
    }
    try {
        pkg::PackagePtr package = pkg::zip::GetZipPackageFactory().OpenPackagePath(win::to_windows_path(argv[1]),
                                                                                   std::ios_base::in);
        std::vector<char> block(1 << 16);
        unsigned long long total = 0;
        pkg::IteratorPtr it;
        package->CreateIterator(it, pkg::DirectoryPtr(), u"");
        for (; it->IsValid(); it->Next()) {
            if (it->Current()->GetKind() != pkg::kEntryFile) continue;
            pkg::StreamPtr stream;
            it->Current()->AsFile()->OpenStream(stream, std::ios_base::in);
            // A short last block puts the stream in a failed state, so the loop tests gcount and
            // not the stream: 70000 bytes arrive as 65536, then 4464, then 0.
            while (stream->read(block.data(), std::streamsize(block.size())), stream->gcount() > 0)
                total += static_cast<unsigned long long>(stream->gcount());
            stream->Close();
        }
        std::printf("%llu\n", total);
    } catch (const pkg::PackageException& e) {
        std::fprintf(stderr, "pkg_read_all: %s\n", e.what());
        return 1;
    }
    return 0;
}
