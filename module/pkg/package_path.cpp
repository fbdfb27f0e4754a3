/*
 * Turns paths into entry keys in one left-to-right pass that notes which stretches of the input
 * survive and then joins them. A relative path only gets its base put in front, so a ".." in it is
 * settled when the result goes through NormalizePath. References take that route here, unless they
 * are returned as they stand.
 */
#include "pkg/package_path.h"

#include <vector>

#include "pkg/package_exception.h"

namespace pkg {

namespace {

// A stretch of the input with its closing "/" included, so segments join without a separator.
struct Segment {
    size_t start;
    size_t length;
};

enum class Scan { kSegmentStart, kOneDot, kTwoDots, kInSegment };

}  // namespace

std::u16string NormalizePath(const std::u16string& path, bool keep_leading_slash) {
    if (path.empty()) throw PackageException("empty path");
    if (path == u"/") return u"/";

    const size_t n = path.size();
    std::vector<Segment> segments;
    Scan state = Scan::kSegmentStart;
    size_t start = 0;
    bool fragment = false;  // the rest of the path was kept as one segment

    auto drop_last = [&] {
        if (!segments.empty()) segments.pop_back();
    };
    auto keep_rest_from = [&](size_t from) {
        segments.push_back({from, n - from});
        fragment = true;
    };

    // For "a/./b/../c.xml" this keeps "a/" and "b/", drops "b/" at the slash after "..", then adds
    // "c.xml": the key is "a/c.xml".
    for (size_t i = 0; i < n && !fragment; ++i) {
        const char16_t c = path[i];
        switch (state) {
            case Scan::kSegmentStart:
                // Leading and doubled slashes vanish here: "a//b" gives "a/b".
                if (c == kPathSeparator) break;
                start = i;
                if (c == kDot)
                    state = Scan::kOneDot;
                else if (c == kFragmentMark)
                    keep_rest_from(i);
                else
                    state = Scan::kInSegment;
                break;
            case Scan::kOneDot:
                if (c == kDot)
                    state = Scan::kTwoDots;
                else if (c == kPathSeparator)
                    state = Scan::kSegmentStart;
                else if (c == kFragmentMark)
                    keep_rest_from(i);
                else
                    state = Scan::kInSegment;  // a name such as .rels
                break;
            case Scan::kTwoDots:
                if (c == kPathSeparator || c == kFragmentMark) {
                    drop_last();
                    if (c == kFragmentMark)
                        keep_rest_from(i);
                    else
                        state = Scan::kSegmentStart;
                } else {
                    // start still marks the first dot, so a name such as "..a" is kept whole.
                    state = Scan::kInSegment;
                }
                break;
            case Scan::kInSegment:
                if (c == kPathSeparator) {
                    segments.push_back({start, i - start + 1});
                    state = Scan::kSegmentStart;
                } else if (c == kFragmentMark) {
                    // Taken from start, not i, so that the name before the "#" stays with its
                    // fragment.
                    keep_rest_from(start);
                }
                break;
        }
    }
    if (!fragment) {
        // The end of the path closes a segment as a slash would: "a/b/.." gives "a/".
        if (state == Scan::kTwoDots)
            drop_last();
        else if (state == Scan::kInSegment)
            segments.push_back({start, n - start});
    }

    std::u16string key;
    for (const Segment& s : segments) key.append(path, s.start, s.length);
    if (key.empty()) return u"/";
    if (keep_leading_slash && path[0] == kPathSeparator) key.insert(key.begin(), kPathSeparator);
    return key;
}

std::u16string MakeAbsolutePath(const std::u16string& path, const DirectoryPtr& base) {
    if (!path.empty() && path[0] == kPathSeparator) return path;
    if (!base) throw PackageException("no base directory for a relative path");
    std::u16string name = base->GetName();
    if (name.empty()) return path;
    if (name.back() != kPathSeparator) name += kPathSeparator;
    return name + path;
}

std::u16string ResolveReferenceAgainst(const std::u16string& file_key, const std::u16string& reference) {
    const size_t colon = reference.find(kSchemeSeparator);
    const size_t slash = reference.find(kPathSeparator);
    // A colon marks a scheme only before the first slash; "a/b:c" is relative.
    if (colon != std::u16string::npos && (slash == std::u16string::npos || colon < slash)) return reference;
    // Tested before the single slash, because NormalizePath would reduce "//" to "/".
    if (reference.rfind(u"//", 0) == 0) return reference;
    if (!reference.empty() && reference[0] == kPathSeparator) return NormalizePath(reference, true);

    std::u16string base;
    if (!reference.empty() && reference[0] == kFragmentMark) {
        // A bare fragment points into the file itself: "#x" against "a/b.xml" gives "/a/b.xml#x".
        base = file_key;
    } else {
        const size_t last = file_key.rfind(kPathSeparator);
        if (last != std::u16string::npos) base = file_key.substr(0, last + 1);
    }
    // "../c.xml" against "a/b.xml" becomes "/a/../c.xml" and then "/c.xml".
    return NormalizePath(kPathSeparator + base + reference, true);
}

}  // namespace pkg
