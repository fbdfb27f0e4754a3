// PDModel: documents, pages, page boxes, annotations, bookmarks, actions,
// optional content, document information, security.
//
// PDDocOpen reads lazily: the file stays open until PDDocClose. A save with
// no new path, or with the path the document came from, writes a temporary
// file beside it and renames it over the source once complete.
// PDViewDestCreate: a coordinate of FOLIO_FIXED_MIN, or a zoom of 0, is
// left undefined (null: the viewer keeps its own). Bookmarks keep the
// /Count of each level right as children are added and opened.
// PDPageHasTransparency looks through the page's group, its resources (soft
// masks, constant alpha below 1, blend modes, transparency groups of forms,
// patterns) and, when asked, its annotations' appearances.
// Page indices count from 0; PDDocCreatePage inserts after an index (-1
// before the first page). Boxes are read with inheritance (ISO 32000 7.7.3.4)
// and default to the media box (crop) or the crop box (art, bleed, trim).
//
// Security: PDDocSetNewCryptHandler selects a handler by name ("Standard",
// or "None" to remove encryption); PDDocNewSecurityData answers a zeroed
// StdSecurityData (LSFree'd by whoever does not hand it back);
// PDDocSetNewSecurityData takes it over and the next save encrypts.
// PDDocMakePasswordBlock turns a host-encoded (Windows-1252) password into
// a zeroed 256-byte block of UTF-8 for the security data, freed with LSFree.
//
// Actions: PDActionNew makes << /Type /Action /S type >>, filled through Cos;
// PDActionNewFromFileSpec adds /F (a Launch or GoToR action).
// PDActionGetSubtype answers the /S name (no atom for a non-action);
// PDActionIsValid checks what the action's type needs (ISO 32000 12.6.4):
// URI a /URI string, GoTo a destination, Launch a valid /F (or a platform
// dictionary), Named an /N name, SetOCGState a /State array, Trans a /Trans
// dictionary; another type only its /S name.
// File specifications: PDFileSpecNewFromPath makes << /Type /Filespec /F /UF >>
// in the device-independent form of ISO 32000 7.11.2 ("/" separators,
// "../" to go up). With relativeTo, the path is made relative to the folder
// of that file, and the result is not valid when the two have different
// roots (another drive or share) or either is not a full path; without it,
// the path is absolute ("/home/u/a.pptx"; "/C/docs/a.pptx" for drive C:).
// PDFileSpecGetDIPath answers the size with the terminating zero and copies
// what fits (always terminated): /UF as UTF-8, else /F.
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

#define FOLIO_PD_MODEL_ENTRIES(X)                                                                                      \
    X(PDDocOpen, PDDoc, (LSPathName path, LSFileSys fs, PDAuthProc auth, bool repair), (path, fs, auth, repair))       \
    X(PDDocOpenWithPassword, PDDoc, (LSPathName path, LSFileSys fs, const char* password, bool repair),                \
      (path, fs, password, repair))                                                                                    \
    X(PDDocCreate, PDDoc, (), ())                                                                                      \
    X(PDDocClose, void, (PDDoc doc), (doc))                                                                            \
    X(PDDocSave, void, (PDDoc doc, PDDocSaveParams * params), (doc, params))                                           \
    X(PDDocGetCosDoc, CosDoc, (PDDoc doc), (doc))                                                                      \
    X(PDDocFromCosDoc, PDDoc, (CosDoc doc), (doc))                                                                     \
    X(PDDocGetVersion, void, (PDDoc doc, int16_t * major, int16_t * minor), (doc, major, minor))                       \
    X(PDDocGetFlags, uint32_t, (PDDoc doc), (doc))                                                                     \
    X(PDDocSetFlags, void, (PDDoc doc, uint32_t flags), (doc, flags))                                                  \
    X(PDDocClearFlags, void, (PDDoc doc, uint32_t flags), (doc, flags))                                                \
    X(PDDocPermRequest, uint32_t, (PDDoc doc, uint32_t perms, void* authData), (doc, perms, authData))                 \
    X(PDDocGetPermissions, uint32_t, (PDDoc doc), (doc))                                                               \
    X(PDDocGetNumPages, int32_t, (PDDoc doc), (doc))                                                                   \
    X(PDDocAcquirePage, PDPage, (PDDoc doc, int32_t index), (doc, index))                                              \
    X(PDPageRelease, void, (PDPage page), (page))                                                                      \
    X(PDDocCreatePage, PDPage, (PDDoc doc, int32_t afterIndex, const FixedRect* mediaBox),                             \
      (doc, afterIndex, mediaBox))                                                                                     \
    X(PDDocDeletePages, void, (PDDoc doc, int32_t first, int32_t last), (doc, first, last))                            \
    X(PDPageGetCosObj, CosObj, (PDPage page), (page))                                                                  \
    X(PDPageGetDoc, PDDoc, (PDPage page), (page))                                                                      \
    X(PDPageGetNumber, int32_t, (PDPage page), (page))                                                                 \
    X(PDPageGetBox, bool, (PDPage page, FolioAtom boxName, FixedRect * out), (page, boxName, out))                     \
    X(PDPageSetBox, void, (PDPage page, FolioAtom boxName, const FixedRect* box), (page, boxName, box))                \
    X(PDPageGetMediaBox, void, (PDPage page, FixedRect * out), (page, out))                                            \
    X(PDPageSetMediaBox, void, (PDPage page, const FixedRect* box), (page, box))                                       \
    X(PDPageGetCropBox, void, (PDPage page, FixedRect * out), (page, out))                                             \
    X(PDPageSetCropBox, void, (PDPage page, const FixedRect* box), (page, box))                                        \
    X(PDPageGetRotate, int32_t, (PDPage page), (page))                                                                 \
    X(PDPageSetRotate, void, (PDPage page, int32_t degrees), (page, degrees))                                          \
    X(PDPageGetDefaultMatrix, void, (PDPage page, FixedMatrix * out), (page, out))                                     \
    X(PDPageHasTransparency, bool, (PDPage page, bool includeAnnots), (page, includeAnnots))                           \
    X(PDPageNotifyContentsDidChange, void, (PDPage page), (page))                                                      \
    X(PDPageGetNumAnnots, int32_t, (PDPage page), (page))                                                              \
    X(PDPageGetAnnot, PDAnnot, (PDPage page, int32_t index), (page, index))                                            \
    X(PDPageCreateAnnot, PDAnnot, (PDPage page, FolioAtom subtype, const FixedRect* rect), (page, subtype, rect))      \
    X(PDPageAddAnnot, void, (PDPage page, int32_t afterIndex, PDAnnot annot), (page, afterIndex, annot))               \
    X(PDPageAddNewAnnot, PDAnnot, (PDPage page, int32_t afterIndex, FolioAtom subtype, const FixedRect* rect),         \
      (page, afterIndex, subtype, rect))                                                                               \
    X(PDPageRemoveAnnot, void, (PDPage page, int32_t index), (page, index))                                            \
    X(PDAnnotFromCosObj, PDAnnot, (CosObj dict), (dict))                                                               \
    X(PDAnnotGetCosObj, CosObj, (PDAnnot annot), (annot))                                                              \
    X(PDAnnotIsValid, bool, (PDAnnot annot), (annot))                                                                  \
    X(PDAnnotGetSubtype, FolioAtom, (PDAnnot annot), (annot))                                                          \
    X(PDAnnotGetRect, void, (PDAnnot annot, FixedRect * out), (annot, out))                                            \
    X(PDAnnotSetRect, void, (PDAnnot annot, const FixedRect* rect), (annot, rect))                                     \
    X(PDAnnotGetFlags, uint32_t, (PDAnnot annot), (annot))                                                             \
    X(PDAnnotSetFlags, void, (PDAnnot annot, uint32_t flags), (annot, flags))                                          \
    X(PDDocGetBookmarkRoot, PDBookmark, (PDDoc doc), (doc))                                                            \
    X(PDBookmarkAddNewChild, PDBookmark, (PDBookmark parent, LSText title), (parent, title))                           \
    X(PDBookmarkGetCosObj, CosObj, (PDBookmark bookmark), (bookmark))                                                  \
    X(PDBookmarkSetAction, void, (PDBookmark bookmark, PDAction action), (bookmark, action))                           \
    X(PDBookmarkSetOpen, void, (PDBookmark bookmark, bool open), (bookmark, open))                                     \
    X(PDViewDestCreate, PDViewDest, (PDDoc doc, PDPage page, FolioAtom fitType, const FixedRect* rect, Fixed zoom),    \
      (doc, page, fitType, rect, zoom))                                                                                \
    X(PDViewDestGetCosObj, CosObj, (PDViewDest dest), (dest))                                                          \
    X(PDActionNewFromDest, PDAction, (PDDoc doc, PDViewDest dest), (doc, dest))                                        \
    X(PDActionNewFromCosObj, PDAction, (CosObj dict), (dict))                                                          \
    X(PDActionGetCosObj, CosObj, (PDAction action), (action))                                                          \
    X(PDOCGCreate, PDOCG, (PDDoc doc, LSText name), (doc, name))                                                       \
    X(PDOCGGetCosObj, CosObj, (PDOCG group), (group))                                                                  \
    X(PDOCGFromCosObj, PDOCG, (CosObj dict), (dict))                                                                   \
    X(PDDocGetOCProperties, CosObj, (PDDoc doc, bool create), (doc, create))                                           \
    X(PDDocSetInfoText, void, (PDDoc doc, LSText key, LSText value), (doc, key, value))                                \
    X(PDDocGetInfo, int32_t, (PDDoc doc, const char* key, char* buffer, int32_t size), (doc, key, buffer, size))       \
    X(PDDocSetNewCryptHandler, void, (PDDoc doc, FolioAtom handler), (doc, handler))                                   \
    X(PDDocNewSecurityData, void*, (PDDoc doc), (doc))                                                                 \
    X(PDDocSetNewSecurityData, void, (PDDoc doc, void* data), (doc, data))                                             \
    X(PDDocGetSecurityData, const void*, (PDDoc doc), (doc))                                                           \
    X(PDDocMakePasswordBlock, char*, (const char* hostText), (hostText))                                               \
    X(PDFontFromCosObj, PDFont, (CosObj dict), (dict))                                                                 \
    X(PDFontGetCosObj, CosObj, (PDFont font), (font))                                                                  \
    X(PDFontIsEmbedded, bool, (PDFont font), (font))                                                                   \
    X(PDFontTranslateToUnicode, int32_t, (PDFont font, const char* bytes, int32_t length, char* out, int32_t outSize), \
      (font, bytes, length, out, outSize))                                                                             \
    X(PDActionNew, PDAction, (PDDoc doc, FolioAtom type), (doc, type))                                                 \
    X(PDActionNewFromFileSpec, PDAction, (PDDoc doc, FolioAtom type, PDFileSpec filespec), (doc, type, filespec))      \
    X(PDActionGetSubtype, FolioAtom, (PDAction action), (action))                                                      \
    X(PDActionIsValid, bool, (PDAction action), (action))                                                              \
    X(PDActionGetFileSpec, PDFileSpec, (PDAction action), (action))                                                    \
    X(PDFileSpecNewFromPath, PDFileSpec, (PDDoc doc, LSFileSys fs, LSPathName path, LSPathName relativeTo),            \
      (doc, fs, path, relativeTo))                                                                                     \
    X(PDFileSpecFromCosObj, PDFileSpec, (CosObj obj), (obj))                                                           \
    X(PDFileSpecGetCosObj, CosObj, (PDFileSpec filespec), (filespec))                                                  \
    X(PDFileSpecIsValid, bool, (PDFileSpec filespec), (filespec))                                                      \
    X(PDFileSpecGetDIPath, int32_t, (PDFileSpec filespec, char* buffer, int32_t size), (filespec, buffer, size))

FOLIO_DECLARE_HFT(PDModel, FOLIO_PD_MODEL_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDModelHFT
FOLIO_PD_MODEL_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
