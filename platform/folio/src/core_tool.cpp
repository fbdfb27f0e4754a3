// CoreTool's save-side operations, and the document pass's private table.
#include "cos_store.h"
#include "pd_doc.h"

#include <set>

namespace folio {

std::string encode_for(QPDFObjectHandle dict, const std::string& raw);

namespace {

void replace_data(CosObj stream, LSStm data, bool not_encoded, int64_t length) {
    QPDFObjectHandle s = expect(stream, kCosStream);
    std::string bytes = data ? stm_read_all(data, length) : std::string();
    guarded([&] {
        QPDFObjectHandle dict = s.getDict();
        std::string stored = not_encoded ? encode_for(dict, bytes) : bytes;
        s.replaceStreamData(stored, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
    });
}

void set_minor_version(CosDoc doc, int16_t minor) {
    CosDocRec* d = cos_doc_checked(doc);
    if (minor < 0 || minor > 9) raise(kFolioErrBadParameter);
    d->minor_version = minor;
}

// Streams made by CosNewStream read their source at once, so their bytes
// already belong to the document; this checks the stream and its data.
void take_ownership(CosObj stream) {
    QPDFObjectHandle s = expect(stream, kCosStream);
    guarded([&] { s.getRawStreamData(); });
}

// Takes the transparency group (ISO 32000 11.6.6) off the page, and off
// the forms its resources draw when includeForms is set, once the page's
// transparency has been flattened into opaque images.
void strip_groups(QPDFObjectHandle resources, std::set<QPDFObjGen>& seen, int depth) {
    if (!resources.isDictionary() || depth > 32) return;
    QPDFObjectHandle xo = resources.getKey("/XObject");
    if (!xo.isDictionary()) return;
    for (const auto& key : xo.getKeys()) {
        QPDFObjectHandle x = xo.getKey(key);
        if (!x.isStream() || (x.isIndirect() && !seen.insert(x.getObjGen()).second)) continue;
        QPDFObjectHandle d = x.getDict();
        QPDFObjectHandle g = d.getKey("/Group");
        if (g.isDictionary() && g.getKey("/S").isName() && g.getKey("/S").getName() == "/Transparency")
            d.removeKey("/Group");
        strip_groups(d.getKey("/Resources"), seen, depth + 1);
    }
}
void remove_transparency_group(PDPage page, bool include_forms) {
    PDPageRec* p = page_checked(page);
    guarded([&] {
        QPDFObjectHandle g = p->page.getKey("/Group");
        if (g.isDictionary() && g.getKey("/S").isName() && g.getKey("/S").getName() == "/Transparency")
            p->page.removeKey("/Group");
        if (include_forms) {
            std::set<QPDFObjGen> seen;
            strip_groups(p->page.getKey("/Resources"), seen, 0);
        }
        p->doc->flags |= PDDocNeedsSave;
    });
}

int16_t draw_option_default() { return 1; }

CoreToolHFTRec make() {
    CoreToolHFTRec t{};
    FOLIO_CORE_TOOL_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "CoreTool", kFolioPublicHFTVersion, kCoreToolEntryCount);
    t.CosStreamReplaceData = &replace_data;
    t.CosDocSetMinorVersion = &set_minor_version;
    t.CosStreamTakeOwnership = &take_ownership;
    t.PDPageDrawToMemory = &page_draw_to_memory;
    t.PDPageRemoveTransparencyGroup = &remove_transparency_group;
    t.PDPageDrawGetOptionDefault = &draw_option_default;
    return t;
}

// The catalog's /Names /EmbeddedFiles name tree (ISO 32000 7.7.4, 7.9.6).
// A new tree is an empty indirect dictionary: its caller decides between
// Kids and Names.
CosObj embedded_files(PDDoc doc, bool create) {
    PDDocRec* d = pd_checked(doc);
    return guarded([&] {
        QPDF& q = *d->cos->qpdf;
        QPDFObjectHandle root = q.getRoot();
        QPDFObjectHandle names = root.getKey("/Names");
        if (!names.isDictionary()) {
            if (!create) return CosObj{0, 0};
            names = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            root.replaceKey("/Names", names);
        }
        QPDFObjectHandle tree = names.getKey("/EmbeddedFiles");
        if (!tree.isDictionary()) {
            if (!create) return CosObj{0, 0};
            tree = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            names.replaceKey("/EmbeddedFiles", tree);
        }
        return make_obj(d->cos, tree);
    });
}

FTPDFCreationPrivateHFTRec make_private() {
    FTPDFCreationPrivateHFTRec t{};
    FOLIO_FT_PDF_CREATION_PRIVATE_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "FTPDFCreationPrivate", kFolioPrivateHFTVersion, kFTPDFCreationPrivateEntryCount);
    t.PDDocGetOrCreateEmbeddedFiles = &embedded_files;
    return t;
}

}  // namespace

const CoreToolHFTRec* core_tool_table() {
    static const CoreToolHFTRec t = make();
    return &t;
}
const FTPDFCreationPrivateHFTRec* ft_pdf_creation_private_table() {
    static const FTPDFCreationPrivateHFTRec t = make_private();
    return &t;
}

}  // namespace folio
