// OLE controls: picture creation and the control error codes.
#pragma once

#include "ocidl.h"
#include "ole2.h"

// Supplies what a caller needs to wrap a GDI object as a picture. The caller sets picType to a
// PICTYPE value, fills the matching union member of PICTDESC and passes it to
// OleCreatePictureIndirect with the interface wanted.
#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4

#define DISPID_PICT_HANDLE 0
#define DISPID_PICT_HPAL 2
#define DISPID_PICT_TYPE 3
#define DISPID_PICT_WIDTH 4
#define DISPID_PICT_HEIGHT 5
#define DISPID_PICT_RENDER 6

#define SELFREG_E_CLASS _HRESULT_TYPEDEF_(0x80040201L)
#define SELFREG_E_TYPELIB _HRESULT_TYPEDEF_(0x80040200L)
// In the CTL_E codes the low word is the error number: 0x17C is 380.
#define CTL_E_INVALIDPROPERTYVALUE _HRESULT_TYPEDEF_(0x800A017CL)
#define CTL_E_SETNOTSUPPORTED _HRESULT_TYPEDEF_(0x800A017FL)
#define CTL_E_GETNOTSUPPORTED _HRESULT_TYPEDEF_(0x800A018AL)
#define CTL_E_INVALIDPICTURE _HRESULT_TYPEDEF_(0x800A01E1L)

// picType says which union member is valid, and cbSizeofstruct holds the structure's size in
// bytes.
typedef struct tagPICTDESC {
    UINT cbSizeofstruct;
    UINT picType;
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
        struct {
            HMETAFILE hmeta;
            int xExt;
            int yExt;
        } wmf;
        struct {
            HICON hicon;
        } icon;
        struct {
            HENHMETAFILE hemf;
        } emf;
    };
} PICTDESC, *LPPICTDESC;

extern "C" {
// fOwn: the picture deletes its GDI object when the last reference goes.
HRESULT WINAPI OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj);
}
