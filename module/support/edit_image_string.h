// Texts and boxes of the image-editing feature, which runs outside any
// conversion and so keeps product objects of its own; when the product's
// server cannot be reached it falls back to built-in English texts and a
// plain Win32 box.
#pragma once

#include <string>

#include <comdef.h>
#include <windows.h>

// The text of the id (and, with show, a box of it captioned by string 3003
// over PowerPoint's frame window). Never raises.
_bstr_t& GetEditImageString(_bstr_t& text, int id, bool show);

// The English texts of the ids 33145 to 33150; empty for every other id.
std::u16string GetEditImageFallbackText(int id);

// The first PowerPoint frame window by class, from PowerPoint 2000's on;
// null when there is none.
HWND FindPowerPointFrameWindow();

// Drops the product objects kept between calls, so a test starts as a
// fresh process does.
void ResetEditImageStringsForTesting();
