// Links of shapes: the record of a shape's action or hyperlink, and the
// link annotations and "Link" structure elements written for it
// (ISO 32000 12.5.6.5 link annotations, 14.7.4.4 Link elements).
#pragma once

#include <cstdint>

#include <comdef.h>

#include "folio/folio_types.h"
#include "powerpoint/om/msppt.h"

class CShape;

// PowerPoint's action kinds that become links.
inline constexpr int32_t kActionNextSlide = 1;
inline constexpr int32_t kActionPreviousSlide = 2;
inline constexpr int32_t kActionFirstSlide = 3;
inline constexpr int32_t kActionLastSlide = 4;
inline constexpr int32_t kActionHyperlink = 7;
inline constexpr int32_t kActionRunProgram = 9;

struct LinkInfo {
    int32_t action = 0;      // ActionSetting.Action
    int32_t activation = 0;  // 1 mouse click, 2 mouse-over
    _bstr_t address;
    _bstr_t subAddress;
    _bstr_t program;
};

// A sub-address that names a slide: "id,index,title".
struct LinkSubAddress {
    int32_t slideId = 0;
    int32_t slideIndex = 0;
    char name[257] = {};
};

// 1 when the action becomes a link (read into *record, created on first
// use, when record is given), else 0.
int ReadActionSetting(CShape* shape, LinkInfo** record, PowerPoint::ActionSettings* settings, int activation);
// The action (and, where needed, the annotation) of a link over a page
// rectangle; *annot is a null object on entry when none exists yet. 0.
int WriteLinkAction(CShape* shape, const LinkInfo* link, const FixedRect* rect, CosObj* annot);
// 0, or non-zero when the PDF library raised an error.
int PromoteLinkElement(PDSElement* element);

int ParseLinkSubAddress(const _bstr_t& subAddress, LinkSubAddress* out);
bool IsUrlScheme(const _bstr_t& text);
bool IsRelativeLink(const _bstr_t& text);
void ResolveRelativeLink(_bstr_t* link);
void MakeLaunchFileSpec(PDFileSpec* out, const _bstr_t& path);
void SetLinkAppearance(PDAnnot annot);
int WritePageAction(int32_t kindOrPage, int named, const FixedRect* rect, CosObj* annot);
FolioAtom GetFitTypeName(int32_t fit);
