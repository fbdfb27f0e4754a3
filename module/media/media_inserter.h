// Inserting a video or a sound into the current slide as the product's
// player control: the product's video-settings dialog chooses the file, the
// skin, the poster and the size through the options object; the player, the
// skin and the media are copied into the presentation's companion folder
//
//   <folder>\<name>[_pptx]\Assets\  VideoPlayer.swf | AudioPlayer.swf, skin, media
//
// and the control's movie URL names them relative to the presentation
// ("VideoPlayer.swf?source=clip.mp4&skin=.\deck_pptx\Assets\Skin.swf"),
// so that a later conversion finds them again. One inserter per export call.
#pragma once

#include <comdef.h>
#include <windows.h>

#include <string>
#include <vector>

#include "powerpoint/om/msppt.h"

class CTranscoderOptionsInfo;

class CMediaInserter {
public:
    CMediaInserter();
    ~CMediaInserter();
    CMediaInserter(const CMediaInserter&) = delete;
    CMediaInserter& operator=(const CMediaInserter&) = delete;

    // The whole flow; every failure ends it after its message.
    void InsertMedia(IUnknown* application);

    // Product string ids of the inserter's messages.
    static constexpr int kMsgCannotInsert = 1065;
    static constexpr int kMsgNotSaved = 3039;
    static constexpr int kMsgStillNotSaved = 3224;
    static constexpr int kMsgCaption = 3361;
    static constexpr int kMsgPlayerMissing = 33006;
    static constexpr int kMsgFolderFailed = 33008;
    static constexpr int kMsgControlBlocked = 33051;
    static constexpr int kMsgNoControl = 33101;

private:
    HRESULT SetUp();
    HRESULT CreateProductObjects();
    HRESULT GetActiveObjects();
    HRESULT EnsurePresentationSaved();
    HRESULT CheckPlayerControl();
    HRESULT CheckTargetSlide();
    HRESULT CheckViewType();
    HRESULT GetTargetShapes();
    HRESULT RunVideoSettingsDialog();
    HRESULT CreateTranscoderOptions();
    HRESULT ShowVideoSettingsDialog();
    HRESULT ReadDialogResults();
    HRESULT PrepareAssets();
    HRESULT ChoosePlayer();
    void SavePosterBitmap();
    HRESULT CopyPlayerAssets();
    HRESULT CopyMediaIntoAssets();
    void MakeUniqueMediaName();
    void BuildPlayerUrl();
    HRESULT InsertPlayerControl();
    void LoadControlMovie(long layer, const _bstr_t& url);
    void AddMediaTags();
    void CleanUp();

    int ShowInserterMessage(int textId, int captionId, UINT type, HWND owner = nullptr,
                            const std::u16string& argument = {});
    void ReportInsertMediaEvent();
    // Copies into the Assets folder; an existing copy is kept (true).
    bool CopyIntoAssets(const _bstr_t& from, const _bstr_t& to, bool overwrite);
    bool IsSwfMedia() const;

    IDispatchPtr applicationInfo_;
    IDispatchPtr product_;
    IDispatchPtr strings_;
    IDispatchPtr videoSettings_;
    IDispatchPtr settings_;
    IDispatchPtr statusDialog_;
    IDispatchPtr playerControl_;
    PowerPoint::_ApplicationPtr application_;
    PowerPoint::_PresentationPtr presentation_;
    PowerPoint::DocumentWindowPtr window_;
    IDispatchPtr targetShapes_;
    PowerPoint::ShapePtr insertedShape_;
    CTranscoderOptionsInfo* options_ = nullptr;
    int foldersCreated_ = 0;
    int mediaKind_ = 0;
    int hasVideo_ = 0;
    _bstr_t skinPath_;
    _bstr_t playerPath_;
    _bstr_t mediaNameInUrl_;
    _bstr_t playerFileName_;
    _bstr_t mediaTargetPath_;
    _bstr_t playerCopyPath_;
    _bstr_t skinCopyPath_;
    _bstr_t posterPath_;
    _bstr_t companionMarker_;
    _bstr_t movieUrl_;
    std::u16string mediaPath_;
    std::u16string mediaName_;
    std::u16string skinName_;
    std::u16string assetsFolder_;
    std::u16string companionFolder_;
    std::u16string mediaExtension_;
    int savedState_ = 0;
    int deleteMediaOnFailure_ = 0;
    int deleteShapeOnFailure_ = 0;
    int dpiX_ = 96;
    int dpiY_ = 96;
    int duration_ = 0;
    int playerHeight_ = 0;
    int playerWidth_ = 0;
    float playerWidthPt_ = 0;
    float playerHeightPt_ = 0;
    HWND appWindow_ = nullptr;
    HBITMAP posterBitmap_ = nullptr;
    // The files this insertion made; a failed insertion removes these and
    // nothing else, so an earlier insertion's copy or a file of the user's
    // is never deleted.
    std::vector<_bstr_t> createdFiles_;
};

// The presentation's folder, empty for one never saved; PowerPoint's version
// text. Both raise the COM error of a failed call.
_bstr_t GetPresentationPath(PowerPoint::_Presentation* presentation);
_bstr_t GetApplicationVersion(PowerPoint::_Application* application);
// The control's VWRemote value; empty when it cannot be read.
_bstr_t GetControlRemoteValue(IDispatch* control);
// PowerPoint's Tags.Add; raises the COM error of a failed call.
void AddShapeTag(PowerPoint::TagsPtr tags, const _bstr_t& name, const _bstr_t& value);
// A plain file name: no folder, drive or stream part, not "." or "..".
bool IsPlainFileName(const std::u16string& name);
