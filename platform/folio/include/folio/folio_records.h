// Records shared between the library and its callers. Callers zero-fill a
// record and set its size field before handing it over; the library checks
// the size. Layouts are little-endian and fixed: the static_asserts guard
// the sizes and the offsets callers write by number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "folio/folio_types.h"

// A date and time. gmtOffset counts half hours east of UTC; -48 or less
// means the zone is unknown.
struct LSDateTime {
    int16_t year, month, day, hour, minute, second;
    int16_t millisecond;
    int16_t dayOfWeek;
    int16_t gmtOffset;
};
static_assert(sizeof(LSDateTime) == 18 && offsetof(LSDateTime, gmtOffset) == 16);

// What a file system reports about a file (LSFileSysGetFileTimes).
#define LSFileTimesHasCreation 0x1
#define LSFileTimesHasModified 0x2
struct LSFileTimes {
    uint32_t size;  // 80
    uint32_t flags;
    LSDateTime creation;
    uint16_t pad0;
    LSDateTime modified;
    uint16_t pad1;
    uint64_t fileSize;
    uint32_t attributes;
    uint8_t reserved[20];
};
static_assert(sizeof(LSFileTimes) == 80);

// Text state of a text run (28 bytes).
#define kPDETextStateFontSize 0x8
struct PDETextState {
    uint32_t flags;
    Fixed charSpacing;
    Fixed wordSpacing;
    int32_t renderMode;  // 0 fill, 1 stroke, 2 fill and stroke, ... 7 clip (ISO 32000 9.3.6)
    Fixed fontSize;
    int32_t hScale;  // percent
    Fixed textRise;
};
static_assert(sizeof(PDETextState) == 28);

// A colour: its space and up to eight components (48 bytes).
struct PDEColorValue {
    int32_t count;
    Fixed comps[8];
    uint32_t reserved;
};
struct PDEColorSpec {
    PDEColorSpace space;
    PDEColorValue value;
};
static_assert(sizeof(PDEColorSpec) == 48);

// Graphics state of a page-content element (232 bytes), read and written whole.
struct PDEGraphicState {
    PDEColorSpec fillColor;     // 0
    PDEColorSpec strokeColor;   // 48
    Fixed dashPhase;            // 96
    int32_t dashCount;          // 100
    Fixed dashes[11];           // 104
    Fixed lineWidth;            // 148
    Fixed miterLimit;           // 152
    Fixed flatness;             // 156
    int32_t lineCap;            // 160
    int32_t lineJoin;           // 164
    FolioAtom renderingIntent;  // 168
    uint32_t flags;             // 172
    PDEExtGState extGState;     // 176, or null
    PDEObject softMask;         // 184, or null
    PDEPattern fillPattern;     // 192: with a Pattern fill space, or null
    PDEPattern strokePattern;   // 200: with a Pattern stroke space, or null
    uint8_t reserved[24];       // 208
};
static_assert(sizeof(PDEGraphicState) == 232 && offsetof(PDEGraphicState, lineWidth) == 148 &&
              offsetof(PDEGraphicState, extGState) == 176 && offsetof(PDEGraphicState, fillPattern) == 192);

// Font attributes (108 bytes). fontBBox is in glyph units (1/1000 text space).
struct PDEFontAttrs {
    FolioAtom name;                       // 0
    FolioAtom type;                       // 4: Type1, TrueType, Type0, Type3 ...
    FolioAtom charSet;                    // 8
    FolioAtom encoding;                   // 12
    uint32_t flags;                       // 16: the font descriptor's Flags
    int32_t fontBBox[4];                  // 20: left, top, right, bottom
    int16_t missingWidth;                 // 36
    int16_t stemV, stemH;                 // 38
    int16_t capHeight, xHeight;           // 42
    int16_t ascent, descent;              // 46
    int16_t leading, maxWidth, avgWidth;  // 50
    int16_t italicAngle;                  // 56
    int16_t wMode;                        // 58: 0 horizontal, 1 vertical
    int16_t firstChar, lastChar;          // 60
    uint8_t reserved[44];                 // 64
};
static_assert(sizeof(PDEFontAttrs) == 108 && offsetof(PDEFontAttrs, fontBBox) == 20 &&
              offsetof(PDEFontAttrs, wMode) == 58);

// Attributes of an image made from samples (52 bytes).
struct PDEImageAttrs {
    int32_t flags;  // 1: image, not a mask
    int32_t width;
    int32_t height;
    int32_t bitsPerComponent;
    uint8_t reserved[36];
};
static_assert(sizeof(PDEImageAttrs) == 52);

// Filters of an image or stream: one entry each (ISO 32000 7.4).
struct PDEFilterSpec {
    CosObj encodeParms;
    CosObj decodeParms;
    FolioAtom name;
    uint32_t pad;
};
struct PDEFilterArray {
    int32_t count;
    PDEFilterSpec entries[1];
};
static_assert(sizeof(PDEFilterArray) == 28);

// Drawing a page into memory (120 bytes).
struct PDPageDrawParams {
    uint32_t size;             // 0: 120
    FolioAtom colorSpace;      // 4: DeviceGray, DeviceRGB or DeviceCMYK
    LCProfile profile;         // 8
    int32_t* renderingIntent;  // 16
    int32_t bitsPerComponent;  // 24
    int32_t option1;           // 28
    int32_t option2;           // 32
    int32_t optionDefault;     // 36: smoothing, PDPageDrawGetOptionDefault (0 draws without anti-aliasing)
    uint64_t reserved0;        // 40
    float matrix[6];           // 48
    float deviceRect[4];       // 72
    float pageArea[4];         // 88: left, top, right, bottom
    void* buffer;              // 104: null for the sizing call
    uint32_t bufferSize;       // 112
    uint32_t reserved1;
};
static_assert(sizeof(PDPageDrawParams) == 120 && offsetof(PDPageDrawParams, buffer) == 104 &&
              offsetof(PDPageDrawParams, bufferSize) == 112);

// Save parameters (152 bytes). flags:
#define PDSaveFull 0x01            // rewrite the whole file (always done)
#define PDSaveIncremental 0x02     // refused: a save is always a full rewrite
#define PDSaveLinearized 0x04      // linearise the output (ISO 32000 annex F)
#define PDSaveCollectGarbage 0x20  // drop objects nothing refers to (always done)
// flags2: how object streams (ISO 32000 7.5.7) are written.
#define PDSave2ObjStreamsPreserve 0x1
#define PDSave2ObjStreamsDisable 0x2
#define PDSave2ObjStreamsGenerate 0x4
struct PDDocSaveParams {
    uint64_t size;       // 0: 152
    uint16_t saveFlags;  // 8
    uint16_t pad0[3];
    LSPathName newPath;     // 16: null saves over the file the document came from
    LSFileSys fileSys;      // 24: null for the default
    void* reserved1[4];     // 32
    uint16_t major;         // 64: header version, 0 keeps the document's
    uint16_t minor;         // 66
    uint32_t saveFlags2;    // 68
    uint8_t reserved2[80];  // 72
};
static_assert(sizeof(PDDocSaveParams) == 152 && offsetof(PDDocSaveParams, newPath) == 16 &&
              offsetof(PDDocSaveParams, major) == 64 && offsetof(PDDocSaveParams, saveFlags2) == 68);

// Data of the Standard security handler (560 bytes). Passwords are UTF-8
// text, zero-terminated; the handler encodes them as its revision requires.
//
// encryptMethod and keyFlavour choose the handler revision (ISO 32000 7.6.4):
//   method 2, level below 6   RC4 40-bit, revision 2
//   method 2, level 6 or more RC4 128-bit, revision 3
//   method 3                  RC4 128-bit, revision 3
//   method 4, flavour 2       AES-128, revision 4
//   method 4, flavour 6       AES-256, revision 6
// Revisions 2 to 4 take the password in PDFDocEncoding, at most 32 bytes;
// revision 6 takes UTF-8, at most 127 bytes. encryptMetadata applies to
// revisions 4 and 6.
struct StdSecurityData {
    uint64_t size;              // 0: 560
    uint16_t hasUserPassword;   // 8
    uint16_t newUserPassword;   // 10
    char userPassword[256];     // 12
    uint16_t hasOwnerPassword;  // 268
    uint16_t newOwnerPassword;  // 270
    char ownerPassword[256];    // 272
    uint32_t perms;             // 528: the P value of ISO 32000 table 22
    int32_t securityLevel;      // 532
    int32_t encryptMethod;      // 536
    uint16_t encryptMetadata;   // 540
    uint16_t pad0;
    int32_t keyFlavour;    // 544
    uint8_t reserved[12];  // 548
};
static_assert(sizeof(StdSecurityData) == 560 && offsetof(StdSecurityData, ownerPassword) == 272 &&
              offsetof(StdSecurityData, perms) == 528 && offsetof(StdSecurityData, encryptMethod) == 536 &&
              offsetof(StdSecurityData, encryptMetadata) == 540 && offsetof(StdSecurityData, keyFlavour) == 544);

// Document flags (PDDocSetFlags).
#define PDDocNeedsSave 0x0001
#define PDDocRequiresFullSave 0x0002
#define PDDocWasRepaired 0x0004
#define PDDocOldVersion 0x0010
#define PDDocIsEncrypted 0x0040
#define PDDocFreshIdentity 0x0800  // the next save gives the file a new /ID

// Permission bits asked of PDDocPermRequest.
#define PDPermOpen 0x01
#define PDPermSecure 0x02
#define PDPermPrint 0x04
#define PDPermEdit 0x08
#define PDPermCopy 0x10
#define PDPermEditNotes 0x20
#define PDPermFillIn 0x100
#define PDPermAccessibility 0x200
#define PDPermDocAssembly 0x400
#define PDPermHighPrint 0x800
#define PDPermAll 0xFFFFFFFF
