// Paragraph records: one per paragraph of a text frame, with the frames its
// printed runs are matched against.
//
// All geometry is in slide points (y down). A ReadingFrame names which of
// its rectangle's four coordinates are the start and end of a line, in
// reading and in physical order, and where the first and last lines lie, so
// the matching code can ask "how far along the line" without caring whether
// the text runs left to right, right to left or top to bottom.
#include "presentation/paragraph_info.h"

#include <cwctype>

#include "presentation/animation.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/ppt_text_ops.h"
#include "presentation/text_shape.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// Marks a rectangle that could not be read. GetTextRangeBounds fills all four coordinates or none,
// so the checks in this code look at left alone.
constexpr float kUnset = -10000.0f;

// These values are what a ReadingFrame stores in inlineStart, blockEnd and the like, and what
// Coord turns back into a coordinate.
enum Edge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
// Indices into ReadingFrame::signs.
enum SignOf { kInlineStart = 0, kInlineEnd, kPhysicalStart, kPhysicalEnd, kBlockStart, kBlockEnd };

// Returns a reference so that callers can move an edge as well as read it.
float& Coord(SlideRect& r, int edge) {
    switch (edge) {
        case kLeft:
            return r.left;
        case kTop:
            return r.top;
        case kRight:
            return r.right;
        default:
            return r.bottom;
    }
}

// Turns a null COM pointer into a raised _com_error, so the methods using it can leave by
// exception as well as by return code.
template <class P>
P Need(P p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

// A missing owner gives 0, which the "< 12" tests treat as an old PowerPoint.
int MajorVersion(const CScribex* owner) { return owner ? owner->pptMajorVersion : 0; }

// A frame over range's bounds with the axes of the given text.
ReadingFrame BoundsFrame(PowerPoint::TextRange* range, const CTextShape* shape, int32_t orientation,
                         int32_t direction) {
    // The axes are set even when the bounds cannot be read; callers have to check rect.left before
    // using the coordinates.
    ReadingFrame f;
    SetReadingDirection(&f, orientation, direction, 1);
    GetTextRangeBounds(&f.rect, range, shape ? shape->parentOffsetX : 0, shape ? shape->parentOffsetY : 0);
    return f;
}

bool IsLineBreak(char16_t c) { return c == 10 || c == 11 || c == 13; }

// The getter hands over a BSTR that the caller must free; passing false lets _bstr_t take it over
// without a copy. An unreadable name comes back empty.
_bstr_t ReadFontName(PowerPoint::Font* font) {
    BSTR name = nullptr;
    if (FAILED(font->get_Name(&name))) return _bstr_t();
    return _bstr_t(name, false);
}

// Compares by length and code unit, so case counts. An empty _bstr_t may hold a null pointer,
// hence the switch to a literal.
bool SameText(const _bstr_t& a, const _bstr_t& b) {
    return std::u16string_view(a.length() ? static_cast<const char16_t*>(a) : u"", a.length()) ==
           std::u16string_view(b.length() ? static_cast<const char16_t*>(b) : u"", b.length());
}

}  // namespace

// Both vectors are borrowed: the destructor leaves them alone, so they must outlive this object.
ParagraphInfo::ParagraphInfo(std::vector<TextRunRecord>* runs, std::vector<RunContainerRecord>* containers)
    : textRuns(runs), runContainers(containers) {}

// The link records, script runs and style belong to the paragraph and are freed here, so nobody
// else may delete them.
ParagraphInfo::~ParagraphInfo() {
    for (TextLinkRecord* link : links) delete link;
    for (ScriptRun* run : scriptRuns) delete run;
    delete style;
}

// Each sign tells which way is outward at its edge: -1 where the coordinate falls, +1 where it
// grows. Horizontal text with direction 1 starts at left (-1) and ends at right (+1); any other
// direction starts at right (+1) and ends at left (-1). Multiplying a difference by the sign thus
// gives "further out" as a positive number for every direction.
void SetReadingDirection(ReadingFrame* frame, int32_t orientation, int32_t direction, int32_t keepPhysicalOrder) {
    if (!frame) return;
    const bool horizontal = orientation == 1;
    const int low = horizontal ? kLeft : kTop;
    const int high = horizontal ? kRight : kBottom;
    // Writes the end's sign into the slot after the start's, so each start/end pair in SignOf must
    // stay adjacent and in that order.
    auto set = [frame](int32_t& start, int32_t& end, int startSign, int a, int b, int signA) {
        start = a;
        end = b;
        frame->signs[startSign] = signA;
        frame->signs[startSign + 1] = -signA;
    };
    if (direction == 1)
        set(frame->inlineStart, frame->inlineEnd, kInlineStart, low, high, -1);
    else
        set(frame->inlineStart, frame->inlineEnd, kInlineStart, high, low, +1);
    // With keepPhysicalOrder set, the physical pair runs from low to high coordinate even when the
    // reading pair is reversed.
    if (keepPhysicalOrder != 0 || direction == 1)
        set(frame->physicalStart, frame->physicalEnd, kPhysicalStart, low, high, -1);
    else
        set(frame->physicalStart, frame->physicalEnd, kPhysicalStart, high, low, +1);
    // Horizontal lines stack from top to bottom; vertical ones stack from right to left, so their
    // first line lies at the right edge.
    if (horizontal)
        set(frame->blockStart, frame->blockEnd, kBlockStart, kTop, kBottom, -1);
    else
        set(frame->blockStart, frame->blockEnd, kBlockStart, kRight, kLeft, +1);
    frame->orientation = orientation;
    frame->direction = direction;
    frame->keepPhysicalOrder = keepPhysicalOrder;
    frame->reserved = 0;
}

void GetTextRangeBounds(SlideRect* out, PowerPoint::TextRange* range, float offsetX, float offsetY) {
    if (!out) return;
    *out = SlideRect{kUnset, kUnset, kUnset, kUnset};
    if (!range) return;
    // Read into locals first, so that one failing getter leaves the whole rectangle unset rather
    // than half filled. With left 10, width 100 and offsetX 5 the result runs from 15 to 115.
    float left = 0, top = 0, width = 0, height = 0;
    if (FAILED(range->get_BoundLeft(&left)) || FAILED(range->get_BoundTop(&top)) ||
        FAILED(range->get_BoundWidth(&width)) || FAILED(range->get_BoundHeight(&height)))
        return;
    out->left = left + offsetX;
    out->top = top + offsetY;
    out->right = out->left + width;
    out->bottom = out->top + height;
}

int ParagraphInfo::Init(CTextShape* shape, PowerPoint::TextRange* range, int paragraphIndex, CScribex* owner,
                        ConversionOptions* options) {
    // ComputeFrames, called further down, reads the owner from this global, and the range, kind,
    // direction and text bounds from the members, so all of them must be set before that call.
    gParagraphScribex = owner;
    gParagraphOptions = options;
    textShape = shape;
    textRange = Need(range);
    index = paragraphIndex;

    text = range->GetText();
    // PowerPoint counts characters from 1; start is kept zero-based.
    start = range->GetStart() - 1;
    paragraphFormat = Need(range->GetParagraphFormat());

    PowerPoint::BulletFormatPtr bullet = Need(paragraphFormat->GetBullet());
    indentLevel = range->GetIndentLevel();
    const long bulletType = bullet->GetType();
    textDirection = paragraphFormat->GetTextDirection();

    // Kind 1 is a paragraph with a bullet. An index of -1 rules it out whatever the bullet type.
    kind = (bulletType != PowerPoint::ppBulletNone && index != -1 && indentLevel >= 0) ? 1 : 0;

    const int32_t orientation = shape ? shape->textOrientation : 1;
    textBounds = BoundsFrame(range, shape, orientation, textDirection);
    // Without readable bounds the paragraph frame and bullet area are not computed, yet Init still
    // returns 0.
    if (textBounds.rect.left != kUnset) ComputeFrames();

    const bool unrotated = !shape || shape->m_rotation == 0.0f;
    // The wish survives only if it was exactly 1, PowerPoint is older than 12 and the shape is not
    // rotated; everything else resets it to 0.
    if (!(wordSpacingWanted == 1 && MajorVersion(owner) < 12 && unrotated)) wordSpacingWanted = 0;
    return 0;
}

void ParagraphInfo::ComputeFrames() {
    // A frame already computed is kept; running the steps below again would add the shadow offset
    // a second time.
    if (paragraphFrame.rect.left != kUnset) return;
    paragraphFrame.rect = textBounds.rect;
    SetReadingDirection(&paragraphFrame, textBounds.orientation, textBounds.direction, textBounds.keepPhysicalOrder);

    // The bullet sits outside the text bounds, so the paragraph is stretched back to the shape's
    // starting edge and the gap becomes the bullet area. With the shape's left at 50 and the
    // text's at 80, the paragraph starts at 50 and the bullet area spans 50 to 80. For
    // right-to-left text the same happens at the right edges.
    if (kind == 1 && textShape) {
        ReadingFrame shapeFrame;
        shapeFrame.rect = textShape->m_bounds;
        SetReadingDirection(&shapeFrame, textShape->textOrientation, textDirection, 1);
        const float s = Coord(shapeFrame.rect, shapeFrame.inlineStart);
        Coord(paragraphFrame.rect, paragraphFrame.inlineStart) = s;
        bulletArea.rect = textBounds.rect;
        SetReadingDirection(&bulletArea, textBounds.orientation, textBounds.direction, textBounds.keepPhysicalOrder);
        Coord(bulletArea.rect, bulletArea.inlineStart) = s;
        Coord(bulletArea.rect, bulletArea.inlineEnd) = Coord(textBounds.rect, textBounds.inlineStart);
    }

    // Before PowerPoint 12 the reported bounds stop before a trailing (or
    // leading) space, whose glyph the printout still advances over.
    if (MajorVersion(gParagraphScribex) < 12 && textRange) {
        int candidateSign = paragraphFrame.signs[kInlineEnd];
        PowerPoint::TextRangePtr all = textRange->Lines(-1, -1);
        const long reported = all ? all->GetCount() : 0;
        const long rangeEnd = textRange->GetStart() + textRange->GetLength();
        // A line past the last is an empty range at the end of the text;
        // the count is not relied on alone.
        for (long i = 1; i <= textRange->GetLength() + 1; ++i) {
            PowerPoint::TextRangePtr line = textRange->Lines(i, 1);
            if (!line) break;
            // Stops only when the line is past the reported count, empty and at the end of the
            // text, so a count that is too low does not cut off real lines. The loop bound of
            // length + 1 ends the search in any case.
            if (i > reported && line->GetLength() == 0 && line->GetStart() >= rangeEnd) break;
            _bstr_t chars = line->GetText();
            const char16_t* p = chars.length() ? static_cast<const char16_t*>(chars) : u"";
            long n = long(chars.length());
            while (n > 0 && IsLineBreak(p[n - 1])) --n;
            // n is now the position of the last character that is not a line break; a line made
            // only of breaks has nothing to measure.
            if (n == 0) continue;
            const int32_t orientation = textBounds.orientation;
            bool haveEnd = false, haveStart = false;
            ReadingFrame endBound, startBound;
            if (std::iswspace(wint_t(p[n - 1]))) {
                endBound = BoundsFrame(line->Characters(n, 1), textShape, orientation, textDirection);
                haveEnd = true;
            }
            if (std::iswspace(wint_t(p[0]))) {
                startBound = BoundsFrame(line->Characters(1, 1), textShape, orientation, textDirection);
                haveStart = true;
            }
            if (!haveEnd && !haveStart) continue;
            ReadingFrame* used = haveEnd ? &endBound : &startBound;
            // With spaces at both ends, the one reaching further towards the line end counts. Left
            // to right, with right edges at 300 (last) and 60 (first), (60 - 300) * 1 is negative
            // and the last one is used.
            if (haveEnd && haveStart) {
                const int sign = startBound.signs[kInlineEnd];
                const float a = Coord(endBound.rect, endBound.inlineEnd);
                const float b = Coord(startBound.rect, startBound.inlineEnd);
                used = (b - a) * float(sign) > 0 ? &startBound : &endBound;
            }
            if (used->rect.left == kUnset) continue;
            const float candidate = Coord(used->rect, used->inlineEnd);
            float& current = Coord(paragraphFrame.rect, paragraphFrame.inlineEnd);
            // The frame can only grow here. Right to left the sign is -1, so a candidate of 95
            // against a current 100 gives 5 and moves the edge outward.
            if ((candidate - current) * float(candidateSign) > 0) {
                current = candidate;
                candidateSign = used->signs[kInlineEnd];
            }
        }
    }

    // Stretches only the edge the shadow falls towards: an offsetX of -3 moves left by 3 and keeps
    // right. The bullet area is not widened.
    if (textShape && textShape->m_shadow) {
        const float dx = textShape->m_shadow->offsetX;
        const float dy = textShape->m_shadow->offsetY;
        (dx < 0 ? paragraphFrame.rect.left : paragraphFrame.rect.right) += dx;
        (dy < 0 ? paragraphFrame.rect.top : paragraphFrame.rect.bottom) += dy;
    }
}

// Walks the text character by character and joins neighbours with the same script kind and
// baseline offset into one ScriptRun. The close lambda measures the finished run and hands it to
// scriptRuns, which owns it from then on.
int ParagraphInfo::CollectScriptRuns() {
    if (!textRange) return kScbxErrorGeneric;
    const int32_t orientation = textShape ? textShape->textOrientation : 1;
    ScriptRun* open = nullptr;
    auto close = [&]() {
        if (!open) return;
        PowerPoint::TextRangePtr span = textRange->Characters(open->firstChar, open->count);
        GetTextRangeBounds(&open->frame.rect, span, textShape ? textShape->parentOffsetX : 0,
                           textShape ? textShape->parentOffsetY : 0);
        if (open->frame.rect.left != kUnset) {
            // The whole box moves with the raised or lowered glyphs, keeping its height. At size
            // 20 and offset 0.3 the shift is 6; the block-start sign of horizontal text is -1, so
            // both edges go up by 6. A negative offset moves them down.
            const float move = float(open->frame.signs[kBlockStart]) * open->shift;
            Coord(open->frame.rect, open->frame.blockStart) += move;
            Coord(open->frame.rect, open->frame.blockEnd) += move;
        }
        scriptRuns.push_back(open);
        open = nullptr;
    };

    const long length = textRange->GetLength();
    int result = 0;
    for (long i = 1; i <= length; ++i) {
        PowerPoint::TextRange* raw = nullptr;
        // The raw call reports failure as a code instead of raising, so the loop can end with -11
        // and still clean up the open run.
        if (FAILED(textRange->raw_Characters(i, 1, &raw)) || !raw) {
            result = -11;
            break;
        }
        // The raw call already returned a counted reference; false keeps the smart pointer from
        // adding another.
        PowerPoint::TextRangePtr character(raw, false);
        PowerPoint::FontPtr font = Need(character->GetFont());
        const int32_t scriptKind = font->GetSuperscript() != 0 ? 1 : font->GetSubscript() != 0 ? 2 : 0;
        if (scriptKind == 0) {
            close();
            continue;
        }
        const float offset = font->GetBaseLineOffset();
        const float size = font->GetSize();
        // Size is not compared, so a run keeps the shift computed from its first character.
        if (open && open->kind == scriptKind && open->baselineOffset == offset) {
            ++open->count;
            continue;
        }
        close();
        open = new ScriptRun;
        open->kind = scriptKind;
        open->firstChar = int32_t(i);
        open->count = 1;
        SetReadingDirection(&open->frame, orientation, textDirection, 1);
        open->baselineOffset = offset;
        open->shift = size * offset;
    }
    // The last run has no following plain character to close it. After a failure it is dropped,
    // while runs already closed stay in the list.
    if (result == 0)
        close();
    else
        delete open;
    return result;
}

// Returns 1 when there is no bullet or text to compare, and 0 both when the looks already differ
// and when the colour was changed; only *changed separates those two.
int ParagraphInfo::DistinguishBulletColour(int* changed) {
    if (changed) *changed = 0;
    if (kind != 1 || !paragraphFormat || !textRange) return 1;
    PowerPoint::BulletFormatPtr bullet = Need(paragraphFormat->GetBullet());
    const long type = bullet->GetType();
    if (type != PowerPoint::ppBulletUnnumbered && type != PowerPoint::ppBulletNumbered) return 1;
    if (text.length() == 0) return 1;

    // The first character stands for the paragraph's look; later formatting is not compared.
    PowerPoint::TextRangePtr first = Need(textRange->Characters(1, 1));
    PowerPoint::FontPtr textFont = Need(first->GetFont());
    const long textColour = Need(textFont->GetColor())->GetRGB();
    const _bstr_t textName = ReadFontName(textFont);

    PowerPoint::Font* rawBulletFont = nullptr;
    if (FAILED(bullet->get_Font(&rawBulletFont)) || !rawBulletFont) return kScbxErrorGeneric;
    PowerPoint::FontPtr bulletFont(rawBulletFont, false);
    PowerPoint::ColorFormatPtr bulletColor = Need(bulletFont->GetColor());
    // Red is the low byte of this value. Stepping down above 127 and up otherwise (255 to 254, 0
    // to 1) keeps the change inside that byte, so green and blue are not touched.
    const long bulletColour = bulletColor->GetRGB();
    const _bstr_t bulletName = ReadFontName(bulletFont);

    // An unreadable font name is empty and does not count as a difference; the colours then
    // decide.
    if ((textName.length() && bulletName.length() && !SameText(textName, bulletName)) || textColour != bulletColour)
        return 0;
    // The same look would print the bullet indistinguishable from its text;
    // one step of red apart is invisible but lets the runs be told apart.
    if (FAILED(bulletColor->put_RGB((bulletColour & 0xFF) > 127 ? bulletColour - 1 : bulletColour + 1)))
        return kScbxErrorGeneric;
    if (changed) *changed = 1;
    return 0;
}

// Trimming from the left is enough: text made up only of trim characters is used up completely.
bool ParagraphInfo::IsBlank() {
    _bstr_t trimmed;
    TrimBstr(&trimmed, text, kTrimLeft, _bstr_t(kLeftTrimCharacters));
    return trimmed.length() == 0;
}

bool ParagraphInfo::IsInBulletArea(const SlideRect& rect) {
    // ComputeFrames fills the bullet area for kind 1 only, so other paragraphs are turned away
    // before it is read.
    if (kind != 1) return false;
    return RectsOverlapByPercent(rect, bulletArea.rect, 50);
}

// Finds nothing until CollectScriptRuns has filled the list. On a hit the 0x50000 bits are cleared
// before the script-or-link flag is set; flags may be null for a plain test.
bool ParagraphInfo::MarkScriptRun(const SlideRect& rect, uint32_t* flags) {
    for (ScriptRun* run : scriptRuns) {
        if (run->frame.rect.left == kUnset || !RectsOverlapByPercent(run->frame.rect, rect, 50)) continue;
        if (flags) *flags = (*flags & ~0x50000u) | kRunScriptOrLink;
        return true;
    }
    return false;
}

// Sets the same flag as MarkScriptRun, so the flags alone do not tell a link from a script run.
bool ParagraphInfo::HitsLinkRect(const SlideRect& rect, uint32_t* flags) {
    for (const TextLinkRecord* link : links) {
        if (link->slideRect.left == kUnset || !RectsOverlapByPercent(link->slideRect, rect, 50)) continue;
        if (flags) *flags = (*flags & ~0x50000u) | kRunScriptOrLink;
        return true;
    }
    return false;
}

// Stores the current size of textRuns, which is the record's index only if the record is appended
// next, before any other. With 7 runs in the shared list and 2 indices here, localIndex becomes 2
// and 7 is stored.
int ParagraphInfo::AddRunIndex(TextRunRecord& record) {
    record.localIndex = int32_t(runIndices.size());
    runIndices.push_back(textRuns ? int32_t(textRuns->size()) : 0);
    return 0;
}
