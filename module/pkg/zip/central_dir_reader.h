// Finds the end records of an archive and loads its central directory.
#pragma once

#include <memory>

#include "pkg/zip/zip_records.h"

namespace pkg::zip {

std::unique_ptr<CentralDirState> ReadCentralDirectory(IPkgFSFile& file);

}  // namespace pkg::zip
