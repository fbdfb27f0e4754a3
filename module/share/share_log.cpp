#include "share/share_log.h"

#include <mutex>

#include "share/thread_com.h"
#include "support/analytics_reporter.h"
#include "support/product_server.h"

namespace {

constexpr const char16_t* kCategory = u"Scribex_Menu";

struct EntryControl {
    const char16_t* controlId;
    int kind;
};

constexpr EntryControl kControls[] = {
    {u"Share_Via_Outlook_Home_Tab_Click", 1},
    {u"Share_Home_Tab_Click", 2},
    {u"Share_Via_Outlook_Lumora_Tab_Click", 3},
    {u"Share_Lumora_Tab_Click", 4},
    {u"Share_Fast_File_Tab_Click", 5},
    {u"Share_Via_Outlook_File_Tab_Click", 6},
    {u"Share_File_Tab_Click", 7},
};

// The marker of each kind; index 7 is the one of kind 0.
constexpr const char16_t* kMarkers[] = {u"Home_Outlook:", u"Home_Lumora:",      u"Lumo_Outlook:",      u"Lumo_Lumora:",
                                        u"File_Lumora:",  u"FileShare_Lumora:", u"FileShare_Outlook:", u"Invalid:"};

std::mutex gLogMutex;
std::shared_ptr<ScribexShareLog> gShareLog;

std::u16string decimal(long value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The status dialog and the settings object, made on the calling thread.
void make_objects(IDispatchPtr& statusDialog, IDispatchPtr& product, IDispatchPtr& settings) {
    IDispatch* raw = nullptr;
    if (SUCCEEDED(product_server::CreateProductObject(product_server::kStatusDialogProgId, IID_IDispatch, &raw)))
        statusDialog.Attach(raw);
    raw = nullptr;
    HRESULT hr = product_server::CreateProductObject(product_server::kProductProgId, IID_IDispatch, &raw);
    if (FAILED(hr) || !raw) _com_issue_error(E_POINTER);
    product.Attach(raw);
    try {
        settings = product_server::GetChildObject(product, product_server::kProductConversionSettings,
                                                  product_server::kIidConversionSettings);
    } catch (const _com_error& e) {
        if (e.Error() != E_NOINTERFACE) throw;
    }
}

}  // namespace

ScribexShareLog::ScribexShareLog(const std::u16string& controlId, const std::u16string& entryId, bool enabled)
    : enabled_(enabled),
      entryKind_(GetEntryKind(controlId)),
      entryId_(entryId),
      ownerThread_(std::this_thread::get_id()) {
    for (size_t i = 0; i < markers_.size(); ++i) markers_[i] = kMarkers[i];
    if (entryKind_ == 0) return;
    reporter_ = std::make_unique<CAnalyticsReporter>();
    make_objects(statusDialog_, productObject_, settingsObject_);
    IDispatch* dialog = statusDialog_;
    IDispatch* settings = settingsObject_;
    if (dialog) dialog->AddRef();
    if (settings) settings->AddRef();
    reporter_->SetComObjects(dialog, settings);
    if (enabled_) Write(startText_);
}

ScribexShareLog::~ScribexShareLog() {
    if (reporter_ && enabled_) Write(endText_);
    bool foreign = std::this_thread::get_id() != ownerThread_;
    if (foreign && (statusDialog_ || productObject_ || settingsObject_)) {
        // Objects of another thread are never touched here: they are left
        // as they are rather than released on the wrong thread.
        reporter_.release();
        settingsObject_.Detach();
        productObject_.Detach();
        statusDialog_.Detach();
        return;
    }
    reporter_.reset();
    settingsObject_ = nullptr;
    productObject_ = nullptr;
    statusDialog_ = nullptr;
}

void ScribexShareLog::ReleaseOwnerObjects() {
    if (std::this_thread::get_id() != ownerThread_ || !reporter_) return;
    reporter_->SetComObjects(nullptr, nullptr);
    settingsObject_ = nullptr;
    productObject_ = nullptr;
    statusDialog_ = nullptr;
}

int ScribexShareLog::GetEntryKind(const std::u16string& controlId) {
    for (const EntryControl& c : kControls)
        if (controlId == c.controlId) return c.kind;
    return 0;
}

const std::u16string& ScribexShareLog::GetMarker() const {
    // The markers of kinds 6 and 7 stand in the other order.
    switch (entryKind_) {
        case 1:
            return markers_[0];
        case 2:
            return markers_[1];
        case 3:
            return markers_[2];
        case 4:
            return markers_[3];
        case 5:
            return markers_[4];
        case 6:
            return markers_[6];
        case 7:
            return markers_[5];
        default:
            return markers_[7];
    }
}

void ScribexShareLog::Write(const std::u16string& text) {
    if (!reporter_) return;
    try {
        send(GetMarker() + text);
    } catch (...) {
    }
}

void ScribexShareLog::WriteWithCode(const std::u16string& text, int32_t code) { Write(text + decimal(code)); }

void ScribexShareLog::send(const std::u16string& event) {
    if (std::this_thread::get_id() == ownerThread_ && statusDialog_) {
        reporter_->SendAnalyticsEvent(_bstr_t(event.c_str()), _bstr_t(entryId_.c_str()), _bstr_t(kCategory));
        return;
    }
    ThreadCom com;
    IDispatchPtr dialog, product, settings;
    make_objects(dialog, product, settings);
    if (!dialog) return;
    CAnalyticsReporter reporter;
    IDispatch* d = dialog;
    IDispatch* s = settings;
    d->AddRef();
    if (s) s->AddRef();
    reporter.SetComObjects(d, s);
    reporter.SendAnalyticsEvent(_bstr_t(event.c_str()), _bstr_t(entryId_.c_str()), _bstr_t(kCategory));
}

std::shared_ptr<ScribexShareLog> CreateShareLog(const std::u16string& controlId, const std::u16string& entryId) {
    auto log = std::make_shared<ScribexShareLog>(controlId, entryId, true);
    std::shared_ptr<ScribexShareLog> earlier;
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        earlier = std::move(gShareLog);
        gShareLog = log;
    }
    return log;
}

std::shared_ptr<ScribexShareLog> CurrentShareLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gShareLog;
}

std::shared_ptr<ScribexShareLog> TakeShareLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return std::move(gShareLog);
}

void ResetShareLog() { TakeShareLog(); }

void LogShareStart(const std::u16string& text) {
    if (auto log = CurrentShareLog()) log->Write(text.empty() ? u"LUMOSHARESTART" : text);
}

void LogShareResult(const std::u16string& text, HRESULT code) {
    auto log = CurrentShareLog();
    if (!log) return;
    if (text.empty()) {
        log->Write(u"LUMOSHARESTART");
        return;
    }
    log->Write(text + (code == E_ABORT ? std::u16string(u"Abort") : decimal(long(code))));
}
