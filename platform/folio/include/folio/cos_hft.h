// Cos: the objects of ISO 32000 7.3. Objects are made in a Cos document,
// direct or indirect. Type codes are kCosNull ... kCosStream (folio_types.h).
//
// CosNewStream reads its data from a read stream from startOffset on, up to
// length bytes (-1: to the end). With dataNotEncoded the data is raw and the
// filters named in attributes (Filter, DecodeParms) are applied on write;
// without it the data is taken as already encoded by them. encodeParms, when
// not null, replaces DecodeParms for the encoding. Length is written by the
// library. CosStreamOpenStm gives the decoded data (mode 0) or the encoded
// bytes (mode 1) as a read stream the caller closes.
//
// String values returned by CosStringValue stay valid until the object is
// changed; CosCopyStringValue hands out a copy freed with LSFree.
#pragma once

#include "folio/folio_hft.h"

#define FOLIO_COS_ENTRIES(X)                                                                               \
    X(CosNewNull, CosObj, (), ())                                                                          \
    X(CosNewInteger, CosObj, (CosDoc doc, bool indirect, int32_t value), (doc, indirect, value))           \
    X(CosNewBoolean, CosObj, (CosDoc doc, bool indirect, bool value), (doc, indirect, value))              \
    X(CosNewFixed, CosObj, (CosDoc doc, bool indirect, Fixed value), (doc, indirect, value))               \
    X(CosNewFloat, CosObj, (CosDoc doc, bool indirect, float value), (doc, indirect, value))               \
    X(CosNewDouble, CosObj, (CosDoc doc, bool indirect, double value), (doc, indirect, value))             \
    X(CosNewName, CosObj, (CosDoc doc, bool indirect, FolioAtom name), (doc, indirect, name))              \
    X(CosNewString, CosObj, (CosDoc doc, bool indirect, const char* bytes, int64_t length),                \
      (doc, indirect, bytes, length))                                                                      \
    X(CosNewArray, CosObj, (CosDoc doc, bool indirect, int32_t capacity), (doc, indirect, capacity))       \
    X(CosNewDict, CosObj, (CosDoc doc, bool indirect, int32_t capacity), (doc, indirect, capacity))        \
    X(CosNewStream, CosObj,                                                                                \
      (CosDoc doc, bool indirect, LSStm data, int64_t startOffset, bool dataNotEncoded, CosObj attributes, \
       CosObj encodeParms, int64_t length),                                                                \
      (doc, indirect, data, startOffset, dataNotEncoded, attributes, encodeParms, length))                 \
    X(CosObjGetType, CosType, (CosObj obj), (obj))                                                         \
    X(CosObjEqual, bool, (CosObj a, CosObj b), (a, b))                                                     \
    X(CosObjIsIndirect, bool, (CosObj obj), (obj))                                                         \
    X(CosObjGetID, int32_t, (CosObj obj), (obj))                                                           \
    X(CosObjGetGeneration, int32_t, (CosObj obj), (obj))                                                   \
    X(CosObjGetDoc, CosDoc, (CosObj obj), (obj))                                                           \
    X(CosObjCopy, CosObj, (CosObj obj, CosDoc destination, bool deep), (obj, destination, deep))           \
    X(CosObjDestroy, void, (CosObj obj), (obj))                                                            \
    X(CosIntegerValue, int32_t, (CosObj obj), (obj))                                                       \
    X(CosFixedValue, Fixed, (CosObj obj), (obj))                                                           \
    X(CosFloatValue, float, (CosObj obj), (obj))                                                           \
    X(CosDoubleValue, double, (CosObj obj), (obj))                                                         \
    X(CosBooleanValue, bool, (CosObj obj), (obj))                                                          \
    X(CosNameValue, FolioAtom, (CosObj obj), (obj))                                                        \
    X(CosStringValue, const char*, (CosObj obj, int64_t * length), (obj, length))                          \
    X(CosCopyStringValue, char*, (CosObj obj, int64_t * length), (obj, length))                            \
    X(CosDictGet, CosObj, (CosObj dict, FolioAtom key), (dict, key))                                       \
    X(CosDictPut, void, (CosObj dict, FolioAtom key, CosObj value), (dict, key, value))                    \
    X(CosDictRemove, void, (CosObj dict, FolioAtom key), (dict, key))                                      \
    X(CosDictKnown, bool, (CosObj dict, FolioAtom key), (dict, key))                                       \
    X(CosDictLength, int32_t, (CosObj dict), (dict))                                                       \
    X(CosDictEnum, bool, (CosObj dict, CosDictEnumProc proc, void* clientData), (dict, proc, clientData))  \
    X(CosArrayGet, CosObj, (CosObj array, int32_t index), (array, index))                                  \
    X(CosArrayPut, void, (CosObj array, int32_t index, CosObj value), (array, index, value))               \
    X(CosArrayInsert, void, (CosObj array, int32_t position, CosObj value), (array, position, value))      \
    X(CosArrayRemoveNth, void, (CosObj array, int32_t index), (array, index))                              \
    X(CosArrayLength, int32_t, (CosObj array), (array))                                                    \
    X(CosStreamDict, CosObj, (CosObj stream), (stream))                                                    \
    X(CosStreamLength, int64_t, (CosObj stream), (stream))                                                 \
    X(CosStreamOpenStm, LSStm, (CosObj stream, int32_t mode), (stream, mode))                              \
    X(CosDocGetRoot, CosObj, (CosDoc doc), (doc))                                                          \
    X(CosDocGetInfoDict, CosObj, (CosDoc doc), (doc))                                                      \
    X(CosDocGetTrailer, CosObj, (CosDoc doc), (doc))                                                       \
    X(CosDocGetObjByID, CosObj, (CosDoc doc, int32_t id, int32_t generation), (doc, id, generation))

#define kCosStreamDecoded 0
#define kCosStreamRaw 1

FOLIO_DECLARE_HFT(Cos, FOLIO_COS_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gCosHFT
FOLIO_COS_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
