/*
 * Sorts a media file into a kind by the last four characters of its name or, failing that, by an
 * MP4 check on its path, and picks the player size for the SWF and MP3 kinds. SetMediaFiles has to
 * come before DetectMediaKind, which works on the stored path and name. An SWF movie's size is
 * unpacked bit by bit from the frame rectangle in its header, with a fixed size when that gives
 * nothing. The object counts its own references and owns its poster bitmap.
 */
#include "media/transcoder_options_info.h"

#include <cstdio>

#include "media/mp4_file_input.h"
#include "win/text.h"

namespace {

// ext has to be four characters long, dot included. A name of four characters or fewer is compared
// whole.
bool EndsWithNoCase(const std::u16string& name, const char16_t* ext) {
    std::u16string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
    return _wcsicmp(tail.c_str(), ext) == 0;
}

}  // namespace

STDMETHODIMP CTranscoderOptionsInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid != uuid_of<ITranscoderOptionsInfo>() && riid != IID_IUnknown) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<ITranscoderOptionsInfo*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CTranscoderOptionsInfo::Release() {
    // The count is kept in a local because refCount_ is gone after the delete.
    ULONG left = --refCount_;
    if (left == 0) delete this;
    return left;
}

CTranscoderOptionsInfo::~CTranscoderOptionsInfo() {
    if (posterBitmap_) DeleteObject(posterBitmap_);
}

int CTranscoderOptionsInfo::DetectMediaKind() {
    mediaKind_ = kKindUnknown;
    if (EndsWithNoCase(mediaName_, u".swf")) {
        int height = 0, width = 0, spare = 0;
        bool read = ReadSwfFrameSize(_bstr_t(mediaPath_.c_str()), &height, &width, &spare) == 0;
        // A height of 0 counts as unread, so a header cut off before the rectangle also ends in
        // 340 x 240.
        playerHeight_ = read && height != 0 ? height : 240;
        playerWidth_ = read && height != 0 ? width : 340;
        duration_ = 0;
        hasVideo_ = 1;
        mediaKind_ = kKindSwfOrMp3;
    } else if (EndsWithNoCase(mediaName_, u".mp3")) {
        playerHeight_ = 49;
        playerWidth_ = 442;
        duration_ = 0;
        hasVideo_ = 0;
        mediaKind_ = kKindSwfOrMp3;
    } else if (IsH264Mp4File(mediaPath_.c_str())) {
        // Player size and duration keep their earlier values for this kind.
        hasVideo_ = 1;
        mediaKind_ = kKindH264Mp4;
    }
    return mediaKind_;
}

int CTranscoderOptionsInfo::SetMediaFiles(const WCHAR* path, const WCHAR* name) {
    mediaPath_ = path ? path : u"";
    mediaName_ = name ? name : u"";
    return 1;
}

int CTranscoderOptionsInfo::SetSkinName(const WCHAR* name) {
    skinName_ = name ? name : u"";
    return 1;
}

int CTranscoderOptionsInfo::SetPosterBitmap(HBITMAP bitmap) {
    // The object takes the bitmap over; setting the handle it already holds must not delete it.
    if (bitmap != posterBitmap_) {
        if (posterBitmap_) DeleteObject(posterBitmap_);
        posterBitmap_ = bitmap;
    }
    return 1;
}

void CTranscoderOptionsInfo::SetPlayerSize(int width, int height, int extra) {
    playerWidth_ = width;
    playerHeight_ = height;
    sizeExtra_ = extra;
}

int32_t ReadSwfBits(const unsigned char* bytes, int firstBit, int count) {
    if (count <= 0) return 0;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        int bit = firstBit + i;
        // Five bits 11110 make 30; the sign bit is set, so the upper bits are filled with ones and
        // the result is -2.
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    // The first bit read is the sign.
    if (count < 32 && (value & (1u << (count - 1)))) value |= ~((1u << count) - 1);
    return static_cast<int32_t>(value);
}

int ReadSwfFrameSize(const _bstr_t& path, int* height, int* width, int* spare) {
    *height = *width = *spare = 0;
    const char16_t* name = static_cast<const char16_t*>(path);
    FILE* file = name ? _wfopen(name, u"rb") : nullptr;
    if (!file) return 1;
    // The 8-byte header start and the longest frame rectangle (5 + 4 x 31 bits).
    unsigned char bytes[25] = {};
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    (void)got;  // a shorter file leaves zeros
    if (bytes[1] != 'W' || bytes[2] != 'S' || (bytes[0] != 'F' && bytes[0] != 'C')) return 2;
    if (bytes[0] == 'C') return 5;
    const unsigned char* rect = bytes + 8;
    // The top five bits give the length of the four numbers that follow: with n = 15 they start at
    // bits 5, 20, 35 and 50.
    int n = rect[0] >> 3;
    int xmin = ReadSwfBits(rect, 5, n), xmax = ReadSwfBits(rect, 5 + n, n);
    int ymin = ReadSwfBits(rect, 5 + 2 * n, n), ymax = ReadSwfBits(rect, 5 + 3 * n, n);
    // Twips; each value divided with truncation toward zero.
    *width = xmax / 20 - xmin / 20;
    *height = ymax / 20 - ymin / 20;
    return 0;
}
