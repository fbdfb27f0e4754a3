// The pieces of a shape's media collection that need no shape: the product
// setting that switches media on, the PowerPoint and player-control getters,
// and the folder of PowerPoint's built-in sounds. The shape's own operation
// (CShape::CollectMediaInfo) puts them together.
#pragma once

#include <comdef.h>

#include <cstdint>

#include "powerpoint/om/msppt.h"

class CScribex;

// The product setting read by dispatch id 98 on the conversion-settings
// object; media is collected and written only when it answers this.
inline constexpr int32_t kCollectMediaSetting = 2;
// Raises E_POINTER without a settings object, the call's error otherwise.
int32_t ReadMediaCollectionSetting(IDispatch* settings);

// ProgID prefixes of the player controls, compared without regard to case.
bool IsVividwaveProgId(const _bstr_t& progId);
bool IsMediaPlayerProgId(const _bstr_t& progId);

// Typed getters: each raises the COM error of a failed call.
_bstr_t GetSoundEffectName(PowerPoint::SoundEffect* effect);
_bstr_t GetOleProgID(PowerPoint::OLEFormat* format);
_bstr_t GetLinkSourceFullName(PowerPoint::LinkFormat* format);
_bstr_t GetApplicationPath(PowerPoint::_Application* application);
_bstr_t GetShapeTag(PowerPoint::Tags* tags, const _bstr_t& name);

// Late-bound reads of the player control; each releases the reference it is
// given and answers empty when the call fails or the value is no string.
_bstr_t GetControlMovie(IDispatch* control);
_bstr_t GetControlRemote(IDispatch* control);
// A leading "file://" (any case) is removed.
_bstr_t GetControlFileName(IDispatch* control);

// With a == 0 and b != 0 one trailing backslash is cut (answer 1); the path
// stays otherwise (answer 0). length 0 means the path's own length.
int StripTrailingBackslash(char16_t* path, size_t length, int a, int b);

// A sound of the sounds folder is named by the presentation, which anyone
// may have written: only a plain file name (no separator, drive or "..")
// stays inside the folder.
bool IsPlainSoundName(const _bstr_t& name);

// The folder of PowerPoint's built-in sounds for the given major version:
// under the Windows folder for PowerPoint 9, else the application's
// "\Media". Empty when the Windows folder does not fit MAX_PATH.
_bstr_t GetSoundsFolder(int pptMajorVersion, PowerPoint::_Application* application);
