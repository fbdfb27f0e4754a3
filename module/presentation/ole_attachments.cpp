// OLE objects of the slides queued as file attachments of the PDF: an
// embedded Excel, Word or PowerPoint document is saved by its server to a
// temporary file, a linked object contributes its source file. The document
// pass turns each record into a FileAttachment annotation over the shape.
//
// The saved copy is a file of the conversion: it is named from a reserved
// temporary name ("Emb" prefix) plus the extension its server adds, found
// again by that exact name, and deleted with the record it belongs to.
#include "presentation/ole_attachments.h"

#include <string>

#include <comdef.h>
#include <windows.h>

#include "presentation/document_context.h"
#include "presentation/presentation_doc.h"
#include "support/bstr_text.h"
#include "support/dispatch_by_name.h"
#include "support/module_log.h"
#include "support/scribex.h"
#include "win/unicode.h"

namespace {

enum class OleServer { None, Excel, Word, PowerPoint };

// A reserved name may be tried again when an older file already carries
// its stem under another extension.
constexpr int kTargetNameTries = 8;

OleServer ServerOf(const std::u16string& progId) {
    const std::u16string first = progId.substr(0, progId.find(u'.'));
    static constexpr std::pair<const char16_t*, OleServer> kServers[] = {
        {u"Excel", OleServer::Excel}, {u"Word", OleServer::Word}, {u"PowerPoint", OleServer::PowerPoint}};
    for (const auto& [name, server] : kServers)
        if (progId == name || first == name) return server;
    return OleServer::None;
}

std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A unique path in the temporary folder without an extension: the server
// adds its own when it saves. Empty when no name could be reserved.
std::u16string MakeTargetPath() {
    WCHAR folder[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH + 1, folder)) return {};
    for (int attempt = 0; attempt < kTargetNameTries; ++attempt) {
        WCHAR name[MAX_PATH + 1] = {};
        if (!GetTempFileNameW(folder, u"Emb", 0, name)) return {};
        // A reserved file left behind would be found as the saved copy.
        if (!DeleteFileW(name)) return {};
        std::u16string stem(name);
        const size_t dot = stem.rfind(u'.');
        if (dot != std::u16string::npos && dot > stem.find_last_of(u"\\/") + 1) stem.erase(dot);
        if (FindSavedOleCopy(stem).empty()) return stem;
    }
    return {};
}

void Check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

// The shape's rectangle in slide points, as the record keeps it.
void ReadShapeRect(PowerPoint::Shape* shape, AttachmentRecord* record) {
    float left = 0, top = 0, width = 0, height = 0;
    Check(shape->get_Left(&left));
    Check(shape->get_Top(&top));
    Check(shape->get_Width(&width));
    Check(shape->get_Height(&height));
    record->left = left;
    record->right = left + width;
    record->top = top;
    record->bottom = top + height;
}

bool AddRecord(DocumentContext* context, AttachmentRecord record) {
    CPresentationDoc* doc = context && context->owner ? context->owner->presentationDoc : nullptr;
    if (!doc) return false;
    doc->AddAttachment(std::move(record));
    return true;
}

// "SaveAs" with the file name first and the other parameters omitted.
HRESULT SaveAsByName(IDispatch* object, const std::u16string& path, int omitted) {
    VARIANT args[10];
    for (VARIANT& arg : args) VariantInit(&arg);
    _bstr_t name(path.c_str());
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = name.GetBSTR();
    _variant_t result;
    return InvokeMethodByName(object, u"SaveAs", &result, 1 + omitted, args);
}

bool IsTrue(const _variant_t& value) {
    _variant_t b;
    return SUCCEEDED(VariantChangeType(&b, &value, 0, VT_BOOL)) && V_BOOL(&b) != VARIANT_FALSE;
}

// Window 1 of a workbook's Windows: Excel answers "Item" as a property, an
// automation server may answer it as a method only.
HRESULT FirstWindow(IDispatch* windows, _variant_t* window) {
    HRESULT hr = GetPropertyByName(windows, u"Item", window, {_variant_t(1L)});
    if (FAILED(hr)) hr = InvokeMethodByName(windows, u"Item", window, {_variant_t(1L)});
    if (SUCCEEDED(hr) && (V_VT(window) != VT_DISPATCH || !V_DISPATCH(window))) hr = E_NOINTERFACE;
    return hr;
}

// Excel shows the workbook's window while it saves and would stop at an
// alert box; the foreground window is kept on top and the alerts are off
// for the save, then restored.
bool SaveWorkbook(IDispatch* workbook, const std::u16string& path) {
    _variant_t windows;
    _variant_t count;
    if (FAILED(GetPropertyByName(workbook, u"Windows", &windows)) || V_VT(&windows) != VT_DISPATCH ||
        !V_DISPATCH(&windows) || FAILED(GetPropertyByName(V_DISPATCH(&windows), u"Count", &count)))
        return false;
    _variant_t countValue;
    const long windowCount = SUCCEEDED(VariantChangeType(&countValue, &count, 0, VT_I4)) ? V_I4(&countValue) : 0;

    IDispatchPtr application;
    bool alertsChanged = false;
    if (windowCount > 0) {
        SetWindowPos(GetForegroundWindow(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        _variant_t window;
        const HRESULT windowResult = FirstWindow(V_DISPATCH(&windows), &window);
        _variant_t app;
        if (SUCCEEDED(GetPropertyByName(workbook, u"Application", &app)) && V_VT(&app) == VT_DISPATCH)
            application = V_DISPATCH(&app);
        _variant_t alerts;
        if (application && SUCCEEDED(GetPropertyByName(application, u"DisplayAlerts", &alerts)) && IsTrue(alerts)) {
            _variant_t off(short(0));
            alertsChanged = SUCCEEDED(PutPropertyByName(application, u"DisplayAlerts", &off));
        }
        if (SUCCEEDED(windowResult)) {
            _variant_t visible(true);
            PutPropertyByName(V_DISPATCH(&window), u"Visible", &visible);
        }
    }

    const HRESULT saved = SaveAsByName(workbook, path, 9);
    if (alertsChanged) {
        _variant_t on(short(-1));
        PutPropertyByName(application, u"DisplayAlerts", &on);
    }
    _variant_t closed;
    InvokeMethodByName(workbook, u"Close", &closed);
    return SUCCEEDED(saved);
}

bool SavePresentation(IDispatch* object, const std::u16string& path) {
    if (SUCCEEDED(SaveAsByName(object, path, 2))) return true;
    // The object may be a slide of the embedded presentation rather than
    // the presentation itself.
    _variant_t parent;
    if (FAILED(GetPropertyByName(object, u"Parent", &parent)) || V_VT(&parent) != VT_DISPATCH || !V_DISPATCH(&parent))
        return false;
    PowerPoint::_PresentationPtr presentation;
    if (FAILED(V_DISPATCH(&parent)->QueryInterface(uuid_of<PowerPoint::_Presentation>(),
                                                   reinterpret_cast<void**>(&presentation))) ||
        !presentation)
        return false;
    return SUCCEEDED(
        presentation->raw_SaveAs(_bstr_t(path.c_str()), PowerPoint::ppSaveAsDefault, Office::msoTriStateMixed));
}

bool SaveObject(OleServer server, IDispatch* object, const std::u16string& path) {
    switch (server) {
        case OleServer::Excel:
            return SaveWorkbook(object, path);
        case OleServer::Word:
            return SUCCEEDED(SaveAsByName(object, path, 9));
        case OleServer::PowerPoint:
            return SavePresentation(object, path);
        case OleServer::None:
            break;
    }
    return false;
}

void AttachEmbedded(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex) {
    if (!shape) _com_issue_error(E_POINTER);
    PowerPoint::OLEFormatPtr format = shape->GetOLEFormat();
    if (!format) _com_issue_error(E_POINTER);
    const OleServer server = ServerOf(TextOf(format->GetProgID()));
    if (server == OleServer::None) return;
    IDispatchPtr object = format->GetObject();
    if (!object) _com_issue_error(E_POINTER);

    AttachmentRecord record;
    ReadShapeRect(shape, &record);
    record.kind = 1;
    record.page = pageIndex;

    const std::u16string target = MakeTargetPath();
    if (target.empty()) {
        LogInfoLine("AttachEmbeddedOleObject: no temporary name for the saved copy.");
        return;
    }
    const bool saved = SaveObject(server, object, target);
    const std::u16string copy = FindSavedOleCopy(target);
    if (copy.empty()) {
        LogInfoLine(u"AttachEmbeddedOleObject: no saved copy was found for " + target + u" .");
        return;
    }
    // A server that failed may still have left a partial file under the
    // reserved name: it is ours to remove.
    if (!saved) {
        DeleteFileW(copy.c_str());
        return;
    }
    record.path = _bstr_t(copy.c_str());
    bool added = false;
    try {
        added = AddRecord(context, std::move(record));
    } catch (...) {
        added = false;
    }
    if (!added) DeleteFileW(copy.c_str());
}

// A link to part of a file ("Book.xlsx!Sheet1!R1C1:R4C3") names the file
// before its first "!".
std::u16string LinkedFileOf(const std::u16string& source) {
    if (IsFile(source)) return source;
    const size_t bang = source.find(u'!');
    if (bang != std::u16string::npos && bang > 0 && IsFile(source.substr(0, bang))) return source.substr(0, bang);
    return {};
}

void AttachLinked(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex) {
    if (!shape) _com_issue_error(E_POINTER);
    PowerPoint::LinkFormatPtr link = shape->GetLinkFormat();
    if (!link) _com_issue_error(E_POINTER);
    link->Update();
    const std::u16string source = TextOf(link->GetSourceFullName());
    const std::u16string file = LinkedFileOf(source);
    if (file.empty()) {
        LogInfoLine(u"AttachLinkedOleSource: the linked file " + source + u" is not there.");
        return;
    }
    AttachmentRecord record;
    ReadShapeRect(shape, &record);
    record.path = _bstr_t(file.c_str());
    record.kind = 0;
    record.page = pageIndex;
    AddRecord(context, std::move(record));
}

}  // namespace

std::u16string FindSavedOleCopy(const std::u16string& stem) {
    if (IsFile(stem)) return stem;
    const std::u16string stemName = FileNameOf(stem);
    const std::u16string folder = stem.substr(0, stem.size() - stemName.size());
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((stem + u".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::u16string match;
    do {
        const std::u16string name(found.cFileName);
        const size_t dot = name.rfind(u'.');
        if (dot == std::u16string::npos || found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (dot == stemName.size() && win::compare_no_case(name.substr(0, dot), stemName) == 0) match = folder + name;
    } while (match.empty() && FindNextFileW(search, &found));
    FindClose(search);
    return match;
}

// A master's OLE object belongs to no single page: it is not attached.
void AttachEmbeddedOleObject(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex) {
    if (pageIndex < 0) return;
    try {
        AttachEmbedded(context, shape, pageIndex);
    } catch (const _com_error& e) {
        LogInfoLine("AttachEmbeddedOleObject: the object was not saved, error " + std::to_string(e.Error()) + " .");
    } catch (...) {
        LogInfoLine("AttachEmbeddedOleObject: the object was not saved.");
    }
}

void AttachLinkedOleSource(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex) {
    if (pageIndex < 0) return;
    try {
        AttachLinked(context, shape, pageIndex);
    } catch (const _com_error& e) {
        LogInfoLine("AttachLinkedOleSource: the link was not attached, error " + std::to_string(e.Error()) + " .");
    } catch (...) {
        LogInfoLine("AttachLinkedOleSource: the link was not attached.");
    }
}

void RemoveSavedOleCopies(std::vector<AttachmentRecord>& attachments) {
    for (AttachmentRecord& record : attachments) {
        if (record.kind != 1 || !record.path.length()) continue;
        DeleteFileW(record.path);
        record.path = _bstr_t();
    }
}
