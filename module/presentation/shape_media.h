// The media and 3D records a shape holds (m_media, m_richMedia, m_u3d), the
// one operation each that the shape's life needs, and the shape-side media
// operations the shape classes share: the embedded media of the saved
// package and the Screen annotation of a text's sound.
#pragma once

#include <comutil.h>

#include "folio/folio.h"
#include "pdf/slide_page_map.h"

class CScribex;
class CShape;
class CRichMediaBuilder;
struct MediaInfo;
struct U3DAnnotData;

void DeleteMediaInfo(MediaInfo* media);
// The Cos object of the RichMedia annotation the shape's builder added to
// its page; the Cos null object when it wrote none.
CosObj RichMediaAnnotationOf(const CShape* shape);
void DeleteRichMediaBuilder(CRichMediaBuilder* builder);

// A new 3D annotation record for the shape's rectangle (slide points) and
// the running conversion; null when there is none to make.
U3DAnnotData* CreateU3DAnnotData(const SlideRect& bounds, CScribex* owner);
// Releases what the record holds and frees it.
void ReleaseU3DAnnotData(U3DAnnotData* data);
// What a 3D step's result means for the shape: a 3D object without data,
// or whose annotation failed, keeps its printed picture and never fails
// the page (1, nothing written); other results stand.
inline int Quiet3DResult(int result) { return result < 0 ? 1 : result; }
// The Cos object of the 3D annotation the shape's record wrote; the Cos
// null object when it wrote none.
CosObj U3DAnnotationOf(const CShape* shape);

// The media part of the shape's embedded video or sound, recorded in a new
// MediaInfo of the shape (mediaPath the part's name, isEmbedded 1): 0 found,
// -1 not found, -14 on a master or layout, -23 before PowerPoint 14. COM
// failures reading the slide id or the presentation's name raise.
int LoadEmbeddedMediaInfo(CShape& shape);
// A temporary copy of the recorded media part: 0 with its path in out, -1
// (out empty) otherwise. The record's own mediaPath may be given as out.
int ExtractEmbeddedMedia(CShape& shape, _bstr_t& out);

// The Screen annotation over the slide rectangle that plays the sound file
// (embedded) on the conversion's current page: 0 added, 1 when the file is
// no media file of the MIME table, 2 when it cannot be read (nothing is
// written then). out receives the page rectangle. Library errors raise.
int AddScreenAnnotation(CShape& shape, _bstr_t path, const SlideRect& slideRect, FixedRect* out);
