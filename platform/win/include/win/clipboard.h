// The clipboard. It belongs to this process: PowerPoint's Shape.Copy and the
// module that reads the copy run in one process, and nothing here reaches
// another application's clipboard.
//
// SetClipboardData takes ownership of the data handle (an HGLOBAL, or an
// HBITMAP for CF_BITMAP, an HENHMETAFILE for CF_ENHMETAFILE); EmptyClipboard
// frees it. Formats are synthesised as Windows does: CF_DIB and CF_DIBV5
// from CF_BITMAP and back, CF_TEXT from CF_UNICODETEXT and back (Windows-1252).
#pragma once

#include "win/base.h"
#include "win/errors.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

typedef struct _DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
} DROPFILES, *LPDROPFILES;

extern "C" {
BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
BOOL WINAPI CloseClipboard();
BOOL WINAPI EmptyClipboard();
HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE WINAPI GetClipboardData(UINT uFormat);
UINT WINAPI EnumClipboardFormats(UINT format);
int WINAPI CountClipboardFormats();
BOOL WINAPI IsClipboardFormatAvailable(UINT format);
UINT WINAPI RegisterClipboardFormatW(LPCWSTR lpszFormat);
UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat);
int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount);
HWND WINAPI GetClipboardOwner();
HWND WINAPI GetOpenClipboardWindow();
DWORD WINAPI GetClipboardSequenceNumber();
}
