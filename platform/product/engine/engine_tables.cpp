/*
 * Keeps the PDF library's tables in process-wide globals and turns the errors the library raises
 * into return codes. adopt_tables has to succeed before a call goes through those globals, and
 * drop_tables empties them again. in_error_frame joins the library's error handling to C++
 * exceptions: the handler it registers throws, and the catch blocks tell that throw from others.
 */
#include "engine_tables.h"

FOLIO_DEFINE_HFT_GLOBALS()

namespace scbx_engine {

namespace {

bool g_ready = false;

void throw_on_error() { throw _miExceptionInfo{}; }

template <class T>
void take(T& table, uint32_t& version, const FolioHFTEntry& entry) {
    table = static_cast<T>(entry.table);
    version = entry.version;
}

void copy(const FolioHFTSet& set) {
    const FolioHFTEntry* e = set.entries;
    take(gLumoSupportHFT, gLumoSupportVersion, e[kSetLumoSupport]);
    take(gCosHFT, gCosVersion, e[kSetCos]);
    take(gCoreHFT, gCoreVersion, e[kSetCore]);
    take(gPDSysFontHFT, gPDSysFontVersion, e[kSetPDSysFont]);
    take(gPDModelHFT, gPDModelVersion, e[kSetPDModel]);
    take(gLSExtraHFT, gLSExtraVersion, e[kSetLSExtra]);
    take(gPDFEditWriteHFT, gPDFEditWriteVersion, e[kSetPDFEditWrite]);
    take(gPDFEditReadHFT, gPDFEditReadVersion, e[kSetPDFEditRead]);
    take(gPDFEditPrivateHFT, gPDFEditPrivateVersion, e[kSetPDFEditPrivate]);
    take(gFolioPrivHFT, gFolioPrivVersion, e[kSetFolioPriv]);
    take(gLumoColorHFT, gLumoColorVersion, e[kSetLumoColor]);
    take(gPDMetadataHFT, gPDMetadataVersion, e[kSetPDMetadata]);
    take(gPDSWriteHFT, gPDSWriteVersion, e[kSetPDSWrite]);
    take(gPDSReadHFT, gPDSReadVersion, e[kSetPDSRead]);
    take(gPagePDEContentHFT, gPagePDEContentVersion, e[kSetPagePDEContent]);
    take(gCoreToolHFT, gCoreToolVersion, e[kSetCoreTool]);
    take(gPDDynamicViewPrivateHFT, gPDDynamicViewPrivateVersion, e[kSetPDDynamicViewPrivate]);
    take(gFTPDFCreationPrivateHFT, gFTPDFCreationPrivateVersion, e[kSetFTPDFCreationPrivate]);
}

}  // namespace

bool adopt_tables(const FolioHFTSet& set) {
    // What the engine calls: documents in memory, pages, their content with
    // its marked content, and the structure tree.
    const FolioHFTSetIndex needed[] = {kSetLumoSupport, kSetCos,         kSetCore,           kSetPDModel,
                                       kSetPDSWrite,    kSetPDSRead,     kSetPagePDEContent, kSetPDDynamicViewPrivate,
                                       kSetPDFEditRead, kSetPDFEditWrite};
    // The check runs to its end before copy touches a global, so a refused set leaves the earlier
    // tables and g_ready unchanged. Tables outside this list may be null and are copied as they
    // come.
    for (FolioHFTSetIndex i : needed)
        if (!set.entries[i].table) return false;
    copy(set);
    g_ready = true;
    return true;
}

void drop_tables() {
    g_ready = false;
    copy(FolioHFTSet{});
}

bool tables_ready() { return g_ready; }

FolioError in_error_frame(void (*body)(void*), void* context) {
    PushErrorFrame(nullptr, &throw_on_error);
    try {
        body(context);
    } catch (const _miExceptionInfo&) {
        FolioError code = GetErrorCode();
        // A zero code would read as success, so it becomes the general error; 0 comes back only
        // when body ran to its end. This path leaves the frame alone, while the other two pop it
        // once.
        return code ? code : kFolioErrGeneral;
    } catch (...) {
        PopErrorFrame();
        throw;
    }
    PopErrorFrame();
    return 0;
}

}  // namespace scbx_engine
