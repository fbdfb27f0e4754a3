// LumoSupport: memory, fixed point, geometry, the file system, files and
// read streams.
//
// Fixed conversions round to nearest, halves away from zero, and saturate
// at the 16.16 range. Path names of type "WinUnicodePath" take a UTF-16
// Windows path ("Z:\..." reaches the Linux root); "Cstring" takes a UTF-8
// Linux path. A full Windows path with another root (another drive, a UNC
// share) makes a path name too, for file specifications to point at; every
// file operation on it fails with kFileErrNotFound. FileOpen answers 0 or an
// error code; read calls answer the bytes delivered.
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

// Lists the library's base services once, as a macro that hands each entry to whatever macro is
// passed as X, so one list feeds both the table declaration and the call wrappers below. An entry
// gives the name, the return type, the parenthesised parameter list and the same parameters as
// bare argument names. The parentheses keep the commas of a list inside one macro argument, and
// the last two parts must agree in number and order, since the compiler sees them only after
// expansion. A path name, made from a file system, leads to an open file, and a stream can be made
// from that file or from memory.
#define FOLIO_LUMO_SUPPORT_ENTRIES(X)                                                                                 \
    X(LSMalloc, void*, (size_t size), (size))                                                                         \
    X(LSCalloc, void*, (size_t count, size_t size), (count, size))                                                    \
    X(LSRealloc, void*, (void* block, size_t size), (block, size))                                                    \
    X(LSFree, void, (void* block), (block))                                                                           \
    X(FloatToFixed, Fixed, (float f), (f))                                                                            \
    X(DoubleToFixed, Fixed, (double d), (d))                                                                          \
    X(FixedToFloat, float, (Fixed f), (f))                                                                            \
    X(FixedToDouble, double, (Fixed f), (f))                                                                          \
    X(IntToFixed, Fixed, (int32_t i), (i))                                                                            \
    X(FixedRoundToInt, int32_t, (Fixed f), (f))                                                                       \
    X(FixedMul, Fixed, (Fixed a, Fixed b), (a, b))                                                                    \
    X(FixedDiv, Fixed, (Fixed a, Fixed b), (a, b))                                                                    \
    X(FixedMatrixConcat, void, (FixedMatrix * out, const FixedMatrix* m1, const FixedMatrix* m2), (out, m1, m2))      \
    X(FixedMatrixInvert, bool, (FixedMatrix * out, const FixedMatrix* m), (out, m))                                   \
    X(FixedMatrixTransformPoint, void, (FixedPoint * out, const FixedMatrix* m, const FixedPoint* p), (out, m, p))    \
    X(FixedMatrixTransformRect, void, (FixedRect * out, const FixedMatrix* m, const FixedRect* r), (out, m, r))       \
    X(FixedRectIntersect, bool, (FixedRect * out, const FixedRect* a, const FixedRect* b), (out, a, b))               \
    X(LSGetDefaultFileSys, LSFileSys, (), ())                                                                         \
    X(LSFileSysCreatePathName, LSPathName,                                                                            \
      (LSFileSys fs, FolioAtom pathType, const void* path, const void* relativeTo), (fs, pathType, path, relativeTo)) \
    X(LSFileSysReleasePath, void, (LSFileSys fs, LSPathName path), (fs, path))                                        \
    X(LSFileSysPathToWide, char16_t*, (LSFileSys fs, LSPathName path), (fs, path))                                    \
    X(LSFileSysGetFileTimes, FolioError, (LSFileSys fs, LSPathName path, LSFileTimes * out), (fs, path, out))         \
    X(LSFileSysRemoveFile, FolioError, (LSFileSys fs, LSPathName path), (fs, path))                                   \
    X(LSFileSysCreateTempPath, LSPathName, (LSFileSys fs, LSPathName sibling), (fs, sibling))                         \
    X(LSFileOpen, FolioError, (LSFileSys fs, LSPathName path, uint16_t mode, LSFile * out), (fs, path, mode, out))    \
    X(LSFileClose, int32_t, (LSFile file), (file))                                                                    \
    X(LSFileRead, int32_t, (LSFile file, void* buffer, int32_t count), (file, buffer, count))                         \
    X(LSFileWrite, int32_t, (LSFile file, const void* buffer, int32_t count), (file, buffer, count))                  \
    X(LSFileSetPos, void, (LSFile file, int64_t pos), (file, pos))                                                    \
    X(LSFileGetPos, int64_t, (LSFile file), (file))                                                                   \
    X(LSFileGetEOF, int64_t, (LSFile file), (file))                                                                   \
    X(LSFileGetFileSys, LSFileSys, (LSFile file), (file))                                                             \
    X(LSStmNewFromFile, LSStm, (LSFile file, int32_t bufferSize), (file, bufferSize))                                 \
    X(LSStmNewFromMemory, LSStm, (const void* data, size_t length), (data, length))                                   \
    X(LSStmRead, int32_t, (void* buffer, int32_t itemSize, int32_t count, LSStm stm), (buffer, itemSize, count, stm)) \
    X(LSStmSeek, void, (LSStm stm, int64_t pos), (stm, pos))                                                          \
    X(LSStmGetPos, int64_t, (LSStm stm), (stm))                                                                       \
    X(LSStmClose, void, (LSStm stm), (stm))

// The entry list is expanded here for the first time, under the name LumoSupport; the second
// expansion, through FOLIO_HFT_WRAPPER, happens only when FOLIO_NO_WRAPPERS is not defined before
// this header is included. FOLIO_HFT_TABLE has to be defined while that second expansion runs,
// because it tells which table the entries belong to: LumoSupport goes with gLumoSupportHFT. It is
// undefined straight afterwards, since the other table headers define the same macro with their
// own table, and a leftover definition would clash with theirs when both are included. A new entry
// added to the list reaches both expansions without any change here.
FOLIO_DECLARE_HFT(LumoSupport, FOLIO_LUMO_SUPPORT_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gLumoSupportHFT
FOLIO_LUMO_SUPPORT_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
