// MediaInfo: what a shape's media collection found (a media shape, a player
// control, a sound of an action setting or of a stretch of text), filled in
// step by step until its files are known and the annotation is written.
// Owned by the shape (CShape::m_media) and freed with it.
#pragma once

#include <comutil.h>

#include <cstdint>

#include "powerpoint/om/msppt.h"

struct MediaInfo {
    MediaInfo();
    ~MediaInfo();
    MediaInfo(const MediaInfo&) = delete;
    MediaInfo& operator=(const MediaInfo&) = delete;

    // Linked file, control movie URL or file name, sound file, or the media
    // part's name in the package until it is extracted.
    _bstr_t mediaPath;
    _bstr_t controlProgId;  // empty for media shapes and sounds
    _bstr_t controlRemote;  // the player control's VWRemote: poster path "?" marker
    _bstr_t manageAssets;   // tag ZOVIZO_MANAGE_ASSETS; "FALSE" unless it says otherwise
    _bstr_t playerPath;     // the player SWF (or the SWF movie itself)
    _bstr_t skinPath;       // the player's skin SWF
    _bstr_t resolvedMediaPath;
    PowerPoint::TextRange* textRange = nullptr;  // owned reference; text sounds only
    uint8_t isEmbedded = 0;                      // mediaPath names a part of the saved package
    // The temporary copy extracted from the package, removed with the record.
    _bstr_t extractedCopy;
};

// Frees the record (null is fine).
void ReleaseMediaInfo(MediaInfo* media);

// The product's player files, below its install folder.
inline constexpr const char16_t* kMultimediaSkinsFolder = u"\\Multimedia Skins\\";
inline constexpr const char16_t* kVideoPlayerFile = u"Players\\VideoPlayer.swf";
inline constexpr const char16_t* kAudioPlayerFile = u"Players\\AudioPlayer.swf";
inline constexpr const char16_t* kSkinFile = u"SkinOverlayMinimal.swf";

// The install folder followed by "\Multimedia Skins\"; empty when the
// install folder is unknown, so that no root-relative path is ever built.
_bstr_t GetMultimediaSkinsFolder();
