// The media and 3D entry points of shapes until the multimedia subsystem
// lands: no shape collects media, none writes a player or a 3D annotation.
#include "presentation/shape_media.h"

#include "presentation/shape.h"

void DeleteMediaInfo(MediaInfo* media) {
    // not built yet: no record is ever made
    (void)media;
}

void DeleteRichMediaBuilder(CRichMediaBuilder* builder) {
    // not built yet: no builder is ever made
    (void)builder;
}

U3DAnnotData* CreateU3DAnnotData(const SlideRect&, CScribex*) {
    return nullptr;  // not built yet
}

void ReleaseU3DAnnotData(U3DAnnotData* data) {
    // not built yet: no record is ever made
    (void)data;
}

int CShape::CollectMediaInfo(uint32_t* flags) {
    if (flags) *flags &= ~kShapeMedia;  // not built yet
    return 0;
}

int CShape::WriteRichMedia() {
    return 1;  // not built yet
}
