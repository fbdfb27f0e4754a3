// Text runs of paragraphs: PowerPoint prints a paragraph as runs that know
// nothing of bullets, links, shadows or the word spaces it positions instead
// of printing. Here the runs a paragraph took are classified (shadow copies,
// overprinted duplicates, bullets), copied in reading order into new text
// objects, one per stretch of equal classification (the run containers the
// structure code wraps in marked content), and given the missing spaces.
//
// PDF library errors of these operations are not caught here: they reach
// the text shape's error frame.
#include <cmath>
#include <memory>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/text_run_geometry.h"
#include "pdf/text_run_text.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/paragraph_info.h"
#include "presentation/ppt_text_ops.h"
#include "presentation/text_shape.h"
#include "support/scribex.h"

namespace {

// Slots of a ReadingFrame's signs array; the frame's edges are given separately, as edge numbers.
enum SignOf { kInlineStart = 0, kInlineEnd, kPhysicalStart, kPhysicalEnd, kBlockStart, kBlockEnd };

// Edge numbers are 0 left, 1 top, 2 right and anything else bottom. A ReadingFrame names its start
// and end edges by these numbers, so one formula measures horizontal and turned text alike.
float Coord(const SlideRect& r, int edge) {
    switch (edge) {
        case 0:
            return r.left;
        case 1:
            return r.top;
        case 2:
            return r.right;
        default:
            return r.bottom;
    }
}

// True when all bits of the mask are set, not just some of them, which matters for masks of
// several bits.
bool Has(uint32_t flags, uint32_t mask) { return (flags & mask) == mask; }

// Without a conversion object the answer is 0, so checks for version 12 and later fail.
int MajorVersion() { return gParagraphScribex ? gParagraphScribex->pptMajorVersion : 0; }

void LoadRunText(TextRunRecord& run) {
    if (run.textLoaded) return;
    // Set before the read, so a run whose text cannot be read is not tried again and keeps its
    // empty text.
    run.textLoaded = 1;
    if (run.elementKind != kPDEText || !run.element) return;
    std::u16string text;
    if (GetTextRunUnicode(&text, run.element, kPDETextRun, run.runIndex) == 0 && !text.empty())
        run.text = _bstr_t(text.c_str());
}

// Replaces the run by itself with one more byte 0x20: a space in the run's
// own WinAnsi font keeps the text one run.
void AppendSpaceByte(PDEText text, int32_t run) {
    const int32_t length = PDETextGetText(text, kPDETextRun, run, nullptr);
    // One byte more than the text holds leaves room for the space and gives an empty run a valid
    // buffer too.
    auto bytes = std::make_unique<uint8_t[]>(size_t(length > 0 ? length : 0) + 1);
    if (length > 0) PDETextGetText(text, kPDETextRun, run, reinterpret_cast<char*>(bytes.get()));
    const int32_t n = length > 0 ? length : 0;
    bytes[size_t(n)] = 0x20;
    TextRunState state = ReadTextRunState(text, kPDETextRun, run);
    PDEFont font = PDETextGetFont(text, kPDETextRun, run);
    // The removal below may drop the last reference to the font, so one is held until the new run
    // has been added. State, font and position are read first because the run is gone afterwards.
    PDEAcquire(font);
    const bool last = run == PDETextGetNumRuns(text) - 1;
    PDETextRemove(text, kPDETextRun, run, 1);
    AddTextWithState(text, kPDETextRun, last ? FOLIO_AFTER_LAST : run, bytes.get(), n + 1, font, state);
    PDERelease(font);
}

// The conversion's font for word spaces, made once from the system's Times.
PDEFont SpaceFont(CScribex* owner, const ConversionOptions* options) {
    if (!owner) return nullptr;
    if (!owner->spaceFont && owner->spaceFontAllowed) {
        // Cleared before the attempt: a missing or failing system font is looked up once, and
        // later calls return null at once. The error frame keeps that failure from costing more
        // than the spaces.
        owner->spaceFontAllowed = 0;
        FolioErrorFrame([&] {
            PDEFontAttrs attributes{};
            attributes.name = AtomFromString("TimesNewRoman");
            PDSysFont system = PDFindSysFont(&attributes, sizeof attributes, 1);
            if (!system) return;
            const bool strict = options && options->strictStructure;
            owner->spaceFont = PDEFontCreateFromSysFontInDoc(system, strict ? 3 : 4, owner->cosDoc);
        });
    }
    return owner->spaceFont;
}

}  // namespace

// Percentage of overlap at which two runs count as printed over each other. Short runs get the
// lower bar: 2 and 10 characters give 70, 3 and 3 give 80.
int ParagraphInfo::OverlapThreshold(int a, int b) {
    const auto& runs = *textRuns;
    return (runs[size_t(a)].charCount < 3 || runs[size_t(b)].charCount < 3) ? 70 : 80;
}

// True when exactly one of the two runs is blank after trimming. If either text is empty or
// unreadable the answer is false, and the overlap alone decides.
bool ParagraphInfo::RunsDifferInBlankness(int a, int b) {
    TextRunRecord& ra = (*textRuns)[size_t(a)];
    TextRunRecord& rb = (*textRuns)[size_t(b)];
    LoadRunText(ra);
    LoadRunText(rb);
    if (ra.text.length() == 0 || rb.text.length() == 0) return false;
    const _bstr_t blank(kBlankCharacters);
    _bstr_t ta, tb;
    TrimBstr(&ta, ra.text, kTrimBoth, blank);
    TrimBstr(&tb, rb.text, kTrimBoth, blank);
    return (ta.length() == 0) != (tb.length() == 0);
}

// Compares each run with the later runs of the paragraph. With a shadow, a run that is not already
// the target of an earlier one is tried first as a shadow copy, its box moved back by the offset:
// a copy at 103 with offset 3 is tested at 100. If nothing lies there, it gets a second pass as a
// plain run at its own place. The match test needs duplicateCount to be 0 on entry.
void ParagraphInfo::ClassifyRuns() {
    if (index == -1 || !textRuns) return;
    auto& runs = *textRuns;
    const bool hasShadow = textShape && textShape->m_shadow;
    const float dx = hasShadow ? textShape->m_shadow->offsetX : 0;
    const float dy = hasShadow ? textShape->m_shadow->offsetY : 0;
    const SlidePageMapping mapping = CurrentSlidePageMapping(gParagraphScribex);
    bool shadowPending = hasShadow;

    for (size_t k = 0; k < runIndices.size(); ++k) {
        const int position = runIndices[k];
        TextRunRecord& run = runs[size_t(position)];
        for (;;) {
            const bool shadowTry = shadowPending && run.duplicateOf == -1;
            const uint32_t savedFlags = run.flags;
            FixedRect test = run.pageBox;
            if (shadowTry) {
                // PowerPoint prints a text shadow first, offset by the
                // shadow's distance; moved back it covers the real run.
                run.flags = kRunShadowCopy;
                OffsetPageRect(&run.pageBox, -dx, -dy, &mapping, &test);
            } else {
                shadowPending = false;
            }
            for (size_t j = k + 1; j < runIndices.size(); ++j) {
                TextRunRecord& later = runs[size_t(runIndices[j])];
                if (!FixedRectsOverlapByPercent(&later.pageBox, &test, OverlapThreshold(position, runIndices[j])))
                    continue;
                // A blank lying over visible text is no copy of it, however well the boxes agree,
                // so the search goes on.
                if (RunsDifferInBlankness(position, runIndices[j])) continue;
                if (run.flags != kRunShadowCopy) run.flags = kRunOverprinted;
                // The count goes down from 0 to -1 for the covered run, while the later run
                // remembers which one it covers. AddRun splits containers where the counts differ.
                --run.duplicateCount;
                later.duplicateOf = position;
                break;
            }
            if (shadowTry && run.duplicateCount == 0) {
                shadowPending = false;
                run.flags = savedFlags;
                continue;  // not a shadow after all: look at it as a plain run
            }
            break;
        }
        // Runs already marked as shadow or overprinted stay so even inside the bullet area; half
        // an overlap is enough for the rest.
        if (kind == 1 && run.flags == kRunText) {
            SlideRect slide{};
            PageRectToSlideRect(&run.pageBox, &slide, &mapping);
            if (RectsOverlapByPercent(slide, bulletArea.rect, 50)) run.flags = kRunBullet;
        }
        // The plain pass switched the shadow test off, so it is switched on again for the next
        // run.
        if (hasShadow) shadowPending = true;
    }
}

// The first link in list order that overlaps the run by 65 percent wins. The result points at the
// paragraph's own record.
bool ParagraphInfo::FindLinkForRun(PDEText text, int32_t runIndex, TextLinkRecord** out) {
    if (out) *out = nullptr;
    if (links.empty()) return false;
    FixedRect box{};
    PDETextGetBBox(text, kPDETextRun, runIndex, &box);
    const SlidePageMapping mapping = CurrentSlidePageMapping(gParagraphScribex);
    for (TextLinkRecord* link : links) {
        // The page box is worked out on first use and kept in the record for the following runs.
        if (IsEmptyFixedRect(link->pageBox)) SlideRectToPageRect(&link->slideRect, &link->pageBox, &mapping);
        if (FixedRectsOverlapByPercent(&link->pageBox, &box, 65)) {
            if (out) *out = link;
            return true;
        }
    }
    return false;
}

// Nonzero for a run without readable text or with right-to-left script; AddRun then gives up word
// spacing.
int ParagraphInfo::RunHasNoPlainText(int position) {
    TextRunRecord& run = (*textRuns)[size_t(position)];
    LoadRunText(run);
    if (run.text.length() == 0) return 1;
    return int(ClassifyTextScripts(run.text) & kScriptRtl);
}

// Appends one run to the current container, or to a new one when its classification or link
// changes. Runs have to come in their final order, since spacing is measured from the run added
// last.
int ParagraphInfo::AddRun(int position, bool startNew) {
    auto& runs = *textRuns;
    TextRunRecord& run = runs[size_t(position)];
    uint32_t flags = run.flags;
    bool fresh = startNew || !currentContainer;

    if (run.localIndex > 0 && size_t(run.localIndex) <= runIndices.size()) {
        const TextRunRecord& previous = runs[size_t(runIndices[size_t(run.localIndex - 1)])];
        // For example, a run with count 0 after one with count -1 starts a new container.
        if (!(flags & 0x20000))
            fresh = fresh || previous.duplicateCount != run.duplicateCount;
        else
            fresh = fresh || previous.flags != flags;
    }

    TextLinkRecord* link = nullptr;
    if ((flags & 0x20000) && !Has(flags, kRunBullet) && FindLinkForRun(run.element, run.runIndex, &link)) {
        fresh = fresh || link != currentLink;
        currentLink = link;
        // Only the local copy changes, and it goes into the container record. The run keeps its
        // classification, which the next run is compared with.
        flags = (flags & ~0x50000u) | kRunLinkText;
    } else if (MajorVersion() >= 12) {
        // Forgetting the link makes the same link, met again after unlinked text, start a new
        // container.
        currentLink = nullptr;
    }

    if (wordSpacingWanted) {
        const int noPlainText = RunHasNoPlainText(position);
        // Stays off for the runs that follow, not just for this one.
        if (noPlainText != 0)
            wordSpacingWanted = 0;
        else if (containerRunIndex >= 0 && currentContainer && lastRun >= 0)
            InsertWordSpace(position);
    }

    // The word space had to be added before this point: it belongs behind the previous run, in the
    // container that run is in.
    if (fresh) {
        PDEText container = PDETextCreate();
        currentContainer = container;
        containerRunIndex = -1;
        runContainers->push_back(RunContainerRecord{this, container, 18, flags, link});
    }

    CopyTextRun(run.element, kPDETextRun, run.runIndex, currentContainer);
    // lastRun counts in textRuns, containerRunIndex in the current container; InsertWordSpace
    // needs both to describe the same run.
    lastRun = position;
    containerRunIndex = PDETextGetNumRuns(currentContainer) - 1;
    return 0;
}

// Compares the last copied run with the coming one in reading direction and adds a space if they
// lie apart or on different lines.
void ParagraphInfo::InsertWordSpace(int position) {
    if (lastRun < 0 || !currentContainer || containerRunIndex < 0) return;
    auto& runs = *textRuns;
    const TextRunRecord& previous = runs[size_t(lastRun)];
    const TextRunRecord& current = runs[size_t(position)];

    std::u16string lastText;
    if (GetTextRunUnicode(&lastText, currentContainer, kPDETextRun, containerRunIndex) != 0 || lastText == u" ") return;

    const SlidePageMapping mapping = CurrentSlidePageMapping(gParagraphScribex);
    const int32_t orientation = textShape ? textShape->textOrientation : 1;
    ReadingFrame p, c;
    PageRectToSlideRect(&previous.pageBox, &p.rect, &mapping);
    PageRectToSlideRect(&current.pageBox, &c.rect, &mapping);
    SetReadingDirection(&p, orientation, textDirection, 1);
    SetReadingDirection(&c, orientation, textDirection, 1);

    const float w = std::fabs(Coord(p.rect, p.physicalEnd) - Coord(p.rect, p.physicalStart));
    const float h = std::fabs(Coord(p.rect, p.blockStart) - Coord(p.rect, p.blockEnd));
    const float dv = std::fabs(Coord(c.rect, c.blockStart) - Coord(p.rect, p.blockStart));
    // After a bullet the distance runs to the start of the text bounds, otherwise to the next run.
    // That second gap is signed, so a run starting a new line usually gives a negative one and is
    // left to the height test.
    const float gap = Has(previous.flags, kRunBullet)
                          ? std::fabs(Coord(textBounds.rect, textBounds.inlineStart) - Coord(p.rect, p.inlineEnd))
                          : Coord(c.rect, c.physicalStart) - Coord(p.rect, p.physicalEnd);
    const int chars = previous.charCount > 0 ? previous.charCount : 1;
    // The limit is 0.3 of the average character width: 10 characters over 60 units give 1.8, so a
    // gap of 2.5 gets a space.
    bool needed = gap > 0.3f * w / float(chars);
    // A block shift of more than half the run's height means a new line, such as 24 at height 20.
    // Script and link runs are exempt, as a raised or lowered character shifts without one.
    if (!needed) needed = !Has(current.flags, kRunScriptOrLink) && dv > 0.5f * h;
    if (!needed) return;

    PDEFont font = PDETextGetFont(currentContainer, kPDETextRun, containerRunIndex);
    PDEFontAttrs attributes{};
    PDEFontGetAttrs(font, &attributes, sizeof attributes);
    const bool strict = gParagraphOptions && gParagraphOptions->strictStructure;
    // Byte 0x20 is a space in WinAnsi encoding, and a subset font may lack that glyph. Other
    // fonts, and strict output, get a separate run in the space font.
    if (!strict && attributes.encoding == AtomFromString("WinAnsiEncoding") && !IsSubsetFont(font)) {
        AppendSpaceByte(currentContainer, containerRunIndex);
        return;
    }

    PDEFont spaceFont = SpaceFont(gParagraphScribex, gParagraphOptions);
    // Without a space font the text stays as it is, unspaced.
    if (!spaceFont) return;
    SlideRect moved = p.rect;
    // The sign carries the reading direction, so the moved box begins where the previous run ends:
    // with sign 1, a run from 100 to 160 moves to 160 to 220.
    const float step = float(p.signs[kPhysicalEnd]) * w;
    auto shift = [&](int edge) {
        switch (edge) {
            case 0:
                moved.left += step;
                break;
            case 1:
                moved.top += step;
                break;
            case 2:
                moved.right += step;
                break;
            default:
                moved.bottom += step;
                break;
        }
    };
    // Only the two edges along the line move; the space stays at the run's height.
    shift(p.physicalStart);
    shift(p.physicalEnd);
    // The space run's matrix moves by a page-space distance: the difference
    // of the two corners mapped, so the slide's place on the page cancels.
    FixedPoint from{}, to{};
    SlidePointToPagePoint(SlidePoint{p.rect.left, p.rect.top}, &from, &mapping);
    SlidePointToPagePoint(SlidePoint{moved.left, moved.top}, &to, &mapping);
    const FixedPoint offset{to.x - from.x, to.y - from.y};
    AppendSpaceAfterTextRun(currentContainer, containerRunIndex, spaceFont, &offset);
    // The space is now the container's last run, unlike the appended byte, which leaves the index
    // as it was.
    ++containerRunIndex;
}
