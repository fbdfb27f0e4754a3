// Text shapes: a shape with a text frame, whose printed runs are matched to
// the frame's paragraphs and written as "P", "H1" and list structure.
#pragma once

#include <cstdint>
#include <vector>

#include <comdef.h>

#include "presentation/paragraph_info.h"
#include "presentation/shape.h"

// Border and background of a text box, read by PrepareAttributes.
struct TextBoxFrameInfo {
    int32_t lineVisible = 0;
    int32_t fillVisible = 0;
    float lineWeight = 0;
    uint32_t lineColor = 0;  // COLORREF 0x00BBGGRR
    uint32_t fillColor = 0;
    int32_t lineDashStyle = 0;
};

class CTextShape : public CShape {
public:
    CTextShape();
    ~CTextShape() override;

    // ---- Overrides, in the order of the shape's table ----
    int PrepareStructure(uint32_t* flags) override;
    int PrepareAttributes() override;
    int CreateStructElem(PDSElement parent, PDSElement* out) override;
    int AddLayoutAttributes(PDSElement element) override;
    void Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options) override;
    int BringToFront() override;
    int CollectMediaInfo(uint32_t* flags) override;
    int WriteRichMedia() override;
    int ReadAnimation(uint32_t* flags, CShape* parent) override;
    int CollectHyperlinks(uint32_t* flags) override;
    int WriteLinkAnnotationInParent(PDSElement parent) override;
    int RenderContent(uint32_t* flags, int unused) override;
    int HasFillTransparency() override;
    int FixupStructure(PDSElement element) override;

    // ---- Text shapes (text_shape.cpp) ----
    int HarvestParagraphs();
    // 1 when there is no paragraph or every one is blank.
    int IsBlank();

    // ---- Content matching (text_matching.cpp) ----
    int AssignContent();
    int MatchContentToParagraphs();
    int MatchElement(PDEElement element, int32_t runIndex);
    int MatchRunToParagraph(PDEText element, int32_t run, ParagraphInfo* paragraph, int force);
    int MatchGraphicToParagraph(PDEElement element, ParagraphInfo* paragraph, int force);
    bool IsTextBoxBackground(PDEElement element, int32_t run);
    int BuildOutputItems();
    int WriteTextContent();
    // The artifact container of the given type (Background, Layout) that the
    // element goes into: a new one unless newGroup is 0.
    void GetArtifact(PDEElement element, const char* kind, PDEContent* out, int newGroup);

    // ---- Structure fix-ups (list_fixups.cpp) ----
    // 0, or -11 when the PDF library raised.
    int InsertMissingParagraphs(PDSElement element);
    int AllParagraphsEmpty();

    // ---- Text hyperlinks (text_hyperlinks.cpp) ----
    int CollectParagraphLinks();
    int CollectSmartArtTextLinks();
    int NextTextLink(int32_t* first, int32_t* last, int32_t* position);
    int TextLinkCount();
    PowerPoint::HyperlinkPtr GetTextHyperlink(int index);
    int FindActionCharacter(PowerPoint::TextRange* range, int32_t* position);
    void AddLinkRangeToParagraphs(int32_t first, int32_t last);

    // ---- Text animation and sounds ----
    int SizeParagraphAnimations(int count);
    int WriteTextSoundAnnotation(const _bstr_t& soundPath, PowerPoint::TextRange* range);

    // ---- The record ----
    std::vector<ParagraphInfo*> paragraphs;       // owned
    std::vector<TextRunRecord> contentRecords;    // the run list, in content order
    std::vector<RunContainerRecord> outputItems;  // the container list, in writing order
    TextBoxFrameInfo* frameInfo = nullptr;        // owned
    int32_t isTitle = 0;
    int32_t textOrientation = 1;
    PowerPoint::TextFramePtr textFrame;
    PowerPoint::TextRangePtr textRange;
    std::vector<AnimationInfo*> paragraphAnimations;  // one reference each
    int32_t paragraphAnimationsSized = 0;
    int32_t matchCursor = 0;
    PDEContent backgroundContent = nullptr;
    int32_t hasListBullets = 0;
    int32_t harvested = 0;
    // The bound offset: added to every bound PowerPoint reports for the text.
    float parentOffsetX = 0;
    float parentOffsetY = 0;
    int32_t bulletColourChanged = 0;
    std::vector<PowerPoint::HyperlinkPtr> textHyperlinks;
    int32_t linkSearchPosition = 0;
};

// List nesting of a text box's paragraphs (print route).
int NestListItems(CTextShape* shape, PDSElement container);
int FixupListBodies(CTextShape* shape, PDSElement list, int* paragraphCursor);
int SplitBulletLabel(CTextShape* shape, PDSElement body, PDSElement* label);
int RetagTextAsFigure(CTextShape* shape, PDSElement element);
int IsHeadingType(FolioAtom type);

// Text hyperlinks.
_bstr_t GetHyperlinkDisplayText(PowerPoint::Hyperlink* link);
int SameHyperlink(CTextShape* shape, PowerPoint::Hyperlink* a, PowerPoint::Hyperlink* b, int* aHasTarget,
                  int* bHasTarget);
int SameLinkTarget(CTextShape* shape, PowerPoint::Hyperlink* a, PowerPoint::Hyperlink* b);
