// Media source resolution on files the test makes: media kinds, the
// product's players, the player control's movie URL (file: and Assets
// forms), and the Assets folder that nothing named by a URL can leave.
#include "media/media_source_resolution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/media_info.h"
#include "pdf_test_support.h"
#include "win/unicode.h"

namespace fs = std::filesystem;

namespace {

// A _bstr_t that holds no string converts to a null pointer, and building a u16string from null is
// undefined, so null reads as empty. Comparisons through this helper can't tell an unset field
// from an empty one.
std::u16string Text(const _bstr_t& b) {
    const char16_t* s = static_cast<const char16_t*>(b);
    return s ? s : u"";
}

// These two stand in for the H.264 check, so the answer depends on the pointer passed and not on
// the file's bytes, which touch() sets to a single x.
bool AcceptAll(const char16_t*) { return true; }
bool RejectAll(const char16_t*) { return false; }

class MediaSourceResolutionTest : public pdf_test::PdfTest {
protected:
    // skinsFolder ends in a backslash and presentationFolder does not: the expectations below
    // append names directly to the first and add a separator to the second. The probe rejects by
    // default, so a test that needs H.264 accepted has to set it.
    void SetUp() override {
        PdfTest::SetUp();
        skins_ = dir_ / "Multimedia Skins";
        touch(skins_ / "Players" / "VideoPlayer.swf");
        touch(skins_ / "Players" / "AudioPlayer.swf");
        touch(skins_ / "SkinOverlayMinimal.swf");
        context_.skinsFolder = _bstr_t(win(skins_).c_str()) + u"\\";
        context_.presentationFolder = _bstr_t(win(dir_).c_str());
        context_.presentationName = u"talk.pptx";
        context_.probe = &RejectAll;
    }
    static void touch(const fs::path& p) {
        // An ofstream doesn't create missing folders; without this the write would fail unnoticed.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    static std::u16string win(const fs::path& p) { return pdf_test::windows_path(p.string()); }
    fs::path skins_;
    MediaResolutionContext context_;
};

// Extensions match in either case, and a name without a dot counts as its own extension, as "swf"
// shows. The same .mp4 path is kMediaKindH264 with AcceptAll and kMediaKindNone with RejectAll.
TEST_F(MediaSourceResolutionTest, KindsByExtensionAndProbe) {
    struct Case {
        const char16_t* path;
        H264Probe probe;
        int kind;
    } cases[] = {
        {u"clip.FLV", &RejectAll, kMediaKindFlv}, {u"a.swf", &RejectAll, kMediaKindSwf},
        {u"a.Mp3", &RejectAll, kMediaKindMp3},    {u"a.f4v", &RejectAll, kMediaKindF4v},
        {u"a.mp4", &AcceptAll, kMediaKindH264},   {u"a.mp4", &RejectAll, kMediaKindNone},
        {u"a.wav", &RejectAll, kMediaKindNone},   {u"swf", &RejectAll, kMediaKindSwf},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaKindFromPath(_bstr_t(c.path), c.probe), c.kind) << win::to_utf8(c.path);
}

TEST_F(MediaSourceResolutionTest, LinkedMediaKeepsItsPlayerAndGetsTheSkin) {
    touch(dir_ / "clip.FLV");
    MediaInfo media;
    media.mediaPath = _bstr_t(win(dir_ / "clip.FLV").c_str());
    media.playerPath = context_.skinsFolder + kVideoPlayerFile;
    ASSERT_EQ(ChoosePlayerAndSkin(media, kMediaKindFlv, context_), 0);
    EXPECT_EQ(Text(media.resolvedMediaPath), Text(media.mediaPath));
    EXPECT_EQ(Text(media.skinPath), Text(context_.skinsFolder) + u"SkinOverlayMinimal.swf");

    MediaInfo sound;
    touch(dir_ / "s.mp3");
    sound.mediaPath = _bstr_t(win(dir_ / "s.mp3").c_str());
    // No player path is set on this one, so the AudioPlayer.swf checked next has to come from the
    // resolution.
    ASSERT_EQ(ChoosePlayerAndSkin(sound, kMediaKindMp3, context_), 0);
    EXPECT_TRUE(Text(sound.playerPath).ends_with(u"Players\\AudioPlayer.swf"));

    MediaInfo missing;
    missing.mediaPath = _bstr_t(win(dir_ / "gone.swf").c_str());
    EXPECT_EQ(ChoosePlayerAndSkin(missing, kMediaKindSwf, context_), 1);
}

TEST_F(MediaSourceResolutionTest, ProbedVideoOfAnUnlistedExtensionIsMediaOnlyWhenTheProbeAccepts) {
    touch(dir_ / "clip.bin");
    MediaInfo media;
    media.mediaPath = _bstr_t(win(dir_ / "clip.bin").c_str());
    // The H.264 kind passed by the caller doesn't qualify a .bin file. Only the probe changes
    // between the two calls, and the same media object resolves after a first refusal.
    EXPECT_EQ(ChoosePlayerAndSkin(media, kMediaKindH264, context_), 1);
    context_.probe = &AcceptAll;
    EXPECT_EQ(ChoosePlayerAndSkin(media, kMediaKindH264, context_), 0);
}

// Without the marker, talk.pptx loses its extension and gives talk; with it, the dot becomes an
// underscore and gives talk_pptx. The last .ppt of talk.pptx.ppt leaves no trace, so both names
// lead to one folder.
TEST_F(MediaSourceResolutionTest, AssetsFolderOfTheCompanionLayout) {
    EXPECT_EQ(Text(BuildAssetsFolder(context_)), Text(context_.presentationFolder) + u"\\talk\\Assets\\");
    context_.companionMarker = true;
    EXPECT_EQ(Text(BuildAssetsFolder(context_)), Text(context_.presentationFolder) + u"\\talk_pptx\\Assets\\");
    context_.presentationName = u"talk.pptx.ppt";
    EXPECT_EQ(Text(BuildAssetsFolder(context_)), Text(context_.presentationFolder) + u"\\talk_pptx\\Assets\\");
}

TEST_F(MediaSourceResolutionTest, RelativeControlUrlLooksInTheAssetsFolder) {
    fs::path assets = dir_ / "talk_pptx" / "Assets";
    touch(assets / "VideoPlayer.swf");
    touch(assets / "movie a&b.flv");
    touch(assets / "SkinOverlayMinimal.swf");
    context_.companionMarker = true;
    MediaInfo media;
    // The folders in source and skin don't count: only the last component is looked up in Assets.
    // The query must be split at & before percent decoding, or movie a%26b.flv would break into
    // "movie a" and a stray "b.flv".
    media.mediaPath = u"VideoPlayer.swf?source=C:\\media\\movie a%26b.flv&skin=C:\\skins\\SkinOverlayMinimal.swf";
    ASSERT_EQ(ResolveControlAssetsMedia(media, context_), 0);
    const std::u16string folder = win(assets) + u"\\";
    EXPECT_EQ(Text(media.playerPath), folder + u"VideoPlayer.swf");
    EXPECT_EQ(Text(media.resolvedMediaPath), folder + u"movie a&b.flv");
    EXPECT_EQ(Text(media.skinPath), folder + u"SkinOverlayMinimal.swf");
}

// The first three URLs climb two levels from talk\Assets to secret.flv, which exists, so following
// them as written would find a real file. The third spells the dots and backslashes as percent
// codes, so the decoded text is what has to be checked.
TEST_F(MediaSourceResolutionTest, NothingNamedByTheUrlLeavesTheAssetsFolder) {
    fs::path assets = dir_ / "talk" / "Assets";
    touch(assets / "VideoPlayer.swf");
    touch(dir_ / "secret.flv");   // beside the Assets folder, not in it
    touch(assets / "notes.txt");  // in it, but no media file
    const char16_t* urls[] = {
        u"VideoPlayer.swf?source=..\\..\\secret.flv",
        u"VideoPlayer.swf?source=../../secret.flv",
        u"VideoPlayer.swf?source=%2E%2E%5C%2E%2E%5Csecret.flv",
        u"VideoPlayer.swf?source=..",
        u"VideoPlayer.swf?source=C:secret.flv",
        u"VideoPlayer.swf?source=notes.txt",
        u"..\\..\\VideoPlayer.swf?source=..",
    };
    for (const char16_t* url : urls) {
        MediaInfo media;
        media.mediaPath = url;
        EXPECT_EQ(ResolveControlAssetsMedia(media, context_), 1) << win::to_utf8(url);
        std::u16string resolved = Text(media.resolvedMediaPath);
        EXPECT_TRUE(resolved.empty() || resolved.starts_with(win(assets) + u"\\")) << win::to_utf8(url);
        // The prefix test alone would pass Assets\..\..\secret.flv, which starts in the folder and
        // still leaves it.
        EXPECT_EQ(resolved.find(u".."), std::u16string::npos);
    }
}

TEST_F(MediaSourceResolutionTest, FileUrlNamesPlayerMediaAndSkin) {
    touch(dir_ / "p" / "VideoPlayer.swf");
    touch(dir_ / "m" / "a=b.flv");
    const std::u16string player = win(dir_ / "p" / "VideoPlayer.swf");
    const std::u16string movie = win(dir_ / "m" / "a=b.flv");
    MediaInfo media;
    // The substr drops the 7 characters of a=b.flv so that a%3Db.flv can replace them; the
    // resolved path must have the plain = again.
    media.mediaPath = _bstr_t((u"file:///" + player + u"?source=" + movie.substr(0, movie.size() - 7) + u"a%3Db.flv" +
                               u"&skin=" + Text(context_.skinsFolder) + u"SkinOverlayMinimal.swf")
                                  .c_str());
    ASSERT_EQ(ResolveControlFileMedia(media, context_), 0);
    EXPECT_EQ(Text(media.playerPath), player);
    EXPECT_EQ(Text(media.resolvedMediaPath), movie);
    EXPECT_EQ(Text(media.skinPath), Text(context_.skinsFolder) + u"SkinOverlayMinimal.swf");

    // Without a query the whole URL is the player, and there is no media
    // (the annotation writer then writes nothing).
    MediaInfo bare;
    bare.mediaPath = _bstr_t((u"file:///" + player).c_str());
    EXPECT_EQ(ResolveControlFileMedia(bare, context_), 0);
    EXPECT_EQ(Text(bare.playerPath), player);
    EXPECT_EQ(bare.resolvedMediaPath.length(), 0u);

    // A media file that is not there, or not media, ends the resolution.
    touch(dir_ / "notes.txt");
    for (const char* name : {"gone.flv", "notes.txt"}) {
        MediaInfo other;
        other.mediaPath = _bstr_t((u"file:///" + player + u"?source=" + win(dir_ / name)).c_str());
        EXPECT_EQ(ResolveControlFileMedia(other, context_), 1) << name;
        // The resolved path is filled in even when the answer is 1, so a caller must go by the
        // return value, not by whether the path is set.
        EXPECT_EQ(Text(other.resolvedMediaPath), win(dir_ / name));
    }
}

TEST_F(MediaSourceResolutionTest, ManagedAssetsTakeTheTaggedFileAndTheProductsPlayer) {
    touch(dir_ / "tagged.flv");
    touch(dir_ / "tagged.txt");
    MediaInfo media;
    // With manageAssets set to TRUE, the tag overrides the URL's source and the product's player
    // overrides the URL's player. The test creates neither of the files the URL names.
    media.mediaPath = u"file:///C:/elsewhere/VideoPlayer.swf?source=x.flv";
    media.manageAssets = u"TRUE";
    context_.flvFilePathTag = _bstr_t(win(dir_ / "tagged.flv").c_str());
    ASSERT_EQ(ResolveControlFileMedia(media, context_), 0);
    EXPECT_EQ(Text(media.resolvedMediaPath), win(dir_ / "tagged.flv"));
    EXPECT_EQ(Text(media.playerPath), Text(context_.skinsFolder) + u"Players\\VideoPlayer.swf");

    // A tag that names a file of another kind embeds nothing.
    MediaInfo other;
    other.mediaPath = media.mediaPath;
    other.manageAssets = u"TRUE";
    context_.flvFilePathTag = _bstr_t(win(dir_ / "tagged.txt").c_str());
    EXPECT_EQ(ResolveControlFileMedia(other, context_), 1);
}

// The name is what follows the last slash or backslash; if that is empty, a dot name or has a
// colon, the result is empty. So C:\x\a.flv yields a.flv, the drive being cut off with the
// folders, while C:a.flv keeps its colon and yields nothing.
TEST_F(MediaSourceResolutionTest, SafeAssetNames) {
    struct Case {
        const char16_t* part;
        const char16_t* name;
    } cases[] = {{u"a.flv", u"a.flv"},
                 {u"C:\\x\\a.flv", u"a.flv"},
                 {u"x/y/a.flv", u"a.flv"},
                 {u"..", u""},
                 {u".", u""},
                 {u"dir\\", u""},
                 {u"C:a.flv", u""},
                 {u"", u""}};
    for (const Case& c : cases) EXPECT_EQ(Text(SafeAssetName(_bstr_t(c.part))), std::u16string(c.name));
}

}  // namespace
