// Editing the selected picture in the product's companion image editor:
// the picture goes to a PNG file in a folder of the editor's, the editor
// (Lumora.exe) edits it and posts a registered message to PowerPoint's
// frame window, and the module puts the edited picture in the old one's
// place, size and stacking position. Everything runs on PowerPoint's
// thread: the exports and the frame window's procedure.
#pragma once

#include <string>

#include <windows.h>

#include "powerpoint/om/msppt.h"

// Starts an edit of the one selected picture; every failure is told to
// the user and ends the edit.
void StartEditImageInBrisko(PowerPoint::_Application* application, int actionId);
// An edit is flagged and the editor's process still runs.
bool IsBriskoEditRunning();
// Stops watching the edit and clears its state.
void EndEditImageSession();
void RemoveEditImageSubclass();

LRESULT CALLBACK FrameWindowSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);

// The editor's folder under the temporary folder, without a trailing
// backslash; made when it is missing.
std::u16string GetEditImageTempFolder();
// The folder's "ExtractedImage.png" (the picture) and "ReplaceImage.png"
// (the editor's result).
std::u16string EditImageExtractedPath();
std::u16string EditImageReplacementPath();
// Lumora.exe of the product's install folder; empty when not installed.
std::u16string GetLumoraExePath();
// The command line the editor is started with.
std::u16string EditorParameters(int actionId, const std::u16string& picture);
// Moves the shape one step at a time from its stacking position to the
// target; false when a step fails.
bool RestoreZOrder(PowerPoint::Shape* shape, long target);
// The undo text of the action: 0 edit with Brisko, 1 edit, 2 remove the
// background, 3 crop; empty for any other.
std::u16string GetEditActionText(int actionId);
// The registered message the editor posts.
UINT EditImageMessage();
