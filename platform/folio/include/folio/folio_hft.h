// Function tables. Each table is a header followed by typed entries; a caller
// fetches it by name atom and version through the core table (GetHFT) and
// calls the entries through the inline wrappers that each table header
// declares over the caller's table pointer (g<Table>HFT). The caller owns
// those pointers: FOLIO_DEFINE_HFT_GLOBALS() defines them once per program.
//
// An entry the library does not provide raises kFolioErrNotImplemented
// through the current error frame, so every table keeps its final layout.
#pragma once

#include <cstdint>

#include "folio/folio_types.h"

struct FolioHFTHeader {
    uint32_t size;     // bytes of the whole table
    uint32_t version;  // 0x000D0000 is 13.0; bit 31 marks a private table
    FolioAtom name;
    uint32_t count;  // number of entries
};

#define FOLIO_HFT_MEMBER(name, ret, params, args) ret(*name) params;
#define FOLIO_HFT_WRAPPER(name, ret, params, args) \
    inline ret name params { return FOLIO_HFT_TABLE->name args; }
#define FOLIO_HFT_COUNT(name, ret, params, args) +1

#define FOLIO_DECLARE_HFT(Table, LIST)                                        \
    struct Table##HFTRec {                                                    \
        FolioHFTHeader header;                                                \
        LIST(FOLIO_HFT_MEMBER)                                                \
    };                                                                        \
    inline constexpr uint32_t k##Table##EntryCount = 0 LIST(FOLIO_HFT_COUNT); \
    typedef const Table##HFTRec* Table##HFT;                                  \
    extern Table##HFT g##Table##HFT;                                          \
    extern uint32_t g##Table##Version;

// The versions the library serves. A public table answers any request from
// 0x10000 up to its version; a private one only its exact version.
#define kFolioCoreHFTVersion 0x00050000u
#define kFolioPublicHFTVersion 0x000D0000u
#define kFolioLumoColorHFTVersion 0x000C0000u
#define kFolioFolioPrivHFTVersion 0x000B0000u
#define kFolioPrivateHFTVersion 0x800D0000u
