// "TorvaneScribexX.Word", the product object: its children, the dialogs
// the module asks for, message boxes, and the hand-off of a finished PDF.
// Review, signing and sharing are services this installation does not
// have: the requests are recorded and answered as not done.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "objects.h"
#include "product/product_interfaces.h"
#include "settings_store.h"
#include "shellapi.h"
#include "state_log.h"
#include "win/dispatch_table.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/unicode.h"
#include "windows.h"

namespace product {

namespace {

std::u16string lumora_exe() {
    WCHAR buffer[MAX_PATH + 1] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Torvane\\Torvane Lumora\\KX\\InstallPath", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return {};
    return std::u16string(buffer) + u"\\Lumora.exe";
}

void record_request(const char* action, const std::u16string& path, const std::u16string& extra = {}) {
    nlohmann::json line = {{"time", now_seconds()}, {"action", action}, {"pdf", win::to_utf8(path)}};
    if (!extra.empty()) line["target"] = win::to_utf8(extra);
    append_json_line("requests.jsonl", line);
}

// Opens the PDF in the product's viewer; false when it cannot be started.
bool open_in_viewer(const std::u16string& path) {
    std::u16string exe = lumora_exe();
    if (exe.empty()) return false;
    std::u16string params = u"\"" + path + u"\"";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpFile = exe.c_str();
    info.lpParameters = params.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

void tell(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

std::string linux_or_windows(const std::u16string& path) {
    std::string linux;
    return win::to_linux_path(path, linux) ? linux : win::to_utf8(path);
}

class ProductObject : public win::DispatchObject<ProductObject, IScribexProduct> {
public:
    static const win::DispatchTable<ProductObject>& dispatch_table() {
        static const win::DispatchTable<ProductObject> table{
            {u"JobOptions", 3,
             win::method([](ProductObject&) { return IDispatchPtr(new_job_options_object(), false); })},
            {u"ConversionSettings", 4, win::method([](ProductObject& o) { return o.settings(); })},
            {u"ShowSettingsDialog", 6, win::method(&ProductObject::show_settings_dialog)},
            {u"Strings", 9, win::method([](ProductObject&) { return IDispatchPtr(new_strings_object(), false); })},
            {u"ShowSaveDialog", 11, win::method(&ProductObject::save_dialog)},
            {u"StartUp", 12, win::method([](ProductObject&) {})},
            {u"ViewPdf", 18,
             win::method([](ProductObject&, std::u16string path, std::optional<long>) { return view(path, {}); })},
            {u"SendForReview", 20, win::method([](ProductObject&, win::DispatchCall& call) -> HRESULT {
                 return not_available(call, "review", 1);
             })},
            {u"ShowMessageBox", 27, win::method(&ProductObject::message_box)},
            {u"ShowVideoSettingsDialog", 39,
             win::method([](ProductObject&, std::u16string host, std::optional<long> mode) {
                 return show_video_settings_summary(host, mode.value_or(0));
             })},
            {u"VideoSettings", 41,
             win::method([](ProductObject&) { return IDispatchPtr(new_video_settings_object(), false); })},
            {u"XmpExtension", 44, win::method([](ProductObject&) { return std::u16string(kXmpExtension); })},
            {u"ViewPdfWithTarget", 45,
             win::method([](ProductObject&, std::u16string path, std::u16string target, std::optional<long>) {
                 return view(path, target);
             })},
            {u"Share", 47, win::method([](ProductObject&, win::DispatchCall& call) -> HRESULT {
                 return not_available(call, "share", -1);
             })},
            {u"SendForSigning", 48, win::method([](ProductObject&, win::DispatchCall& call) -> HRESULT {
                 return not_available(call, "sign", 1);
             })},
            {u"SendForReviewShared", 49, win::method([](ProductObject&, win::DispatchCall& call) -> HRESULT {
                 return not_available(call, "review", 1);
             })},
            {u"MailPdf", 50, win::method(&ProductObject::mail)},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.Word"; }

private:
    static constexpr std::u16string_view kXmpExtension =
        u"<rdf:Description rdf:about=\"\" xmlns:scribex=\"http://ns.torvane.example/scribex/1.0/\">"
        u"<scribex:Producer>Lumora Scribex 25</scribex:Producer></rdf:Description>";

    std::shared_ptr<SettingsStore> store() {
        if (!store_) {
            try {
                store_ = std::make_shared<SettingsStore>(SettingsStore::load());
            } catch (const SettingsError& e) {
                tell(std::string("scribex: ") + e.what());
                throw win::DispatchError(E_FAIL, win::to_utf16(e.what()));
            }
        }
        return store_;
    }

    IDispatchPtr settings() {
        if (!settings_) settings_.Attach(new_settings_object(store()));
        return settings_;
    }

    bool show_settings_dialog(std::optional<std::u16string> host) {
        std::shared_ptr<SettingsStore> s = store();
        std::printf("Conversion settings (%s)%s%s\n", s->path().c_str(), host ? " for " : "",
                    host ? win::to_utf8(*host).c_str() : "");
        for (const std::string& line : s->describe()) std::printf("  %s\n", line.c_str());
        std::fflush(stdout);
        return true;
    }

    // The command line's output path when it gave one, else the default
    // name in the folder the module suggests.
    std::u16string save_dialog(std::u16string folder, std::optional<long>, std::u16string file,
                               std::optional<IUnknown*>) {
        std::u16string chosen = store()->text(46);
        if (chosen.empty()) {
            chosen = folder;
            if (!chosen.empty() && chosen.back() != u'\\') chosen += u'\\';
            chosen += file;
        }
        tell("Saving the PDF as " + linux_or_windows(chosen));
        return chosen;
    }

    long message_box(long, std::u16string text, std::u16string caption, long flags) {
        return MessageBoxW(nullptr, text.c_str(), caption.c_str(), UINT(flags));
    }

    static bool view(const std::u16string& path, const std::u16string& target) {
        record_request(target.empty() ? "view" : "view-target", path, target);
        if (open_in_viewer(path)) return true;
        tell("The PDF is at " + linux_or_windows(path));
        return false;
    }

    // Arguments: the path, then an optional [out] result code.
    static HRESULT not_available(win::DispatchCall& call, const char* action, long out_code) {
        std::u16string path = call.get<std::u16string>(0);
        record_request(action, path);
        tell(std::string("This installation has no ") + action + " service; the PDF is at " + linux_or_windows(path));
        if (out_code >= 0 && call.count() > 1 && call.arg(1) && (call.arg(1)->vt & VT_BYREF))
            call.set_out(1, _variant_t(out_code, VT_I4));
        call.set_result(_variant_t(false));
        return S_OK;
    }

    // Writes the message as an .eml file beside the state records; true,
    // as when the mail program opened the message. A message that cannot
    // be written answers false with code 14, the mail program's "could not
    // create the message", so it is never taken for a sent one.
    static HRESULT mail(ProductObject&, win::DispatchCall& call) {
        constexpr long kNotCreated = 14;
        std::u16string path = call.get<std::u16string>(0);
        std::u16string subject = call.get_or<std::u16string>(1, u"");
        std::u16string body = call.get_or<std::u16string>(2, u"");
        std::string folder = state_folder() + "/mail";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string file = folder + "/scribex-" + std::to_string(getpid()) + "-" +
                           std::to_string(long(now_seconds() * 1000)) + ".eml";
        bool ok = false;
        {
            std::ofstream out(file, std::ios::binary);
            out << "Subject: " << win::to_utf8(subject) << "\r\nMIME-Version: 1.0\r\n"
                << "Content-Type: text/plain; charset=utf-8\r\nX-Attachment: " << linux_or_windows(path) << "\r\n\r\n"
                << win::to_utf8(body) << "\r\n";
            out.close();
            ok = bool(out);
        }
        record_request("mail", path, win::to_utf16(file));
        if (call.count() > 3 && call.arg(3) && (call.arg(3)->vt & VT_BYREF))
            call.set_out(3, _variant_t(ok ? 0L : kNotCreated, VT_I4));
        if (ok)
            tell("The mail message is in " + file);
        else
            tell("The mail message could not be written to " + file);
        call.set_result(_variant_t(ok));
        return S_OK;
    }

    std::shared_ptr<SettingsStore> store_;
    IDispatchPtr settings_;
};

}  // namespace

IDispatch* new_product_object() { return static_cast<IScribexProduct*>(new ProductObject); }

}  // namespace product
