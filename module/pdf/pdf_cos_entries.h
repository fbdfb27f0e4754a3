// Small writers shared by the tagging code at the level of PDF objects:
// name and integer entries of transition and action dictionaries, annotation
// flags (ISO 32000 12.5.3) and removal, the constant alpha of a content
// element (ca and CA, ISO 32000 11.6.4.4), colour pairs for a blend, and the
// ICCBased colour space of a transparency group (ISO 32000 8.6.5.5).
#pragma once

#include <cstdint>

#include "comutil.h"
#include "folio/folio.h"

// Entries in argument order; each name a new direct name, each int a new
// direct integer, replacing what the key held. No frame of their own.
void PutNameEntry(CosObj* dict, const char* key, const char* name, CosDoc* doc);
void PutNameEntries2(CosObj* dict, const char* key1, const char* name1, const char* key2, const char* name2,
                     CosDoc* doc);
void PutNameEntries3(CosObj* dict, const char* key1, const char* name1, const char* key2, const char* name2,
                     const char* key3, const char* name3, CosDoc* doc);
void PutNameEntryInt(CosObj* dict, const char* key1, const char* name1, const char* key2, int value, CosDoc* doc);
void PutNameEntries2Int(CosObj* dict, const char* key1, const char* name1, const char* key2, const char* name2,
                        const char* key3, int value, CosDoc* doc);

// F becomes (F | set) & ~clear: a bit in both ends cleared.
void SetAnnotFlags(PDAnnot annot, uint32_t set, uint32_t clear);
// Removes the first of the page's annotations whose object is annot.
void RemovePageAnnot(PDPage page, CosObj annot);

inline constexpr int kTransparencyFill = 0x1;
inline constexpr int kTransparencyStroke = 0x2;
// Sets ca (fill) and/or CA (stroke) to 1 - transparency on a new ExtGState
// that keeps everything else of the element's existing one. 0, or -11 when
// the library raises (the element keeps its old state).
int ApplyTransparencyToElement(PDEElement element, float transparency, CosDoc doc, int which);

struct ColorPair {
    PDEColorSpace space;
    PDEColorValue first;
    PDEColorValue second;
};
// 0 with out filled when both are of one supported family with as many
// components; else -1, out untouched.
int PairMatchingColorSpecs(const PDEColorSpec* a, const PDEColorSpec* b, ColorPair* out);
int PairMatchingColors(const PDEGraphicState* a, const PDEGraphicState* b, ColorPair* out);

struct OutputProfile {
    _bstr_t name;
    int components;  // 3 RGB; otherwise CMYK
};
// out = [/ICCBased stream] of the named profile: 0, -11 when the profile is
// unknown, -18 out of memory; out is the null object on failure.
int CreateICCBasedColorSpace(CosObj* out, const OutputProfile* profile, CosDoc doc);
