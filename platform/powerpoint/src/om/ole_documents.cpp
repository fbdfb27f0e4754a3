/*
 * Answers automation calls for embedded Office documents and starts the ActiveX controls of a
 * deck. make_ole_document copies a part's bytes out of the package into an OleContent, and the
 * OleDocument built on it serves SaveAs, Close and small window and application objects. No server
 * is started for these documents: SaveAs writes the held bytes to disk, and fails once Close has
 * run. Controls go another way: their class text becomes a CLSID, COM creates the object
 * in-process, and load_control_state is then called on it.
 */
#include "ole_documents.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "automation.h"
#include "control_state.h"
#include "win/files.h"

namespace powerpoint::om {

namespace {

// What the three documents share: the bytes, the extension their server
// saves them under, and whether the document has been closed.
struct OleContent {
    // Decides the fallback extension and whether Windows is answered.
    OleServer server = OleServer::None;
    // A copy of the part taken when the object is made, so later changes to the package don't
    // reach a SaveAs made through it.
    std::string bytes;
    std::u16string extension;  // ".xlsx"
    // Set by Close and tested by save_copy; nothing here sets it back.
    bool closed = false;
};
using OleContentRef = std::shared_ptr<OleContent>;

// Prefers the part's own extension and falls back to the server's binary format. For Excel,
// "sheet1.xlsx" gives ".xlsx", while "oleObject1.bin" or a name with no dot gives ".xls".
std::u16string extension_for(OleServer server, const std::string& part) {
    auto dot = part.rfind('.');
    std::string ext = dot == std::string::npos ? "" : part.substr(dot);
    // An OLE 1/compound-file payload (oleObject1.bin) saves in the binary format.
    if (!ext.empty() && ext != ".bin") return u16(ext);
    switch (server) {
        case OleServer::Excel:
            return u".xls";
        case OleServer::Word:
            return u".doc";
        default:
            return u".ppt";
    }
}

// The length test comes first because the subtraction would wrap around for a name shorter than
// the tail.
bool ends_with_no_case(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && win::compare_no_case(s.substr(s.size() - tail.size()), tail) == 0;
}

// Writes beside the target, then renames: an existing file is replaced only
// by a complete copy.
void save_copy(const OleContent& content, std::u16string name) {
    if (content.closed) fail(E_FAIL, u"SaveAs : the document is closed.");
    if (name.empty()) fail(E_INVALIDARG, u"SaveAs : the file name is empty.");
    // The extension is added unless the name already ends in it in any case: for ".xlsx",
    // "Book.XLSX" stays as it is, while "Book.xls" becomes "Book.xls.xlsx".
    if (!ends_with_no_case(name, content.extension)) name += content.extension;
    std::string path;
    if (!win::to_linux_path(name, path)) fail(E_INVALIDARG, u"SaveAs : the file name is not valid: " + name);
    namespace fs = std::filesystem;
    // The temporary file lies in the target's folder so that the rename stays on one file system;
    // the process id keeps two processes saving under one name apart.
    fs::path temp = path + ".~save" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(content.bytes.data(), std::streamsize(content.bytes.size()));
        // Closing flushes the buffer, so a full disk shows in the stream state tested next. A
        // failed open is caught by the same test.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            fail(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), u"SaveAs : cannot write " + name);
        }
    }
    // The error_code form keeps a failed rename from throwing a filesystem_error, so that it
    // reaches the client as an HRESULT like the other failures.
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        fail(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), u"SaveAs : cannot write " + name);
    }
}

// Keeps two flags for a client to set and read back; neither changes what SaveAs does.
class OleApplication : public Automation<OleApplication> {
public:
    static const win::DispatchTable<OleApplication>& dispatch_table() {
        using S = OleApplication;
        static const win::DispatchTable<S> table{
            {u"DisplayAlerts", 1, win::getter([](S& s) { return s.alerts_; }),
             win::setter([](S& s, bool on) { s.alerts_ = on; })},
            {u"Visible", 2, win::getter([](S& s) { return s.visible_; }),
             win::setter([](S& s, bool on) { s.visible_ = on; })},
        };
        return table;
    }

private:
    bool alerts_ = true;
    bool visible_ = false;
};

class OleWindow : public Automation<OleWindow> {
public:
    static const win::DispatchTable<OleWindow>& dispatch_table() {
        using S = OleWindow;
        static const win::DispatchTable<S> table{
            {u"Visible", 1, win::getter([](S& s) { return s.visible_; }),
             win::setter([](S& s, bool on) { s.visible_ = on; })},
        };
        return table;
    }

private:
    bool visible_ = false;
};

// A workbook open from an embedding has one window.
class OleWindows : public Automation<OleWindows> {
public:
    static const win::DispatchTable<OleWindows>& dispatch_table() {
        using S = OleWindows;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S&) { return 1L; })},
            {u"Item", 0, win::method([](S& s, long index) {
                 // Indexes count from 1 and there is one window, so both 0 and 2 are refused.
                 if (index != 1) fail(DISP_E_BADINDEX, u"Windows.Item : the index is out of range.");
                 return s.window_;
             }),
             win::params(u"Index")},
        };
        return table;
    }
    // The window is made once, so each Item call returns the same object and a Visible set on it
    // lasts.
    OleWindows() : window_((new OleWindow)->take()) {}

private:
    IDispatchPtr window_;
};

// The object a client holds for an embedded document. Its window and application objects are made
// on first request and then kept, so that a flag set through one call is still there at the next.
class OleDocument : public Automation<OleDocument> {
public:
    explicit OleDocument(OleContentRef content) : content_(std::move(content)) {}
    static const win::DispatchTable<OleDocument>& dispatch_table() {
        using S = OleDocument;
        static const win::DispatchTable<S> table{
            // Excel's and Word's SaveAs take up to ten and more parameters,
            // PowerPoint's three: only the file name matters for a copy.
            {u"SaveAs", 1, win::method([](S& s, win::DispatchCall& call) -> HRESULT {
                 save_copy(*s.content_, std::u16string(call.get<std::u16string>(0)));
                 return S_OK;
             })},
            {u"Close", 2, win::method([](S& s, win::DispatchCall&) -> HRESULT {
                 // The bytes stay held; closing only makes later SaveAs calls fail, and closing
                 // again succeeds.
                 s.content_->closed = true;
                 return S_OK;
             })},
            {u"Windows", 3, win::getter(&S::windows)},
            {u"Application", 4, win::getter(&S::application)},
            {u"FullName", 5, win::getter([](S& s) { return u"Embedded" + s.content_->extension; })},
        };
        return table;
    }
    IDispatchPtr windows() {
        // The table lists Windows for all three servers, so a Word or PowerPoint document has to
        // refuse it here, with the error for an unknown member.
        if (content_->server != OleServer::Excel) fail(DISP_E_MEMBERNOTFOUND, u"Windows : not a workbook.");
        if (!windows_) windows_ = (new OleWindows)->take();
        return windows_;
    }
    IDispatchPtr application() {
        if (!application_) application_ = (new OleApplication)->take();
        return application_;
    }

private:
    OleContentRef content_;
    IDispatchPtr windows_;
    IDispatchPtr application_;
};

}  // namespace

// Matches with case. "Word.Document.8" is cut at its first dot and matches "Word"; without a dot,
// find returns npos and substr keeps the whole text.
OleServer ole_server_of(std::u16string_view prog_id) {
    std::u16string_view first = prog_id.substr(0, prog_id.find(u'.'));
    const std::pair<std::u16string_view, OleServer> servers[] = {
        {u"Excel", OleServer::Excel}, {u"Word", OleServer::Word}, {u"PowerPoint", OleServer::PowerPoint}};
    for (auto [name, server] : servers)
        if (prog_id == name || first == name) return server;
    return OleServer::None;
}

namespace {

// clsid may be read only when this returns true.
bool control_class(const model::OleObject& ole, CLSID& clsid) {
    std::u16string text = u16(ole.class_id);
    return !text.empty() && SUCCEEDED(CLSIDFromString(text.c_str(), &clsid));
}

}  // namespace

// A stored ProgID wins, and for anything but a control the field is returned even when empty. The
// registry is asked only for a control without one, and a failure there gives an empty string, not
// an error.
std::u16string ole_prog_id(const model::OleObject& ole) {
    if (!ole.prog_id.empty() || !ole.is_control) return u16(ole.prog_id);
    CLSID clsid;
    if (!control_class(ole, clsid)) return {};
    LPOLESTR prog = nullptr;
    if (FAILED(ProgIDFromCLSID(clsid, &prog)) || !prog) return {};
    // Copied before the free, since ProgIDFromCLSID leaves the string for its caller to release.
    std::u16string out = prog;
    CoTaskMemFree(prog);
    return out;
}

IDispatchPtr make_control(const model::OleObject& ole) {
    CLSID clsid;
    if (!control_class(ole, clsid))
        fail(REGDB_E_CLASSNOTREG, u"OLEFormat.Object : The control " + ole.name + u" is not available.");
    IDispatch* control = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&control));
    // A success code with a null pointer becomes E_NOINTERFACE, so that fail is not given a
    // success code.
    if (FAILED(hr) || !control)
        fail(FAILED(hr) ? hr : E_NOINTERFACE,
             u"OLEFormat.Object : The control " + ole.name + u" (" + u16(ole.class_id) + u") is not available.");
    // false takes over the reference from CoCreateInstance without adding another. Holding it
    // before the state is loaded releases the control if that step throws.
    IDispatchPtr out(control, false);
    load_control_state(control, ole);
    return out;
}

IDispatchPtr make_ole_document(const DocRef& doc, const model::Shape& shape) {
    OleServer server = ole_server_of(u16(shape.ole.prog_id));
    // A linked object gives null too, like one of an unknown server; neither raises an error.
    if (server == OleServer::None || shape.ole.linked) return nullptr;
    const std::string* bytes = doc->model().package.data(shape.ole.target);
    if (!bytes) return nullptr;
    auto content = std::make_shared<OleContent>();
    content->server = server;
    content->bytes = *bytes;
    content->extension = extension_for(server, shape.ole.target);
    return (new OleDocument(std::move(content)))->take();
}

}  // namespace powerpoint::om
