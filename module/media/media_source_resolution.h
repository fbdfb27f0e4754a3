// Deciding the three files a RichMedia annotation embeds (player, skin,
// media) from what a shape's media collection found: a media shape or a
// sound, or the product's player control, whose movie URL carries player,
// media and skin in its query ("player?source=media&skin=skin") and whose
// files may lie in the presentation's companion Assets folder.
//
// Files named by the presentation (the link, the URL's parts, a shape tag)
// are taken only when they are media files: an extension of the MIME table,
// or video the H.264 probe accepts. Names taken into the Assets folder are
// bare file names: they cannot leave it.
#pragma once

#include <comutil.h>

struct MediaInfo;

// The H.264 MP4/F4V probe the kind decision uses for unlisted extensions.
using H264Probe = bool (*)(const char16_t* path);

enum MediaKind : int {
    kMediaKindNone = 0,
    kMediaKindSwf = 1,
    kMediaKindFlv = 2,
    kMediaKindMp3 = 3,
    kMediaKindF4v = 4,
    kMediaKindH264 = 5,
};

// swf, flv, mp3, f4v by extension (any case); else kMediaKindH264 when the
// probe accepts the file; else kMediaKindNone.
int MediaKindFromPath(const _bstr_t& path, H264Probe probe);

// What the resolution needs beside the record.
struct MediaResolutionContext {
    _bstr_t skinsFolder;         // install folder + "\Multimedia Skins\"; empty: unknown
    _bstr_t presentationFolder;  // without a trailing backslash
    _bstr_t presentationName;    // file name with its extension
    bool companionMarker = false;
    _bstr_t flvFilePathTag;  // the shape's ZOVIZO_FLV_FILE_PATH
    H264Probe probe = nullptr;
};

// 0 when the files were found, 1 otherwise (the media is skipped).
int ChoosePlayerAndSkin(MediaInfo& media, int kind, const MediaResolutionContext& context);
int ResolveControlFileMedia(MediaInfo& media, const MediaResolutionContext& context);
int ResolveControlAssetsMedia(MediaInfo& media, const MediaResolutionContext& context);

// folder\name-without-extension[_pptx]\Assets\ of the presentation.
_bstr_t BuildAssetsFolder(const MediaResolutionContext& context);

// The bare file name of a (percent-decoded) URL part: what follows its last
// "\" or "/"; empty when that is empty, "." or "..", or holds a drive colon.
_bstr_t SafeAssetName(const _bstr_t& part);

// Whether the path names an existing file (not a folder).
bool MediaFileExists(const _bstr_t& path);
// Whether a file the presentation names may be embedded as media.
bool IsEmbeddableMedia(const _bstr_t& path, H264Probe probe);
