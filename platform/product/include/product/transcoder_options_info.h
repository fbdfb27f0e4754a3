// ITranscoderOptionsInfo: the object through which the product's
// video-settings dialog and the media inserter exchange the media file, the
// skin, the poster and the player size. The inserter implements it; the
// dialog only calls it, in this vtable order.
#pragma once

#include <string>

#include "unknwn.h"
#include "wingdi.h"

struct ITranscoderOptionsInfo : IUnknown {
    virtual int DetectMediaKind() = 0;
    virtual int SetMediaFiles(const WCHAR* path, const WCHAR* name) = 0;
    virtual int SetSkinName(const WCHAR* name) = 0;
    virtual int SetPosterBitmap(HBITMAP bitmap) = 0;
    virtual std::u16string GetMediaPath() = 0;
    virtual std::u16string GetMediaName() = 0;
    virtual std::u16string GetSkinName() = 0;
    virtual HBITMAP GetPosterBitmap() = 0;
    virtual int GetHasVideo() = 0;
    virtual int GetOptionWord() = 0;
    virtual void SetText(const WCHAR* text) = 0;
    virtual BSTR GetText() = 0;
    virtual void SetPlayerSize(int width, int height, int extra) = 0;
    virtual int GetPlayerHeight() = 0;
    virtual int GetPlayerWidth() = 0;
    virtual int GetSlideHeightPx() = 0;
    virtual int GetSlideWidthPx() = 0;
    virtual int GetDuration() = 0;
    virtual void SetMediaKind(int kind) = 0;
    virtual int GetMediaKind() = 0;
    virtual ~ITranscoderOptionsInfo() = default;
};

WIN_DECLARE_UUID(ITranscoderOptionsInfo, "2306D712-66FB-40AA-9A10-7F9C3769E2C8");
