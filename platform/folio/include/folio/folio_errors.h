// Error codes of the library. A code is (system << 16) | number, with the
// severity in the top bits as 0x40000000 (error) or 0x20000000 (Cos-level
// error); the low 16 bits number the error inside its system.
#pragma once

#include "folio/folio_types.h"

// The fields are ORed together without masking, so num must stay within 0xFFFF and sys within
// 0xFFF, or one runs into the next. Severity 4 gives 0x40000000 and severity 2 gives 0x20000000.
// To get the system back from a code, shift right by 16 and mask with 0xFFF.
#define FOLIO_ERROR(sev, sys, num) ((FolioError)(((sev) << 28) | ((sys) << 16) | (num)))

// Systems.
#define kFolioSysGeneral 0x00
#define kFolioSysCos 0x01
#define kFolioSysFile 0x03
#define kFolioSysPDModel 0x04
#define kFolioSysSecurity 0x05
#define kFolioSysText 0x06
#define kFolioSysMetadata 0x07
#define kFolioSysPDFEdit 0x10
#define kFolioSysPDS 0x11

// Plain zero cannot clash with a real code, since each code below carries a nonzero severity, even
// those of system 0.
#define kFolioErrNone 0
#define kFolioErrGeneral FOLIO_ERROR(4, kFolioSysGeneral, 1)
#define kFolioErrNoMemory FOLIO_ERROR(4, kFolioSysGeneral, 2)
#define kFolioErrNotImplemented FOLIO_ERROR(4, kFolioSysGeneral, 3)
#define kFolioErrBadParameter FOLIO_ERROR(4, kFolioSysGeneral, 4)
#define kFolioErrNoFrame FOLIO_ERROR(4, kFolioSysGeneral, 5)
#define kFolioErrBadRecordSize FOLIO_ERROR(4, kFolioSysGeneral, 6)
#define kFolioErrNotInitialized FOLIO_ERROR(4, kFolioSysGeneral, 7)

// Cos codes use severity 2, so this one is 0x20010001; a test for the 0x40000000 bit alone misses
// the whole group.
#define kCosErrBadType FOLIO_ERROR(2, kFolioSysCos, 0x01)
#define kCosErrBadIndex FOLIO_ERROR(2, kFolioSysCos, 0x02)
#define kCosErrInvalidObj FOLIO_ERROR(2, kFolioSysCos, 0x03)
#define kCosErrWrongDocument FOLIO_ERROR(2, kFolioSysCos, 0x04)
#define kCosErrBadStream FOLIO_ERROR(2, kFolioSysCos, 0x05)
#define kCosErrDamaged FOLIO_ERROR(2, kFolioSysCos, 0x06)
#define kCosErrExpectedNumber FOLIO_ERROR(2, kFolioSysCos, 0x10)
#define kCosErrWriteFailed FOLIO_ERROR(2, kFolioSysCos, 0x11)

#define kFileErrNotFound FOLIO_ERROR(4, kFolioSysFile, 0x01)
#define kFileErrOpen FOLIO_ERROR(4, kFolioSysFile, 0x02)
#define kFileErrRead FOLIO_ERROR(4, kFolioSysFile, 0x03)
#define kFileErrWrite FOLIO_ERROR(4, kFolioSysFile, 0x04)
#define kFileErrBadPath FOLIO_ERROR(4, kFolioSysFile, 0x05)
#define kFileErrBadPathType FOLIO_ERROR(4, kFolioSysFile, 0x06)
#define kFileErrClosed FOLIO_ERROR(4, kFolioSysFile, 0x07)

#define kPDErrBadFile FOLIO_ERROR(4, kFolioSysPDModel, 0x01)
#define kPDErrNotAuthorized FOLIO_ERROR(4, kFolioSysPDModel, 0x02)
#define kPDErrBadPageIndex FOLIO_ERROR(4, kFolioSysPDModel, 0x03)
#define kPDErrSaveFailed FOLIO_ERROR(4, kFolioSysPDModel, 0x04)
#define kPDErrBadSaveFlags FOLIO_ERROR(4, kFolioSysPDModel, 0x05)
#define kPDErrNoPages FOLIO_ERROR(4, kFolioSysPDModel, 0x06)
// These share the kPDErr prefix but sit in the Security system, so their numbering restarts: this
// is 0x40050001, while kPDErrBadFile is 0x40040001. Compare whole codes, not the low 16 bits.
#define kPDErrBadPassword FOLIO_ERROR(4, kFolioSysSecurity, 0x01)
#define kPDErrUnknownHandler FOLIO_ERROR(4, kFolioSysSecurity, 0x02)
#define kPDErrBadSecurityData FOLIO_ERROR(4, kFolioSysSecurity, 0x03)

#define kTextErrBadEncoding FOLIO_ERROR(4, kFolioSysText, 0x01)
#define kMetadataErrBadXMP FOLIO_ERROR(4, kFolioSysMetadata, 0x01)

// System 0x10 lands in bit 20, which makes this code 0x40100001.
#define kPDEErrCannotCreate FOLIO_ERROR(4, kFolioSysPDFEdit, 0x01)
#define kPDEErrWrongKind FOLIO_ERROR(4, kFolioSysPDFEdit, 0x02)
#define kPDSErrBadKid FOLIO_ERROR(4, kFolioSysPDS, 0x01)
