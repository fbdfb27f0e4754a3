// Opening a .pptx into the model and writing it back. Errors come as
// PackageError with a code saying what was wrong; no input crashes the loader.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "powerpoint/model/presentation.h"

namespace powerpoint::model {

enum class PackageErrorCode {
    NotFound = 1,         // no such file or it cannot be read
    NotAZip = 2,          // not a zip archive or a damaged one
    TooLarge = 3,         // a part declares or inflates beyond the limits (zip bombs included)
    MissingPart = 4,      // a part the package needs is absent ([Content_Types].xml, presentation.xml...)
    BadRelationship = 5,  // a relationship the package needs is absent or points nowhere
    BadXml = 6,           // a part is not well-formed XML, or uses a DTD or entities
    WriteFailed = 7,      // the target of a save could not be written
    Encrypted = 8,        // an encrypted (OLE compound) package
};

class PackageError : public std::runtime_error {
public:
    PackageError(PackageErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
    PackageErrorCode code() const { return code_; }

private:
    PackageErrorCode code_;
};

struct LoadLimits {
    std::uint64_t max_part_size = 256ull << 20;  // bytes after inflating
    std::uint64_t max_total_size = 1024ull << 20;
    std::uint64_t max_ratio = 200;  // inflated / compressed, for parts above 1 MB
    std::uint64_t max_entries = 20000;
};

// Loads the .pptx (or .pptm/.potx/.ppsx) at a Linux path.
std::unique_ptr<Presentation> load_presentation(const std::string& path, const LoadLimits& limits = {});
// The same from bytes in memory; `path` is recorded as the presentation's path.
std::unique_ptr<Presentation> load_presentation_from_memory(const std::string& bytes, const std::string& path = {},
                                                            const LoadLimits& limits = {});

// Writes the package to `path`: unchanged parts copied, changed slides, tags
// and properties regenerated. Written to a temporary file beside the target,
// then renamed over it; the target is untouched on failure. Records the new
// path and clears Saved's dirty state.
void save_presentation(Presentation& p, const std::string& path);

}  // namespace powerpoint::model
