// Shape processing before printing: reading a shape's properties, deciding
// what it will output, making its children and placing its markers; and the
// bounds of a shape grown by its visual effects.
#include "presentation/shape_processing.h"

#include <algorithm>
#include <cmath>

#include "pdf/png_alpha.h"
#include "presentation/animation.h"
#include "presentation/document_context.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_effects.h"
#include "presentation/shape_factory.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/module_log.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

// Process drives a shape through its preparation: it reads animation, structure and links, creates
// and processes the children, collects render, media and 3D content, and at last places markers or
// gives the shape up. Attach must come first, as it fills the bounds, the rotation and the effect
// records that the later steps and the bounds methods read. Children run through the same Process
// with flags derived from their parent's, so the work recurses down the shape tree. The steps
// share m_actionFlags, where a step can clear the bit of an output it cannot deliver, and the
// conversion state in gScribex, whose pendingShape links neighbouring shapes.
int32_t gShapeCounter = 0;

namespace {

bool IsEmfRoute() { return gScribexOptions && gScribexOptions->conversionRoute == kRouteEmf; }

// A by-name property of exactly the given variant type.
bool ReadByName(IDispatch* object, LPCOLESTR name, VARTYPE type, _variant_t* out) {
    // A null object, a failed read and a value of another type all give false and leave *out as it
    // was, so callers keep their defaults. Nothing is converted: an integer where VT_R4 is asked
    // for is refused.
    if (!object) return false;
    _variant_t v;
    if (FAILED(GetPropertyByName(object, name, &v))) return false;
    if (V_VT(&v) != type) return false;
    *out = v;
    return true;
}

// The sub-object a by-name property names, or null.
IDispatchPtr SubObjectByName(IDispatch* object, LPCOLESTR name) {
    if (!object) return nullptr;
    _variant_t v;
    if (FAILED(GetPropertyByName(object, name, &v)) || V_VT(&v) != VT_DISPATCH || !V_DISPATCH(&v)) return nullptr;
    // The returned pointer adds its own reference, because the variant releases the one it holds
    // when it goes out of scope.
    return IDispatchPtr(V_DISPATCH(&v));
}

void Grow(SlideRect* r, float by) {
    r->left -= by;
    r->top -= by;
    r->right += by;
    r->bottom += by;
}

// Only the left edge carries the unset mark, as GetShapeRect sets all four edges or none.
bool IsSet(const SlideRect& r) { return r.left != kUnsetCoord; }

SlideRect ReflectionArea(const SlideRect& r, float offset) {
    // The reflection lies below the shape, as wide and as high as the shape itself. With top 40,
    // bottom 100 and offset 4 it reaches from 104 to 164.
    float top = r.bottom + offset;
    return SlideRect{r.left, top, r.right, top + (r.bottom - r.top)};
}

// The shadow's rectangle from the shape's: moved by the offsets, scaled by
// the size (anchored on the side the offset points away from) and grown by
// the blur. False when none of these applies.
bool ShadowRect(const ShadowRecord& shadow, const SlideRect& r, SlideRect* out) {
    // The order matters: the offset moves the rectangle, the size scales the moved one, and the
    // blur widens the result. *out is written even when the answer is false, and then equals r.
    SlideRect s = r;
    bool applied = false;
    if (shadow.offsetX != 0) {
        s.left += shadow.offsetX;
        s.right += shadow.offsetX;
        applied = true;
    }
    if (shadow.offsetY != 0) {
        s.top += shadow.offsetY;
        s.bottom += shadow.offsetY;
        applied = true;
    }
    // The size is a percentage, 100 meaning unscaled; a negative one is passed over. For a shape
    // from 0 to 100 and size 50, offset 5 gives 5 to 105 and then 5 to 55, while offset -5 gives
    // -5 to 95 and then 45 to 95.
    if (shadow.size != 100.0f && shadow.size >= 0) {
        float w = (s.right - s.left) * shadow.size / 100.0f;
        float h = (s.bottom - s.top) * shadow.size / 100.0f;
        if (shadow.offsetX >= 0)
            s.right = s.left + w;
        else
            s.left = s.right - w;
        if (shadow.offsetY >= 0)
            s.bottom = s.top + h;
        else
            s.top = s.bottom - h;
        applied = true;
    }
    if (shadow.blur > 0) {
        Grow(&s, shadow.blur);
        applied = true;
    }
    *out = s;
    return applied;
}

bool IsRasterAutoShape(long type) {
    return (type >= 1 && type <= 12) || (type >= 33 && type <= 38) || type == 52 || type == 53;
}

}  // namespace

void GetShapeRect(SlideRect* out, PowerPoint::Shape* shape) {
    if (!out) return;
    *out = SlideRect{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
    if (!shape) return;
    float left = 0, top = 0, width = 0, height = 0;
    // If one of the four reads fails, the rectangle stays wholly unset, so no caller sees a
    // half-read position.
    if (FAILED(shape->get_Left(&left)) || FAILED(shape->get_Top(&top)) || FAILED(shape->get_Width(&width)) ||
        FAILED(shape->get_Height(&height)))
        return;
    *out = SlideRect{left, top, left + width, top + height};
}

void UnionBounds(SlideRect* r, const SlideRect& o) {
    if (!r) return;
    // An unset *r simply takes over the other rectangle. Only *r is tested for the mark; o has to
    // be a real rectangle.
    if (r->left == kUnsetCoord) {
        *r = o;
        return;
    }
    r->left = std::min(r->left, o.left);
    r->top = std::min(r->top, o.top);
    r->right = std::max(r->right, o.right);
    r->bottom = std::max(r->bottom, o.bottom);
}

void CShape::Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options) {
    // A null shape raises, while a null owner or null options fall back to the running
    // conversion's globals.
    if (!shape) _com_issue_error(E_POINTER);
    if (!owner) owner = gScribex;
    if (!options) options = gScribexOptions;
    m_pptShape = shape;

    Office::MsoShapeType type{};
    // -2 stands for a type that could not be read, so the comparisons with Office types further on
    // do not match by accident.
    m_shapeType = SUCCEEDED(shape->get_Type(&type)) ? static_cast<int32_t>(type) : -2;
    if (m_shapeType == Office::msoPlaceholder)
        m_placeholderType = static_cast<int32_t>(shape->GetPlaceholderFormat()->GetType());
    GetShapeRect(&m_bounds, shape);

    int version = owner ? owner->pptMajorVersion : 0;
    // The EMF route reads none of the effect records. On the other routes each old record is
    // deleted first, so attaching again neither leaks nor keeps stale effects, and a null record
    // afterwards means that the effect is absent or not visible.
    if (!(options && options->conversionRoute == kRouteEmf)) {
        delete m_shadow;
        m_shadow = nullptr;
        PowerPoint::ShadowFormat* shadowRaw = nullptr;
        Office::MsoTriState visible{};
        if (SUCCEEDED(shape->get_Shadow(&shadowRaw)) && shadowRaw) {
            // The false makes the smart pointer take over the reference that get_Shadow handed
            // out, without adding another. The fill and the line below do the same.
            PowerPoint::ShadowFormatPtr shadow(shadowRaw, false);
            if (SUCCEEDED(shadow->get_Visible(&visible)) && visible) {
                auto* record = new ShadowRecord;
                // The getters raise on failure, and the record does not yet belong to the shape,
                // so it must be freed here before the error goes on.
                try {
                    record->offsetX = shadow->GetOffsetX();
                    record->offsetY = shadow->GetOffsetY();
                } catch (...) {
                    delete record;
                    throw;
                }
                record->format = shadow;
                m_shadow = record;
                // Blur, style and size are read by name and only from version 12 on. A property
                // that is missing or of another type leaves the record's initial value.
                if (version >= 12) {
                    _variant_t v;
                    if (ReadByName(shadow, u"Blur", VT_R4, &v)) record->blur = V_R4(&v);
                    if (ReadByName(shadow, u"Style", VT_I4, &v)) record->style = V_I4(&v);
                    if (ReadByName(shadow, u"Size", VT_R4, &v)) record->size = V_R4(&v);
                }
            }
        }

        delete m_fill;
        m_fill = nullptr;
        PowerPoint::FillFormat* fillRaw = nullptr;
        if (SUCCEEDED(shape->get_Fill(&fillRaw)) && fillRaw) {
            PowerPoint::FillFormatPtr fill(fillRaw, false);
            if (SUCCEEDED(fill->get_Visible(&visible)) && visible) {
                auto* record = new FillRecord;
                try {
                    record->type = static_cast<int32_t>(fill->GetType());
                } catch (...) {
                    delete record;
                    throw;
                }
                record->format = fill;
                m_fill = record;
            }
        }

        delete m_line;
        m_line = nullptr;
        PowerPoint::LineFormat* lineRaw = nullptr;
        if (SUCCEEDED(shape->get_Line(&lineRaw)) && lineRaw) {
            PowerPoint::LineFormatPtr line(lineRaw, false);
            if (SUCCEEDED(line->get_Visible(&visible)) && visible) {
                auto* record = new LineRecord;
                try {
                    record->weight = line->GetWeight();
                } catch (...) {
                    delete record;
                    throw;
                }
                record->format = line;
                m_line = record;
            }
        }

        if (version >= 12) ReadEffects();
    }

    // Alternative text is fetched only for a tagged PDF, only for shapes on a slide that are not
    // of the text class, and only while the shape has none, so text set earlier is kept.
    if ((!m_altText || SysStringLen(m_altText) == 0) && options && options->createTaggedPdf &&
        m_classCode != kClassText && m_container && m_container->kind == kContainerSlide) {
        BSTR text = nullptr;
        if (SUCCEEDED(shape->get_AlternativeText(&text))) {
            // get_AlternativeText hands over a string that the shape now owns, so the old,
            // possibly empty one is freed first.
            SysFreeString(m_altText);
            m_altText = text;
        }
    }

    float rotation = 0;
    // A shape that cannot report its rotation takes its parent's, or 0 without a parent.
    if (SUCCEEDED(shape->get_Rotation(&rotation)))
        m_rotation = rotation;
    else
        m_rotation = m_parent ? m_parent->m_rotation : 0.0f;
}

void CShape::ReadEffects() {
    // The old records go before the test for a PowerPoint shape, so a shape without one ends with
    // no effects at all.
    delete m_softEdge;
    m_softEdge = nullptr;
    delete m_reflection;
    m_reflection = nullptr;
    delete m_glow;
    m_glow = nullptr;
    if (!m_pptShape) return;
    _variant_t v;
    if (IDispatchPtr softEdge = SubObjectByName(m_pptShape, u"SoftEdge"))
        if (ReadByName(softEdge, u"Type", VT_I4, &v) && V_I4(&v) != 0) m_softEdge = new int32_t(V_I4(&v));
    if (IDispatchPtr reflection = SubObjectByName(m_pptShape, u"Reflection")) {
        if (ReadByName(reflection, u"Type", VT_I4, &v)) {
            int32_t type = V_I4(&v);
            if (type >= 1 && type <= 9) {
                static const float kOffsets[3] = {0.0f, 4.0f, 8.0f};
                // The nine types form three rows of three: the remainder gives a number from 1 to
                // 3, the quotient picks the offset. Type 5 gives 2 and offset 4, type 9 gives 3
                // and offset 8.
                m_reflection = new ReflectionRecord{(type - 1) % 3 + 1, kOffsets[(type - 1) / 3]};
            }
        }
    }
    if (IDispatchPtr glow = SubObjectByName(m_pptShape, u"Glow"))
        if (ReadByName(glow, u"Radius", VT_R4, &v) && V_R4(&v) > 0) m_glow = new float(V_R4(&v));
}

int CShape::Process(uint32_t flags, CShape* parent) {
    m_parent = parent;
    ++gShapeCounter;
    // m_actionFlags is the working copy that the steps below change; flags keeps the caller's
    // request and is what the children are made from.
    m_actionFlags = flags;
    CScribex* owner = gScribex;
    const bool emf = IsEmfRoute();
    int result = 0;

    if (!emf && (m_actionFlags & kShapeAnimation)) ReadAnimation(&m_actionFlags, parent);
    // With too many shapes, only text, groups, tables and cells keep their structure elements; the
    // others lose the flag but are still output.
    if (owner && owner->tooManyShapes && (m_actionFlags & kShapeStructElem) && m_classCode != kClassText &&
        m_classCode != kClassGroup && m_classCode != kClassTable && m_classCode != kClassCell)
        m_actionFlags &= ~kShapeStructElem;
    if (m_actionFlags & kShapeStructElem) {
        int rc = PrepareStructure(&m_actionFlags);
        if (rc < 0) return rc;
        result = rc;
    }
    if (m_actionFlags & kShapeStructAttributes) {
        int rc = PrepareAttributes();
        if (rc < 0) return rc;
        if (rc > 0) result = rc;
    }
    if (m_actionFlags & (kShapeWebLinks | kShapeDocumentLinks)) {
        // A link that cannot be read costs the shape its links, never its
        // content: the spans found before the failure stay.
        try {
            CollectHyperlinks(&m_actionFlags);
        } catch (const _com_error& e) {
            LogInfoLine("CShape::Process: the links of a shape could not be read (error " +
                        std::to_string(long(e.Error())) + ").");
        }
    }
    // The test uses the caller's flags, so children are created even if the steps above have
    // cleared the shape's own output bits.
    if (flags & kShapeOutputMask) {
        CreateChildren(flags);
        // The children of an ungrouped shape place their own markers. Marking the parent's as
        // placed keeps AddMarkers from running for it as well.
        if (!emf && m_ungrouped && !m_children.empty()) m_actionFlags |= kShapeMarkersPlaced | kShapeChildrenUngrouped;
    }
    // This has to follow CreateChildren, which sets m_pptShape to null after ungrouping. Such a
    // shape drops its render, media and 3D flags here, since there is no PowerPoint object left to
    // read them from.
    if (m_pptShape) {
        if (m_actionFlags & kShapeRender) RenderContent(&m_actionFlags, 0);
        if (m_actionFlags & kShapeMedia) CollectMediaInfo(&m_actionFlags);
        if (m_actionFlags & kShape3D) Detect3DContent(&m_actionFlags);
    } else {
        m_actionFlags &= ~(kShapeRender | kShapeMedia | kShape3D);
    }
    if (emf) return result;

    if (m_actionFlags & kShapeOutputMask) {
        result = 1;
        if (!(m_actionFlags & kShapeMarkersPlaced)) {
            // If the markers cannot be placed, all output bits are cleared and the shape falls
            // through to the branch for nothing to output. Otherwise it becomes the pending shape,
            // unless its ungrouped children stand for it.
            result = AddMarkers();
            if (result < 0)
                m_actionFlags &= ~kShapeOutputMask;
            else if ((m_children.empty() || !m_ungrouped) && owner)
                owner->pendingShape = this;
        }
        if (m_actionFlags & kShapeOutputMask) return result;
    }

    // Nothing to output: what this shape prints must not run into the
    // pending shape's content.
    if (owner && owner->pendingShape) {
        if (m_container) m_container->FinishPendingMarker();
        owner->pendingShape = nullptr;
    }
    // The shape still prints, so it is moved to the front, after the pending shape's marker has
    // been finished.
    if (m_pptShape) BringToFront();
    return kScbxErrorNoContent;
}

int CShape::CreateChildren(uint32_t flags) {
    DocumentContext* context = nullptr;
    if (AcquireDocumentContext(&context, gScribex, gScribexOptions) < 0 || !context) return 0;
    const bool emf = IsEmfRoute();

    PowerPoint::ShapeRange* rangeRaw = nullptr;
    PowerPoint::ShapeRangePtr range;
    long count = 0;
    if (Ungroup(&rangeRaw) >= 0 && rangeRaw) {
        // Attach takes over the reference from Ungroup without adding one.
        range.Attach(rangeRaw);
        long n = 0;
        if (SUCCEEDED(range->get_Count(&n)) && n > 0) {
            m_ungrouped = 1;
            count = n;
        }
    }
    uint32_t childFlags = flags;
    bool groupItems = false;
    // Without an ungrouped range, the items are read through GroupItems: on the EMF route for
    // groups, on the others for diagrams, SmartArt and object placeholders.
    if (count == 0 && m_pptShape) {
        if (emf)
            groupItems = m_shapeType == Office::msoGroup;
        else
            groupItems = m_shapeType == Office::msoDiagram || m_shapeType == Office::msoSmartArt ||
                         m_placeholderType == PowerPoint::ppPlaceholderObject;
        if (groupItems) {
            try {
                count = m_pptShape->GetGroupItems()->GetCount();
            } catch (const _com_error&) {
                // A shape that has no group items raises here, which simply means that it has no
                // children.
                count = 0;
            }
            // The items are still part of the undivided parent, so they are not rendered one by
            // one.
            if (count > 0) childFlags &= ~kShapeRender;
        }
    }
    // Children of a shape that was not ungrouped count as marked already, so their Process does
    // not call AddMarkers.
    if (!m_ungrouped) childFlags |= kShapeMarkersPlaced;

    for (long i = 1; i <= count; ++i) {
        CShape* child = nullptr;
        // Each item has its own try block, so one that raises is deleted and skipped while its
        // siblings go on. COM collections count from 1, hence the i - 1 for AdoptChild.
        try {
            PowerPoint::ShapePtr item = m_ungrouped ? range->Item(_variant_t(i))
                                                    : m_pptShape->GetGroupItems()->Item(_variant_t(i));
            int rc = CreateShape(context, m_container, item, &child, this, 0);
            // A declined item of an ungrouped shape still prints; it must not
            // run into the content of the sibling before it.
            if (rc == -21 && m_ungrouped && !emf && m_container) m_container->FinishPendingMarker();
            if (!child) continue;
            AdoptChild(child, static_cast<int>(i - 1), nullptr);
            // A negative result means that the child has nothing to contribute, so it is deleted
            // and never reaches m_children, the list WriteOutput walks later.
            if (child->Process(childFlags, this) < 0) {
                delete child;
                continue;
            }
            m_children.push_back(child);
        } catch (const _com_error&) {
            delete child;
        }
    }
    // Ungrouping replaces the group by its parts, so the old PowerPoint object must not be used
    // any more.
    if (count >= 1 && m_ungrouped) m_pptShape = nullptr;
    ReleaseDocumentContext(context);
    return 0;
}

int CShape::AdoptChild(CShape* child, int, const ChildPlacement*) {
    // A child shares its parent's animation record by reference count. The test for a different
    // record keeps the count right: a child that already shares it is left alone, and another
    // record loses the child's reference before the parent's gains one.
    if (child && m_animation && child->m_animation != m_animation) {
        ReleaseAnimationInfo(child->m_animation);
        child->m_animation = m_animation;
        AddRefAnimationInfo(m_animation);
    }
    return 0;
}

int CShape::PrepareStructure(uint32_t* flags) {
    if (!m_parent) return 0;
    if (m_parent->m_shapeType == Office::msoDiagram || m_parent->m_placeholderType == PowerPoint::ppPlaceholderObject) {
        // Items of diagrams and object placeholders report positions relative
        // to their parent.
        if (IsSet(m_bounds) && IsSet(m_parent->m_bounds)) {
            // The parent's left edge is added to both horizontal edges and its top to both
            // vertical ones, which keeps the size: a child from 10 to 30 in a parent at 100
            // becomes 110 to 130. The bounds change in place, so this must run only once per
            // attached shape.
            m_bounds.left += m_parent->m_bounds.left;
            m_bounds.right += m_parent->m_bounds.left;
            m_bounds.top += m_parent->m_bounds.top;
            m_bounds.bottom += m_parent->m_bounds.top;
        }
    } else if (m_parent->m_classCode == kClassTable && flags) {
        *flags &= ~kShapeStructElem;
    }
    return 0;
}

int CShape::BringToFront() {
    // Only marker mode changes the z-order of the slide.
    if (gScribex && gScribex->markerMode && m_pptShape) m_pptShape->ZOrder(Office::msoBringToFront);
    return 0;
}

int CShape::GetVisualBounds(SlideRect* out, int withLine) {
    if (!out) return 0;
    SlideRect r = m_bounds;
    // A line is drawn centred on the outline, so half its weight sticks out: weight 6 adds 3
    // points per side. For a picture the full weight is added. Lines up to 1 point add nothing.
    if (m_line && withLine && m_line->weight > 1.0f) Grow(&r, m_isPicture == 1 ? m_line->weight : m_line->weight / 2);
    SlideRect area{};
    // The reflection is taken from the rectangle before glow and shadow grow it, and gets the glow
    // separately. Taken later, it would lie too low and be too high.
    if (m_reflection) area = ReflectionArea(r, m_reflection->offset);
    if (m_glow) {
        Grow(&r, *m_glow);
        if (m_reflection) Grow(&area, *m_glow);
    }
    // The shadow is worked out from the rectangle with its glow. The reflection joins only
    // afterwards, so it casts no shadow here.
    if (m_shadow && m_shadow->style != 1) {
        SlideRect s{};
        if (ShadowRect(*m_shadow, r, &s)) UnionBounds(&r, s);
    }
    if (m_reflection) UnionBounds(&r, area);
    *out = r;
    return 0;
}

int CShape::GetVisualBoundsLTWH(float* left, float* top, float* width, float* height, int withLine) {
    // Each output pointer may be null. Rotation is not considered, unlike in GetEffectBounds.
    SlideRect r{};
    GetVisualBounds(&r, withLine);
    if (left) *left = r.left;
    if (top) *top = r.top;
    if (width) *width = r.right - r.left;
    if (height) *height = r.bottom - r.top;
    return 0;
}

int CShape::GetEffectBounds(SlideRect* out, int withLine, int withReflectionArea) {
    const SlideRect unset{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
    if (!out) return kScbxErrorGeneric;
    // Without bounds there is nothing to grow, so the result is the unset rectangle together with
    // the error code, as in the other failures below.
    if (m_bounds.left == kUnsetCoord) {
        *out = unset;
        return kScbxErrorGeneric;
    }
    SlideRect r = m_bounds;
    const bool rotated = m_rotation != 0;
    const SlidePoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (m_line && withLine && m_line->weight > 1.0f) Grow(&r, m_isPicture == 1 ? m_line->weight : m_line->weight / 2);
    // From here on r is the unrotated rectangle and q the upright box around the rotated one.
    // Without rotation q plays no part and the result is built in r.
    SlideRect q = r;
    if (rotated && GetRotatedBounds(m_pptShape, m_rotation, &r, &centre, &q) < 0) {
        *out = unset;
        return kScbxErrorGeneric;
    }
    bool haveArea = false;
    SlideRect area{};
    if (m_reflection || withReflectionArea) {
        // If the caller asks for the area without a reflection record, the strip directly below
        // the shape is added, with offset 0. For a rotated shape it lies below the rotated box.
        area = ReflectionArea(rotated ? q : r, m_reflection ? m_reflection->offset : 0.0f);
        haveArea = true;
    }
    if (m_glow) {
        // r is grown even for a rotated shape, because the shadow below is still derived from it.
        Grow(&r, *m_glow);
        if (rotated) Grow(&q, *m_glow);
        if (haveArea) Grow(&area, *m_glow);
    }
    if (m_shadow && m_shadow->style != 1) {
        SlideRect s{};
        if (ShadowRect(*m_shadow, r, &s)) {
            if (rotated) {
                float scale = m_shadow->size != 100.0f && m_shadow->size >= 0 ? m_shadow->size / 100.0f : 1.0f;
                SlidePoint shadowCentre{centre.x + m_shadow->offsetX * scale, centre.y + m_shadow->offsetY * scale};
                SlideRect rotatedShadow{};
                // The shadow is built unrotated and then turned by the shape's angle; only its
                // upright box can be joined with q.
                if (GetRotatedBounds(m_pptShape, m_rotation, &s, &shadowCentre, &rotatedShadow) < 0) {
                    *out = unset;
                    return kScbxErrorGeneric;
                }
                UnionBounds(&q, rotatedShadow);
            } else {
                UnionBounds(&r, s);
            }
        }
    }
    if (haveArea) UnionBounds(rotated ? &q : &r, area);
    *out = rotated ? q : r;
    return 0;
}

void CShape::GetContentBBox(FixedRect* out) {
    // The union of the children's boxes is kept in m_bbox, so they are asked only while that is
    // empty. Once it is filled, later changes in the children do not show here.
    if (IsEmptyFixedRect(m_bbox)) {
        for (CShape* child : m_children) {
            FixedRect b{};
            child->GetContentBBox(&b);
            if (!IsEmptyFixedRect(b)) UnionFixedRect(&m_bbox, &b);
        }
    }
    if (out) *out = m_bbox;
}

bool CShape::NeedsGradientRaster() {
    CScribex* owner = gScribex;
    if (!owner || !m_pptShape) return false;
    const int version = owner->pptMajorVersion;
    // A yes uses up one unit of the conversion's raster budget: with a budget of 5, the sixth
    // suitable shape gets no. The question should therefore be asked once per shape.
    if (owner->rasterCount >= owner->rasterBudget || version == 9) return false;
    if (version == 10 && m_rotation != 0) return false;
    // m_fill exists only for a visible fill that Attach has read. A shape with a visible shadow is
    // turned down.
    if (!m_fill || m_shadow || !m_fill->format) return false;
    Office::MsoFillType fillType{};
    if (FAILED(m_fill->format->get_Type(&fillType)) || fillType != Office::msoFillGradient) return false;
    const float width = m_bounds.right - m_bounds.left;
    const float height = m_bounds.bottom - m_bounds.top;
    // In version 10 both sides must measure at least 10 points, in later versions 1 point.
    const float minimum = version == 10 ? 10.0f : 1.0f;
    if (m_bounds.left == kUnsetCoord || width < minimum || height < minimum) return false;
    bool kind = false;
    if (m_shapeType == Office::msoAutoShape) {
        Office::MsoAutoShapeType autoShape{};
        kind = SUCCEEDED(m_pptShape->get_AutoShapeType(&autoShape)) && IsRasterAutoShape(autoShape);
    } else {
        kind = m_shapeType == Office::msoFreeform || m_shapeType == Office::msoPlaceholder ||
               m_shapeType == Office::msoTextBox;
    }
    if (!kind) return false;
    // The count rises only after every test has passed, so refused shapes cost nothing.
    ++owner->rasterCount;
    return true;
}

bool CShape::HasEffectRecord() {
    if (!m_container) return false;
    _variant_t v;
    // ReadByName also covers a null m_pptShape, and an id that is not a 32-bit integer counts as
    // no effect record.
    if (!ReadByName(m_pptShape, u"Id", VT_I4, &v)) return false;
    return m_container->HasEffectRecord(V_I4(&v)) != 0;
}

bool CShape::PngMatchesSize(float width, float height, const PngSizeRecord* png) {
    // A PNG without a resolution has no physical size, and dividing by the zero would give a
    // meaningless one.
    if (!png || png->xPixelsPerMetre == 0 || png->yPixelsPerMetre == 0) return false;
    // pixels / (pixels per metre) is metres; 39.37 inches a metre, 72 points an inch.
    const double w = png->width * 39.37007874 * 72.0 / png->xPixelsPerMetre;
    const double h = png->height * 39.37007874 * 72.0 / png->yPixelsPerMetre;
    // Each side may differ by less than 4 points, which absorbs rounding in the pixels and the
    // resolution. 800 pixels at 3780 per metre come to about 599.9 points and match a width of
    // 600.
    return std::fabs(w - width) < 4.0 && std::fabs(h - height) < 4.0;
}

bool CShape::PngDataMatchesSize(float width, float height, const uint8_t* png, size_t size) {
    PngImageInfo info{};
    // Missing data, or data from which ReadPngResolution gets nothing, does not match.
    if (!png || ReadPngResolution(png, size, nullptr, &info) == 0) return false;
    PngSizeRecord record{static_cast<int32_t>(info.width), static_cast<int32_t>(info.height),
                         static_cast<int32_t>(info.xPixelsPerMetre), static_cast<int32_t>(info.yPixelsPerMetre)};
    return PngMatchesSize(width, height, &record);
}
