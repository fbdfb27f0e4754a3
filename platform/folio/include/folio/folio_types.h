// Value types shared by every function table of the PDF library.
//
// Geometry is 16.16 fixed point (0x10000 is 1.0). A rectangle is
// {left, top, right, bottom} with top above bottom in page space; a matrix is
// {a, b, c, d, h, v}, mapping (x, y) to (a x + c y + h, b x + d y + v) as
// ISO 32000 8.3.3 does. Names are atoms. Documents, pages, page-content
// objects, files and text objects are opaque handles released by whoever
// acquired them; Cos objects are small values owned by their Cos document.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t Fixed;
#define FOLIO_FIXED_ONE ((Fixed)0x10000)
#define FOLIO_FIXED_EMPTY ((Fixed)0x80000000)
#define FOLIO_FIXED_MAX ((Fixed)0x7FFFFFFF)
#define FOLIO_FIXED_MIN ((Fixed)0x80000000)

struct FixedPoint {
    Fixed x, y;
};
struct FixedRect {
    Fixed left, top, right, bottom;
};
struct FixedMatrix {
    Fixed a, b, c, d, h, v;
};
static_assert(sizeof(FixedRect) == 16 && sizeof(FixedMatrix) == 24);

// Atoms name strings for the life of the process. 0 is no atom.
typedef uint32_t FolioAtom;
#define FOLIO_NULL_ATOM ((FolioAtom)0)

// A library error code (folio_errors.h).
typedef int32_t FolioError;

// Insertion positions: after the last element, before the first, after the
// last annotation of a page.
#define FOLIO_AFTER_LAST ((int32_t)0x7FFFFFFE)
#define FOLIO_BEFORE_FIRST ((int32_t)-1)
#define FOLIO_AFTER_LAST_ANNOT ((int32_t)-2)

// A Cos object: an object slot of a Cos document. {0, 0} is the null object.
// Two 32-bit words with 4-byte alignment, so records that embed it keep the
// sizes the callers count with.
struct CosObj {
    uint32_t slot;
    uint32_t doc;
};
static_assert(sizeof(CosObj) == 8 && alignof(CosObj) == 4);

typedef int32_t CosType;
inline constexpr CosType kCosNull = 0;
inline constexpr CosType kCosInteger = 1;
inline constexpr CosType kCosFixed = 2;
inline constexpr CosType kCosBoolean = 3;
inline constexpr CosType kCosName = 4;
inline constexpr CosType kCosString = 5;
inline constexpr CosType kCosDict = 6;
inline constexpr CosType kCosArray = 7;
inline constexpr CosType kCosStream = 8;

typedef struct CosDocRec* CosDoc;
typedef struct PDDocRec* PDDoc;
typedef struct PDPageRec* PDPage;

// Document-level objects that are Cos objects underneath.
struct PDAnnot {
    CosObj cos;
};
struct PDBookmark {
    CosObj cos;
};
struct PDAction {
    CosObj cos;
};
struct PDViewDest {
    CosObj cos;
};
struct PDOCG {
    CosObj cos;
};
struct PDFont {
    CosObj cos;
};
// A filespec: a string or a /Filespec dictionary (ISO 32000 7.11);
// the null object when none could be made.
struct PDFileSpec {
    CosObj cos;
};
typedef CosObj PDSElement;
typedef CosObj PDSTreeRoot;
typedef CosObj PDSRoleMap;
typedef CosObj PDSAttrObj;

// Page content (PDFEditRead/PDFEditWrite). Every kind is a PDEObject; the
// kind is told by PDEObjectGetType.
typedef struct PDEObjectRec* PDEObject;
typedef PDEObject PDEElement;
typedef PDEObject PDEContent;
typedef PDEObject PDEText;
typedef PDEObject PDEPath;
typedef PDEObject PDEImage;
typedef PDEObject PDEForm;
typedef PDEObject PDEContainer;
typedef PDEObject PDEClip;
typedef PDEObject PDEExtGState;
typedef PDEObject PDEColorSpace;
typedef PDEObject PDEFont;
typedef PDEObject PDEPattern;

#define kPDEContent 0
#define kPDEText 1
#define kPDEPath 2
#define kPDEImage 3
#define kPDEForm 4
#define kPDEColorSpace 5
#define kPDEXObject 6
#define kPDEClip 7
#define kPDEFont 8
#define kPDEPlace 9
#define kPDEExtGState 10
#define kPDEShading 11
#define kPDEContainer 12
#define kPDEPattern 14

// Path segment operators and paint operations.
#define kPDEMoveTo 0
#define kPDELineTo 1
#define kPDECurveTo 2
#define kPDECurveToV 3
#define kPDECurveToY 4
#define kPDERect 5
#define kPDEClosePath 6
#define kPDEStroke 1
#define kPDEFill 2
#define kPDEEoFill 4

// Run selection of text operations: with it the index counts runs, without
// it one character.
#define kPDETextRun 0x1
#define kPDETextChar 0x0

// Support objects (LumoSupport, LSExtra, LumoColorHFT, PDSysFont).
typedef struct LSFileSysRec* LSFileSys;
typedef struct LSPathNameRec* LSPathName;
typedef struct LSFileRec* LSFile;
typedef struct LSStmRec* LSStm;
typedef struct LSTextRec* LSText;
typedef struct LCProfileRec* LCProfile;
typedef struct PDSysFontRec* PDSysFont;

// File open modes (bits).
#define LSFileModeRead 0x01
#define LSFileModeWrite 0x02
#define LSFileModeCreate 0x04

typedef bool (*PDAuthProc)(PDDoc doc);
typedef bool (*CosDictEnumProc)(CosObj key, CosObj value, void* clientData);

// Text encodings of LSTextFromBytes, and Unicode formats of
// LSTextGetUnicodeCopy / LSTextFromUnicode.
#define LSEncodingHost 0    // the host's ANSI code page (Windows-1252)
#define LSEncodingPDFDoc 1  // PDFDocEncoding, ISO 32000 D.2
#define LSEncodingUTF8 2
#define LSEncodingUTF16BE 3   // with or without the FE FF mark
#define LSUnicodeUTF16BE 0    // FE FF mark, big-endian units, two zero bytes
#define LSUnicodeUTF16Host 1  // host-endian units, zero-terminated (a WCHAR string)
#define LSUnicodeUTF8 2       // zero-terminated
