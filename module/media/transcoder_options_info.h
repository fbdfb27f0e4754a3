// The options object the product's video-settings dialog and the media
// inserter share: the dialog stores the media file, the skin, the poster
// frame and the player size in it and has it classify the media file; the
// inserter reads the choices back. It also reads an SWF movie's frame size.
#pragma once

#include <comdef.h>

#include <string>

#include "product/transcoder_options_info.h"

class CTranscoderOptionsInfo final : public ITranscoderOptionsInfo {
public:
    // Media kinds this object sets; the dialog may set others.
    static constexpr int kKindUnknown = 3;
    static constexpr int kKindSwfOrMp3 = 4;
    static constexpr int kKindH264Mp4 = 5;

    CTranscoderOptionsInfo() = default;
    CTranscoderOptionsInfo(const CTranscoderOptionsInfo&) = delete;
    CTranscoderOptionsInfo& operator=(const CTranscoderOptionsInfo&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refCount_; }
    STDMETHODIMP_(ULONG) Release() override;

    int DetectMediaKind() override;
    int SetMediaFiles(const WCHAR* path, const WCHAR* name) override;
    int SetSkinName(const WCHAR* name) override;
    int SetPosterBitmap(HBITMAP bitmap) override;
    std::u16string GetMediaPath() override { return mediaPath_; }
    std::u16string GetMediaName() override { return mediaName_; }
    std::u16string GetSkinName() override { return skinName_; }
    HBITMAP GetPosterBitmap() override { return posterBitmap_; }
    int GetHasVideo() override { return hasVideo_; }
    int GetOptionWord() override { return optionWord_; }
    void SetText(const WCHAR* text) override { text_ = text; }
    BSTR GetText() override { return text_.GetBSTR(); }
    void SetPlayerSize(int width, int height, int extra) override;
    int GetPlayerHeight() override { return playerHeight_; }
    int GetPlayerWidth() override { return playerWidth_; }
    int GetSlideHeightPx() override { return slideHeight; }
    int GetSlideWidthPx() override { return slideWidth; }
    int GetDuration() override { return duration_; }
    void SetMediaKind(int kind) override { mediaKind_ = kind; }
    int GetMediaKind() override { return mediaKind_; }
    ~CTranscoderOptionsInfo() override;

    // Written by the inserter after construction, in pixels.
    int slideWidth = 500;
    int slideHeight = 400;

private:
    ULONG refCount_ = 1;
    int playerHeight_ = 240;
    int playerWidth_ = 320;
    int optionWord_ = 0x40003;
    _bstr_t text_;
    int mediaKind_ = kKindUnknown;
    int duration_ = 0;
    int hasVideo_ = 1;
    HBITMAP posterBitmap_ = nullptr;
    std::u16string skinName_;
    std::u16string mediaPath_;
    std::u16string mediaName_;
    int sizeExtra_ = 0;
};

// The frame size of an SWF movie from its header, in pixels: 0 read, 1 the
// file cannot be opened, 2 not an SWF file, 5 a compressed SWF (its frame
// size is not read). `spare` is always 0.
int ReadSwfFrameSize(const _bstr_t& path, int* height, int* width, int* spare);

// `count` bits from bit `firstBit` on (each byte from its most significant
// bit) as a two's-complement number; 0 for a count of 0 or less.
int32_t ReadSwfBits(const unsigned char* bytes, int firstBit, int count);
