// What the library's own files share: raising errors, the guard that turns
// qpdf's exceptions into library errors, and the stub filler of the tables.
#pragma once

#define FOLIO_NO_WRAPPERS
#include "folio/folio.h"
#include "folio/folio_exception.h"

#include <string>
#include <utility>

namespace folio {

// Raises through the innermost error frame; never returns.
[[noreturn]] void raise(FolioError code);

// Set while an exception thrown by a restore callback unwinds, so that the
// guards of the entries it passes let it through untouched.
bool raise_in_flight();
void clear_raise_in_flight();

FolioError code_for_current_exception();

// Runs the body of an entry: an exception from qpdf or the runtime becomes a
// library error raised through the caller's frame.
template <class F>
auto guarded(F&& body) -> decltype(body()) {
    clear_raise_in_flight();
    FolioError code = 0;
    try {
        return body();
    } catch (...) {
        if (raise_in_flight()) throw;
        code = code_for_current_exception();
    }
    raise(code);
}

template <class F>
struct Stub;
template <class R, class... A>
struct Stub<R (*)(A...)> {
    static R call(A...) { raise(kFolioErrNotImplemented); }
};
#define FOLIO_FILL_STUB(name, ret, params, args) t.name = &::folio::Stub<decltype(t.name)>::call;

FolioAtom atom(const char* s);
const char* atom_string(FolioAtom a);

// Registers a table under its name; the core answers it by version.
void register_table(const char* name, const void* table, uint32_t version);
template <class T>
void init_header(T& t, const char* name, uint32_t version, uint32_t count) {
    t.header.size = sizeof(T);
    t.header.version = version;
    t.header.name = atom(name);
    t.header.count = count;
}

// Each part of the library fills its own table.
const LumoSupportHFTRec* lumo_support_table();
const LSExtraHFTRec* ls_extra_table();
const CosHFTRec* cos_table();
const PDModelHFTRec* pd_model_table();
const PDMetadataHFTRec* pd_metadata_table();
const CoreToolHFTRec* core_tool_table();
const FTPDFCreationPrivateHFTRec* ft_pdf_creation_private_table();
const PDFEditReadHFTRec* pdfedit_read_table();
const PDFEditWriteHFTRec* pdfedit_write_table();
const PagePDEContentHFTRec* page_pde_content_table();
const PDFEditPrivateHFTRec* pdfedit_private_table();
const PDSReadHFTRec* pds_read_table();
const PDSWriteHFTRec* pds_write_table();
const PDDynamicViewPrivateHFTRec* pd_dynamic_view_private_table();
const LumoColorHFTRec* lumo_color_table();
const PDSysFontHFTRec* pd_sys_font_table();
void register_all_tables();

// Windows path <-> Linux path: "Z:\" is the Linux root.
bool windows_to_linux_path(const std::u16string& windows, std::string& out);
std::u16string linux_to_windows_path(const std::string& linux_path);

std::string utf16_to_utf8(const std::u16string& s);
// Text objects hold UTF-16.
LSText text_new(std::u16string s);
const std::u16string& text_of(LSText t);

// The Linux path of a path name; empty for a path with another root, whose
// Windows form foreign_path_of gives (empty for every other path).
const std::string& path_of(LSPathName p);
const std::u16string& foreign_path_of(LSPathName p);
LSPathName make_path(const std::string& linux_path);
LSStm stm_owning(std::string data);
std::string stm_read_all(LSStm s, int64_t limit);
void stm_seek_to(LSStm s, int64_t pos);
std::u16string utf8_to_utf16(const std::string& s);

}  // namespace folio
