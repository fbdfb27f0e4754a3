// Reading the zip container of a package (APPNOTE) into part bytes, with the
// limits that keep a hostile archive from exhausting memory: a cap on the
// entry count, on each part's declared and actual inflated size, on the
// total, and on the compression ratio of large parts.
#pragma once

#include <map>
#include <string>

#include "powerpoint/model/load.h"

namespace powerpoint::loader {

// Entry name ("ppt/slides/slide1.xml") -> bytes. Throws PackageError.
std::map<std::string, std::string> read_zip(const std::string& bytes, const model::LoadLimits& limits);

// Writes entries to `path` as a new zip. Throws PackageError(WriteFailed).
void write_zip(const std::map<std::string, std::string>& entries, const std::string& path);

}  // namespace powerpoint::loader
