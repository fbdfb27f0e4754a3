// PDF dates and text strings.
#include <cstdlib>
#include <cstring>
#include <string>

#include "pdf/pdf_text.h"
#include <gtest/gtest.h>

namespace {

TEST(PdfDate, ZoneFromTheHalfHourOffset) {
    struct Case {
        int16_t offset;
        const char* text;
    } cases[] = {
        {0, "D:20240305140709Z"},          {4, "D:20240305140709+02'00'"}, {-11, "D:20240305140709-05'30'"},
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
    std::memset(buffer, 'x', sizeof buffer);
    FormatPdfDate(&d, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "D:20240");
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
