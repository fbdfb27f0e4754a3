// Registers every table with the core, and the friends start-up the loader
// calls once the support libraries are up.
#include <cstring>
#include <mutex>
#include <string>

#include "internal.h"
#include "tuk/tuk.h"

namespace folio {
namespace {

const char* build_version() { return "25.1.20937"; }

// Where the library's scratch files go. Saves still write their temporary
// file beside the target, so that the final rename stays on one file system.
std::mutex temp_lock;
std::string temp_folder;
void set_temp_folder(const char16_t* folder) {
    std::string linux_path;
    if (!folder || !windows_to_linux_path(folder, linux_path)) raise(kFileErrBadPath);
    std::lock_guard g(temp_lock);
    temp_folder = linux_path;
}

TUKGetProcFn friends_broker = nullptr;

}  // namespace

void register_all_tables() {
    register_table("LumoSupport", lumo_support_table(), kFolioPublicHFTVersion);
    register_table("LSExtra", ls_extra_table(), kFolioPublicHFTVersion);
    register_table("Cos", cos_table(), kFolioPublicHFTVersion);
    register_table("PDModel", pd_model_table(), kFolioPublicHFTVersion);
    register_table("PDMetadata", pd_metadata_table(), kFolioPublicHFTVersion);
    register_table("CoreTool", core_tool_table(), kFolioPublicHFTVersion);
    register_table("FTPDFCreationPrivate", ft_pdf_creation_private_table(), kFolioPrivateHFTVersion);

    register_table("PDFEditRead", pdfedit_read_table(), kFolioPublicHFTVersion);
    register_table("PDFEditWrite", pdfedit_write_table(), kFolioPublicHFTVersion);
    register_table("PDSRead", pds_read_table(), kFolioPublicHFTVersion);
    register_table("PDSWrite", pds_write_table(), kFolioPublicHFTVersion);
    register_table("PagePDEContent", page_pde_content_table(), kFolioPublicHFTVersion);
    register_table("LumoColorHFT", lumo_color_table(), kFolioLumoColorHFTVersion);
    register_table("PDSysFont", pd_sys_font_table(), kFolioPublicHFTVersion);
    register_table("PDFEditPrivate", pdfedit_private_table(), kFolioPublicHFTVersion);
    auto* priv = new FolioPrivHFTRec{};
    {
        auto& t = *priv;
        FOLIO_FOLIO_PRIV_ENTRIES(FOLIO_FILL_STUB)
        init_header(t, "FolioPriv", kFolioFolioPrivHFTVersion, kFolioPrivEntryCount);
        t.FolioPrivGetBuildVersion = &build_version;
        t.FolioPrivSetTempFolder = &set_temp_folder;
    }
    register_table("FolioPriv", priv, kFolioFolioPrivHFTVersion);
    register_table("PDDynamicViewPrivate", pd_dynamic_view_private_table(), kFolioPrivateHFTVersion);
}

}  // namespace folio

// The services the library builds on must be up before it starts.
extern "C" __attribute__((visibility("default"))) int FolioInitFriends(FolioInitData* data, FolioFriendsData* friends) {
    if (!data || data->size < 8 || data->size > 0x40000) return -1;
    if (!friends || !friends->getProc) return -2;
    for (const char* service : {"Tint", "Quill", "Ochre", "Fontwell", "TUKUtils"}) {
        std::string iface = std::string(service) + "Service", proc = std::string(service) + "ReadyProc";
        if (!friends->getProc(iface.c_str(), TUK_SERVICE_METHOD, proc.c_str())) return -3;
    }
    FolioGetCoreHFT();
    folio::friends_broker = friends->getProc;
    return 0;
}

extern "C" __attribute__((visibility("default"))) void FolioTermFriends() { folio::friends_broker = nullptr; }
