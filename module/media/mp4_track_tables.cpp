// The sample walk after moov: chunk offsets, samples per chunk (stsc),
// sample sizes (stsz) and durations (stts) give every sample its file
// offset and decode time; the sync samples (stss) keep theirs.
#include <algorithm>
#include <cstdint>

#include "media/mp4_file.h"

namespace {

// The walk sample by sample serves the sync samples; it visits at most this
// many samples of the whole file (over four hours of 60 fps video), the
// rest is only counted, so a file of many tracks with huge chunk runs costs
// no more.
constexpr int64_t kMaxWalkedSamples = int64_t{1} << 20;

void WalkTrack(MP4TrackRecord& track, int64_t& totalSamples, int64_t& budget) {
    const bool walkSamples = !track.stss.empty();
    size_t stscIndex = 0;
    size_t sttsIndex = 0;
    int64_t sttsLeft = track.stts.empty() ? 0 : track.stts[0].sampleCount;
    size_t syncIndex = 0;
    int64_t sample = 0;  // 0-based number of the next sample in the track
    // Unsigned: the sum of a hostile file's deltas may wrap, harmlessly.
    uint64_t decodeTime = 0;
    // The decode time moves on by the deltas of n samples: one stts entry
    // applies to all samples, more are used run by run.
    auto advance = [&](int64_t n) {
        if (track.stts.size() == 1) {
            decodeTime += uint64_t(track.stts[0].delta) * uint64_t(n);
            return;
        }
        while (n > 0 && sttsIndex < track.stts.size()) {
            int64_t take = std::min(n, sttsLeft);
            if (take > 0) {
                decodeTime += uint64_t(track.stts[sttsIndex].delta) * uint64_t(take);
                n -= take;
                sttsLeft -= take;
            }
            if (sttsLeft <= 0 && ++sttsIndex < track.stts.size()) sttsLeft = track.stts[sttsIndex].sampleCount;
        }
    };
    for (size_t chunk = 0; chunk < track.chunkOffsets.size(); ++chunk) {
        // Entries with equal first chunks give way to the last of them; an
        // entry applies from its first chunk on.
        while (stscIndex + 1 < track.stsc.size() && track.stsc[stscIndex + 1].firstChunk <= int64_t(chunk)) ++stscIndex;
        const MP4StscRecord& run = track.stsc[stscIndex];
        const int64_t perChunk = run.firstChunk <= int64_t(chunk) ? run.samplesPerChunk : 0;
        totalSamples += perChunk;
        if (!walkSamples) continue;
        // Sync numbers ascend; one the walk has passed is left as it is.
        while (syncIndex < track.stss.size() && track.stss[syncIndex].sampleNumber < sample + 1) ++syncIndex;
        if (syncIndex >= track.stss.size() || track.stss[syncIndex].sampleNumber > sample + perChunk || budget <= 0) {
            advance(perChunk);
            sample += perChunk;
            continue;
        }
        // A chunk holding a sync sample is walked sample by sample for the
        // offsets inside it.
        uint64_t offset = uint64_t(track.chunkOffsets[chunk]);
        for (int64_t k = 0; k < perChunk; ++k, ++sample) {
            while (syncIndex < track.stss.size() && track.stss[syncIndex].sampleNumber < sample + 1) ++syncIndex;
            if (syncIndex < track.stss.size() && track.stss[syncIndex].sampleNumber == sample + 1) {
                track.stss[syncIndex].decodeTime = int64_t(decodeTime);
                track.stss[syncIndex].fileOffset = int64_t(offset);
                ++syncIndex;
            }
            if (syncIndex >= track.stss.size() || track.stss[syncIndex].sampleNumber > sample + (perChunk - k) ||
                --budget <= 0) {
                advance(perChunk - k);
                sample += perChunk - k;
                break;
            }
            if (track.sampleSizes.size() == 1) {
                offset += uint64_t(track.sampleSizes[0]);
            } else if (size_t(sample) < track.sampleSizes.size()) {
                offset += uint64_t(track.sampleSizes[size_t(sample)]);
            }
            advance(1);
        }
    }
}

}  // namespace

void MP4File::ComputeTrackTables() {
    totalSamples = 0;
    int64_t budget = kMaxWalkedSamples;
    for (uint32_t t = 0; t < trackCount && t < kMaxTracks; ++t) {
        MP4TrackRecord& track = tracks[t];
        if (track.tableCount != 6 || !track.usable || track.stsc.empty() || track.sampleSizes.empty()) continue;
        WalkTrack(track, totalSamples, budget);
    }
    if (avcConfigFound) totalSamples += 2;
    if (aacConfigFound) totalSamples += 1;
}
