/*
 * Works out which player, skin and media files a slide's media control stands for, and tests that
 * they can be embedded. Three resolvers fill the paths of a MediaInfo and return 0, or 1 for a
 * refusal: ChoosePlayerAndSkin goes by media kind, ResolveControlFileMedia by the control's URL or
 * a tag, and ResolveControlAssetsMedia by names inside the presentation's Assets folder. A refusal
 * can leave some paths already written, so they count only after a 0.
 */
#include "media/media_source_resolution.h"

#include <windows.h>

#include <string>

#include "media/media_info.h"
#include "media/media_mime_table.h"
#include "media/url_coding.h"

namespace {

using std::u16string;
constexpr size_t npos = u16string::npos;

u16string Wide(const _bstr_t& text) {
    const char16_t* s = static_cast<const char16_t*>(text);
    return s ? u16string(s) : u16string();
}

_bstr_t Bstr(const u16string& text) { return _bstr_t(text.c_str()); }

// The match is case-sensitive: "false" and an empty value both count as not FALSE and take the
// other branch.
bool IsExactlyFalse(const _bstr_t& manageAssets) { return Wide(manageAssets) == u"FALSE"; }

bool StartsWithNoCase(const u16string& text, const char16_t* prefix) {
    size_t n = wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

_bstr_t Decoded(const u16string& text) { return text.empty() ? _bstr_t() : UrlDecodeBstr(Bstr(text)); }

}  // namespace

bool MediaFileExists(const _bstr_t& path) {
    const char16_t* p = static_cast<const char16_t*>(path);
    if (!p || !*p) return false;
    DWORD attributes = GetFileAttributesW(p);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsEmbeddableMedia(const _bstr_t& path, H264Probe probe) {
    // The name decides first. The probe is asked only about extensions the table lacks, such as
    // .f4v, and without a probe those are refused.
    if (IsKnownMediaFile(path)) return true;
    const char16_t* p = static_cast<const char16_t*>(path);
    return probe && p && *p && probe(p);
}

int MediaKindFromPath(const _bstr_t& path, H264Probe probe) {
    u16string text = Wide(path);
    size_t dot = text.rfind(u'.');
    // Text without a dot is taken whole, so a bare "mp3" counts as an mp3.
    u16string extension = dot == npos ? text : text.substr(dot + 1);
    static const struct {
        const char16_t* extension;
        int kind;
    } kKinds[] = {{u"swf", kMediaKindSwf}, {u"flv", kMediaKindFlv}, {u"mp3", kMediaKindMp3}, {u"f4v", kMediaKindF4v}};
    for (const auto& k : kKinds)
        if (_wcsicmp(extension.c_str(), k.extension) == 0) return k.kind;
    // .mp4 is not in the list above, so such a file becomes kMediaKindH264 only when the probe
    // accepts it.
    if (probe && !text.empty() && probe(text.c_str())) return kMediaKindH264;
    return kMediaKindNone;
}

int ChoosePlayerAndSkin(MediaInfo& media, int kind, const MediaResolutionContext& context) {
    // A .swf plays itself: it becomes the player, and no skin or separate media is set.
    if (kind == kMediaKindSwf) {
        if (!MediaFileExists(media.mediaPath)) return 1;
        media.playerPath = media.mediaPath;
        return 0;
    }
    // The range test needs the mp3 and f4v kinds to be numbered between these two.
    if (kind < kMediaKindFlv || kind > kMediaKindH264) return 1;
    if (context.skinsFolder.length() == 0) return 1;
    media.skinPath = context.skinsFolder + kSkinFile;
    // A player the caller has already set is kept. Folder and file name are joined as they are, so
    // the separator must be part of one of them.
    if (media.playerPath.length() == 0)
        media.playerPath = context.skinsFolder + (kind == kMediaKindMp3 ? kAudioPlayerFile : kVideoPlayerFile);
    if (!MediaFileExists(media.playerPath) || !MediaFileExists(media.mediaPath)) return 1;
    if (!IsEmbeddableMedia(media.mediaPath, context.probe)) return 1;
    media.resolvedMediaPath = media.mediaPath;
    return 0;
}

int ResolveControlFileMedia(MediaInfo& media, const MediaResolutionContext& context) {
    const u16string url = Wide(media.mediaPath);
    if (IsExactlyFalse(media.manageAssets)) {
        // Only the positions of "?", "=" and "&" count, not the keys' names.
        const size_t question = url.find(u'?');
        const size_t equals = url.find(u'=');
        media.playerPath = Bstr(question == npos ? url : url.substr(0, question));
        // With "P.swf?source=a.flv&skin=S.swf" the first "=" is at 12 and the "&" at 18, so the
        // media is the 5 characters from 13, "a.flv", and the skin is what follows the next "=",
        // "S.swf".
        if (question != npos && equals != npos) {
            const size_t amp = url.find(u'&');
            const u16string afterEquals = url.substr(equals + 1);
            if (amp != npos) {
                // An "&" before the first "=" leaves the media empty, and the existence test below
                // then refuses it.
                media.resolvedMediaPath = Decoded(amp > equals ? url.substr(equals + 1, amp - equals - 1)
                                                               : u16string());
                const size_t second = afterEquals.find(u'=');
                if (second != npos) media.skinPath = Decoded(afterEquals.substr(second + 1));
            } else {
                media.resolvedMediaPath = Decoded(afterEquals);
            }
            if (!MediaFileExists(media.resolvedMediaPath)) return 1;
        }
    } else {
        // mediaPath plays no part here: the media comes from the tag, the player and skin from the
        // skins folder.
        if (context.skinsFolder.length() == 0) return 1;
        media.resolvedMediaPath = context.flvFilePathTag;
        media.playerPath = context.skinsFolder + kVideoPlayerFile;
        media.skinPath = context.skinsFolder + kSkinFile;
        if (!MediaFileExists(media.resolvedMediaPath)) return 1;
    }
    // An empty media path passes, since a URL without a query names a player alone.
    if (media.resolvedMediaPath.length() != 0 && !IsEmbeddableMedia(media.resolvedMediaPath, context.probe)) return 1;

    u16string player = Wide(UrlDecodeBstr(media.playerPath));
    // file:///C:/p/VideoPlayer.swf names C:/p/VideoPlayer.swf.
    if (StartsWithNoCase(player, u"file:")) player = player.size() > 8 ? player.substr(8) : u16string();
    media.playerPath = Bstr(player);
    if (!MediaFileExists(media.playerPath) || !IsKnownMediaFile(media.playerPath)) return 1;
    return 0;
}

_bstr_t BuildAssetsFolder(const MediaResolutionContext& context) {
    u16string name = Wide(context.presentationName);
    size_t dot = name.rfind(u'.');
    const u16string extension = dot == npos ? u16string() : name.substr(dot);
    if (dot != npos) name.resize(dot);
    if (context.companionMarker) {
        // A .ppt saved by insertion as name.pptx.ppt keeps the companion
        // folder of the .pptx name.
        if (extension == u".ppt") {
            size_t inner = name.rfind(u'.');
            if (inner != npos) name.resize(inner);
        }
        name += u"_pptx";
    }
    return Bstr(Wide(context.presentationFolder) + u"\\" + name + u"\\Assets\\");
}

// Reduces a part to its last segment: ".\deck_pptx\Assets\Skin.swf" gives "Skin.swf". A colon left
// in that segment could name a drive or a stream, so it gives an empty result, as do "." and "..".
_bstr_t SafeAssetName(const _bstr_t& part) {
    u16string text = Wide(part);
    size_t cut = text.find_last_of(u"\\/");
    if (cut != npos) text = text.substr(cut + 1);
    if (text.empty() || text == u"." || text == u".." || text.find(u':') != npos) return _bstr_t();
    return Bstr(text);
}

int ResolveControlAssetsMedia(MediaInfo& media, const MediaResolutionContext& context) {
    // Unless the assets are marked FALSE, mediaPath is the player file itself and is tested by its
    // extension alone, without the probe.
    if (!IsExactlyFalse(media.manageAssets)) {
        if (!MediaFileExists(media.mediaPath) || !IsKnownMediaFile(media.mediaPath)) return 1;
        media.playerPath = media.mediaPath;
        return 0;
    }
    if (context.presentationFolder.length() == 0) return 1;
    const _bstr_t assets = BuildAssetsFolder(context);
    // Each part is decoded before it is cut to its bare name, so that an
    // escaped separator cannot carry it out of the Assets folder.
    auto inAssets = [&](const u16string& part) -> _bstr_t {
        _bstr_t name = SafeAssetName(Decoded(part));
        return name.length() == 0 ? _bstr_t() : assets + name;
    };

    const u16string url = Wide(media.mediaPath);
    size_t question = url.find(u'?');
    if (question == npos) {
        media.playerPath = inAssets(url);
        return MediaFileExists(media.playerPath) && IsKnownMediaFile(media.playerPath) ? 0 : 1;
    }
    media.playerPath = inAssets(url.substr(0, question));
    size_t equals = url.find(u'=');
    if (equals != npos) {
        size_t amp = url.find(u'&');
        if (amp != npos && amp > equals) {
            media.resolvedMediaPath = inAssets(url.substr(equals + 1, amp - equals - 1));
            // The search starts at the "&", so it finds the second parameter's "="; all that
            // follows it is taken as the skin.
            size_t skinEquals = url.find(u'=', amp);
            if (skinEquals != npos) media.skinPath = inAssets(url.substr(skinEquals + 1));
        } else {
            media.resolvedMediaPath = inAssets(url.substr(equals + 1));
        }
    }
    // A query without "=" sets no media path, so an empty one is refused here, unlike in
    // ResolveControlFileMedia. The skin is not tested and may be empty.
    if (!MediaFileExists(media.resolvedMediaPath) || !MediaFileExists(media.playerPath)) return 1;
    if (!IsEmbeddableMedia(media.resolvedMediaPath, context.probe) || !IsKnownMediaFile(media.playerPath)) return 1;
    return 0;
}
