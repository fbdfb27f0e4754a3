/*
 * Builds archives byte by byte, opens them from memory and moves entry data, files and command
 * output in and out for the package tests. Stored and Deflated fill a RawEntry with true values, a
 * test may then falsify some, and RawArchive::Build writes them out unchecked. OpenBytes puts the
 * result in a memory file system and opens it, and ReadAll drains an entry. The file also
 * registers a test environment that redirects the registry store before the first test runs.
 */
#include "zip_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include "pkg/zip/zip_package_factory.h"
#include "pkg/zip/zip_records.h"
#include "win/files.h"

namespace pkgtest {

namespace {

// No test of this binary may touch the user's registry store.
class RegistryIsolation : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        // The last argument makes this replace a value already set in the environment.
        setenv("SCRIBEX_REGISTRY", dir_->Linux("registry.reg").c_str(), 1);
    }
    // Removes the folder as soon as the tests are done, through the TempDir destructor.
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<TempDir> dir_;
};

// The variable exists for its initializer, which registers the environment before the tests run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const registry_isolation = ::testing::AddGlobalTestEnvironment(
    new RegistryIsolation);

// Zip fields are little-endian: the low byte goes first, whatever the host's byte order.
void Append16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Append32(std::string& s, uint32_t v) {
    Append16(s, uint16_t(v));
    Append16(s, uint16_t(v >> 16));
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which
    // afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "pkg_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::u16string TempDir::Windows(const std::string& name) const { return win::to_windows_path(Linux(name)); }

std::string ReadAll(const pkg::FilePtr& file, bool raw) {
    pkg::StreamPtr stream;
    // Faults in the data must arrive as exceptions from the stream, since the loop below takes a
    // read of zero bytes as the normal end.
    file->OpenStream(stream, std::ios_base::in, raw);
    std::ostringstream out;
    char block[65536];
    while (stream->read(block, sizeof block), stream->gcount() > 0) out.write(block, stream->gcount());
    stream->Close();
    return out.str();
}

void WriteAll(const pkg::FilePtr& file, const std::string& data) {
    pkg::StreamPtr stream;
    // Not raw: the data is given uncompressed.
    file->OpenStream(stream, std::ios_base::out, false);
    stream->write(data.data(), std::streamsize(data.size()));
    stream->Close();
}

std::string FileBytes(const std::string& linux_path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(linux_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::string& linux_path, const std::string& bytes) {
    std::ofstream out(linux_path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // -1 stands both for a pipe that could not be opened and for a shell that did not exit
    // normally, so it never equals a real exit status.
    if (!pipe) return -1;
    std::string text;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0) text.append(block, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PythonScript(const std::string& script) {
    // The closing quote follows the script name, so arguments are to be added after the returned
    // string, not inside it.
    return "python3 '" + std::string(PKG_TEST_SCRIPTS) + "/" + script + "'";
}

uint32_t Crc(const std::string& data) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

std::string RawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits leave out the zlib header and trailer, as Zip entries require.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that a single deflate call with Z_FINISH completes the stream.
    std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

RawEntry Stored(const std::string& name, const std::string& data) {
    return RawEntry{name, data, 0, Crc(data), uint32_t(data.size()), uint32_t(data.size()), {}, -1};
}

RawEntry Deflated(const std::string& name, const std::string& data) {
    const std::string packed = RawDeflate(data);
    // The checksum covers the data before compression, while the compressed size is that of the
    // payload.
    return RawEntry{name, packed, 8, Crc(data), uint32_t(packed.size()), uint32_t(data.size()), {}, -1};
}

// Writes local headers with data, then the central directory, then the end record, gathering the
// directory in a second string during the same pass. One entry Stored("a", "abc") gives 30 + 1 + 3
// = 34 bytes, a directory of 46 + 1 = 47 and an end record of 22, in all 103. Claimed values are
// written unchecked, which is what the bad-input tests rely on.
std::string RawArchive::Build() const {
    std::string file;
    std::string cd;
    for (const RawEntry& e : entries) {
        // Taken before the header is appended, so it is the header's own position.
        const uint32_t offset = uint32_t(file.size());
        Append32(file, pkg::zip::kLocalHeaderSignature);
        Append16(file, 20);
        Append16(file, 0);
        Append16(file, e.method);
        // Midnight on 1 January 1980, a fixed time that keeps the output repeatable.
        Append32(file, 0x00210000);
        Append32(file, e.crc);
        Append32(file, e.compressed);
        Append32(file, e.size);
        Append16(file, uint16_t(e.name.size()));
        // The local header has no extra field; central_extra goes into the directory alone.
        Append16(file, 0);
        file += e.name;
        file += e.payload;

        Append32(cd, pkg::zip::kCentralHeaderSignature);
        Append16(cd, 20);
        Append16(cd, 20);
        Append16(cd, 0);
        Append16(cd, e.method);
        Append32(cd, 0x00210000);
        Append32(cd, e.crc);
        Append32(cd, e.compressed);
        Append32(cd, e.size);
        Append16(cd, uint16_t(e.name.size()));
        Append16(cd, uint16_t(e.central_extra.size()));
        // Comment length, disk number and both attribute fields stay zero.
        Append16(cd, 0);
        Append16(cd, 0);
        Append16(cd, 0);
        Append32(cd, 0);
        // An override changes only this claim; the local header stays where it is.
        Append32(cd, e.offset >= 0 ? uint32_t(e.offset) : offset);
        cd += e.name;
        cd += e.central_extra;
    }
    const uint32_t cd_start = uint32_t(file.size());
    file += cd;
    // Cut to 16 bits, so 65535 is the largest count that survives.
    const uint16_t count = uint16_t(total >= 0 ? total : int64_t(entries.size()));
    Append32(file, pkg::zip::kEndSignature);
    Append16(file, 0);
    Append16(file, 0);
    Append16(file, count);
    Append16(file, count);
    Append32(file, uint32_t(cd_size >= 0 ? cd_size : int64_t(cd.size())));
    Append32(file, uint32_t(cd_offset >= 0 ? cd_offset : int64_t(cd_start)));
    Append16(file, uint16_t(comment.size()));
    file += comment;
    return file;
}

// The package is given the address of fs, so fs should outlive it.
pkg::PackagePtr OpenBytes(pkg::MemoryPkgFileSystem& fs, const std::string& bytes, std::ios_base::openmode mode) {
    fs.Put(u"mem.zip", pkg::MemoryPkgFileSystem::Bytes(bytes.begin(), bytes.end()));
    return pkg::zip::GetZipPackageFactory().OpenPackagePath(u"mem.zip", mode, &fs);
}

std::string MemoryBytes(const pkg::MemoryPkgFileSystem& fs, const std::u16string& path) {
    const auto bytes = fs.Get(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace pkgtest
