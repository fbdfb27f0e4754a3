// PDF dates and text strings.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include "pdf/pdf_text.h"

namespace {

// Checks the conversions between dates, text and their PDF forms against fixed tables. Three tests
// cover dates: writing one with its zone, cutting it to a small buffer, and turning PDF dates into
// XMP dates. The last checks the bytes, length and terminator of converted text; the tests share
// no state.
TEST(PdfDate, ZoneFromTheHalfHourOffset) {
    struct Case {
        // Counts half hours: -11 is 5 hours 30 minutes behind, written -05'30'. Zero gives Z, and
        // -48, a full day, gives no zone.
        int16_t offset;
        const char* text;
    } cases[] = {
        {0, "D:20240305140709Z"},         {4, "D:20240305140709+02'00'"}, {-11, "D:20240305140709-05'30'"},
        {-47, "D:20240305140709-23'30'"}, {-48, "D:20240305140709"},      {27, "D:20240305140709+13'30'"},
    };
    for (const Case& c : cases) {
        LSDateTime d{2024, 3, 5, 14, 7, 9, 0, 0, c.offset};
        char buffer[28];
        FormatPdfDate(&d, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.offset;
    }
}

TEST(PdfDate, ASmallBufferIsTruncatedAndTerminated) {
    LSDateTime d{2024, 3, 5, 14, 7, 9, 0, 0, 4};
    char buffer[8];
    // The fill makes a missing terminator show; eight bytes leave room for seven characters.
    std::memset(buffer, 'x', sizeof buffer);
    FormatPdfDate(&d, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "D:20240");
}

TEST(PdfDate, AsXmpDate) {
    struct Case {
        const char* pdf;
        const char* xmp;
    } cases[] = {
        {"D:20261229073324Z", "2026-12-29T07:33:24Z"},
        {"D:20240305140709+02'00'", "2024-03-05T14:07:09+02:00"},
        {"D:20240305140709-05'30", "2024-03-05T14:07:09-05:30"},
        {"D:20240305140709", "2024-03-05T14:07:09"},
        {"D:202403051407", "2024-03-05T14:07"},
        // XMP has no time of hours alone: the day stands.
        {"D:2024030514", "2024-03-05"},
        {"D:2024", "2024"},
        {"20240305", "2024-03-05"},
        {"D:20240305140709+02", "2024-03-05T14:07:09+02:00"},
        {"", ""},
        {"D:24", ""},
        {"yesterday", ""},
    };
    // Malformed input is expected to give an empty string.
    for (const Case& c : cases) EXPECT_EQ(PdfDateToXmpDate(c.pdf), c.xmp) << c.pdf;
}

TEST(PdfTextString, Utf16BigEndianWithMark) {
    struct Case {
        const char16_t* text;
        std::string bytes;
    } cases[] = {
        {u"", std::string("\xFE\xFF", 2)},
        {u"Ab", std::string("\xFE\xFF\0A\0b", 6)},
        {u"\u00e9\U0001F600", std::string("\xFE\xFF\x00\xE9\xD8\x3D\xDE\x00", 8)},
    };
    for (const Case& c : cases) {
        // The length counts the two mark bytes but not the two closing zeros: "Ab" gives 6.
        int64_t n = -1;
        char* out = BstrToPdfText(_bstr_t(c.text), &n);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out, size_t(n)), c.bytes);
        EXPECT_EQ(out[n], 0);
        EXPECT_EQ(out[n + 1], 0);
        std::free(out);
    }
}

}  // namespace
