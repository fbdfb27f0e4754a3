// Entry keys: paths inside a package made canonical. A key is UTF-16 with
// no leading "/" and joins its segments by "/"; a directory's key ends in
// "/"; the root is "/". "." segments go, ".." removes the segment before it
// (".." at the top is ignored) and a "#" starts a fragment kept as it
// stands. Keys compare code unit by code unit, case-sensitively.
#pragma once

#include <string>

#include "pkg/package.h"

namespace pkg {

// The characters of path handling; BasePackageFactory holds the same four.
constexpr char16_t kPathSeparator = u'/';
constexpr char16_t kDot = u'.';
constexpr char16_t kSchemeSeparator = u':';
constexpr char16_t kFragmentMark = u'#';

std::u16string NormalizePath(const std::u16string& path, bool keep_leading_slash = false);
// A path not beginning with "/" is taken relative to the base directory.
std::u16string MakeAbsolutePath(const std::u16string& path, const DirectoryPtr& base);
// Resolves a relationship-style reference against a file's key: references
// with a scheme or beginning with "//" stay as they are; the result of any
// other has a leading "/".
std::u16string ResolveReferenceAgainst(const std::u16string& file_key, const std::u16string& reference);

}  // namespace pkg
