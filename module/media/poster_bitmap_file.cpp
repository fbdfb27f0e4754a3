/*
 * Saves a GDI bitmap as a BMP file. SaveBitmapToFile has CreateBitmapInfo build the header with
 * room for a palette, then passes that buffer to WriteBitmapFile, which fetches the pixels and
 * writes everything out. The buffer's biSizeImage and biClrUsed set the sizes and offsets in the
 * file, so they must be filled in first.
 */
#include "media/poster_bitmap_file.h"

#include <cstring>

namespace {

// Rounds up to the next listed depth: 5 becomes 8, and anything above 24 becomes 32.
WORD RoundColourBits(int bits) {
    for (int allowed : {1, 4, 8, 16, 24})
        if (bits <= allowed) return WORD(allowed);
    return 32;
}

}  // namespace

std::vector<unsigned char> CreateBitmapInfo(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return {};
    WORD bits = RoundColourBits(bm.bmPlanes * bm.bmBitsPixel);
    DWORD colours = bits < 24 ? DWORD(1) << bits : 0;
    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD), 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = bm.bmWidth;
    header->biHeight = bm.bmHeight;
    header->biPlanes = bm.bmPlanes;
    header->biBitCount = bm.bmBitsPixel;
    header->biCompression = BI_RGB;
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, rounded to 128, or
    // 16 bytes a row.
    header->biSizeImage = DWORD(((bm.bmWidth * bits + 31) & ~31) / 8 * bm.bmHeight);
    header->biClrUsed = colours;
    return info;
}

int WriteBitmapFile(const WCHAR* path, std::vector<unsigned char>& info, HBITMAP bitmap, HDC dc) {
    if (info.size() < sizeof(BITMAPINFOHEADER)) return -1;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    std::vector<unsigned char> pixels(header->biSizeImage);
    // GetDIBits also fills the colour table behind the header, so it has to run before info is
    // written.
    if (!GetDIBits(dc, bitmap, 0, UINT(header->biHeight), pixels.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                   DIB_RGB_COLORS))
        return -1;
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    DWORD palette = header->biClrUsed * sizeof(RGBQUAD);
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfOffBits = DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + palette);
    fileHeader.bfSize = fileHeader.bfOffBits + header->biSizeImage;
    DWORD written = 0;
    bool ok = WriteFile(file, &fileHeader, sizeof fileHeader, &written, nullptr) &&
              WriteFile(file, info.data(), DWORD(sizeof(BITMAPINFOHEADER) + palette), &written, nullptr) &&
              WriteFile(file, pixels.data(), DWORD(pixels.size()), &written, nullptr);
    CloseHandle(file);
    return ok ? 0 : -1;
}

// Returns 0 on success and -1 on any failure; the memory DC is released in both cases.
int SaveBitmapToFile(const WCHAR* path, HBITMAP bitmap) {
    std::vector<unsigned char> info = CreateBitmapInfo(bitmap);
    if (info.empty()) return -1;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return -1;
    int rc = WriteBitmapFile(path, info, bitmap, dc);
    DeleteDC(dc);
    return rc;
}
