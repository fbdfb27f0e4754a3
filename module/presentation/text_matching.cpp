// Text content matching: PowerPoint prints a text box as an unordered mix of
// text objects, bullet and underline paths, the box's fill and shadow or
// duplicate copies of the text. Every element and every text run goes to
// the paragraph whose frame holds it; the box's own fill becomes a
// Background artifact (ISO 32000 14.8.2.2):
//
//   /Artifact <</Type /Background /BBox [left bottom right top]>> BDC ... EMC
//
// and the text is written as marked content of the paragraph elements.
// What only decorates what the elements already say (the box's outline and
// shadow, a cell's fill and borders, which its Layout attributes describe,
// underlines) is a Layout artifact, /Artifact <</Type /Layout /BBox [...]>>.
#include <string_view>

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "pdf/text_run_geometry.h"
#include "presentation/animation.h"
#include "presentation/marker_lines.h"
#include "presentation/shape_rendering.h"
#include "presentation/text_shape.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

SlideRect ToSlide(const FixedRect& box) {
    const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
    SlideRect slide{};
    PageRectToSlideRect(&box, &slide, &mapping);
    return slide;
}

bool IsTextRun(const TextRunRecord& record) { return record.elementKind == kPDEText && record.runIndex >= 0; }

bool IsFill(const RunContainerRecord& item) { return (item.flags & kRunBackground) == kRunBackground; }

PDEContent PageContent() { return gScribex ? gScribex->newContent : nullptr; }

}  // namespace

int CTextShape::AssignContent() {
    // A shape that writes again (a master's shapes on every page) starts
    // from nothing: the records point into the content of one page.
    contentRecords.clear();
    outputItems.clear();
    for (ParagraphInfo* paragraph : paragraphs) {
        paragraph->runIndices.clear();
        paragraph->currentContainer = nullptr;
        paragraph->containerRunIndex = -1;
        paragraph->lastRun = -1;
        paragraph->currentLink = nullptr;
    }
    backgroundContent = nullptr;

    MatchContentToParagraphs();
    for (ParagraphInfo* paragraph : paragraphs) paragraph->ClassifyRuns();
    BuildOutputItems();
    return 0;
}

int CTextShape::MatchContentToParagraphs() {
    matchCursor = 0;
    for (PDEElement element : m_contentElements) {
        if (PDEObjectGetType(element) == kPDEText) {
            const int32_t runs = PDETextGetNumRuns(element);
            for (int32_t run = 0; run < runs; ++run) MatchElement(element, run);
        } else {
            MatchElement(element, -1);
        }
    }
    return 0;
}

int CTextShape::MatchElement(PDEElement element, int32_t runIndex) {
    if (runIndex < 0 && IsTextBoxBackground(element, runIndex)) return 1;
    const int n = int(paragraphs.size());
    auto offer = [&](ParagraphInfo* paragraph, int force) {
        return runIndex >= 0 ? MatchRunToParagraph(element, runIndex, paragraph, force)
                             : MatchGraphicToParagraph(element, paragraph, force);
    };
    if (n == 0) {
        offer(nullptr, 1);
        return kScbxErrorNoContent;
    }
    const int start = matchCursor >= 0 && matchCursor < n ? matchCursor : 0;
    // Content usually comes in paragraph order: start where the last one
    // was taken, wrap round once, and let only the last candidate record
    // what nobody took.
    for (int step = 0; step < n; ++step) {
        const int k = (start + step) % n;
        if (offer(paragraphs[size_t(k)], step == n - 1 ? 1 : 0) == 1) {
            matchCursor = k;
            return 1;
        }
    }
    return kScbxErrorNoContent;
}

int CTextShape::MatchRunToParagraph(PDEText element, int32_t run, ParagraphInfo* paragraph, int force) {
    FixedRect box{};
    MeasureTextRun(element, kMeasureRun, run, &box);
    const SlideRect slide = ToSlide(box);
    uint32_t flags = kRunText;
    bool taken = false;
    if (paragraph) {
        if (paragraph->index == -1)
            taken = true;
        else if (paragraph->MarkScriptRun(slide, &flags) || paragraph->HitsLinkRect(slide, &flags))
            taken = true;
        else
            taken = RectsOverlapByPercent(slide, paragraph->paragraphFrame.rect, 50);
    }
    if (!taken && !force) return 0;

    TextRunRecord record;
    record.paragraph = taken ? paragraph : nullptr;
    record.element = element;
    record.elementKind = kPDEText;
    record.runIndex = run;
    record.flags = taken ? flags : kRunText;
    record.pageBox = box;
    record.charCount = PDETextRunGetNumChars(element, run);
    if (taken) paragraph->AddRunIndex(record);
    contentRecords.push_back(record);
    return taken ? 1 : 0;
}

int CTextShape::MatchGraphicToParagraph(PDEElement element, ParagraphInfo* paragraph, int force) {
    FixedRect box{};
    PDEElementGetBBox(element, &box);
    const SlideRect slide = ToSlide(box);
    uint32_t flags = kRunGraphic;
    bool taken = false;
    if (paragraph) {
        if (paragraph->index == -1) {
            taken = true;
        } else if (RectsOverlapByPercent(slide, paragraph->paragraphFrame.rect, 50)) {
            taken = true;
            if (paragraph->IsInBulletArea(slide)) flags = kRunBullet;
        }
    }
    if (!taken && !force) return 0;

    TextRunRecord record;
    record.paragraph = taken ? paragraph : nullptr;
    record.element = element;
    record.elementKind = PDEObjectGetType(element);
    record.runIndex = -1;
    record.flags = flags;
    record.pageBox = box;
    contentRecords.push_back(record);
    return taken ? 1 : 0;
}

bool CTextShape::IsTextBoxBackground(PDEElement element, int32_t) {
    FixedRect box{};
    PDEElementGetBBox(element, &box);
    const SlideRect slide = ToSlide(box);
    SlideRect shapeBox = m_bounds;
    if (m_renderSubstitute && m_renderSubstitute->substitute &&
        m_renderSubstitute->substitute->m_classCode == kRenderEffectRaster)
        GetVisualBounds(&shapeBox, 1);
    if (!RectsNearlyEqual(slide, shapeBox, 95.0, 5.0)) return false;

    TextRunRecord record;
    record.element = element;
    record.elementKind = PDEObjectGetType(element);
    record.runIndex = -1;
    record.flags = kRunBackground;
    record.pageBox = box;
    contentRecords.push_back(record);
    return true;
}

int CTextShape::BuildOutputItems() {
    const ParagraphInfo* previousParagraph = nullptr;
    bool previousWasRun = false;
    for (size_t i = 0; i < contentRecords.size(); ++i) {
        TextRunRecord& record = contentRecords[i];
        if (!IsTextRun(record)) {
            outputItems.push_back(RunContainerRecord{record.paragraph, record.element, 18, record.flags, nullptr});
            previousWasRun = false;
            previousParagraph = record.paragraph;
            continue;
        }
        if (record.paragraph) {
            const bool startNew = !previousWasRun || !previousParagraph || previousParagraph != record.paragraph;
            record.paragraph->AddRun(int(i), startNew);
        } else {
            PDEText text = PDETextCreate();
            CopyTextRun(record.element, kPDETextRun, record.runIndex, text);
            outputItems.push_back(RunContainerRecord{nullptr, text, 18, kRunGraphic, nullptr});
        }
        previousWasRun = true;
        previousParagraph = record.paragraph;
    }
    return 0;
}

int CTextShape::WriteTextContent() {
    PDEContent page = PageContent();
    if (!page) return kScbxErrorBadInput;
    int result = 0;
    size_t previousArtifact = size_t(-1);  // consecutive artifacts of one kind share a container
    const char* previousKind = "";
    ParagraphInfo* lastParagraph = nullptr;
    for (size_t i = 0; i < outputItems.size(); ++i) {
        RunContainerRecord& item = outputItems[i];
        ParagraphInfo* paragraph = item.paragraph;
        // Text objects among the items are this shape's own copies of runs
        // (printed text is never written whole); the other elements belong
        // to the page's content. Once written, the content holds them.
        const PDEElement element = item.element;
        const bool ownCopy = PDEObjectGetType(element) == kPDEText;
        // Text no paragraph frame holds is still text: it is read with the
        // paragraph before it (or the first one), never as an artifact.
        const bool strayText = ownCopy && !paragraph && !paragraphs.empty();
        if (strayText) paragraph = item.paragraph = lastParagraph ? lastParagraph : paragraphs.front();
        if (paragraph && (strayText || paragraph->runIndices.empty() || (item.flags & 0x20000))) {
            lastParagraph = paragraph;
            if (FolioErrorFrame([&] { paragraph->WriteContainer(int(i), page, FOLIO_AFTER_LAST); }) != 0) {
                // Untagged rather than lost.
                FolioErrorFrame([&] { PDEContentAddElem(page, FOLIO_AFTER_LAST, element); });
                result = -11;
            }
            if (ownCopy) FolioErrorFrame([&] { PDERelease(element); });
            continue;
        }

        PDEContent target = page;
        {
            const char* kind = IsFill(item) && m_classCode != kClassCell ? "Background" : "Layout";
            const bool sameKind = previousArtifact != size_t(-1) && previousArtifact + 1 == i &&
                                  std::string_view(previousKind) == kind;
            PDEContent artifact = nullptr;
            GetArtifact(item.element, kind, &artifact, sameKind ? 0 : 1);
            if (artifact)
                target = artifact;
            else
                result = -11;
            previousArtifact = i;
            previousKind = kind;
        }
        AnimationInfo* animation = m_animation;
        if (!animation && paragraph && paragraph->index > 0 &&
            size_t(paragraph->index - 1) < paragraphAnimations.size())
            animation = paragraphAnimations[size_t(paragraph->index - 1)];
        if (animation) {
            PDEContent wrapped = nullptr;
            if (CreateAnimationOCG(this, animation, target, &wrapped) >= 0 && wrapped) target = wrapped;
        }
        const FolioError error = FolioErrorFrame([&] {
            PDEContentAddElem(target, FOLIO_AFTER_LAST, element);
            if (ownCopy) PDERelease(element);
        });
        if (error) result = -11;
    }
    return result;
}

void CTextShape::GetArtifact(PDEElement element, const char* kind, PDEContent* out, int newGroup) {
    if (out) *out = nullptr;
    PDEContent page = PageContent();
    if (!page || !gScribex) return;
    CosDoc doc = gScribex->cosDoc;
    const FolioError error = FolioErrorFrame([&] {
        if (!backgroundContent || newGroup == 1) {
            FixedRect box{};
            PDEElementGetBBox(element, &box);
            CosObj dict = CosNewDict(doc, false, 2);
            CosDictPut(dict, AtomFromString("Type"), CosNewName(doc, false, AtomFromString(kind)));
            CosObj bbox = CosNewArray(doc, false, 4);
            const Fixed values[4] = {box.left, box.bottom, box.right, box.top};
            for (int32_t k = 0; k < 4; ++k) CosArrayPut(bbox, k, CosNewFixed(doc, false, values[k]));
            CosDictPut(dict, AtomFromString("BBox"), bbox);
            PDEContent content = PDEContentCreate();
            PDEContainer container = PDEContainerCreate(AtomFromString("Artifact"), &dict, true);
            PDEContainerSetContent(container, content);
            PDEContentAddElem(page, FOLIO_AFTER_LAST, container);
            PDERelease(container);
            // The container on the page keeps the content alive.
            PDERelease(content);
            backgroundContent = content;
        }
    });
    if (error) {
        backgroundContent = nullptr;
        return;
    }
    if (out) *out = backgroundContent;
}
