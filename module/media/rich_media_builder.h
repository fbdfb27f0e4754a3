// CRichMediaBuilder: the RichMedia annotation of one video or sound (the
// rich media extension of ISO 32000, Adobe Extension Level 3, 9.6).
//
//   annot << /Type /Annot /Subtype /RichMedia /F 68 /NM (RMn)
//            /RichMediaSettings << /Deactivation << /Condition /XD >>
//                                  /Activation << /Condition /XA
//                                                 /Presentation << /Toolbar false /NavigationPane false
//                                                                  /Style /Embedded /Window << ... >> >>
//                                                 /View view >> >>
//            /RichMediaContent content /P page /Rect rect /AP << /N form >> >>
//   content << /Configurations [ << /Subtype /Video|/Sound
//                                   /Instances [ << /Asset playerFilespec
//                                                   /Params << /Binding /Background /VividVars (...) >> >> ] >> ]
//              /Assets << /Names [media fs player fs skin fs] >>
//              /Views [ view << /UID /VIEW000 /Name /Default >> ] >>
//   fs << /UF (name) /F (name) /Type /Filespec /EF << /F stream >> >>
//   stream << /Subtype /mime /Length n >>        the file's bytes as they are
//
// The shape that made the builder keeps it (its structure element points at
// the annotation) and deletes it with itself.
#pragma once

#include <comutil.h>

#include <cstdint>

#include "folio/folio.h"

class CRichMediaBuilder {
public:
    enum MediaKind : int32_t { kVideo = 0, kSound = 1, kNoMedia = 2 };

    CRichMediaBuilder(float left, float top, float right, float bottom);
    ~CRichMediaBuilder() = default;
    CRichMediaBuilder(const CRichMediaBuilder&) = delete;
    CRichMediaBuilder& operator=(const CRichMediaBuilder&) = delete;

    // 1 when an annotation was added to the page, 0 when nothing was. The
    // caller sets the document, page, rotation, page rectangle and paths
    // first. Library errors while the annotation is built propagate.
    int WriteAnnotation();

    CosObj BuildSettings();
    CosObj BuildContent();
    CosObj BuildAssets();
    CosObj BuildAssetNames();
    CosObj EmbedAssetFile(const _bstr_t& path);
    CosObj BuildConfigurations();
    CosObj BuildViews();

    // The appearance (rich_media_appearance.cpp).
    PDEImage CreatePosterImage();
    bool BuildAppearance(PDEImage image);
    bool PlaceElement(PDEElement element, PDEContent content, const FixedRect* target, bool append, double opacity,
                      PDEElement* outElement, FixedRect* outRect);
    void DrawBorder(PDEContent content, int32_t width, const FixedRect& rect);
    void DrawDefaultIcon(PDEContent content);
    bool SetNormalAppearance(CosObj form);

    // ---- Fields ----
    float slideLeft, slideTop, slideRight, slideBottom;
    CosDoc cosDoc = nullptr;
    PDAnnot annotation{};
    PDPage page = nullptr;
    uint16_t pageRotation = 0;
    FixedRect pageRect{};  // left, top, right, bottom in page space
    _bstr_t skinPath;
    _bstr_t playerPath;
    _bstr_t mediaPath;
    _bstr_t posterPath;
    _bstr_t playerAssetName;
    _bstr_t skinAssetName;
    _bstr_t mediaAssetName;
    _bstr_t playerVariables;
    CosObj activation{};
    CosObj configurations{};
    CosObj views{};
    CosObj assetNames{};
    int32_t mediaKind = kVideo;
    // Whether the skin's file went into the assets: the player variables
    // name a skin only then.
    bool skinEmbedded = false;
};

// The NM text of the next annotation ("RM" + the process-wide counter).
uint32_t NextRichMediaNumber();
