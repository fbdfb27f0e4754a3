// Paragraph records of text shapes: one ParagraphInfo per paragraph of a
// text frame (or one for the whole text), with the frames its printed runs
// are matched against, the runs it took, the containers they were copied
// into, its structure elements and its hyperlinked line pieces. The text
// shape owns the run list and the container list that all of its
// paragraphs share.
#pragma once

#include <cstdint>
#include <vector>

#include <comdef.h>

#include "folio/folio.h"
#include "pdf/slide_page_map.h"
#include "powerpoint/om/msppt.h"
#include "presentation/hyperlinks.h"

class CScribex;
class CTextShape;
struct AnimationInfo;
struct ConversionOptions;
struct ParagraphInfo;

// A rectangle with the axes of its text. Edges: 0 left, 1 top, 2 right,
// 3 bottom. An unset frame holds -2 in orientation and direction.
struct ReadingFrame {
    SlideRect rect{-10000.0f, -10000.0f, -10000.0f, -10000.0f};
    int32_t orientation = -2;
    int32_t direction = -2;
    int32_t keepPhysicalOrder = 1;
    int32_t reserved = 1;
    int32_t inlineStart = 0, inlineEnd = 0;
    int32_t physicalStart = 0, physicalEnd = 0;
    int32_t blockStart = 0, blockEnd = 0;
    int32_t signs[6] = {};
};

// A stretch of characters printed raised (1) or lowered (2).
struct ScriptRun {
    int32_t kind = 0;
    int32_t firstChar = 0;  // 1-based within the paragraph
    int32_t count = 0;
    ReadingFrame frame;
    float baselineOffset = 0;
    float shift = 0;
};

// What ParagraphInfo::ReadStyle reads for the Layout attributes.
struct ParagraphStyle {
    int32_t alignment = 0;
    int32_t direction = 1;
    float startIndent = 0;
    float endIndent = 0;
    float spaceBefore = 0;
    float spaceAfter = 0;
    FolioAtom writingMode = FOLIO_NULL_ATOM;
    int32_t underline = 0;
};

// One line piece of a hyperlinked character span.
struct TextLinkRecord {
    SlideRect slideRect{-10000.0f, -10000.0f, -10000.0f, -10000.0f};
    FixedRect pageBox{FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY};
    LinkInfo link;
};

// Run and container flags: the high half is the class (0x10000 content
// outside the paragraph text, 0x20000 paragraph text, 0x40000 the box's
// background), the low half the role. Tests are mask tests.
inline constexpr uint32_t kRunGraphic = 0x10001;
inline constexpr uint32_t kRunShadowCopy = 0x10002;
inline constexpr uint32_t kRunOverprinted = 0x10004;
inline constexpr uint32_t kRunText = 0x20001;
inline constexpr uint32_t kRunLinkText = 0x20002;
inline constexpr uint32_t kRunBullet = 0x20004;
inline constexpr uint32_t kRunScriptOrLink = 0x20008;
inline constexpr uint32_t kRunBackground = 0x40001;

// One printed text run, or one other content element, of a text shape.
struct TextRunRecord {
    _bstr_t text;
    int32_t textLoaded = 0;
    ParagraphInfo* paragraph = nullptr;
    PDEElement element = nullptr;
    int32_t elementKind = 0;  // 1 text
    int32_t runIndex = -1;    // -1 for a whole element
    uint32_t flags = 0;
    FixedRect pageBox{FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY};
    int32_t charCount = 0;
    int32_t duplicateCount = 0;
    int32_t duplicateOf = -1;
    int32_t localIndex = -1;
    TextLinkRecord* link = nullptr;
};
using TextContentRecord = TextRunRecord;

// One run container or stand-alone element of a text shape, in writing order.
struct RunContainerRecord {
    ParagraphInfo* paragraph = nullptr;
    PDEElement element = nullptr;
    uint32_t kind = 18;
    uint32_t flags = 0;
    TextLinkRecord* link = nullptr;
};
using TextOutputItem = RunContainerRecord;

struct ParagraphInfo {
    ParagraphInfo(std::vector<TextRunRecord>* runs, std::vector<RunContainerRecord>* containers);
    ~ParagraphInfo();
    ParagraphInfo(const ParagraphInfo&) = delete;
    ParagraphInfo& operator=(const ParagraphInfo&) = delete;

    // ---- Paragraph records (paragraph_info.cpp) ----
    int Init(CTextShape* shape, PowerPoint::TextRange* range, int index, CScribex* owner, ConversionOptions* options);
    void ComputeFrames();
    int CollectScriptRuns();
    int DistinguishBulletColour(int* changed);
    bool IsBlank();
    bool IsInBulletArea(const SlideRect& rect);
    bool MarkScriptRun(const SlideRect& rect, uint32_t* flags);
    // A run over one of the paragraph's link pieces (50 % of the smaller area).
    bool HitsLinkRect(const SlideRect& rect, uint32_t* flags);
    int AddRunIndex(TextRunRecord& record);

    // ---- Text runs (text_runs.cpp) ----
    void ClassifyRuns();
    int OverlapThreshold(int a, int b);
    bool RunsDifferInBlankness(int a, int b);
    int AddRun(int run, bool startNew);
    bool FindLinkForRun(PDEText text, int32_t runIndex, TextLinkRecord** out);
    int RunHasNoPlainText(int run);
    void InsertWordSpace(int run);

    // ---- Structure elements and attributes (paragraph_structure.cpp) ----
    int GetOrCreateElement(PDSElement* out);
    int GetOrCreateLabel(PDSElement* out);
    void WriteContainer(int container, PDEContent content, int32_t insertAt);
    int ReadStyle();
    int WriteLayoutAttributes(PDSElement element);
    int WriteLabelLayout(PDSElement label);

    // ---- Text hyperlinks (text_links.cpp) ----
    int CollectLinkRects(int32_t first, int32_t last);
    void WriteLinks(PDSElement parent);

    // ---- The record ----
    std::vector<TextLinkRecord*> links;  // owned
    std::vector<ScriptRun*> scriptRuns;  // owned
    std::vector<TextRunRecord>* textRuns = nullptr;
    std::vector<RunContainerRecord>* runContainers = nullptr;
    std::vector<int32_t> runIndices;
    TextLinkRecord* currentLink = nullptr;
    ParagraphStyle* style = nullptr;  // owned
    int32_t kind = 0;                 // 0 plain, 1 list item
    int32_t indentLevel = 0;
    CTextShape* textShape = nullptr;
    PowerPoint::TextRangePtr textRange;
    PowerPoint::ParagraphFormatPtr paragraphFormat;
    _bstr_t text;
    int32_t index = 0;  // 1-based; -1 for the whole text
    int32_t start = 0;  // 0-based character position
    ReadingFrame textBounds;
    ReadingFrame paragraphFrame;
    ReadingFrame bulletArea;
    int32_t textDirection = 1;
    PDEText currentContainer = nullptr;
    int32_t containerRunIndex = -1;
    int32_t lastRun = -1;
    int32_t wordSpacingWanted = 1;
    PDSElement element{};
    PDSElement labelElement{};
    FixedRect labelBox{FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY};
    AnimationInfo* animation = nullptr;
};

// Paragraph records.
void SetReadingDirection(ReadingFrame* frame, int32_t orientation, int32_t direction, int32_t keepPhysicalOrder);
void GetTextRangeBounds(SlideRect* out, PowerPoint::TextRange* range, float offsetX, float offsetY);

// Text hyperlinks (text_links.cpp).
int MergeAdjacentLinks(ParagraphInfo* paragraph, PDSElement element);
int GetLinkAnnotation(PDSElement link, CosObj* annot);
bool SameLinkAction(ParagraphInfo* paragraph, CosObj a, CosObj b);
int MergeLinkGroup(ParagraphInfo* paragraph, PDSElement parent, const std::vector<PDSElement>& links);
int MergeLinkAnnotations(ParagraphInfo* paragraph, PDSElement link);
// Every coordinate of b within a's ± 0.03 point.
bool RectsNearlyEqual(const FixedRect& a, const FixedRect& b);
