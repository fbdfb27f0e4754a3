// One share's data from step to step. The steps run on PowerPoint's
// thread, the upload thread and the cloud library's threads, so a request
// is shared: each step holds it while it runs, and the registry of shares
// in progress holds it from the start of the share to its end. The cloud
// library gets the request's address as its context and hands it back; a
// context that names no share in progress is ignored.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <comdef.h>
#include <windows.h>

#include "share/share_log.h"

class ShareRequest {
public:
    // The product object is not kept: each thread of the share makes its own. Without a log given, the request takes
    // the process-wide one over, or makes a silent one of its own.
    ShareRequest(HWND owner, IDispatch* product, const std::u16string& entryId, const std::u16string& displayName,
                 uint32_t requestNumber, const std::u16string& controlId, std::shared_ptr<ScribexShareLog> log);
    ShareRequest(const ShareRequest&) = delete;
    ShareRequest& operator=(const ShareRequest&) = delete;

    // Counts the request as alive until its last member is gone, so a wait
    // for the end of every share also waits for the log's "End".
    struct Alive {
        Alive();
        ~Alive();
    };
    Alive alive;
    HWND owner;
    std::u16string displayName;
    // Set once, before the library sees the request.
    std::u16string pdfPath;
    // The link callback's third string, set before the upload starts.
    std::u16string parcelText;
    std::shared_ptr<ScribexShareLog> shareLog;
    uint32_t requestNumber;
};

// Registers the share as in progress; the context to hand to the library.
void* BeginShare(const std::shared_ptr<ShareRequest>& request);
// The share in progress of a context the library gave back; null when none.
std::shared_ptr<ShareRequest> FindShare(void* context);
// The share is over: the registry lets go of it (the request goes when the
// last step holding it returns).
void EndShare(void* context);
// Waits until no request is alive or the time is up; true when none is.
bool WaitForSharesToEnd(std::chrono::milliseconds limit);
