// Marker lines and content attribution.
//
// Before printing, each tagged shape gets a begin marker directly below it
// in the z-order (and, where a shape without markers follows, an end marker
// above it). PowerPoint prints in z-order, so in the printed content a
// shape's elements lie between its begin marker and the next marker:
//
//   ... [begin A] a1 a2 [begin B] b1 [end B] x1 [begin C] ...
//
// The attribution walks the page content from the running index, removes
// the markers it meets and hands the elements in between to the shape whose
// turn it is. A marker is recognised by its geometry (a two-point line from
// the slide origin, 36 or 72 points long) and by its colour, which differs
// per kind (SetUpMarkerLine), so a user's own short line at the slide's
// corner is never taken for one.
#include "presentation/marker_lines.h"

#include <cmath>
#include <cstdlib>

#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_rendering.h"
#include "support/conversion_route.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr float kBeginLength = 36.0f;
// Half a step of an 8-bit colour channel, in colour components 0..1.
constexpr double kColorTolerance = 0.5 / 255.0;

// Replaces the owner's marker line of the mode by line (one reference).
void KeepMarker(CScribex* owner, int mode, PowerPoint::Shape* line) {
    PowerPoint::Shape*& slot = mode == kMarkerBegin ? owner->beginMarkerShape : owner->endMarkerShape;
    if (line) line->AddRef();
    if (slot) slot->Release();
    slot = line;
}

// Deletes a marker line that could not be put in its place, and forgets it
// as the owner's marker so the next one is made afresh.
void RemovePlacedMarker(CScribex* owner, int mode, PowerPoint::ShapePtr& line) {
    if (!line) return;
    PowerPoint::Shape*& slot = mode == kMarkerBegin ? owner->beginMarkerShape : owner->endMarkerShape;
    if (slot == line.GetInterfacePtr()) KeepMarker(owner, mode, nullptr);
    line->raw_Delete();
    line = nullptr;
}

// A put of the line's look. A member the object does not know leaves a
// value that a new line has anyway; any other failure is raised.
void Put(HRESULT hr) {
    if (FAILED(hr) && hr != DISP_E_MEMBERNOTFOUND) _com_issue_error(hr);
}

Fixed ToFixedComponent(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

// Whether the path is stroked in the colour SetUpMarkerLine gives the kind.
bool HasMarkerColor(PDEElement element, int kind) {
    if (!(PDEPathGetPaintOp(element) & kPDEStroke)) return false;
    PDEGraphicState gs{};
    if (!PDEElementGetGState(element, &gs, sizeof gs)) return false;
    const PDEColorValue& c = gs.strokeColor.value;
    if (c.count != 3) return false;
    uint32_t rgb = MarkerLineColor(kind);
    const double want[3] = {(rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0};
    for (int i = 0; i < 3; ++i) {
        Fixed lo = ToFixedComponent(want[i] - kColorTolerance);
        Fixed hi = ToFixedComponent(want[i] + kColorTolerance);
        if (c.comps[i] < lo || c.comps[i] > hi) return false;
    }
    return true;
}

// Start and end of a two-segment path (move-to, line-to), translated by the
// element's matrix; false for any other path data.
bool ReadTwoPointPath(PDEElement element, FixedPoint* s, FixedPoint* e) {
    if (PDEPathGetData(element, nullptr, 0) != 24) return false;
    int32_t data[6] = {};
    PDEPathGetData(element, data, sizeof data);
    bool haveStart = false, haveEnd = false;
    for (int i = 0; i < 6; i += 3) {
        if (data[i] == kPDEMoveTo) {
            *s = {data[i + 1], data[i + 2]};
            haveStart = true;
        } else if (data[i] == kPDELineTo) {
            *e = {data[i + 1], data[i + 2]};
            haveEnd = true;
        } else {
            return false;
        }
    }
    if (!haveStart || !haveEnd) return false;
    FixedMatrix m{};
    PDEElementGetMatrix(element, &m);
    s->x += m.h;
    s->y += m.v;
    e->x += m.h;
    e->y += m.v;
    return true;
}

bool BelongsToMaster(const CShape* shape) { return shape->m_container && shape->m_container->kind != kContainerSlide; }

void RemoveElement(CScribex* owner, int32_t index) {
    PDEContentRemoveElem(owner->pageContent, index);
    --owner->contentCount;
}

}  // namespace

int SetUpMarkerLine(PowerPoint::Shape* line, int mode) {
    if (!line) _com_issue_error(E_POINTER);
    PowerPoint::LineFormatPtr format = line->GetLine();
    if (!format) _com_issue_error(E_POINTER);
    format->put_Visible(Office::msoTrue);
    format->put_DashStyle(Office::msoLineSolid);
    format->put_Style(Office::msoLineSingle);
    Put(format->put_Weight(0.0f));
    Put(format->put_Transparency(0.0f));
    Put(format->put_BeginArrowheadStyle(Office::msoArrowheadNone));
    Put(format->put_EndArrowheadStyle(Office::msoArrowheadNone));

    PowerPoint::ShadowFormat* shadowRaw = nullptr;
    if (SUCCEEDED(line->get_Shadow(&shadowRaw)) && shadowRaw) {
        PowerPoint::ShadowFormatPtr shadow(shadowRaw, false);
        Put(shadow->put_Visible(Office::msoFalse));
        Put(shadow->put_Transparency(0.0f));
        Put(shadow->put_OffsetX(0.0f));
        Put(shadow->put_OffsetY(0.0f));
    }
    PowerPoint::ThreeDFormat* threeDRaw = nullptr;
    if (SUCCEEDED(line->get_ThreeD(&threeDRaw)) && threeDRaw) {
        PowerPoint::ThreeDFormatPtr threeD(threeDRaw, false);
        Put(threeD->put_Visible(Office::msoFalse));
    }
    Put(format->GetForeColor()->put_RGB(static_cast<long>(MarkerLineColor(mode))));
    return 0;
}

int AddMarkerLine(int mode, PowerPoint::Shapes* shapes, CScribex* owner, PowerPoint::Shape** out) {
    if (out) *out = nullptr;
    if (mode != kMarkerBegin && mode != kMarkerEnd) return -20;
    if (!shapes || !owner) _com_issue_error(E_POINTER);
    PowerPoint::Shape* earlier = mode == kMarkerBegin ? owner->beginMarkerShape : owner->endMarkerShape;
    PowerPoint::ShapePtr line;
    if (!earlier) {
        line = mode == kMarkerBegin ? shapes->AddLine(0, 0, kBeginLength, 0) : shapes->AddLine(0, 0, 0, kBeginLength);
        try {
            SetUpMarkerLine(line, mode);
        } catch (const _com_error&) {
            line->raw_Delete();
            throw;
        }
    } else {
        // Duplicating is cheaper than setting the line up again. The copy
        // lands directly above its original, which may lie anywhere below.
        PowerPoint::ShapeRangePtr copy = earlier->Duplicate();
        line = copy->Item(_variant_t(1L));
        try {
            line->PutLeft(0.0f);
            line->PutTop(0.0f);
            if (line->GetZOrderPosition() != shapes->GetCount()) line->ZOrder(Office::msoBringToFront);
        } catch (const _com_error&) {
            line->raw_Delete();
            throw;
        }
    }
    KeepMarker(owner, mode, line);
    if (out) *out = line.Detach();
    return 0;
}

void MoveToZOrderPosition(PowerPoint::Shape* shape, long from, long to, long count) {
    if (!shape || from == to) return;
    if (from > to) {
        if (from - to <= to) {
            for (long i = 0; i < from - to; ++i) shape->ZOrder(Office::msoSendBackward);
        } else {
            shape->ZOrder(Office::msoSendToBack);
            for (long i = 0; i < to - 1; ++i) shape->ZOrder(Office::msoBringForward);
        }
        return;
    }
    if (count - to >= to - from) {
        for (long i = 0; i < to - from; ++i) shape->ZOrder(Office::msoBringForward);
    } else {
        shape->ZOrder(Office::msoBringToFront);
        for (long i = 0; i < count - to; ++i) shape->ZOrder(Office::msoSendBackward);
    }
}

int InsertMarkersAroundShape(PowerPoint::Shape* shape, uint32_t markerBits, PowerPoint::Shapes* shapes,
                             CScribex* owner) {
    if (!shape || !shapes || !owner) _com_issue_error(E_POINTER);
    long p = shape->GetZOrderPosition();
    long n = shapes->GetCount();
    PowerPoint::ShapePtr begin, end;
    try {
        if (markerBits & kBeginMarkerPlaced) {
            PowerPoint::Shape* raw = nullptr;
            AddMarkerLine(kMarkerBegin, shapes, owner, &raw);
            begin.Attach(raw);
            long m = begin->GetZOrderPosition();
            ++n;
            // The marker takes the shape's place; the shape moves up by one.
            MoveToZOrderPosition(begin, m, p, n);
            ++p;
        }
        if (markerBits & kEndMarkerPlaced) {
            PowerPoint::Shape* raw = nullptr;
            AddMarkerLine(kMarkerEnd, shapes, owner, &raw);
            end.Attach(raw);
            long m = end->GetZOrderPosition();
            ++n;
            MoveToZOrderPosition(end, m, p + 1, n);
        }
    } catch (const _com_error&) {
        // A marker left in the wrong place would cut the wrong content.
        RemovePlacedMarker(owner, kMarkerEnd, end);
        RemovePlacedMarker(owner, kMarkerBegin, begin);
        throw;
    }
    return 0;
}

int CShape::AddMarkers() {
    if (!m_pptShape) return kScbxErrorNoContent;
    CScribex* owner = gScribex;
    if (!owner || !m_container) return kScbxErrorGeneric;
    PowerPoint::Shapes* raw = nullptr;
    if (m_container->GetShapes(&raw, true) < 0 || !raw) return kScbxErrorGeneric;
    PowerPoint::ShapesPtr shapes(raw, false);
    m_markerBits = kBeginMarkerPlaced;
    PowerPoint::ShapePtr begin, end;
    try {
        if (owner->markerMode) {
            PowerPoint::Shape* line = nullptr;
            AddMarkerLine(kMarkerBegin, shapes, owner, &line);
            begin.Attach(line);
            BringToFront();
            if (m_markerBits & kEndMarkerPlaced) {
                line = nullptr;
                AddMarkerLine(kMarkerEnd, shapes, owner, &line);
                end.Attach(line);
            }
        } else {
            BringToFront();
            if (InsertMarkersAroundShape(m_pptShape, m_markerBits, shapes, owner) < 0) {
                m_markerBits = 0;
                return kScbxErrorGeneric;
            }
        }
    } catch (const _com_error&) {
        RemovePlacedMarker(owner, kMarkerEnd, end);
        RemovePlacedMarker(owner, kMarkerBegin, begin);
        m_markerBits = 0;
        return kScbxErrorGeneric;
    }
    m_actionFlags |= kShapeMarkersPlaced;
    return 0;
}

int IsMarkerPath(PDEElement element, CScribex* owner, int* kind) {
    if (kind) *kind = 0;
    if (!element || !owner || PDEObjectGetType(element) != kPDEPath) return kScbxErrorNoContent;
    FixedPoint s{}, e{};
    if (owner->pptMajorVersion < 12 || owner->conversionRouteCopy == kRouteEmf) {
        if (!ReadTwoPointPath(element, &s, &e)) return kScbxErrorNoContent;
    } else {
        FixedRect box{};
        PDEElementGetBBox(element, &box);
        if (owner->slideOrientation == 1) {
            s = {box.left, box.bottom};
            e = {box.right, box.top};
        } else {
            s = {box.left, box.top};
            e = {box.right, box.bottom};
        }
    }
    SlidePageMapping mapping = CurrentSlidePageMapping(owner);
    SlidePoint ss{}, se{};
    PagePointToSlidePoint(s, &ss, &mapping);
    PagePointToSlidePoint(e, &se, &mapping);
    if (!(ss.x < 3.0f && ss.y < 3.0f)) return kScbxErrorNoContent;
    float tolerance = owner->pptMajorVersion >= 12 && owner->markerScale < 0.3f ? 5.0f : 3.0f;
    int found = 0;
    if (std::fabs(se.y - ss.y) < tolerance) {
        float length = std::fabs(se.x - ss.x);
        if (length > 30.0f && length < 40.0f)
            found = kMarkerBegin;
        else if (length > 67.0f && length < 77.0f)
            found = kMarkerMaster;
    } else if (std::fabs(se.x - ss.x) < tolerance) {
        float length = std::fabs(se.y - ss.y);
        if (length > 30.0f && length < 40.0f) found = kMarkerEnd;
    }
    if (!found || !HasMarkerColor(element, found)) return kScbxErrorNoContent;
    if (kind) *kind = found;
    return 0;
}

int CShape::AttributeContent() {
    m_contentElements.clear();
    m_bbox = FixedRect{FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY};
    int rc = -13;
    if (m_renderSubstitute && m_renderSubstitute->substitute) rc = m_renderSubstitute->substitute->AttributeContent();
    CScribex* owner = gScribex;
    if (!owner || !owner->pageContent) {
        m_firstContentIndex = m_lastContentIndex = -1;
        return rc;
    }
    owner->contentCount = PDEContentGetNumElems(owner->pageContent);

    if (m_ungrouped && !m_children.empty()) {
        for (CShape* child : m_children) rc = child->AttributeContent();
        if (m_contentElements.empty()) m_firstContentIndex = m_lastContentIndex = -1;
        return rc;
    }

    // The begin marker. A stray end marker on the way is spent and leaves
    // the page; the master marker stays for the master's output, which puts
    // out the master content up to it and steps past it. A master shape
    // stops there: the master's content is over.
    bool found = false;
    while (owner->contentIndex < owner->contentCount) {
        int kind = 0;
        rc = IsMarkerPath(PDEContentGetElem(owner->pageContent, owner->contentIndex), owner, &kind);
        if (rc == 0 && kind == kMarkerBegin) {
            RemoveElement(owner, owner->contentIndex);
            m_firstContentIndex = m_lastContentIndex = owner->contentIndex;
            found = true;
            break;
        }
        if (rc == 0 && kind == kMarkerMaster && BelongsToMaster(this)) {
            owner->continueFlag = 0;
            break;
        }
        if (rc == 0 && kind == kMarkerEnd)
            RemoveElement(owner, owner->contentIndex);
        else
            ++owner->contentIndex;
    }
    if (!found) {
        m_firstContentIndex = m_lastContentIndex = -1;
        return rc;
    }

    bool collected = false;
    rc = -13;
    while (owner->contentIndex < owner->contentCount) {
        PDEElement element = PDEContentGetElem(owner->pageContent, owner->contentIndex);
        int kind = 0;
        rc = IsMarkerPath(element, owner, &kind);
        if (rc == 0) {
            if (kind == kMarkerEnd) RemoveElement(owner, owner->contentIndex);
            break;
        }
        m_contentElements.push_back(element);
        FixedRect box{};
        PDEElementGetBBox(element, &box);
        UnionFixedRect(&m_bbox, &box);
        m_lastContentIndex = owner->contentIndex;
        ++owner->contentIndex;
        collected = true;
    }
    if (!collected) m_firstContentIndex = m_lastContentIndex = -1;
    return rc;
}

bool RectsNearlyEqual(const SlideRect& a, const SlideRect& b, double percent, float tolerance) {
    if (std::fabs(b.left - a.left) > tolerance || std::fabs(b.right - a.right) > tolerance ||
        std::fabs(b.top - a.top) > tolerance || std::fabs(b.bottom - a.bottom) > tolerance)
        return false;
    double areaA = double(a.right - a.left) * double(a.bottom - a.top);
    double areaB = double(b.right - b.left) * double(b.bottom - b.top);
    double larger = std::fabs(areaA) > std::fabs(areaB) ? std::fabs(areaA) : std::fabs(areaB);
    double smaller = std::fabs(areaA) > std::fabs(areaB) ? std::fabs(areaB) : std::fabs(areaA);
    if (larger == 0) return percent <= 0;
    return smaller * 100.0 / larger >= percent;
}

bool RectsOverlapByPercent(const SlideRect& a, const SlideRect& b, int percent) {
    if (a.left > b.right || b.left > a.right || b.top > a.bottom || a.top > b.bottom) return false;
    SlideRect i = a;
    if (b.left >= a.left && b.left <= a.right) i.left = b.left;
    if (b.right >= a.left && b.right <= a.right) i.right = b.right;
    if (b.top >= a.top && b.top <= a.bottom) i.top = b.top;
    if (b.bottom >= a.top && b.bottom <= a.bottom) i.bottom = b.bottom;
    double areaA = double(a.right - a.left) * double(a.bottom - a.top);
    double areaB = double(b.right - b.left) * double(b.bottom - b.top);
    double smaller = areaA < areaB ? areaA : areaB;
    double inter = double(i.right - i.left) * double(i.bottom - i.top);
    if (smaller <= 0) return percent <= 0;
    return inter * 100.0 / smaller >= percent;
}
