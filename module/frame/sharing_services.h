// What the frame calls of the sharing workflow, the share log, the
// companion image editor and the cloud server bridge.
#pragma once

#include <memory>
#include <string>

#include <comdef.h>
#include <windows.h>

#include "powerpoint/om/msppt.h"

// Whether the sharing policy allows the module's own sharing; computed once
// per process and cached.
bool IsShareAllowed();

// The analytics trail of one share request.
class ScribexShareLog {
public:
    ScribexShareLog(std::u16string entryPoint, std::u16string hostName);
    // One analytics event; failures are swallowed.
    void Write(const std::u16string& text);
    const std::u16string& EntryPoint() const { return entryPoint_; }
    const std::u16string& HostName() const { return hostName_; }

private:
    std::u16string entryPoint_;
    std::u16string hostName_;
};

// Creates the request's share log and makes it the process-wide one.
std::shared_ptr<ScribexShareLog> CreateShareLog(const std::u16string& entryPoint, const std::u16string& hostName);
// The text to the process-wide share log, "LUMOSHARESTART" for an empty text.
void LogShareStart(const std::u16string& text);
// The text followed by "Abort" for E_ABORT, else by the code in decimal.
void LogShareResult(const std::u16string& text, HRESULT code);
// Releases the process-wide share log.
void ResetShareLog();
// The process-wide share log, null when none exists.
std::shared_ptr<ScribexShareLog> CurrentShareLog();

// The context of one sharing run; it takes over the process-wide share log
// when none is given. The sharing workflow frees it when the run ends.
class ShareRequest {
public:
    ShareRequest(HWND window, IDispatch* product, std::u16string hostName, std::u16string fileName, int kind,
                 std::u16string text, std::shared_ptr<ScribexShareLog> log);
    ~ShareRequest();
    ShareRequest(const ShareRequest&) = delete;
    ShareRequest& operator=(const ShareRequest&) = delete;

    HWND Window() const { return window_; }
    IDispatch* Product() const { return product_; }
    const std::u16string& HostName() const { return hostName_; }
    const std::u16string& FileName() const { return fileName_; }
    int Kind() const { return kind_; }
    const std::u16string& Text() const { return text_; }
    const std::shared_ptr<ScribexShareLog>& Log() const { return log_; }

private:
    HWND window_;
    IDispatch* product_;
    std::u16string hostName_;
    std::u16string fileName_;
    int kind_;
    std::u16string text_;
    std::shared_ptr<ScribexShareLog> log_;
};

// Starts sharing the PDF as a cloud link when the link feature is allowed
// and takes the request over then; false (the request still the caller's)
// otherwise.
bool StartInstantLinkIfAllowed(ShareRequest* request, const _bstr_t& pdfPath, int flag);

// The companion image editor.
void StartEditImageInBrisko(PowerPoint::_Application* application, int actionId);
bool IsBriskoEditRunning();
void EndEditImageSession();

// Destroys the process-wide cloud server bridge, if one was made.
void ReleaseServerBridge();
