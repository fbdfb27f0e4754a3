/*
 * Looks up the library's function tables by name through the core table and stores each pointer
 * with the version that was found. The core table has to be set before the import, which answers
 * false without it. After a successful import the whole set can be copied into the record for the
 * conversion engine. The short functions near the end supply the exception and the error code on
 * which the header's error frame rests, so a library error travels as a C++ exception.
 */
#include "pdf/folio_tables.h"

#include <cstring>
#include <iterator>

FOLIO_DEFINE_HFT_GLOBALS()

namespace {

// One row per table: where the pointer and its version are stored, and the versions to try, from
// start down to minimum, both included.
struct TableImport {
    const char* name;
    const void** table;
    uint32_t* version;
    uint32_t start;
    uint32_t minimum;  // equal to start: one request, no search
};

// Lets a single list hold the addresses of the globals, whatever pointer type each of them has.
template <class T>
const void** slot(T& table) {
    return reinterpret_cast<const void**>(&table);
}

// The order matters: an import stops at the first table it cannot find.
const TableImport* imports(size_t& count) {
    static const TableImport list[] = {
        {"LumoSupport", slot(gLumoSupportHFT), &gLumoSupportVersion, 0xD0000, 0x80000},
        {"Cos", slot(gCosHFT), &gCosVersion, 0xD0000, 0x60000},
        {"PDModel", slot(gPDModelHFT), &gPDModelVersion, 0xD0000, 0x60000},
        {"PDFEditWrite", slot(gPDFEditWriteHFT), &gPDFEditWriteVersion, 0xD0000, 0x60000},
        {"PDFEditRead", slot(gPDFEditReadHFT), &gPDFEditReadVersion, 0xD0000, 0x60000},
        {"PDSysFont", slot(gPDSysFontHFT), &gPDSysFontVersion, 0xD0000, 0x40000},
        {"PagePDEContent", slot(gPagePDEContentHFT), &gPagePDEContentVersion, 0xD0000, 0x60000},
        {"PDSWrite", slot(gPDSWriteHFT), &gPDSWriteVersion, 0xD0000, 0x60000},
        {"PDSRead", slot(gPDSReadHFT), &gPDSReadVersion, 0xD0000, 0x60000},
        // The module never calls this table, but the conversion engine needs
        // it handed over, so its absence fails the import like any other.
        {"PDFEditPrivate", slot(gPDFEditPrivateHFT), &gPDFEditPrivateVersion, 0xD0000, 0x80000},
        {"LSExtra", slot(gLSExtraHFT), &gLSExtraVersion, 0xD0000, 0x60000},
        {"PDMetadata", slot(gPDMetadataHFT), &gPDMetadataVersion, 0xD0000, 0x80000},
        {"LumoColorHFT", slot(gLumoColorHFT), &gLumoColorVersion, 0xC0000, 0x80000},
        {"FolioPriv", slot(gFolioPrivHFT), &gFolioPrivVersion, 0xB0000, 0x50000},
        // Version 0x80000 itself is not accepted: the lowest usable is 0x80001.
        {"CoreTool", slot(gCoreToolHFT), &gCoreToolVersion, 0xD0000, 0x80001},
        {"PDDynamicViewPrivate", slot(gPDDynamicViewPrivateHFT), &gPDDynamicViewPrivateVersion, 0x800D0000, 0x800D0000},
        {"FTPDFCreationPrivate", slot(gFTPDFCreationPrivateHFT), &gFTPDFCreationPrivateVersion, 0x800D0000, 0x800D0000},
    };
    count = std::size(list);
    return list;
}

}  // namespace

bool ImportFolioHFTs() {
    if (!gCoreHFT) return false;
    size_t count = 0;
    const TableImport* list = imports(count);
    for (size_t i = 0; i < count; ++i) {
        const TableImport& t = list[i];
        FolioAtom name = AtomFromString(t.name);
        const void* found = nullptr;
        uint32_t version = t.start;
        // Counts down one version at a time, so the first hit is the highest on offer. For
        // CoreTool that means 0xD0000, 0xCFFFF and so on to 0x80001, at worst 0x50000 requests.
        // The minimum is compared after the request, so it is itself still tried.
        for (;; --version) {
            found = GetHFT(name, version);
            if (found || version <= t.minimum) break;
        }
        if (!found) return false;
        *t.table = found;
        *t.version = version;
    }
    return true;
}

bool CopyFolioHFTs(void* engineModule, FolioHFTSet* set) {
    if (!engineModule || !set) return false;
    struct Pair {
        FolioHFTSetIndex index;
        const void* table;
        uint32_t version;
    };
    // Read from the globals at each call, not cached. The core table is added here because the
    // import list does not hold it.
    const Pair pairs[] = {
        {kSetLumoSupport, gLumoSupportHFT, gLumoSupportVersion},
        {kSetCos, gCosHFT, gCosVersion},
        {kSetCore, gCoreHFT, gCoreVersion},
        {kSetPDSysFont, gPDSysFontHFT, gPDSysFontVersion},
        {kSetPDModel, gPDModelHFT, gPDModelVersion},
        {kSetLSExtra, gLSExtraHFT, gLSExtraVersion},
        {kSetPDFEditWrite, gPDFEditWriteHFT, gPDFEditWriteVersion},
        {kSetPDFEditRead, gPDFEditReadHFT, gPDFEditReadVersion},
        {kSetPDFEditPrivate, gPDFEditPrivateHFT, gPDFEditPrivateVersion},
        {kSetFolioPriv, gFolioPrivHFT, gFolioPrivVersion},
        {kSetLumoColor, gLumoColorHFT, gLumoColorVersion},
        {kSetPDMetadata, gPDMetadataHFT, gPDMetadataVersion},
        {kSetPDSWrite, gPDSWriteHFT, gPDSWriteVersion},
        {kSetPDSRead, gPDSReadHFT, gPDSReadVersion},
        {kSetPagePDEContent, gPagePDEContentHFT, gPagePDEContentVersion},
        {kSetCoreTool, gCoreToolHFT, gCoreToolVersion},
        {kSetPDDynamicViewPrivate, gPDDynamicViewPrivateHFT, gPDDynamicViewPrivateVersion},
        {kSetFTPDFCreationPrivate, gFTPDFCreationPrivateHFT, gFTPDFCreationPrivateVersion},
    };
    for (const Pair& p : pairs)
        if (!p.table || !p.version) return false;
    // Writing starts only after every pair has passed the check, which keeps the record untouched
    // on failure. The index places each entry, so the order of the pairs does not matter.
    for (const Pair& p : pairs) {
        set->entries[p.index].table = p.table;
        set->entries[p.index].version = p.version;
    }
    return true;
}

// FolioErrorFrame turns exactly this type into an error code; for any other exception it pops the
// frame itself and passes the exception on.
void ThrowFolioException() { throw _miExceptionInfo{}; }

FolioError ReadFolioErrorCode() { return gCoreHFT ? GetErrorCode() : kFolioErrNotInitialized; }

void RaiseFolioError(FolioError code) {
    RaiseError(code);
    // RaiseError never returns while a frame is pushed; without one the
    // library throws on its own. Either way nothing continues here.
    throw _miExceptionInfo{};
}

void ResetFolioHFTsForTest() {
    size_t count = 0;
    const TableImport* list = imports(count);
    for (size_t i = 0; i < count; ++i) {
        *list[i].table = nullptr;
        *list[i].version = 0;
    }
    // Not in the import list, so it needs its own reset; until it is set again, the next import
    // answers false.
    gCoreHFT = nullptr;
    gCoreVersion = 0;
}
