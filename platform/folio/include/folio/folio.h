// Everything a caller of the PDF library includes.
#pragma once

#include "folio/core_hft.h"
#include "folio/core_tool_hft.h"
#include "folio/cos_hft.h"
#include "folio/folio_errors.h"
#include "folio/folio_hft.h"
#include "folio/folio_init.h"
#include "folio/folio_records.h"
#include "folio/folio_types.h"
#include "folio/ls_extra_hft.h"
#include "folio/lumo_color_hft.h"
#include "folio/lumo_support_hft.h"
#include "folio/page_pde_content_hft.h"
#include "folio/pd_metadata_hft.h"
#include "folio/pd_model_hft.h"
#include "folio/pd_sys_font_hft.h"
#include "folio/pdfedit_read_hft.h"
#include "folio/pdfedit_write_hft.h"
#include "folio/pds_read_hft.h"
#include "folio/pds_write_hft.h"
#include "folio/private_hft.h"

// The table pointers and versions a caller keeps; expand once per program.
// clang-format off
#define FOLIO_DEFINE_ONE_HFT(Table)     \
    Table##HFT g##Table##HFT = nullptr; \
    uint32_t g##Table##Version = 0;
// Each line defines the two globals that FOLIO_DECLARE_HFT declares extern, so
// FOLIO_DEFINE_ONE_HFT(Cos) yields gCosHFT and gCosVersion. Expand it at global scope, where those
// externs live; a second expansion in another source file gives duplicate symbols at link time.
// The pointers start null and the inline wrappers dereference them unchecked, so fill a table's
// pointer before calling any of its entries. A table missing from this list leaves its pointer
// undefined for the linker once a wrapper uses it. The order carries no meaning and differs from
// FolioHFTSetIndex.
#define FOLIO_DEFINE_HFT_GLOBALS() \
    FOLIO_DEFINE_ONE_HFT(Core) \
    FOLIO_DEFINE_ONE_HFT(LumoSupport) \
    FOLIO_DEFINE_ONE_HFT(Cos) \
    FOLIO_DEFINE_ONE_HFT(PDModel) \
    FOLIO_DEFINE_ONE_HFT(PDFEditRead) \
    FOLIO_DEFINE_ONE_HFT(PDFEditWrite) \
    FOLIO_DEFINE_ONE_HFT(PDSRead) \
    FOLIO_DEFINE_ONE_HFT(PDSWrite) \
    FOLIO_DEFINE_ONE_HFT(LSExtra) \
    FOLIO_DEFINE_ONE_HFT(PagePDEContent) \
    FOLIO_DEFINE_ONE_HFT(LumoColor) \
    FOLIO_DEFINE_ONE_HFT(PDMetadata) \
    FOLIO_DEFINE_ONE_HFT(CoreTool) \
    FOLIO_DEFINE_ONE_HFT(PDSysFont) \
    FOLIO_DEFINE_ONE_HFT(FTPDFCreationPrivate) \
    FOLIO_DEFINE_ONE_HFT(PDFEditPrivate) \
    FOLIO_DEFINE_ONE_HFT(FolioPriv) \
    FOLIO_DEFINE_ONE_HFT(PDDynamicViewPrivate)
// clang-format on
