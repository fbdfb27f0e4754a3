// The media MIME table: sorted for its binary search, every row reachable,
// extensions matched without regard to case and only on the file name.
#include "media/media_mime_table.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(MediaMimeTable, RowsAreSortedAndEveryRowIsFound) {
    for (int i = 0; i + 1 < kMediaMimeRowCount; ++i)
        EXPECT_LT(_wcsicmp(MediaMimeTable[i].extension, MediaMimeTable[i + 1].extension), 0) << i;
    for (int i = 0; i < kMediaMimeRowCount; ++i)
        EXPECT_EQ(FindMediaMimeRow(MediaMimeTable[i].extension, MediaMimeTable, 0, kMediaMimeRowCount - 1), i);
}

TEST(MediaMimeTable, TypesByPath) {
    struct Case {
        const char16_t* path;
        const char16_t* mime;
    } cases[] = {
        {u"C:\\clips\\A.MP4", u"video/mp4"},
        {u"song.mp3", u"audio/mp3"},
        {u"x.aif", u"audio/aiff"},       // row 0
        {u"x.wmv", u"video/x-ms-wmv"},   // row 50
        {u"x.tsi", u"audio/TSP-audio"},  // kept as written
        {u"C:\\clips\\noext", u""},
        {u"C:\\clips.mp4\\noext", u""},  // the dot of a folder
        {u"C:/clips.mp4/noext", u""},
        {u"x.mpeg4", u""},
        {u"x.m4a", u""},
        {u"x.", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        _bstr_t got = GetMediaMimeType(_bstr_t(c.path));
        const char16_t* text = static_cast<const char16_t*>(got);
        EXPECT_EQ(std::u16string(text ? text : u""), std::u16string(c.mime));
    }
}

TEST(MediaMimeTable, OverlongExtensionGivesNoType) {
    std::u16string path = u"a." + std::u16string(300, u'm');
    EXPECT_EQ(GetMediaMimeType(_bstr_t(path.c_str())).length(), 0u);
    EXPECT_FALSE(IsKnownMediaFile(_bstr_t(path.c_str())));
}

}  // namespace
