// The Screen annotation that plays a sound of a stretch of text (ISO 32000
// 12.5.6.18) through a Rendition action (12.6.4.13) on the embedded file:
//
//   annot << /Type /Annot /Subtype /Screen /A action /C [1 1 0] /Rect [l b r t] /P page >>
//   action << /S /Rendition /R rendition /OP 0 /AN annot >>
//   rendition << /Type /Rendition /S /MR /C clip /SP << /Type /MediaScreenParams /W 3 >> >>
//   clip << /Type /MediaClip /S /MCD /D filespec /CT (mime)
//           /P << /Type /MediaPermissions /TF (TEMPACCESS) >> >>
//   filespec << ... /EF << /F stream >> >>
//   stream << /Filter [/FlateDecode] /Length n /Type /EmbeddedFile /Subtype /mime >>
//
// No appearance, flags or structure element.
#pragma once

#include <comutil.h>

#include "folio/folio.h"
#include "pdf/slide_page_map.h"

// Results of AddScreenAnnotationToPage.
inline constexpr int kScreenAdded = 0;
inline constexpr int kScreenNotMedia = 1;    // the extension has no MIME type
inline constexpr int kScreenUnreadable = 2;  // the file cannot be opened: nothing written

// Writes the annotation at the end of the page's annotations; out receives
// the page rectangle. Library errors propagate to the caller.
int AddScreenAnnotationToPage(PDDoc pdDoc, PDPage page, _bstr_t path, const SlideRect& slideRect,
                              const SlidePageMapping& mapping, FixedRect* out);

// The filespec dictionary with the file embedded, or the Cos
// null object when the file cannot be opened.
CosObj CreateMediaClipData(CosDoc cosDoc, LSPathName path, LSFileSys fileSys, const char* mimeType, CosObj fileSpec);
CosObj AttachEmbeddedFile(CosDoc cosDoc, LSStm stream, CosObj fileSpec);
CosObj CreateEmbeddedFileStream(LSStm stream, CosDoc cosDoc);
