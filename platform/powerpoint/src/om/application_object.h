// Application: the process's one PowerPoint, its frame window, the open
// presentations (the last opened or activated is the active one) and the
// Office objects it hands out.
#pragma once

#include <vector>

#include "automation.h"
#include "doc_context.h"

namespace powerpoint::om {

class PresentationObject;

class ApplicationObject : public Automation<ApplicationObject, PowerPoint::_Application> {
public:
    ApplicationObject();
    ~ApplicationObject() override;
    static const win::DispatchTable<ApplicationObject>& dispatch_table();

    // The frame window of the class the version has ("PPTFrameClass" from 14 on).
    HWND frame();
    void destroy_frame();

    const std::vector<PresentationObject*>& open() const { return open_; }
    // Takes the first reference of a new presentation and makes it active.
    void adopt(PresentationObject* p);
    // Drops it from the list (its Close).
    void remove(PresentationObject* p);
    void activate(PresentationObject* p);
    PresentationObject* active() const { return open_.empty() ? nullptr : open_.back(); }
    void close_all();

    IDispatchPtr active_presentation();
    IDispatchPtr active_window();

protected:
    std::span<const VersionGate> gates() const override;

private:
    HWND frame_ = nullptr;
    std::vector<PresentationObject*> open_;
    IDispatchPtr command_bars_;
    IDispatchPtr presentations_;
};

ApplicationObject& app_object();

// Opens the .pptx at a Windows path as PowerPoint's Presentations.Open does.
IDispatchPtr open_presentation(const std::u16string& windows_path, bool read_only);

}  // namespace powerpoint::om
