// The MIME types of the media files the PDF embeds: the RichMedia writer
// puts one as /Subtype of each embedded asset, the Screen writer as the
// media clip's /CT (ISO 32000 13.2.4.2). One fixed table of extensions,
// sorted without regard to case for a binary search.
#pragma once

#include <comutil.h>

struct MediaMimeRow {
    const char16_t* extension;  // with its leading dot
    const char16_t* mimeType;
};

inline constexpr int kMediaMimeRowCount = 51;
extern const MediaMimeRow MediaMimeTable[kMediaMimeRowCount];

// The row whose extension equals extension without regard to case, between
// first and last (both included); -1 when there is none.
int FindMediaMimeRow(const char16_t* extension, const MediaMimeRow* table, int first, int last);

// The MIME type for the extension of the path's file name; empty when the
// table has none (or the path has no extension). Never throws.
_bstr_t GetMediaMimeType(const _bstr_t& path);

// Whether the path names a file kind the table knows: the one test media
// named by a presentation must pass before it is embedded.
bool IsKnownMediaFile(const _bstr_t& path);
