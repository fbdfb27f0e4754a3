// Entry keys: paths inside a package made canonical. A key has no leading
// "/" and joins its segments by "/"; a directory's key ends in "/"; the root
// is "/". "." segments go, ".." removes the segment before it (".." at the
// top is ignored) and a "#" starts a fragment kept as it stands.
#pragma once

#include <string>

#include "pkg/package.h"

namespace pkg {

constexpr char kPathSeparator = '/';
constexpr char kDot = '.';
constexpr char kSchemeSeparator = ':';
constexpr char kFragmentMark = '#';

std::string NormalizePath(const std::string& path, bool keep_leading_slash = false);
// A path not beginning with "/" is taken relative to the base directory.
std::string MakeAbsolutePath(const std::string& path, const DirectoryPtr& base);
// Resolves a relationship-style reference against a file's key: references
// with a scheme or beginning with "//" stay as they are; the result of any
// other has a leading "/".
std::string ResolveReferenceAgainst(const std::string& file_key, const std::string& reference);

}  // namespace pkg
