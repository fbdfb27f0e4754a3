/*
 * Unpacks a zip archive held in memory into a map from entry name to bytes, and writes such a map
 * back to disk, both through libzip. Reading checks limits in stages: the entry count first, then
 * the declared sizes of an entry, then the bytes as they are inflated. Failures surface as
 * PackageError, and the libzip handles are released on the way out. Much of the order of calls
 * follows from libzip's ownership rules for sources and archives.
 */
#include "loader/zip_reader.h"

#include <zip.h>

#include <memory>

namespace powerpoint::loader {

using model::PackageError;
using model::PackageErrorCode;

namespace {

// Discarding closes the archive without writing anything, which suits one opened for reading only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

bool looks_like_ole(const std::string& bytes) {
    static const unsigned char sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The length test comes first so that short input is not read past its end.
    return bytes.size() >= 8 && std::equal(sig, sig + 8, reinterpret_cast<const unsigned char*>(bytes.data()));
}

}  // namespace

std::map<std::string, std::string> read_zip(const std::string& bytes, const model::LoadLimits& limits) {
    if (looks_like_ole(bytes))
        throw PackageError(PackageErrorCode::Encrypted, "the file is an OLE compound file (encrypted or binary .ppt)");
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to take over the buffer, so bytes must outlive the archive handle,
    // which is local to this call.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) throw PackageError(PackageErrorCode::NotAZip, "cannot read the zip archive");
    std::unique_ptr<zip_t, ZipCloser> z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
        // The archive owns the source only after a successful open. On failure it still belongs to
        // this function.
        zip_source_free(src);
        // The message text belongs to the error object, so it is copied before zip_error_fini
        // releases it.
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        throw PackageError(PackageErrorCode::NotAZip, "not a zip archive: " + why);
    }
    zip_error_fini(&err);

    zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) throw PackageError(PackageErrorCode::NotAZip, "damaged zip directory");
    if (static_cast<std::uint64_t>(count) > limits.max_entries)
        throw PackageError(PackageErrorCode::TooLarge, "the archive has too many entries");

    std::map<std::string, std::string> out;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw PackageError(PackageErrorCode::NotAZip, "damaged zip entry");
        std::string name = st.name;
        // Names ending in a slash are directory entries and carry no part.
        if (name.empty() || name.back() == '/') continue;
        // Sizes are checked as declared before anything is inflated, and again
        // while reading, since a hostile header can understate them.
        std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (declared > limits.max_part_size) throw PackageError(PackageErrorCode::TooLarge, name + " is too large");
        // Parts up to 1 MiB may compress at any ratio. Above that, 3,000,000 bytes packed into
        // 10,000 give a ratio of 300 to compare with the limit. Testing packed first avoids
        // dividing by zero.
        if (declared > (1u << 20) && packed > 0 && declared / packed > limits.max_ratio)
            throw PackageError(PackageErrorCode::TooLarge, name + " has a suspicious compression ratio");
        if (total + declared > limits.max_total_size)
            throw PackageError(PackageErrorCode::TooLarge, "the package inflates beyond the limit");

        zip_file_t* f = zip_fopen_index(z.get(), i, 0);
        if (!f) {
            zip_error_t* ze = zip_get_error(z.get());
            if (zip_error_code_zip(ze) == ZIP_ER_ENCRNOTSUPP || zip_error_code_zip(ze) == ZIP_ER_NOPASSWD)
                throw PackageError(PackageErrorCode::Encrypted, name + " is encrypted");
            throw PackageError(PackageErrorCode::NotAZip, "cannot open " + name + " in the archive");
        }
        std::string data;
        // Reserving comes after the limit checks, so a huge declared size cannot cause a huge
        // allocation.
        data.reserve(static_cast<size_t>(declared));
        char buf[65536];
        for (;;) {
            zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                zip_fclose(f);
                throw PackageError(PackageErrorCode::NotAZip, name + " is damaged");
            }
            if (n == 0) break;
            data.append(buf, static_cast<size_t>(n));
            // Tested after each read, so data overshoots a limit by at most one 64 KiB buffer
            // before the loop gives up.
            if (data.size() > limits.max_part_size || ((st.valid & ZIP_STAT_SIZE) && data.size() > declared)) {
                zip_fclose(f);
                throw PackageError(PackageErrorCode::TooLarge, name + " inflates beyond its declared size");
            }
        }
        zip_fclose(f);
        // The running total uses the real size, while the check before opening adds the declared
        // size of the next entry.
        total += data.size();
        out[name] = std::move(data);
    }
    return out;
}

// libzip only records the sources while entries are added and reads them in zip_close, so the
// strings in entries must stay unchanged until then.
void write_zip(const std::map<std::string, std::string>& entries, const std::string& path) {
    int errcode = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errcode);
    if (!z) throw PackageError(PackageErrorCode::WriteFailed, "cannot create " + path);
    // [Content_Types].xml first, as Office writes it; the rest in name order.
    auto add = [&](const std::string& name, const std::string& data) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_int64_t idx = s ? zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            // A source passes to the archive only when zip_file_add succeeds, so after a failed
            // add it is freed here.
            if (s) zip_source_free(s);
            zip_discard(z);
            throw PackageError(PackageErrorCode::WriteFailed, "cannot add " + name + " to " + path);
        }
    };
    auto ct = entries.find("[Content_Types].xml");
    if (ct != entries.end()) add(ct->first, ct->second);
    for (const auto& [name, data] : entries)
        if (name != "[Content_Types].xml") add(name, data);
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open: its message is read first, then the handle
        // is discarded.
        std::string why = zip_strerror(z);
        zip_discard(z);
        throw PackageError(PackageErrorCode::WriteFailed, "cannot write " + path + ": " + why);
    }
}

}  // namespace powerpoint::loader
