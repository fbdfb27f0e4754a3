// The small pieces of media collection: ProgID prefixes, the trailing
// backslash and the folder of PowerPoint's sounds.
#include "media/media_collection.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaCollection, PlayerProgIdsByPrefixWithoutCase) {
    EXPECT_TRUE(IsVividwaveProgId(u"vividwave.Vividwave.1"));
    EXPECT_TRUE(IsMediaPlayerProgId(u"MEDIAPLAYER.MediaPlayer.1"));
    // Shorter than the prefix, so a comparison limited to the length of the input would wrongly
    // accept it.
    EXPECT_FALSE(IsVividwaveProgId(u"Vivid"));
    EXPECT_FALSE(IsMediaPlayerProgId(u"WMPlayer.OCX"));
    // An empty _bstr_t converts to a null pointer, which the check must take as no match.
    EXPECT_FALSE(IsVividwaveProgId(_bstr_t()));
}

TEST(MediaCollection, StripTrailingBackslashOnlyWithItsSwitches) {
    struct Case {
        const char16_t* path;
        int a, b;
        int rc;
        const char16_t* after;
    } cases[] = {{u"C:\\WINDOWS\\", 0, 1, 1, u"C:\\WINDOWS"},
                 {u"C:\\WINDOWS", 0, 1, 0, u"C:\\WINDOWS"},
                 {u"C:\\WINDOWS\\", 1, 1, 0, u"C:\\WINDOWS\\"},
                 {u"C:\\WINDOWS\\", 0, 0, 0, u"C:\\WINDOWS\\"}};
    for (const Case& c : cases) {
        // The function edits the buffer in place, so each row works on its own copy. Comparing
        // through c_str() stops at the new terminator, because the string object keeps its old
        // length.
        std::u16string path = c.path;
        EXPECT_EQ(StripTrailingBackslash(path.data(), 0, c.a, c.b), c.rc);
        EXPECT_EQ(std::u16string(path.c_str()), std::u16string(c.after));
    }
}

TEST(MediaCollection, SoundsFolderOfOlderPowerPoint) {
    _bstr_t folder = GetSoundsFolder(9, nullptr);
    std::u16string text = static_cast<const char16_t*>(folder) ? static_cast<const char16_t*>(folder) : u"";
    ASSERT_TRUE(text.ends_with(u"\\Media\\Microsoft Office 2000"));
    EXPECT_EQ(text.find(u"\\\\"), std::u16string::npos);
    // Version 9 gets by with a null second argument, while version 16 with the same null must
    // throw.
    EXPECT_THROW(GetSoundsFolder(16, nullptr), _com_error);
}

}  // namespace
