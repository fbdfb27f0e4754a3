// LSExtra: text objects. A text object holds Unicode text; it is made from
// C strings (host encoding, Windows-1252), from bytes in a named encoding
// (LSEncoding*), or from wide (UTF-16) strings, and copied out in a Unicode
// format (LSUnicode*) into a buffer the caller frees with LSFree.
#pragma once

#include "folio/folio_hft.h"

#define FOLIO_LS_EXTRA_ENTRIES(X)                                                                                \
    X(LSTextNew, LSText, (), ())                                                                                 \
    X(LSTextFromCString, LSText, (const char* hostText), (hostText))                                             \
    X(LSTextFromBytes, LSText, (const char* bytes, int32_t length, int32_t encoding), (bytes, length, encoding)) \
    X(LSTextFromWide, LSText, (const char16_t* text), (text))                                                    \
    X(LSTextFromUnicode, LSText, (const void* data, int32_t format), (data, format))                             \
    X(LSTextGetUnicodeCopy, void*, (LSText text, int16_t format), (text, format))                                \
    X(LSTextGetHostCopy, char*, (LSText text), (text))                                                           \
    X(LSTextGetPDFTextCopy, char*, (LSText text, int32_t * length), (text, length))                              \
    X(LSTextLength, int32_t, (LSText text), (text))                                                              \
    X(LSTextCat, void, (LSText text, LSText tail), (text, tail))                                                 \
    X(LSTextCopy, void, (LSText target, LSText source), (target, source))                                        \
    X(LSTextReplace, bool, (LSText text, LSText find, LSText replacement), (text, find, replacement))            \
    X(LSTextIsEmpty, bool, (LSText text), (text))                                                                \
    X(LSTextDestroy, void, (LSText text), (text))

FOLIO_DECLARE_HFT(LSExtra, FOLIO_LS_EXTRA_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gLSExtraHFT
FOLIO_LS_EXTRA_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
