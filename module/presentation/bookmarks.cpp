// Bookmarks, one per converted slide (ISO 32000 12.3.3), and the document
// information dictionary (ISO 32000 14.3.3) from the presentation's built-in
// and custom document properties.
//
//   Catalog /Outlines << /First b1 /Last bn /Count n >>
//     b_i << /Title (slide title) /Parent /Prev /Next
//            /A << /S /GoTo /D [page_i /Fit] >> >>
//   Trailer /Info << /Creator /Title /Subject /Author /Keywords
//                    [/Manager /Company /Category /Comments and custom names] >>
#include "presentation/presentation_doc.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "presentation/slide.h"
#include "support/bstr_text.h"
#include "support/dispatch_by_name.h"
#include "support/localized_format.h"
#include "support/module_log.h"
#include "support/product_strings.h"
#include "support/progress_dialog.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// The product's major version as the Creator text names it.
constexpr int kProductMajorVersion = 25;

constexpr std::u16string_view kCreatorTrim = u" \t\v\f\r\n\x15";
constexpr std::u16string_view kValueTrim = u"\x15\t\r\v";

// Built-in properties written besides Title and Subject; under PDF/A only
// the first two, which the Info dictionary defines itself.
constexpr const char16_t* kInfoNames[] = {u"Author", u"Keywords", u"Manager", u"Company", u"Category", u"Comments"};
constexpr size_t kStrictInfoNames = 2;

// The keys ISO 32000 14.3.3 gives a meaning: a custom property of the same
// name must not replace what the presentation's own properties or the
// library put there.
constexpr std::u16string_view kStandardInfoKeys[] = {u"Title",    u"Author",       u"Subject", u"Keywords", u"Creator",
                                                     u"Producer", u"CreationDate", u"ModDate", u"Trapped"};

std::u16string trimmed(std::u16string_view text, std::u16string_view set) {
    size_t first = text.find_first_not_of(set);
    if (first == std::u16string_view::npos) return {};
    size_t last = text.find_last_not_of(set);
    return std::u16string(text.substr(first, last - first + 1));
}

HRESULT status_by_id(CScribex* owner, int id) {
    if (!owner || !owner->progressDialog) return S_OK;
    return owner->progressDialog->SetStatusTextById(id, true);
}

}  // namespace

int CPresentationDoc::WriteBookmarks() {
    PDDoc doc = owner->pdDoc;
    PDBookmark root{};
    if (FolioErrorFrame([&] { root = PDDocGetBookmarkRoot(doc); })) return kScbxErrorGeneric;
    for (size_t i = 0; i < slides.size(); ++i) {
        _bstr_t title;
        slides[i]->GetBookmarkTitle(&title);
        LSText text = nullptr;
        PDPage page = nullptr;
        FolioError error = FolioErrorFrame([&] {
            text = LSTextFromWide(title.length() ? static_cast<const char16_t*>(title) : u"");
            page = PDDocAcquirePage(doc, int32_t(i));
            PDBookmark bookmark = PDBookmarkAddNewChild(root, text);
            PDViewDest dest = PDViewDestCreate(doc, page, AtomFromString("Fit"), nullptr, 0);
            PDBookmarkSetAction(bookmark, PDActionNewFromDest(doc, dest));
        });
        FolioErrorFrame([&] {
            if (page) PDPageRelease(page);
            if (text) LSTextDestroy(text);
        });
        if (error) {
            LogInfoLine("CPresentationDoc::WriteBookmarks: the bookmark of page " + std::to_string(i) +
                        " failed with the library's error " + std::to_string(error) + " .");
            return kScbxErrorGeneric;
        }
    }
    return 0;
}

int CPresentationDoc::PutInfoEntry(const _bstr_t& key, const _bstr_t& value) {
    if (!key.length()) return kScbxErrorGeneric;
    LSText k = nullptr;
    LSText v = nullptr;
    FolioError error = FolioErrorFrame([&] {
        k = LSTextFromWide(static_cast<const char16_t*>(key));
        v = LSTextFromWide(value.length() ? static_cast<const char16_t*>(value) : u"");
        PDDocSetInfoText(owner->pdDoc, k, v);
    });
    FolioErrorFrame([&] {
        if (k) LSTextDestroy(k);
        if (v) LSTextDestroy(v);
    });
    return error ? -11 : 0;
}

_bstr_t CPresentationDoc::GetDocumentPropertyText(_bstr_t* name, int index, IDispatch* properties) {
    if (!properties || !name) return _bstr_t(u"");
    _variant_t item;
    HRESULT hr = index == -1 ? GetPropertyByName(properties, u"Item", &item, {_variant_t(*name)})
                             : GetPropertyByName(properties, u"Item", &item, {_variant_t(long(index), VT_I4)});
    if (FAILED(hr) || item.vt != VT_DISPATCH || !item.pdispVal) return _bstr_t(u"");
    IDispatch* property = item.pdispVal;
    if (index != -1) {
        _variant_t n;
        if (SUCCEEDED(GetPropertyByName(property, u"Name", &n)) && n.vt == VT_BSTR) *name = _bstr_t(n.bstrVal);
    }
    _variant_t value;
    if (FAILED(GetPropertyByName(property, u"Value", &value))) return _bstr_t(u"");
    switch (value.vt) {
        case VT_BSTR:
            return _bstr_t(value.bstrVal);
        case VT_BOOL:
            return _bstr_t(value.boolVal ? u"Yes" : u"No");
        default: {
            _variant_t text;
            if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return _bstr_t(u"");
            return _bstr_t(text.bstrVal);
        }
    }
}

int CPresentationDoc::WriteDocumentInfo() {
    try {
        _bstr_t format;
        GetLocalizedString(owner->stringsObject, format, 3428);
        std::u16string creator = FillLocalizedString(TextOf(format), {kProductMajorVersion});
        PutInfoEntry(_bstr_t(u"Creator"), _bstr_t(trimmed(creator, kCreatorTrim).c_str()));
    } catch (const _com_error&) {
        LogInfoLine("CPresentationDoc::WriteDocumentInfo: the Creator text is not available.");
    }
    if (!options->convertDocumentInfo) return 0;
    if (status_by_id(owner, 3023) == E_ABORT) return kScbxCancelled;

    std::vector<std::u16string> written = {u"Creator"};
    auto put = [&](const std::u16string& key, const std::u16string& value) {
        PutInfoEntry(_bstr_t(key.c_str()), _bstr_t(value.c_str()));
        written.push_back(key);
    };

    if (!owner->presentation) _com_issue_error(E_POINTER);
    IDispatchPtr builtin = owner->presentation->GetBuiltInDocumentProperties();
    _bstr_t name(u"Title");
    put(u"Title", trimmed(TextOf(GetDocumentPropertyText(&name, -1, builtin)), kValueTrim));

    name = _bstr_t(u"Subject");
    subjectText = GetDocumentPropertyText(&name, -1, builtin);
    if (subjectText.length()) {
        std::u16string subject = trimmed(TextOf(subjectText), kValueTrim);
        subjectText = _bstr_t(subject.c_str());
        put(u"Subject", subject);
    }

    size_t count = options->strictStructure ? kStrictInfoNames : std::size(kInfoNames);
    for (size_t i = 0; i < count; ++i) {
        name = _bstr_t(kInfoNames[i]);
        _bstr_t text = GetDocumentPropertyText(&name, -1, builtin);
        if (text.length()) put(kInfoNames[i], trimmed(TextOf(text), kValueTrim));
    }
    if (options->strictStructure) return 0;

    IDispatchPtr custom = owner->presentation->GetCustomDocumentProperties();
    _variant_t reported;
    _variant_t n;
    if (!custom || FAILED(GetPropertyByName(custom, u"Count", &reported)) ||
        FAILED(VariantChangeType(&n, &reported, 0, VT_I4)))
        return 0;
    for (long i = 1; i <= n.lVal; ++i) {
        _bstr_t key;
        _bstr_t text = GetDocumentPropertyText(&key, int(i), custom);
        if (!text.length() || !key.length()) continue;
        std::u16string k = TextOf(key);
        bool standard = std::find(std::begin(kStandardInfoKeys), std::end(kStandardInfoKeys), k) !=
                        std::end(kStandardInfoKeys);
        if (standard || std::find(written.begin(), written.end(), k) != written.end()) {
            LogInfoLine(u"CPresentationDoc::WriteDocumentInfo: the custom property " + k +
                        u" is not written over the document information entry of that name.");
            continue;
        }
        put(k, trimmed(TextOf(text), kValueTrim));
    }
    return 0;
}
