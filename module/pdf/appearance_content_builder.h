// A small writer of form XObject content for annotation appearances: a
// graphics state, the bounds of what was placed, the resources used, the
// ExtGStates made and the content text; and WrapFormWithOpacity built on it.
//
// WrapFormWithOpacity(form [l b r t], opacity) makes
//   inner << /BBox [l b r t] /Matrix [1 0 0 1 -l -b] /FormType 1
//            /Resources << /ProcSet [/PDF] /XObject << /Form form >> >>
//            /Group << /S /Transparency >> >>          "/Form Do\n"
//   outer << /BBox [0 0 r-l t-b] /Matrix [1 0 0 1 0 0] /FormType 1
//            /Resources << /ProcSet [/PDF] /XObject << /MWFOForm inner >>
//                          /ExtGState << /R0 << /Type /ExtGState /AIS false
//                                               /ca opacity /CA opacity >> >> >>
//            /Group << /S /Transparency >> >>          "/R0 gs /MWFOForm Do\n"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "folio/folio.h"

inline constexpr FolioAtom kNoAtom = 0xFFFFFFFFu;
inline constexpr Fixed kOpacityUnset = -1;

struct AppearanceGraphicsState {
    FixedMatrix ctm{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 0};
    Fixed lineWidth = FOLIO_FIXED_ONE;
    Fixed strokeOpacity = FOLIO_FIXED_ONE;
    Fixed fillOpacity = FOLIO_FIXED_ONE;
    FolioAtom blendMode = kNoAtom;  // set to "Normal" by the builder
    std::unique_ptr<AppearanceGraphicsState> enclosing;
};

struct AppearanceResource {
    FolioAtom category;  // e.g. XObject
    FolioAtom key;
    FolioAtom name;  // kNoAtom: stored under key
    CosObj object;
};

struct ExtGStateRecord {
    Fixed fillOpacity = kOpacityUnset;
    Fixed strokeOpacity = kOpacityUnset;
    FolioAtom blendMode = kNoAtom;
};

class AppearanceContentBuilder {
public:
    AppearanceContentBuilder();

    void AddResource(FolioAtom category, FolioAtom key, FolioAtom name, CosObj object);
    void AddXObjectResource(FolioAtom key, FolioAtom name, CosObj object);
    // Names ExtGState R0 in the text; one call per builder.
    void SetOpacity(Fixed fill, Fixed stroke, FolioAtom blendMode);
    void PlaceForm(FolioAtom key, bool updateBounds);
    void AddPointToBounds(Fixed x, Fixed y);
    void GetContentBBox(FixedRect* out) const { *out = bounds_; }
    // A new indirect stream of the text (the null object on a library error);
    // the text is cleared either way.
    void MakeContentStream(CosObj* out, CosDoc doc);
    void WriteResources(CosDoc doc, CosObj resources) const;
    void WriteExtGStates(CosObj resources) const;
    // The content stream made a transparency-group form over the bounds.
    void MakeFormFromContent(CosObj* out, CosDoc doc);

    const std::string& contentText() const { return contentText_; }
    bool hasBounds() const { return hasBounds_; }
    size_t resourceCount() const { return resources_.size(); }

private:
    std::unique_ptr<AppearanceGraphicsState> state_;
    FixedRect bounds_{FOLIO_FIXED_MAX, FOLIO_FIXED_MIN, FOLIO_FIXED_MIN, FOLIO_FIXED_MAX};
    Fixed lineWidth_ = 0;
    std::vector<AppearanceResource> resources_;  // newest first
    bool hasBounds_ = false;
    std::string contentText_;
    std::vector<ExtGStateRecord> extGStates_;
};

// A direct << /Type /ExtGState /AIS false [/BM] [/ca] [/CA] >>.
CosObj MakeExtGState(CosDoc doc, Fixed fill, Fixed stroke, FolioAtom blendMode);

// The form drawn through an ExtGState with ca and CA set to opacity (and the
// blend mode, when one is given); the new outer form.
CosObj WrapFormWithOpacity(CosObj form, Fixed opacity, FolioAtom blendMode = kNoAtom);
