// Stand-ins for the media services until their own code joins the module:
// nothing is inserted.
#include "frame/media_services.h"

CMediaInserter::CMediaInserter() = default;
CMediaInserter::~CMediaInserter() {
    if (transcoderOptions_) transcoderOptions_->Release();
}
void CMediaInserter::InsertMedia(IUnknown*) {}
