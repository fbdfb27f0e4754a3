// Hyperlinks in the text of a text shape: the character spans that carry a
// hyperlink are found before printing and handed to the paragraphs they
// touch, which keep one link record per line piece (text_links.cpp).
//
// PowerPoint lists a slide's hyperlinks, with their displayed texts, in its
// Hyperlinks collection; a span is found by searching a displayed text in
// the shape's text and checking that the characters found carry that link.
// Text inside SmartArt is scanned character by character instead.
#include "pdf/folio_tables.h"
#include "presentation/hyperlinks.h"
#include "presentation/ppt_text_ops.h"
#include "presentation/shape_container.h"
#include "presentation/text_shape.h"
#include "support/conversion_route.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// msoHyperlinkShape: a link on a whole shape, never on text.
constexpr long kHyperlinkOnShape = 1;

bool EmfRoute() { return gScribexOptions && gScribexOptions->conversionRoute == kRouteEmf; }

int MajorVersion() { return gScribex ? gScribex->pptMajorVersion : 0; }

_bstr_t ReadText(PowerPoint::Hyperlink* link, HRESULT (PowerPoint::Hyperlink::*get)(BSTR*)) {
    BSTR value = nullptr;
    if (!link || FAILED((link->*get)(&value))) return _bstr_t();
    return _bstr_t(value, false);
}

// Both empty, or both non-empty and equal (case-sensitive).
bool SameText(const _bstr_t& a, const _bstr_t& b) {
    if (a.length() == 0 || b.length() == 0) return a.length() == 0 && b.length() == 0;
    return a == b;
}

bool HasTarget(PowerPoint::Hyperlink* link) {
    return ReadText(link, &PowerPoint::Hyperlink::get_Address).length() > 0 ||
           ReadText(link, &PowerPoint::Hyperlink::get_SubAddress).length() > 0;
}

PowerPoint::HyperlinkPtr RangeHyperlink(PowerPoint::TextRange* range, PowerPoint::PpMouseActivation which) {
    PowerPoint::ActionSettingsPtr settings = range->GetActionSettings();
    if (!settings) _com_issue_error(E_POINTER);
    PowerPoint::ActionSettingPtr setting = settings->Item(which);
    if (!setting) _com_issue_error(E_POINTER);
    return setting->GetHyperlink();
}

long RangeAction(PowerPoint::TextRange* range, PowerPoint::PpMouseActivation which) {
    PowerPoint::ActionSettingsPtr settings = range->GetActionSettings();
    if (!settings) _com_issue_error(E_POINTER);
    PowerPoint::ActionSettingPtr setting = settings->Item(which);
    if (!setting) _com_issue_error(E_POINTER);
    return long(setting->GetAction());
}

// The hyperlinks of the slide the shape is on.
PowerPoint::HyperlinksPtr SlideHyperlinks(CTextShape* shape) {
    IDispatchPtr owner;
    if (shape->m_container) {
        IDispatch* raw = nullptr;
        shape->m_container->GetPptObject(&raw);
        owner.Attach(raw);
    } else if (shape->m_pptShape) {
        owner = shape->m_pptShape->GetParent();
    }
    PowerPoint::_SlidePtr slide = owner;
    return slide ? slide->GetHyperlinks() : nullptr;
}

}  // namespace

_bstr_t GetHyperlinkDisplayText(PowerPoint::Hyperlink* link) {
    return ReadText(link, &PowerPoint::Hyperlink::get_TextToDisplay);
}

int SameHyperlink(CTextShape*, PowerPoint::Hyperlink* a, PowerPoint::Hyperlink* b, int* aHasTarget, int* bHasTarget) {
    if (aHasTarget) *aHasTarget = HasTarget(a) ? 1 : 0;
    if (bHasTarget) *bHasTarget = HasTarget(b) ? 1 : 0;
    if (!a || !b) return 0;
    const bool same = SameText(ReadText(a, &PowerPoint::Hyperlink::get_Address),
                               ReadText(b, &PowerPoint::Hyperlink::get_Address)) &&
                      SameText(ReadText(a, &PowerPoint::Hyperlink::get_SubAddress),
                               ReadText(b, &PowerPoint::Hyperlink::get_SubAddress)) &&
                      SameText(GetHyperlinkDisplayText(a), GetHyperlinkDisplayText(b));
    return same ? 1 : 0;
}

int SameLinkTarget(CTextShape*, PowerPoint::Hyperlink* a, PowerPoint::Hyperlink* b) {
    if (!a || !b) return 0;
    const bool same = SameText(ReadText(a, &PowerPoint::Hyperlink::get_Address),
                               ReadText(b, &PowerPoint::Hyperlink::get_Address)) &&
                      SameText(ReadText(a, &PowerPoint::Hyperlink::get_SubAddress),
                               ReadText(b, &PowerPoint::Hyperlink::get_SubAddress));
    return same ? 1 : 0;
}

int CTextShape::CollectHyperlinks(uint32_t* flags) {
    const int result = CShape::CollectHyperlinks(flags);
    if (m_container && m_container->kind == kContainerMaster) return result;

    if (MajorVersion() < 12 && !m_hasAction) {
        // PowerPoint 11 reports one action for a text that is linked as a
        // whole; the text is then one link, like a shape's.
        if (!textRange) _com_issue_error(E_POINTER);
        PowerPoint::ActionSettingsPtr settings = textRange->GetActionSettings();
        if (!settings) _com_issue_error(E_POINTER);
        if (ReadActionSetting(this, &m_linkInfo, settings, 1) == 1) {
            if (gScribexOptions && gScribexOptions->convertExternalLinks) *flags |= kShapeWebLinks;
            if (gScribexOptions && gScribexOptions->convertInternalLinks) *flags |= kShapeDocumentLinks;
            return 0;
        }
    }
    CollectParagraphLinks();
    return 0;
}

int CTextShape::WriteLinkAnnotationInParent(PDSElement parent) {
    int result = CShape::WriteLinkAnnotationInParent(parent);
    for (ParagraphInfo* p : paragraphs)
        if (FolioErrorFrame([&] { p->WriteLinks(parent); }) != 0) result = -11;
    return result;
}

int CTextShape::CollectParagraphLinks() {
    // The records that keep the spans; made here when no structure pass
    // asked for them first.
    if (!harvested) HarvestParagraphs();
    if (MajorVersion() >= 12 && m_parent && m_parent->m_shapeType == Office::msoSmartArt) CollectSmartArtTextLinks();
    int32_t first = 0, last = 0;
    linkSearchPosition = 0;
    while (NextTextLink(&first, &last, &linkSearchPosition) == 0) AddLinkRangeToParagraphs(first, last);
    return 0;
}

int CTextShape::CollectSmartArtTextLinks() {
    if (!textRange) _com_issue_error(E_POINTER);
    // A stretch is appended with the hyperlink of all of its characters.
    auto append = [&](long start, long length) {
        PowerPoint::TextRangePtr stretch = textRange->Characters(start, length);
        if (!stretch) _com_issue_error(E_POINTER);
        PowerPoint::HyperlinkPtr link = RangeHyperlink(stretch, PowerPoint::ppMouseClick);
        if (link) textHyperlinks.push_back(link);
    };
    long stretchStart = 0, stretchLength = 0;
    try {
        const long length = textRange->GetLength();
        long previousAction = 0;
        PowerPoint::HyperlinkPtr previousLink;
        for (long i = 1; i <= length; ++i) {
            PowerPoint::TextRangePtr ch = textRange->Characters(i, 1);
            if (!ch) _com_issue_error(E_POINTER);
            const long action = RangeAction(ch, PowerPoint::ppMouseClick);
            PowerPoint::HyperlinkPtr link = action ? RangeHyperlink(ch, PowerPoint::ppMouseClick) : nullptr;
            if (action != 0 && stretchLength > 0 && action == previousAction && link && previousLink &&
                SameLinkTarget(this, link, previousLink)) {
                ++stretchLength;
            } else {
                if (stretchLength > 0) append(stretchStart, stretchLength);
                stretchLength = 0;
                if (action != 0) {
                    stretchStart = i;
                    stretchLength = 1;
                }
            }
            previousAction = action;
            previousLink = link;
        }
        if (stretchLength > 0) append(stretchStart, stretchLength);
    } catch (const _com_error&) {
        // What was collected before the failure stays.
    }
    return 0;
}

int CTextShape::TextLinkCount() {
    if (MajorVersion() >= 12 && m_parent && m_parent->m_shapeType == Office::msoSmartArt)
        return int(textHyperlinks.size());
    try {
        PowerPoint::HyperlinksPtr links = SlideHyperlinks(this);
        return links ? int(links->GetCount()) : 0;
    } catch (const _com_error&) {
        return 0;
    }
}

PowerPoint::HyperlinkPtr CTextShape::GetTextHyperlink(int index) {
    if (MajorVersion() >= 12 && m_parent && m_parent->m_shapeType == Office::msoSmartArt) {
        if (index < 1 || size_t(index) > textHyperlinks.size()) return nullptr;
        return textHyperlinks[size_t(index - 1)];
    }
    try {
        PowerPoint::HyperlinksPtr links = SlideHyperlinks(this);
        return links ? links->Item(index) : nullptr;
    } catch (const _com_error&) {
        return nullptr;
    }
}

int CTextShape::NextTextLink(int32_t* first, int32_t* last, int32_t* position) {
    if (!textRange) _com_issue_error(E_POINTER);
    // Every candidate is searched from the position, and the span that
    // starts first wins: spans come out in text order whatever the order of
    // the collection, so none is passed over.
    const bool emf = EmfRoute();
    bool found = false;
    int32_t bestFirst = 0, bestLast = 0;
    const int count = TextLinkCount();
    for (int index = 1; index <= count; ++index) {
        PowerPoint::HyperlinkPtr candidate = GetTextHyperlink(index);
        if (!candidate) continue;
        long type = 0;
        if (FAILED(candidate->get_Type(&type)) || type == kHyperlinkOnShape) continue;
        // An empty displayed text is found everywhere and covers nothing.
        const _bstr_t display = GetHyperlinkDisplayText(candidate);
        if (display.length() == 0) continue;
        long from = *position;
        for (;;) {
            PowerPoint::TextRange* raw = nullptr;
            FindTextInRange(&raw, display, from, textRange, gScribex);
            PowerPoint::TextRangePtr range(raw, false);
            if (!range) break;
            const int32_t f = int32_t(range->GetStart()) - 1;
            const int32_t l = f + int32_t(range->GetLength()) - 1;
            if (l < f || (found && f >= bestFirst)) break;
            PowerPoint::HyperlinkPtr compared = RangeHyperlink(range, PowerPoint::ppMouseClick);
            bool same = SameHyperlink(this, candidate, compared, nullptr, nullptr) == 1;
            if (!same && emf) {
                compared = RangeHyperlink(range, PowerPoint::ppMouseOver);
                same = SameHyperlink(this, candidate, compared, nullptr, nullptr) == 1;
            }
            if (same) {
                found = true;
                bestFirst = f;
                bestLast = l;
                break;
            }
            // The text found carries another link, or part of it does: this
            // candidate is not here.
            if (HasTarget(compared)) break;
            int32_t action = 0;
            if (FindActionCharacter(range, &action)) break;
            from = l + 1;  // the next occurrence
        }
    }
    if (!found) return kScbxErrorNoContent;
    *first = bestFirst;
    *last = bestLast;
    *position = bestLast + 1;
    return 0;
}

int CTextShape::FindActionCharacter(PowerPoint::TextRange* range, int32_t* position) {
    if (!range) _com_issue_error(E_POINTER);
    const long length = range->GetLength();
    for (long i = 1; i <= length; ++i) {
        PowerPoint::TextRangePtr ch = range->Characters(i, 1);
        if (!ch) _com_issue_error(E_POINTER);
        long action = RangeAction(ch, PowerPoint::ppMouseClick);
        if (action == 0 && EmfRoute()) action = RangeAction(ch, PowerPoint::ppMouseOver);
        if (action != 0) {
            *position = int32_t(ch->GetStart()) - 1;
            return 1;
        }
    }
    return 0;
}

void CTextShape::AddLinkRangeToParagraphs(int32_t first, int32_t last) {
    for (ParagraphInfo* p : paragraphs) p->CollectLinkRects(first, last);
}
