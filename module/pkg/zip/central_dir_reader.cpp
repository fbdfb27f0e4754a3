#include "pkg/zip/central_dir_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pkg/package_exception.h"

namespace pkg::zip {

namespace {

constexpr int64_t kSearchWindow = 4096;

// Reads the end record into the state and answers its position. The record
// is looked for first where it stands in an archive without comment, then
// backwards in windows that overlap by 3 bytes, so that a signature
// straddling two windows is still seen.
int64_t FindEndRecord(IPkgFSFile& file, CentralDirState& state) {
    file.Seek(-int64_t(kEndSize), kSeekEnd);
    int64_t p = file.Tell();
    ReadExactly(file, state.end.data(), kEndSize, "Could not read ECD");
    int64_t found = -1;
    if (Get32(state.end.data()) == kEndSignature) {
        found = p;
    } else {
        std::vector<uint8_t> window(kSearchWindow);
        while (found < 0) {
            const int64_t n = std::min(p, kSearchWindow);
            if (n < 4) throw PackageException("Could not find ECD");
            p = p + 3 - n;
            file.Seek(p, kSeekStart);
            ReadExactly(file, window.data(), size_t(n), "Could not read ECD");
            for (int64_t i = n - 4; i >= 0; --i) {
                if (Get32(&window[size_t(i)]) != kEndSignature) continue;
                const size_t in_window = size_t(std::min<int64_t>(n - i, kEndSize));
                std::memcpy(state.end.data(), &window[size_t(i)], in_window);
                if (in_window < kEndSize)
                    ReadExactly(file, state.end.data() + in_window, kEndSize - in_window, "Could not read ECD");
                found = p + i;
                break;
            }
        }
        const uint16_t comment_length = Get16(&state.end[20]);
        if (comment_length) {
            state.comment.resize(comment_length);
            file.Seek(found + int64_t(kEndSize), kSeekStart);
            ReadExactly(file, state.comment.data(), comment_length, "Could not read file comment");
        }
    }
    state.total = Get16(&state.end[10]);
    state.size = Get32(&state.end[12]);
    state.offset = Get32(&state.end[16]);
    return found;
}

// The locator stands right before the end record (APPNOTE 4.3.15), however
// many bytes follow the end record.
void ReadZip64Records(IPkgFSFile& file, CentralDirState& state, int64_t end_position) {
    const bool only_count = state.size != kMax32 && state.offset != kMax32;
    if (end_position < int64_t(kZip64LocatorSize)) {
        if (only_count) return;
        throw PackageIOException("Could not read Zip64 ECDL");
    }
    file.Seek(end_position - int64_t(kZip64LocatorSize), kSeekStart);
    ReadExactly(file, state.locator.data(), kZip64LocatorSize, "Could not read Zip64 ECDL");
    if (Get32(state.locator.data()) != kZip64LocatorSignature) {
        // Writers that go to Zip64 only above 65,535 entries leave exactly
        // 65,535 in the 16-bit count with no Zip64 records.
        if (only_count) {
            Put32(state.locator.data(), kZip64LocatorSignature);
            return;
        }
        throw PackageIOException("Bad Zip64 ECDL signature");
    }
    const uint64_t zip64_end = Get64(&state.locator[8]);
    if (zip64_end > uint64_t(end_position)) throw PackageIOException("Could not read Zip64 ECD");
    file.Seek(int64_t(zip64_end), kSeekStart);
    ReadExactly(file, state.zip64_end.data(), kZip64EndSize, "Could not read Zip64 ECD");
    if (Get32(state.zip64_end.data()) != kZip64EndSignature) throw PackageIOException("Bad Zip64 ECD signature");
    state.total = Get64(&state.zip64_end[32]);
    state.size = Get64(&state.zip64_end[40]);
    state.offset = Get64(&state.zip64_end[48]);
}

}  // namespace

std::unique_ptr<CentralDirState> ReadCentralDirectory(IPkgFSFile& file) {
    auto state = std::make_unique<CentralDirState>();
    const int64_t end_position = FindEndRecord(file, *state);
    if (state->total == kMax16 || state->size == kMax32 || state->offset == kMax32)
        ReadZip64Records(file, *state, end_position);

    if (state->total > 0x0FFFFFFFFFFFFFFFull) throw PackageIOException("Too many CD entries");
    // The directory must lie before the end record, and every header takes
    // at least 46 of its bytes: a count that lies is caught before anything
    // is reserved for it.
    const uint64_t limit = uint64_t(end_position);
    if (state->offset > limit || state->size > limit - state->offset)
        throw PackageIOException("Central directory lies outside the file");
    if (state->total > state->size / kCentralHeaderSize)
        throw PackageIOException("Too many CD entries for the size of the central directory");

    state->records.reserve(size_t(state->total) + 10);
    file.Seek(int64_t(state->offset), kSeekStart);
    for (uint64_t i = 0; i < state->total; ++i) {
        CentralDirEntryPtr record = ZpCentralDirEntry::Read(file);
        state->records.push_back(record);
        state->index.emplace(record->name, state->records.size() - 1);
    }
    return state;
}

}  // namespace pkg::zip
