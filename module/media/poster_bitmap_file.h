// The poster frame the video-settings dialog hands over, written as a BMP
// file for the player control to show before the movie plays.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <vector>

// A zero-filled BITMAPINFO for the bitmap: the 40-byte header (colour bits
// rounded up to 1, 4, 8, 16, 24 or 32; no compression; the image size of
// DWORD-aligned rows) followed by room for its palette. Empty when the
// bitmap cannot be described.
std::vector<unsigned char> CreateBitmapInfo(HBITMAP bitmap);

// The pixels through GetDIBits on `dc`, written after a 14-byte file header
// to a file created anew at `path`: 0, or -1 at the first failing step.
int WriteBitmapFile(const WCHAR* path, std::vector<unsigned char>& info, HBITMAP bitmap, HDC dc);

// CreateBitmapInfo, then WriteBitmapFile on a memory device context
// compatible with the screen.
int SaveBitmapToFile(const WCHAR* path, HBITMAP bitmap);
