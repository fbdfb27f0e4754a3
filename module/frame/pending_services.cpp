// Stand-ins for the media services until their own code joins the module:
// nothing is inserted.
#include "frame/media_services.h"
#include "frame/sharing_services.h"

void StartEditImageInBrisko(PowerPoint::_Application*, int) {}
bool IsBriskoEditRunning() { return false; }
void EndEditImageSession() {}


CMediaInserter::CMediaInserter() = default;
CMediaInserter::~CMediaInserter() {
    if (transcoderOptions_) transcoderOptions_->Release();
}
void CMediaInserter::InsertMedia(IUnknown*) {}
