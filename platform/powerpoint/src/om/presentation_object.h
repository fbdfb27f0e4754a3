// Presentation: one open deck, its file names, Saved, saving, closing,
// printing through the host's print hook, and the collections it hands out.
#pragma once

#include "automation.h"
#include "doc_context.h"

namespace powerpoint::om {

class PresentationObject : public Automation<PresentationObject, PowerPoint::_Presentation> {
public:
    explicit PresentationObject(DocRef doc);
    ~PresentationObject() override;
    static const win::DispatchTable<PresentationObject>& dispatch_table();

    const DocRef& doc() const { return doc_; }
    model::Presentation& deck() const { return doc_->model(); }
    std::u16string name() const;
    std::u16string full_name() const;
    std::u16string folder() const;
    void close();
    void save_as(const std::u16string& windows_path);
    void name_undo_entry(const std::u16string& text);

protected:
    std::span<const VersionGate> gates() const override;

private:
    DocRef doc_;
};

}  // namespace powerpoint::om
