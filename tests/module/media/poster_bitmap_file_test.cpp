// The poster frame as a BMP file: header sizes and offsets follow the
// bitmap's colour depth, palette included, and a file that cannot be
// created is a failure.
#include "media/poster_bitmap_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/files.h"

namespace {

TEST(PosterBitmapFile, HeadersFollowTheColourDepth) {
    struct Case {
        int width, height, bits;
        DWORD colours, image;
    } cases[] = {
        {4, 3, 24, 0, 36},  // rows of 12 bytes
        {5, 2, 32, 0, 40},
        {3, 2, 8, 256, 8},  // rows padded to 4 bytes, a 256-entry palette
    };
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("poster_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        HBITMAP bitmap = CreateBitmap(c.width, c.height, 1, UINT(c.bits), nullptr);
        ASSERT_NE(bitmap, nullptr);
        std::filesystem::path file = folder / ("poster" + std::to_string(c.bits) + ".bmp");
        ASSERT_EQ(SaveBitmapToFile(win::to_windows_path(file.string()).c_str(), bitmap), 0) << c.bits;
        DeleteObject(bitmap);
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
        BITMAPFILEHEADER fh;
        BITMAPINFOHEADER ih;
        std::memcpy(&fh, bytes.data(), sizeof fh);
        std::memcpy(&ih, bytes.data() + sizeof fh, sizeof ih);
        DWORD offset = 14 + 40 + 4 * c.colours;
        // The file header is packed: its fields are read by value.
        const WORD type = fh.bfType;
        const DWORD offBits = fh.bfOffBits, size = fh.bfSize;
        EXPECT_EQ(type, 0x4D42);
        EXPECT_EQ(offBits, offset) << c.bits;
        EXPECT_EQ(size, offset + c.image) << c.bits;
        EXPECT_EQ(bytes.size(), size_t(offset + c.image)) << c.bits;
        EXPECT_EQ(ih.biSizeImage, c.image) << c.bits;
        EXPECT_EQ(ih.biClrUsed, c.colours) << c.bits;
        EXPECT_EQ(ih.biWidth, c.width);
        EXPECT_EQ(ih.biHeight, c.height);
    }
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 24, nullptr);
    EXPECT_EQ(SaveBitmapToFile(win::to_windows_path((folder / "no/such/folder/p.bmp").string()).c_str(), bitmap), -1);
    EXPECT_EQ(SaveBitmapToFile(u"Z:\\tmp\\x.bmp", nullptr), -1);
    DeleteObject(bitmap);
    std::filesystem::remove_all(folder);
}

}  // namespace
