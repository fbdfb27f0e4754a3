// What the media inserter accepts from the video-settings dialog as the
// names of the media and skin files it copies into the Assets folder.
#include "media/media_inserter.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaInserter, OnlyPlainFileNamesBecomeAssets) {
    struct Case {
        const char16_t* name;
        bool plain;
    } cases[] = {
        {u"clip.mp4", true},
        {u"a&b=c+d.mp3", true},
        {u"..", false},
        {u".", false},
        {u"", false},
        {u"..\\..\\evil.swf", false},
        {u"C:evil.swf", false},
        {u"sub/clip.mp4", false},
        {u"\\\\server\\share\\x.swf", false},
        {u"clip.mp4:stream", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << win::to_utf8(c.name);
}

}  // namespace
