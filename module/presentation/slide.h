// Slides: the container of one selected slide. Before printing it collects
// its shapes and places their markers; per page it ties the printed (or
// engine-rendered) content to its shapes and writes their structure,
// annotations, transition, comments and font fixes.
#pragma once

#include <cstdint>
#include <vector>

#include <comdef.h>

#include "presentation/shape_container.h"

class CMaster;
struct DocumentContext;
struct MasterList;

class CSlide : public CShapeContainer {
public:
    CSlide();
    ~CSlide() override;

    // ---- Slides (slide.cpp) ----
    void GetPptObject(IDispatch** out) override;
    int IsBackgroundWhite(int requireSolid, int includeMaster) override;
    int CollectEffectShapes() override;
    int AddShape(PowerPoint::Shape* shape, bool* made) override;

    int SetDocument(CScribex* owner, ConversionOptions* settings);
    int Load(PowerPoint::_Slide* slide);
    int CollectShapes();
    int AddMasterMarker();
    int ReadTitle();
    int ReadHeaderFooterFlags();
    int GetBookmarkTitle(_bstr_t* out);
    _bstr_t GetCommentsText();
    int AddMainSequenceStep(PowerPoint::Shape* shape, PowerPoint::Effect* effect);
    int WriteAnimationSteps();

    // ---- Per-page tagging (page_tagging.cpp) ----
    int ProcessPdfPage();
    int TagPageContent(PDPage page, PDEContent content);
    int SetSlideBox();
    int WriteSlide();
    int CompleteEngineStructure(PDSElement slideElement);
    int ReleasePage();
    // Once the slide's page is written: tables of PowerPoint 11 and earlier
    // that the conversion ungrouped go back together.
    void RestoreUngroupedTables();
    // Steps of the page's tagging; those without a frame of their own run
    // inside the caller's.
    int CheckPageSize(const FixedRect& mediaBox);
    void CopyCropBoxToPageBoxes();
    int RemoveWhiteBackground();
    int CommitPageContent();
    int WriteTransparencyGroup();
    int FindICCBasedColorSpace(int components, CosObj* out);

    // ---- Comments, transitions, fonts ----
    int WriteCommentAnnot();
    int WritePageTransition();
    int FixFonts();
    bool CheckFontUnicode(CosObj key, CosObj font);

    PowerPoint::_SlidePtr slide;
    PDPage page = nullptr;
    PDEContent content = nullptr;
    // The slide's "Slide" element once its page is tagged; null without.
    PDSElement element{};
    int32_t pageIndex = -1;
    int32_t slideIndex = -1;
    MasterList* masterList = nullptr;  // one reference
    CMaster* master = nullptr;         // owned by the master cache
    int32_t showMasterShapes = 1;
    DocumentContext* documentContext = nullptr;  // one reference
    std::vector<CShape*> shapes;                 // owned
    PowerPoint::ShapePtr titleShape;
    _bstr_t title;
    _bstr_t commentsText;
    int32_t commentsRead = 0;
    int32_t footerVisible = 0;
    int32_t dateVisible = 0;
    int32_t slideNumberVisible = 0;
    int32_t titleKidIndex = 0;
    // The slide's hyperlink collection, read when its shapes are collected.
    PowerPoint::HyperlinksPtr hyperlinks;
    // The main-sequence effects the animation records name: the records do
    // not own them, so the slide keeps them alive as long as itself.
    std::vector<IDispatchPtr> heldEffects;
};

// The hyperlink collection of the slide whose shapes are being collected
// (the text-link search reads it); borrowed from that slide's `hyperlinks`,
// null once the slide is gone.
extern PowerPoint::Hyperlinks* gSlideHyperlinks;
