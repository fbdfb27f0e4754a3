// The product's objects the document passes talk to, as small fakes: the
// strings object (a text per id, "T<id> %d" unless set), the product object
// (message boxes recorded, the XMP extension text), the status dialog
// (cancels after a number of reports) and the conversion-settings object.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <comdef.h>

#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "support/progress_dialog.h"
#include "support/scribex.h"
#include "win/dispatch_table.h"
#include "win/unicode.h"

namespace presentation_test {

class FakeStrings : public win::DispatchObject<FakeStrings> {
public:
    static const win::DispatchTable<FakeStrings>& dispatch_table() {
        static const win::DispatchTable<FakeStrings> table{
            {u"LocalizedString", 1, win::method([](FakeStrings& s, long id) { return s.text(id); })},
        };
        return table;
    }
    std::u16string text(long id) {
        auto it = texts.find(id);
        if (it != texts.end()) return it->second;
        return u"T" + win::to_utf16(std::to_string(id)) + u" %d";
    }
    std::map<long, std::u16string> texts;
};

class FakeProduct : public win::DispatchObject<FakeProduct> {
public:
    static const win::DispatchTable<FakeProduct>& dispatch_table() {
        static const win::DispatchTable<FakeProduct> table{
            {u"MessageBox", 27, win::method([](FakeProduct& p, long, _bstr_t text, _bstr_t, long) {
                 p.messages.push_back(std::u16string(static_cast<const char16_t*>(text), text.length()));
                 return 1L;
             })},
            {u"XmpExtension", 44, win::method([](FakeProduct& p) { return p.xmpExtension; })},
        };
        return table;
    }
    std::vector<std::u16string> messages;
    std::u16string xmpExtension;
};

// Answers "cancelled" from the report numbered cancelAt on (1-based; 0 never).
class FakeStatusDialog : public win::DispatchObject<FakeStatusDialog> {
public:
    static const win::DispatchTable<FakeStatusDialog>& dispatch_table() {
        static const win::DispatchTable<FakeStatusDialog> table{
            {u"Cancelled", 1, win::getter([](FakeStatusDialog& d) {
                 ++d.reports;
                 return d.cancelAt != 0 && d.reports >= d.cancelAt;
             })},
        };
        return table;
    }
    int reports = 0;
    int cancelAt = 0;
};

// The strings, product and (with a status dialog) the progress dialog of a
// conversion object; every object stays alive with the holder.
struct ProductFakes {
    IDispatchPtr stringsHolder{new FakeStrings, false};
    IDispatchPtr productHolder{new FakeProduct, false};
    IDispatchPtr statusHolder{new FakeStatusDialog, false};
    FakeStrings& strings() { return *static_cast<FakeStrings*>(stringsHolder.GetInterfacePtr()); }
    FakeProduct& product() { return *static_cast<FakeProduct*>(productHolder.GetInterfacePtr()); }
    FakeStatusDialog& status() { return *static_cast<FakeStatusDialog*>(statusHolder.GetInterfacePtr()); }

    void install(CScribex& s, bool withProgress = true) {
        s.stringsObject = stringsHolder;
        s.stringsObject->AddRef();
        s.productObject = productHolder;
        s.productObject->AddRef();
        if (withProgress) {
            stringsHolder->AddRef();  // the dialog releases the one it is given
            s.progressDialog = new CProgressDialog(stringsHolder);
            s.progressDialog->SetDialogForTesting(statusHolder);
        }
    }
};

// A new document of `pages` Letter pages, made by the library itself.
inline PDDoc new_pdf(int pages) {
    PDDoc doc = nullptr;
    FolioErrorFrame([&] {
        doc = PDDocCreate();
        FixedRect box{0, 792 << 16, 612 << 16, 0};
        for (int i = 0; i < pages; ++i) PDPageRelease(PDDocCreatePage(doc, i - 1, &box));
    });
    return doc;
}

inline void close_pdf(CScribex& s) {
    if (s.pdDoc) FolioErrorFrame([&] { PDDocClose(s.pdDoc); });
    s.pdDoc = nullptr;
    s.cosDoc = nullptr;
}

// A PDF text string (ISO 32000 7.9.2.2) as UTF-16: UTF-16BE behind its
// byte-order mark, else bytes taken one to one (enough for ASCII).
inline std::u16string pdf_text(CosObj string) {
    std::u16string out;
    FolioErrorFrame([&] {
        int64_t length = 0;
        const char* bytes = CosStringValue(string, &length);
        auto byte = [&](int64_t i) { return static_cast<unsigned char>(bytes[i]); };
        if (length >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
            for (int64_t i = 2; i + 1 < length; i += 2) out += char16_t(byte(i) << 8 | byte(i + 1));
        } else {
            for (int64_t i = 0; i < length; ++i) out += char16_t(byte(i));
        }
    });
    return out;
}

inline CosObj dict_entry(CosObj dict, const char* key) {
    CosObj value = CosNewNull();
    FolioErrorFrame([&] {
        if (CosObjGetType(dict) == kCosDict) value = CosDictGet(dict, AtomFromString(key));
    });
    return value;
}

inline CosObj catalog_of(PDDoc doc) {
    CosObj catalog = CosNewNull();
    FolioErrorFrame([&] { catalog = CosDocGetRoot(PDDocGetCosDoc(doc)); });
    return catalog;
}

inline CosObj info_of(PDDoc doc) {
    CosObj info = CosNewNull();
    FolioErrorFrame([&] { info = CosDocGetInfoDict(PDDocGetCosDoc(doc)); });
    return info;
}

inline bool is_null(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

// Saves the document whole to a file (a Linux path); 0 or the library's error.
inline FolioError save_pdf(PDDoc doc, const std::string& file) {
    return FolioErrorFrame([&] {
        PDDocSaveParams params{};
        params.size = sizeof params;
        params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
        params.newPath = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"), file.c_str(),
                                                 nullptr);
        PDDocSave(doc, &params);
        LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
    });
}

}  // namespace presentation_test
