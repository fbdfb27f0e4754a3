// Text shapes: every shape with a text frame. The frame's paragraphs become
// ParagraphInfo records before printing; after printing the shape's element
// ("TextBox" unless the shape carries a structure type) gets the paragraph
// elements, and footer, date and slide-number placeholders leave the
// structure tree as Pagination artifacts (ISO 32000 14.8.2.2):
//
//   <</Type /Pagination /Subtype /Footer /BBox [left bottom right top]>>
//   BDC ... the placeholder's printed content ... EMC  under tag /Artifact
//
// A bordered or filled box gets a Layout attribute object (ISO 32000
// 14.8.5.4) with BorderThickness, BorderColor, BorderStyle and
// BackgroundColor.
#include "presentation/text_shape.h"

#include <cmath>

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/animation.h"
#include "presentation/com_identity.h"
#include "presentation/marker_lines.h"
#include "presentation/shape_container.h"
#include "presentation/shape_effects.h"
#include "presentation/shape_structure.h"
#include "presentation/slide.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

template <class P>
P Need(P p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

int MajorVersion() { return gScribex ? gScribex->pptMajorVersion : 0; }

bool IsPaginationPlaceholder(const CShape* shape) {
    if (shape->m_shapeType != Office::msoPlaceholder) return false;
    const int32_t type = shape->m_placeholderType;
    return type == PowerPoint::ppPlaceholderSlideNumber || type == PowerPoint::ppPlaceholderFooter ||
           type == PowerPoint::ppPlaceholderDate;
}

CosObj NumberArray(CosDoc doc, const Fixed* values, int count) {
    CosObj array = CosNewArray(doc, false, count);
    for (int i = 0; i < count; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, values[i]));
    return array;
}

// The placeholder's printed content, wrapped whole in one Pagination
// artifact at the end of the page content being built.
int WriteFooterArtifact(CTextShape* shape) {
    if (shape->m_contentElements.empty() || !gScribex || !gScribex->newContent) return 0;
    CScribex* owner = gScribex;
    const FolioError error = FolioErrorFrame([&] {
        PDEContent content = PDEContentCreate();
        FixedRect box{};
        MakeEmptyFixedRect(&box);
        for (PDEElement element : shape->m_contentElements) {
            PDEContentAddElem(content, FOLIO_AFTER_LAST, element);
            FixedRect b{};
            PDEElementGetBBox(element, &b);
            UnionFixedRect(&box, &b);
        }
        CosDoc doc = owner->cosDoc;
        CosObj dict = CosNewDict(doc, false, 3);
        CosDictPut(dict, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("Pagination")));
        CosDictPut(dict, AtomFromString("Subtype"), CosNewName(doc, false, AtomFromString("Footer")));
        const Fixed bbox[4] = {box.left, box.bottom, box.right, box.top};
        CosDictPut(dict, AtomFromString("BBox"), NumberArray(doc, bbox, 4));
        PDEContainer container = PDEContainerCreate(AtomFromString("Artifact"), &dict, true);
        PDEContainerSetContent(container, content);
        PDEContentAddElem(owner->newContent, FOLIO_AFTER_LAST, container);
        PDERelease(container);
        PDERelease(content);
    });
    return error ? -11 : 0;
}

// When tagging failed part way the printed content still belongs on the
// page: whatever was not written yet goes there untagged.
void AppendUntagged(const std::vector<PDEElement>& elements) {
    if (!gScribex || !gScribex->newContent) return;
    FolioErrorFrame([&] {
        for (PDEElement element : elements) PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, element);
    });
}

// PowerPoint separates paragraphs by CR in a range's text; the count of
// the paragraph range is taken too, whichever is larger (the platform's
// TextRange.Count answers 1 for every range).
long ParagraphCount(PowerPoint::TextRange* range) {
    const long reported = Need(range->Paragraphs(-1, -1))->GetCount();
    const _bstr_t text = range->GetText();
    long separated = 1;
    for (unsigned i = 0; i < text.length(); ++i)
        if (static_cast<const char16_t*>(text)[i] == u'\r') ++separated;
    return reported > separated ? reported : separated;
}

}  // namespace

CTextShape::CTextShape() { m_classCode = kClassText; }

CTextShape::~CTextShape() {
    for (ParagraphInfo* paragraph : paragraphs) delete paragraph;
    delete frameInfo;
    for (AnimationInfo* info : paragraphAnimations) ReleaseAnimationInfo(info);
}

void CTextShape::Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options) {
    CShape::Attach(shape, owner, options);
    PowerPoint::Shape* pptShape = Need(shape);
    textFrame = Need(pptShape->GetTextFrame());
    textRange = Need(textFrame->GetTextRange());
}

int CTextShape::HarvestParagraphs() {
    if (harvested) return 0;
    Need(textFrame.GetInterfacePtr());
    PowerPoint::TextRange* range = Need(textRange.GetInterfacePtr());
    textOrientation = textFrame->GetOrientation();
    CScribex* owner = gScribex;
    ConversionOptions* options = gScribexOptions;
    const int version = MajorVersion();

    // The bound offset goes in first: every bound the records read is moved
    // by it.
    if (m_parent) {
        if (version >= 12) {
            if (m_parent->m_shapeType == Office::msoSmartArt) {
                parentOffsetX = m_parent->m_bounds.left;
                parentOffsetY = m_parent->m_bounds.top;
            }
        } else if (m_parent->m_shapeType == Office::msoDiagram ||
                   m_parent->m_placeholderType == PowerPoint::ppPlaceholderObject) {
            m_bounds.left += m_parent->m_bounds.left;
            m_bounds.right += m_parent->m_bounds.left;
            m_bounds.top += m_parent->m_bounds.top;
            m_bounds.bottom += m_parent->m_bounds.top;
        }
    }

    if (auto* slide = dynamic_cast<CSlide*>(m_container);
        slide && slide->kind == kContainerSlide && slide->titleShape && m_pptShape)
        isTitle = CompareComIdentity(slide->titleShape, m_pptShape) == 0 ? 1 : 0;

    const bool emfRoute = options && options->conversionRoute == kRouteEmf;
    auto add = [&](PowerPoint::TextRange* paragraphRange, int number) {
        auto* paragraph = new ParagraphInfo(&contentRecords, &outputItems);
        paragraphs.push_back(paragraph);
        paragraph->Init(this, paragraphRange, number, owner, options);
    };
    if (!emfRoute && m_rotation != 0.0f) {
        // A turned box prints its lines turned: the per-paragraph bounds
        // PowerPoint reports are those of the unturned text, so the whole
        // text is one record that takes every run.
        add(Need(range->Paragraphs(-1, -1)), -1);
    } else {
        const long count = ParagraphCount(range);
        for (long i = 1; i <= count; ++i) add(Need(range->Paragraphs(i, 1)), int(i));
    }
    harvested = 1;
    return 0;
}

int CTextShape::PrepareStructure(uint32_t*) {
    if (IsPaginationPlaceholder(this)) return 0;
    const int rc = HarvestParagraphs();
    if (rc < 0) return rc;
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        ParagraphInfo* paragraph = paragraphs[k];
        paragraph->animation = m_animation                      ? m_animation
                               : k < paragraphAnimations.size() ? paragraphAnimations[k]
                                                                : nullptr;
        if (paragraph->kind == 1) {
            int changed = 0;
            // A bullet font that cannot be read leaves the bullet as it is;
            // the paragraph is still tagged. Any bullet found counts for the
            // placeholder repair of PowerPoint 11.
            if (paragraph->DistinguishBulletColour(&changed) != 1) hasListBullets = 1;
            if (changed) bulletColourChanged = 1;
        }
        // A refused character range keeps the script runs found so far.
        paragraph->CollectScriptRuns();
    }
    return 0;
}

int CTextShape::PrepareAttributes() {
    const int rc = HarvestParagraphs();
    if (rc < 0) return rc;
    for (ParagraphInfo* paragraph : paragraphs) paragraph->ReadStyle();
    if (m_classCode == kClassCell || !m_pptShape) return 0;

    PowerPoint::LineFormat* rawLine = nullptr;
    PowerPoint::FillFormat* rawFill = nullptr;
    const bool haveLine = SUCCEEDED(m_pptShape->get_Line(&rawLine)) && rawLine;
    const bool haveFill = SUCCEEDED(m_pptShape->get_Fill(&rawFill)) && rawFill;
    PowerPoint::LineFormatPtr line(haveLine ? rawLine : nullptr, false);
    PowerPoint::FillFormatPtr fill(haveFill ? rawFill : nullptr, false);
    Office::MsoTriState visible = Office::msoFalse;
    const bool lineVisible = line && SUCCEEDED(line->get_Visible(&visible)) && visible == Office::msoTrue;
    visible = Office::msoFalse;
    const bool fillVisible = fill && SUCCEEDED(fill->get_Visible(&visible)) && visible == Office::msoTrue;
    if (!lineVisible && !fillVisible) return 0;

    delete frameInfo;
    frameInfo = new TextBoxFrameInfo;
    frameInfo->lineVisible = lineVisible ? 1 : 0;
    frameInfo->fillVisible = fillVisible ? 1 : 0;
    if (lineVisible) {
        PowerPoint::ColorFormat* color = nullptr;
        long rgb = 0;
        Office::MsoLineDashStyle dash{};
        if (FAILED(line->get_Weight(&frameInfo->lineWeight)) || FAILED(line->get_ForeColor(&color)) || !color ||
            FAILED(color->get_RGB(&rgb)) || FAILED(line->get_DashStyle(&dash)))
            frameInfo->lineVisible = 0;
        if (color) color->Release();
        frameInfo->lineColor = uint32_t(rgb);
        frameInfo->lineDashStyle = int32_t(dash);
    }
    if (fillVisible) {
        PowerPoint::ColorFormat* color = nullptr;
        long rgb = 0;
        if (FAILED(fill->get_ForeColor(&color)) || !color || FAILED(color->get_RGB(&rgb))) frameInfo->fillVisible = 0;
        if (color) color->Release();
        frameInfo->fillColor = uint32_t(rgb);
    }
    return 0;
}

int CTextShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    if (out) *out = PDSElement{};
    if (IsPaginationPlaceholder(this)) return WriteFooterArtifact(this);
    CScribex* owner = gScribex;
    if (!owner || !owner->pdDoc) return kScbxErrorBadInput;

    PDSElement element{};
    const FolioError error = FolioErrorFrame([&] {
        PDSElementCreate(owner->pdDoc, &element);
        PDSElementSetType(element, AtomFromString(m_structType ? m_structType : "TextBox"));
        if (gScribexOptions && gScribexOptions->strictStructure) SetStructElemType(element, owner->cosDoc);
    });
    if (error) {
        AppendUntagged(m_contentElements);
        return kScbxErrorGeneric;
    }

    PDSElement link{};
    if (m_actionFlags & (kShapeWebLinks | kShapeDocumentLinks)) WriteLinkAnnotation(element, &link);

    // The content goes to the page even when its matching fails: untagged
    // text is better than lost text.
    int rc = 0;
    if (FolioErrorFrame([&] { rc = AssignContent(); }) != 0) {
        AppendUntagged(m_contentElements);
        rc = -11;
    } else {
        rc = WriteTextContent();
    }

    PDSElement inserted{};
    const int insertRc = InsertStructElem(element, parent, link, isTitle ? FOLIO_BEFORE_FIRST : FOLIO_AFTER_LAST,
                                          &inserted);
    if (out) *out = element;
    if (insertRc < 0) return insertRc;
    const int nestRc = NestListItems(this, element);
    return rc < 0 ? rc : nestRc;
}

int CTextShape::AddLayoutAttributes(PDSElement element) {
    if (!frameInfo) return 1;
    CScribex* owner = gScribex;
    if (!owner || !owner->pdDoc) return kScbxErrorBadInput;
    const FolioError error = FolioErrorFrame([&] {
        CosDoc doc = owner->cosDoc;
        PDSAttrObj attributes{};
        PDSAttrObjCreate(owner->pdDoc, AtomFromString("Layout"), false, &attributes);
        if (frameInfo->lineVisible) {
            CosDictPut(attributes, AtomFromString("BorderThickness"), CosNewFloat(doc, false, frameInfo->lineWeight));
            const uint32_t colours[4] = {frameInfo->lineColor, frameInfo->lineColor, frameInfo->lineColor,
                                         frameInfo->lineColor};
            CosDictPut(attributes, AtomFromString("BorderColor"), NewBorderColorValue(doc, colours));
            FolioAtom style = FOLIO_NULL_ATOM;
            if (GetBorderStyleName(frameInfo->lineDashStyle, &style) == 0 && style != FOLIO_NULL_ATOM)
                CosDictPut(attributes, AtomFromString("BorderStyle"), CosNewName(doc, false, style));
        }
        if (frameInfo->fillVisible) {
            CosObj colour = CosNewArray(doc, false, 3);
            PutColorRefAsRgbArray(colour, frameInfo->fillColor, doc);
            CosDictPut(attributes, AtomFromString("BackgroundColor"), colour);
        }
        PDSElementAddAttrObj(element, attributes);
    });
    return error ? -11 : 0;
}

int CTextShape::RenderContent(uint32_t* flags, int unused) {
    if (flags) *flags &= ~kShapeRender;
    // From PowerPoint 12 on, a raster of a shadowed text without fill or of
    // a reflected text would freeze the text into pixels.
    if (MajorVersion() >= 12 && ((m_shadow && !m_fill) || m_reflection)) return 1;
    return CShape::RenderContent(flags, unused);
}

int CTextShape::HasFillTransparency() {
    if (MajorVersion() < 12) return 0;
    if (m_bounds.right - m_bounds.left < 1.0f || m_bounds.bottom - m_bounds.top < 1.0f) return 0;
    if (m_shadow && m_shadow->size != 100.0f &&
        (std::fabs(m_shadow->offsetX) < 0.0005f || std::fabs(m_shadow->offsetY) < 0.0005f))
        return 0;
    if (m_fill && m_fill->format) {
        if (FillHasTransparency(m_fill->format)) return 1;
    }
    if (m_shadow) {
        if (m_shadow->blur != 0.0f) return 1;
        float transparency = 0;
        if (m_shadow->format && SUCCEEDED(m_shadow->format->get_Transparency(&transparency)) && transparency != 0.0f)
            return 1;
    }
    if (m_line && m_line->format) {
        _variant_t value;
        if (SUCCEEDED(GetPropertyByName(m_line->format, u"Transparency", &value)) && value.vt == VT_R4 &&
            value.fltVal != 0.0f)
            return 1;
    }
    return (m_softEdge || m_reflection || m_glow) ? 1 : 0;
}

int CTextShape::BringToFront() {
    const bool repair = MajorVersion() == 11 && m_shapeType == Office::msoPlaceholder && m_container &&
                        m_container->kind == kContainerSlide && hasListBullets && m_pptShape;
    if (!repair) return CShape::BringToFront();

    // PowerPoint 11 prints a placeholder whose bullet colour was changed
    // with the old colour until the shape is rebuilt: a duplicate is.
    PowerPoint::ShapeRangePtr duplicate = Need(m_pptShape->Duplicate());
    PowerPoint::ShapePtr copy = Need(duplicate->Item(_variant_t(1L)));
    copy->PutLeft(m_bounds.left);
    copy->PutTop(m_bounds.top);
    if (gScribex && gScribex->markerMode == 0) {
        const long to = m_pptShape->GetZOrderPosition();
        const long from = copy->GetZOrderPosition();
        long count = from;
        if (PowerPoint::ShapesPtr shapes = m_container->shapesCache) count = shapes->GetCount();
        MoveToZOrderPosition(copy, from, to, count);
    }
    m_pptShape->Delete();
    m_pptShape = copy;
    textFrame = Need(copy->GetTextFrame());
    textRange = Need(textFrame->GetTextRange());
    return 0;
}

int CTextShape::IsBlank() {
    for (ParagraphInfo* paragraph : paragraphs)
        if (!paragraph->IsBlank()) return 0;
    return 1;
}
