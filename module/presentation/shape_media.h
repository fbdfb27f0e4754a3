// The media and 3D records a shape holds (m_media, m_richMedia, m_u3d). They
// belong to the multimedia subsystem; until it lands they are opaque here,
// with the one operation each that the shape's life needs.
#pragma once

#include "pdf/slide_page_map.h"

class CScribex;
class CRichMediaBuilder;
struct MediaInfo;
struct U3DAnnotData;

void DeleteMediaInfo(MediaInfo* media);
void DeleteRichMediaBuilder(CRichMediaBuilder* builder);

// A new 3D annotation record for the shape's rectangle (slide points) and
// the running conversion; null when there is none to make.
U3DAnnotData* CreateU3DAnnotData(const SlideRect& bounds, CScribex* owner);
// Releases what the record holds and frees it.
void ReleaseU3DAnnotData(U3DAnnotData* data);
