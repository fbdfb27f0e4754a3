// Helpers of the package tests: temporary folders, whole-entry reads and
// writes, archives put together byte by byte for bad input, and running the
// outside tools (python3's zipfile, Info-ZIP zip and unzip).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pkg/memory_pkg_file_system.h"
#include "pkg/package.h"

namespace pkgtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string Linux(const std::string& name) const { return (path_ / name).string(); }
    std::u16string Windows(const std::string& name) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadAll(const pkg::FilePtr& file, bool raw = false);
void WriteAll(const pkg::FilePtr& file, const std::string& data);
std::string FileBytes(const std::string& linux_path);
void PutFile(const std::string& linux_path, const std::string& bytes);

// Runs a shell command; answers its exit status and puts its output
// (stdout and stderr) in `output`.
int RunCommand(const std::string& command, std::string* output = nullptr);
// python3 running one of the helper scripts of this folder.
std::string PythonScript(const std::string& script);

uint32_t Crc(const std::string& data);
std::string RawDeflate(const std::string& data);

// One entry of a handmade archive: `payload` is what stands in the file as
// the entry's data; the other fields are what the headers claim.
struct RawEntry {
    std::string name;
    std::string payload;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressed = 0;
    uint32_t size = 0;
    std::string central_extra;
    int64_t offset = -1;  // the local-header offset claimed; negative: the true one
};
RawEntry Stored(const std::string& name, const std::string& data);
RawEntry Deflated(const std::string& name, const std::string& data);

struct RawArchive {
    RawArchive(std::vector<RawEntry> e = {}) : entries(std::move(e)) {}
    std::vector<RawEntry> entries;
    std::string comment;
    // Overrides of the end record; negative keeps the true value.
    int64_t total = -1;
    int64_t cd_size = -1;
    int64_t cd_offset = -1;
    std::string Build() const;
};

// A package over bytes in a memory file system.
pkg::PackagePtr OpenBytes(pkg::MemoryPkgFileSystem& fs, const std::string& bytes,
                          std::ios_base::openmode mode = std::ios_base::in);
std::string MemoryBytes(const pkg::MemoryPkgFileSystem& fs, const std::u16string& path);

}  // namespace pkgtest
