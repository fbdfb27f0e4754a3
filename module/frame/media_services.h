// What the frame calls of the multimedia content: the media-insertion
// object behind the media export.
#pragma once

#include <comdef.h>

class CMediaInserter {
public:
    CMediaInserter();
    ~CMediaInserter();
    CMediaInserter(const CMediaInserter&) = delete;
    CMediaInserter& operator=(const CMediaInserter&) = delete;

    // Lets the user choose a video or sound file, shows the product's
    // video-settings dialog and inserts the media as a player on the active
    // slide; every failure ends quietly.
    void InsertMedia(IUnknown* application);

private:
    IUnknown* transcoderOptions_ = nullptr;
};
