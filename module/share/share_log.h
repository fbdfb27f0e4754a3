// The analytics trail of one share: every step of a share, from the ribbon
// click to its end, as one event of the product's analytics, each text
// behind a marker of the ribbon control that started the request. "Start"
// when the log is made, "End" when its last owner lets it go.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <thread>

#include <comdef.h>

class CAnalyticsReporter;

class ScribexShareLog {
public:
    // Raises _com_error when the product object cannot be created or its
    // settings interface is refused with another error than E_NOINTERFACE.
    ScribexShareLog(const std::u16string& controlId, const std::u16string& entryId, bool enabled);
    ~ScribexShareLog();
    ScribexShareLog(const ScribexShareLog&) = delete;
    ScribexShareLog& operator=(const ScribexShareLog&) = delete;

    // One event; never raises. The product objects made with the log belong
    // to the thread that made it: on any other thread, or once they are let
    // go, the event goes through objects of the calling thread's own.
    void Write(const std::u16string& text);
    void WriteWithCode(const std::u16string& text, int32_t code);
    // Releases the objects of the thread that made the log; called there,
    // before the log's later events come from other threads.
    void ReleaseOwnerObjects();

    static int GetEntryKind(const std::u16string& controlId);
    const std::u16string& GetMarker() const;
    int EntryKind() const { return entryKind_; }
    bool InShare() const { return inShare_; }
    void SetInShare() { inShare_ = true; }

private:
    void send(const std::u16string& text);

    std::array<std::u16string, 8> markers_;
    std::u16string startText_ = u"Start";
    std::u16string endText_ = u"End";
    bool inShare_ = false;
    bool enabled_;
    int entryKind_;
    std::u16string entryId_;
    std::unique_ptr<CAnalyticsReporter> reporter_;
    IDispatchPtr statusDialog_;
    IDispatchPtr productObject_;
    IDispatchPtr settingsObject_;
    std::thread::id ownerThread_;
};

// A new enabled log, made the process-wide one (releasing any earlier).
std::shared_ptr<ScribexShareLog> CreateShareLog(const std::u16string& controlId, const std::u16string& entryId);
// The process-wide log, null when none exists.
std::shared_ptr<ScribexShareLog> CurrentShareLog();
// Takes the process-wide log away (null when none).
std::shared_ptr<ScribexShareLog> TakeShareLog();
void ResetShareLog();
// The text ("LUMOSHARESTART" for an empty one) to the process-wide log.
void LogShareStart(const std::u16string& text);
// The text followed by "Abort" for E_ABORT, else by the code in decimal;
// "LUMOSHARESTART" alone for an empty text.
void LogShareResult(const std::u16string& text, HRESULT code);
