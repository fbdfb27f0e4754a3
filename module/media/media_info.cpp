/*
 * Sets up and tears down the media record, releasing its text range and deleting the extracted
 * copy, and builds the path of the player skins folder.
 */
#include "media/media_info.h"

#include <windows.h>

#include "support/registry_helpers.h"

MediaInfo::MediaInfo() : manageAssets(u"FALSE") {}

MediaInfo::~MediaInfo() {
    // A raw pointer, so nothing else gives its reference back.
    if (textRange) textRange->Release();
    textRange = nullptr;
    // Only the copy this conversion extracted goes, and one attempt only.
    const char16_t* copy = static_cast<const char16_t*>(extractedCopy);
    if (copy && *copy) DeleteFileW(copy);
}

void ReleaseMediaInfo(MediaInfo* media) { delete media; }

_bstr_t GetMultimediaSkinsFolder() {
    _bstr_t dir;
    GetSmelterInstallDir(dir);
    if (dir.length() == 0) return _bstr_t();
    return dir + kMultimediaSkinsFolder;
}
