// "TorvaneScribexX.WordStatusDlg": the conversion's status as a progress
// bar on stderr (drawn only when stderr is a terminal), Ctrl-C as the
// cancel, the print job's completion, the locale check and analytics.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "objects.h"
#include "product/product_interfaces.h"
#include "product/session_env.h"
#include "state_log.h"
#include "win/dispatch_table.h"
#include "win/files.h"
#include "win/unicode.h"
#include "windows.h"

namespace product {

namespace {

// Ctrl-C reaches every status dialog of the process: there is one user.
std::atomic<bool> g_cancelled{false};
std::atomic<int> g_shown{0};
struct sigaction g_previous {};

extern "C" void on_interrupt(int) { g_cancelled.store(true); }

void catch_interrupt() {
    if (g_shown.fetch_add(1) != 0) return;
    g_cancelled.store(false);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previous);
}

void release_interrupt() {
    if (g_shown.fetch_sub(1) != 1) return;
    sigaction(SIGINT, &g_previous, nullptr);
}

constexpr const char* kJobControl = "SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl";

// A job entry still naming the file means the printer has not finished it.
bool job_entry_names(const std::u16string& out_file) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win::to_utf16(kJobControl).c_str(), 0, KEY_READ, &root) != ERROR_SUCCESS)
        return false;
    bool found = false;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        WCHAR value[1024] = {};
        DWORD size = sizeof value - sizeof(WCHAR);
        DWORD type = 0;
        HKEY job = nullptr;
        if (RegOpenKeyExW(root, name, 0, KEY_READ, &job) != ERROR_SUCCESS) continue;
        if (RegQueryValueExW(job, u"OutFile", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
            type == REG_SZ && win::compare_no_case(value, out_file) == 0)
            found = true;
        RegCloseKey(job);
        if (found) break;
    }
    RegCloseKey(root);
    return found;
}

bool file_exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class StatusDialog : public win::DispatchObject<StatusDialog, IScribexStatusDialog> {
public:
    ~StatusDialog() override {
        if (shown_) release_interrupt();
    }

    static const win::DispatchTable<StatusDialog>& dispatch_table() {
        static const win::DispatchTable<StatusDialog> table{
            {u"Cancelled", 1, win::getter([](StatusDialog&) { return g_cancelled.load(); })},
            {u"SetStatusText", 4, win::method([](StatusDialog& d, std::u16string text) { d.set_text(text); })},
            {u"EngineStarting", 5, win::method([](StatusDialog& d) { d.set_text(u"Rendering the slides..."); })},
            {u"Hide", 6, win::method(&StatusDialog::hide)},
            {u"SetProgressMode", 8, win::method([](StatusDialog& d) { d.set_mode(true); })},
            {u"SetWaitMode", 9, win::method([](StatusDialog& d) { d.set_mode(false); })},
            {u"AnnouncePrintJob", 14, win::method([](StatusDialog& d, std::u16string out_file, std::u16string deck) {
                 d.out_file_ = out_file;
                 d.deck_ = deck;
                 return 0L;
             })},
            {u"PrintJobComplete", 15,
             win::method([](StatusDialog& d, std::optional<long>) { return d.job_complete(); })},
            {u"Show", 16, win::method(&StatusDialog::show)},
            {u"Reopened", 17, win::method([](StatusDialog& d) { d.set_text(u"Reopened the presentation."); })},
            {u"Reopening", 18, win::method([](StatusDialog& d) { d.set_text(u"Reopening the presentation..."); })},
            {u"AnalyticsEvent", 23, win::method(&StatusDialog::analytics_event)},
            {u"EngineFinished", 24, win::method([](StatusDialog& d) { d.set_text(u"Rendered the slides."); })},
            {u"HasLocaleFile", 26, win::method([](StatusDialog&) { return false; })},
            {u"LocaleFileValid", 27, win::method([](StatusDialog&) { return true; })},
            {u"ReportProgress", kDispidStatusReportProgress, win::method(&StatusDialog::report_progress)},
        };
        return table;
    }
    std::u16string dispatch_source() const override { return u"TorvaneScribexX.WordStatusDlg"; }

private:
    // The bar stands for the dialog on a terminal, whether the conversion
    // shows the dialog or keeps it hidden: a hidden dialog still counts its
    // steps and names the slide being done.
    bool drawing() const { return shown_ && isatty(STDERR_FILENO); }

    void draw() {
        if (!drawing()) return;
        constexpr int kWidth = 30;
        int filled = int(percent_ * kWidth / 100.0 + 0.5);
        std::string bar(size_t(filled), '#');
        bar.append(size_t(kWidth - filled), waiting_ ? '.' : '-');
        std::string text = win::to_utf8(text_);
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        char line[128];
        std::snprintf(line, sizeof line, "\r[%s] %3d%% %-40s", bar.c_str(), int(percent_), text.c_str());
        if (line == drawn_) return;  // a report that changes nothing on the line
        drawn_ = line;
        std::fputs(line, stderr);
        std::fflush(stderr);
    }

    bool show(std::optional<std::u16string>, std::optional<long>, std::optional<long>) {
        if (!shown_) catch_interrupt();
        shown_ = true;
        percent_ = 0;
        draw();
        return true;
    }

    void hide() {
        if (!shown_) return;
        if (drawing()) std::fprintf(stderr, "\n");
        shown_ = false;
        drawn_.clear();
        release_interrupt();
    }

    void set_text(const std::u16string& text) {
        text_ = text;
        draw();
    }

    void set_mode(bool progress) {
        waiting_ = !progress;
        draw();
    }

    // An advance of 100 or more completes the bar; smaller ones add up.
    bool report_progress(long, float percent, std::optional<std::u16string> text, std::optional<bool>) {
        if (text && !text->empty()) text_ = *text;
        if (percent >= 100.0f)
            percent_ = 100.0;
        else if (percent > 0)
            percent_ = std::min(100.0, percent_ + percent);
        draw();
        return g_cancelled.load();
    }

    // The printer has finished when its job entry for the file is gone and
    // the file is there.
    long job_complete() {
        long wait_ms = 10000;
        if (const char* w = std::getenv(env::kPrintWaitMs); w && *w) wait_ms = std::atol(w);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            if (!out_file_.empty() && !job_entry_names(out_file_) && file_exists(out_file_)) return 1;
            if (g_cancelled.load() || std::chrono::steady_clock::now() >= deadline) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // (event, entry, category, value, VT_BYREF status record, settings).
    static HRESULT analytics_event(StatusDialog&, win::DispatchCall& call) {
        nlohmann::json line = {{"time", now_seconds()},
                               {"event", win::to_utf8(call.get_or<std::u16string>(0, u""))},
                               {"entry", win::to_utf8(call.get_or<std::u16string>(1, u""))},
                               {"category", win::to_utf8(call.get_or<std::u16string>(2, u""))},
                               {"value", call.get_or<long>(3, 0)}};
        const VARIANT* record = call.arg(4);
        // The record (72 bytes at least): the event name's BSTR, a value, the
        // elapsed milliseconds, the file size and the result.
        if (record && record->vt == VT_BYREF && record->byref) {
            const auto* bytes = static_cast<const unsigned char*>(record->byref);
            BSTR name = nullptr;
            int32_t fields[4];
            std::memcpy(&name, bytes, sizeof name);
            std::memcpy(fields, bytes + 8, sizeof fields);
            if (name || fields[0] || fields[1] || fields[2] || fields[3]) {
                line["status"] = {{"name", name ? win::to_utf8(std::u16string(name, SysStringLen(name))) : ""},
                                  {"value", fields[0]},
                                  {"elapsedMs", uint32_t(fields[1])},
                                  {"fileSize", uint32_t(fields[2])},
                                  {"result", fields[3]}};
            }
        }
        call.set_result(_variant_t(append_json_line("analytics.jsonl", line)));
        return S_OK;
    }

    bool shown_ = false;
    bool waiting_ = false;
    double percent_ = 0;
    std::u16string text_;
    std::string drawn_;
    std::u16string out_file_, deck_;
};

}  // namespace

IDispatch* new_status_dialog() { return static_cast<IScribexStatusDialog*>(new StatusDialog); }

}  // namespace product
