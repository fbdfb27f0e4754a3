// Shape containers: the shape walk of slides and masters, effect records,
// the animation list and the page elements put out for their shapes.
#include "presentation/shape_container.h"

#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/animation.h"
#include "presentation/marker_lines.h"
#include "presentation/ppt_text_ops.h"
#include "presentation/shape.h"
#include "presentation/shape_effects.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

// The slots do not own their containers, and any of them may be null, so readers test a slot
// before following it.
CShapeContainer* gEffectContainers[3] = {nullptr, nullptr, nullptr};

namespace {

// The object a by-name read answered, or null when it answered none.
IDispatch* DispatchOf(const _variant_t& value) { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }

// A shape's "Id" read by name, as the effect records key their shapes.
bool ReadShapeId(IDispatch* shape, int32_t* id) {
    _variant_t value;
    if (!shape || FAILED(GetPropertyByName(shape, u"Id", &value))) return false;
    // Converts in place, so an id delivered as another numeric type still ends up in lVal; a value
    // that cannot be converted counts as no id.
    if (FAILED(VariantChangeType(&value, &value, 0, VT_I4))) return false;
    *id = value.lVal;
    return true;
}

// Whether a container registered at level 0..upTo already holds a record
// for the id: a master's shape that matches one is not examined again.
bool AnyLevelHasRecord(int upTo, int32_t id) {
    // A negative upTo skips the loop and answers false.
    for (int level = upTo; level >= 0; --level)
        if (gEffectContainers[level] && gEffectContainers[level]->HasEffectRecord(id)) return true;
    return false;
}

}  // namespace

CShapeContainer::CShapeContainer() = default;

CShapeContainer::~CShapeContainer() {
    mainSequence = nullptr;
    ClearAnimationList();
    for (EffectRecord* record : effectRecords) delete record;
    effectRecords.clear();
    // The map stores raw interface pointers as keys, so the reference behind each key has to be
    // released by hand before the map is cleared.
    for (auto& entry : animatedShapes)
        if (entry.first) entry.first->Release();
    animatedShapes.clear();
    // A slot left pointing here would make later record lookups follow a destroyed container.
    for (CShapeContainer*& registered : gEffectContainers)
        if (registered == this) registered = nullptr;
    shapesCache = nullptr;
}

int CShapeContainer::SetDocument(CScribex* owner_, ConversionOptions* settings_) {
    owner = owner_;
    settings = settings_;
    return 0;
}

// Answers from the cache unless refresh is set or nothing is cached yet. The caller gets a
// reference of its own; a null out just fills the cache.
int CShapeContainer::GetShapes(PowerPoint::Shapes** out, bool refresh) {
    if (out) *out = nullptr;
    if (refresh || !shapesCache) {
        IDispatchPtr object;
        GetPptObject(&object);
        if (!object) return kScbxErrorGeneric;
        _variant_t value;
        if (FAILED(GetPropertyByName(object, u"Shapes", &value)) || !DispatchOf(value)) return kScbxErrorGeneric;
        PowerPoint::Shapes* shapes = nullptr;
        if (FAILED(value.pdispVal->QueryInterface(uuid_of<PowerPoint::Shapes>(), reinterpret_cast<void**>(&shapes))) ||
            !shapes)
            return kScbxErrorGeneric;
        // Attach takes over the reference QueryInterface made and drops the old list. Because it
        // is reached only on success, a failed refresh leaves the earlier cache in place.
        shapesCache.Attach(shapes);
    }
    if (out) {
        *out = shapesCache;
        (*out)->AddRef();
    }
    return 0;
}

// Returns the status of the last shape handled, not a summary: statuses 0, -13, 0 give 0, while 0,
// 0, -13 give 1. An empty range gives 0, and items that cannot be fetched leave the result as it
// was.
int CShapeContainer::AddShapes(PowerPoint::Shapes* shapes) {
    if (!shapes) return 1;
    // The walk goes over a range taken before any shape moves: bringing the
    // walked shapes to the front must not change which one comes next.
    _variant_t rangeValue;
    // The single argument is an empty VARIANT, standing for an index left out, so that the range
    // is not narrowed to chosen shapes.
    VARIANT leftOut;
    VariantInit(&leftOut);
    if (FAILED(InvokeMethodByName(shapes, u"Range", &rangeValue, 1, &leftOut)) || !DispatchOf(rangeValue)) return 1;
    PowerPoint::ShapeRangePtr range;
    if (FAILED(
            rangeValue.pdispVal->QueryInterface(uuid_of<PowerPoint::ShapeRange>(), reinterpret_cast<void**>(&range))) ||
        !range)
        return 1;
    long count = 0;
    if (FAILED(range->get_Count(&count))) return 1;

    // Missing settings count as the print route; marker work is left out only for kRouteEmf.
    const bool printRoute = !settings || settings->conversionRoute != kRouteEmf;
    int result = 0;
    for (long i = 1; i <= count; ++i) {
        PowerPoint::Shape* raw = nullptr;
        if (FAILED(range->raw_Item(_variant_t(i), &raw)) || !raw) continue;
        // The false argument takes over the reference raw_Item returned, without adding another.
        PowerPoint::ShapePtr item(raw, false);
        bool made = false;
        int rc = AddShape(item, &made);
        if (rc == -2) return -2;
        // -13 skips one shape and the walk goes on, whereas other negative statuses end it. A
        // shape that was made despite the -13 is not passed over here.
        if (rc == -13) {
            if (printRoute && !made) PassOverSkippedShape(item);
            result = 1;
            continue;
        }
        if (rc < 0) return rc;
        result = rc;
    }
    // No further shape follows the last one to close its marker pair, so its end marker is placed
    // here. The early returns in the loop do not come this way.
    if (printRoute && owner && owner->pendingShape) {
        FinishPendingMarker();
        owner->pendingShape = nullptr;
    }
    return result;
}

// Returns 1 when nothing is pending and 0 when the end marker is there. It leaves
// owner->pendingShape set, so the callers in this file clear it themselves.
int CShapeContainer::FinishPendingMarker() {
    if (!owner || !owner->pendingShape) return 1;
    CShape* pending = owner->pendingShape;
    if (pending->m_markerBits & kEndMarkerPlaced) return 0;
    PowerPoint::ShapesPtr shapes;
    // The list is fetched anew instead of taken from the cache, since the walk may have changed
    // the slide's shapes in the meantime.
    if (GetShapes(&shapes, true) < 0) return kScbxErrorGeneric;
    if (owner->markerMode) {
        AddMarkerLine(kMarkerEnd, shapes, owner, nullptr);
    } else {
        PowerPoint::ShapePtr shape;
        if (pending->GetShapeDispatch(&shape) < 0) return kScbxErrorGeneric;
        InsertMarkersAroundShape(shape, kEndMarkerPlaced, shapes, owner);
    }
    // With this bit set, a second call for the same shape returns 0 early and places no second end
    // marker.
    pending->m_markerBits |= kEndMarkerPlaced;
    return 0;
}

int CShapeContainer::PassOverSkippedShape(PowerPoint::Shape* shape) {
    // The end marker must be placed before this shape moves to the front; otherwise the skipped
    // shape would lie below that marker and its print would be counted as the pending shape's
    // content.
    if (owner && owner->pendingShape) {
        FinishPendingMarker();
        owner->pendingShape = nullptr;
    }
    // Above the previous shape's end marker and below the next begin marker,
    // its print becomes leftover content of the page.
    if (owner && owner->markerMode && shape && FAILED(shape->raw_ZOrder(Office::msoBringToFront)))
        return kScbxErrorGeneric;
    return 0;
}

// Works as a cursor: *index is the 0-based place to start, and after a match it points past the
// match. Starting at 0 with a match in item 3, i is 2 and *index becomes 3, so the next call
// begins at item 4. When no effect is left, *index becomes effectCount and null is returned. The
// caller owns the returned reference.
PowerPoint::Effect* CShapeContainer::FindNextMainSequenceEffect(PowerPoint::Shape* shape, int32_t* index) {
    if (kind != kContainerSlide || !shape || !index) return nullptr;
    // The sequence and its count are read once and kept, so effects added afterwards are not seen
    // by later calls.
    if (!mainSequence) {
        IDispatchPtr object;
        GetPptObject(&object);
        if (!object) return nullptr;
        _variant_t timeline, sequence, count;
        if (FAILED(GetPropertyByName(object, u"TimeLine", &timeline)) || !DispatchOf(timeline)) return nullptr;
        if (FAILED(GetPropertyByName(timeline.pdispVal, u"MainSequence", &sequence)) || !DispatchOf(sequence))
            return nullptr;
        mainSequence = sequence.pdispVal;
        // Zeroed first, so a count that cannot be read makes the search below find nothing.
        effectCount = 0;
        if (SUCCEEDED(GetPropertyByName(mainSequence, u"Count", &count)) &&
            SUCCEEDED(VariantChangeType(&count, &count, 0, VT_I4)))
            effectCount = count.lVal;
    }
    long wanted = 0;
    if (FAILED(shape->get_Id(&wanted))) return nullptr;
    for (int32_t i = *index; i < effectCount; ++i) {
        _variant_t effect, effectShape;
        // The sequence counts its items from 1, hence i + 1. An effect that cannot be read is
        // passed over and does not end the search.
        if (FAILED(InvokeMethodByName(mainSequence, u"Item", &effect, {_variant_t(long(i + 1))})) ||
            !DispatchOf(effect))
            continue;
        if (FAILED(GetPropertyByName(effect.pdispVal, u"Shape", &effectShape)) || !DispatchOf(effectShape)) continue;
        PowerPoint::ShapePtr candidate;
        if (FAILED(effectShape.pdispVal->QueryInterface(uuid_of<PowerPoint::Shape>(),
                                                        reinterpret_cast<void**>(&candidate))) ||
            !candidate)
            continue;
        long id = 0;
        // Shapes are matched by Id, because two interface pointers to the same shape need not be
        // equal.
        if (FAILED(candidate->get_Id(&id)) || id != wanted) continue;
        PowerPoint::Effect* out = nullptr;
        if (FAILED(effect.pdispVal->QueryInterface(uuid_of<PowerPoint::Effect>(), reinterpret_cast<void**>(&out))))
            continue;
        *index = i + 1;
        return out;
    }
    *index = effectCount;
    return nullptr;
}

int CShapeContainer::HasEffectRecord(int32_t shapeId) {
    for (const EffectRecord* record : effectRecords)
        if (record->shapeId == shapeId) return 1;
    return 0;
}

void CShapeContainer::ClearAnimationList() {
    for (AnimationInfo* info : animations) ReleaseAnimationInfo(info);
    animations.clear();
}

int CShapeContainer::EmitElement(PDEElement element) {
    if (!owner || !owner->newContent || !element) return kScbxErrorBadInput;
    // An error raised while adding comes back as true from the frame and is turned into a status
    // for the caller.
    if (FolioErrorFrame([&] { PDEContentAddElem(owner->newContent, FOLIO_AFTER_LAST, element); }))
        return kScbxErrorGeneric;
    return 0;
}

// Both ends are inclusive and are clipped to the page: with 10 elements, -1 to 12 copies 0 to 9. A
// range whose first lies above its last copies nothing and still returns 0. After an error, the
// elements added up to then stay in newContent.
int CShapeContainer::CopySourceElements(int first, int last) {
    if (!owner || !owner->pageContent || !owner->newContent) return kScbxErrorBadInput;
    if (FolioErrorFrame([&] {
            const int32_t count = PDEContentGetNumElems(owner->pageContent);
            if (first < 0) first = 0;
            if (last >= count) last = count - 1;
            // A marker nobody consumed (of a shape that lost its output, or
            // the master marker of a slide without a master) is still a
            // marker: it never reaches the page.
            for (int k = first; k <= last; ++k) {
                PDEElement element = PDEContentGetElem(owner->pageContent, k);
                int markerKind = 0;
                // An answer of 0 means the element is a marker, so 0 is the case to leave out.
                if (IsMarkerPath(element, owner, &markerKind) == 0) continue;
                PDEContentAddElem(owner->newContent, FOLIO_AFTER_LAST, element);
            }
        }))
        return kScbxErrorGeneric;
    return 0;
}

// A background that cannot be read, or a COM error, answers 0, the same as one that is not white.
int CShapeContainer::IsBackgroundWhite(int requireSolid, int) {
    try {
        IDispatchPtr object;
        GetPptObject(&object);
        if (!object) return 0;
        _variant_t background, fillValue;
        if (FAILED(GetPropertyByName(object, u"Background", &background)) || !DispatchOf(background)) return 0;
        if (FAILED(GetPropertyByName(background.pdispVal, u"Fill", &fillValue)) || !DispatchOf(fillValue)) return 0;
        PowerPoint::FillFormatPtr fill;
        if (FAILED(fillValue.pdispVal->QueryInterface(uuid_of<PowerPoint::FillFormat>(),
                                                      reinterpret_cast<void**>(&fill))) ||
            !fill)
            return 0;
        PowerPoint::ColorFormatPtr color;
        long rgb = 0;
        if (FAILED(fill->get_ForeColor(&color)) || !color || FAILED(color->get_RGB(&rgb))) return 0;
        if (static_cast<uint32_t>(rgb) != 0xFFFFFFu) return 0;
        // Without requireSolid the foreground colour alone decides, so a gradient whose foreground
        // colour is white also passes.
        if (requireSolid) {
            Office::MsoFillType type{};
            if (FAILED(fill->get_Type(&type)) || type != Office::msoFillSolid) return 0;
        }
        return 1;
    } catch (const _com_error&) {
        return 0;
    }
}

int CShapeContainer::CollectEffectShapes() {
    // Registered before the walk, so NeedsEffectRecord can already compare each shape with the
    // records this same walk has collected.
    if (level >= 0 && level < 3) gEffectContainers[level] = this;
    PowerPoint::ShapesPtr shapes;
    int rc = GetShapes(&shapes, true);
    if (rc < 0) return rc;
    long count = 0;
    if (FAILED(shapes->get_Count(&count))) return kScbxErrorGeneric;

    const bool master = kind != kContainerSlide;
    auto consider = [&](PowerPoint::Shape* shape, int32_t type) {
        int32_t id = 0;
        if (!ReadShapeId(shape, &id)) return;
        // On a slide this test does not apply; elsewhere an id found at this level or a
        // lower-numbered one is not recorded again.
        if (master && AnyLevelHasRecord(level, id)) return;
        SlideRect bounds{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
        // Bounds still at kUnsetCoord mean that no area could be worked out, and such a record
        // could not be compared with other shapes.
        if (NeedsEffectRecord(shape, type, &bounds) && bounds.left != kUnsetCoord)
            effectRecords.push_back(new EffectRecord{id, bounds.left, bounds.top, bounds.right, bounds.bottom});
    };
    // Runs from the topmost shape down, so a shape is tested against the records of those drawn
    // above it. One lying under a recorded shape can thereby get a record too.
    for (long i = count; i >= 1; --i) {
        PowerPoint::Shape* raw = nullptr;
        if (FAILED(shapes->raw_Item(_variant_t(i), &raw)) || !raw) continue;
        PowerPoint::ShapePtr item(raw, false);
        Office::MsoShapeType type{};
        if (FAILED(item->get_Type(&type))) continue;
        if (master && type == Office::msoPlaceholder) continue;
        if (type != Office::msoGroup) {
            consider(item, type);
            continue;
        }
        PowerPoint::GroupShapesPtr items;
        long itemCount = 0;
        if (FAILED(item->get_GroupItems(&items)) || !items || FAILED(items->get_Count(&itemCount))) continue;
        for (long j = itemCount; j >= 1; --j) {
            PowerPoint::Shape* rawChild = nullptr;
            if (FAILED(items->raw_Item(_variant_t(j), &rawChild)) || !rawChild) continue;
            PowerPoint::ShapePtr child(rawChild, false);
            // Group members are examined one by one, but with the group's type code in place of
            // their own.
            consider(child, Office::msoGroup);
        }
    }
    return 0;
}

// Answers whether a shape needs a record and fills bounds for it. A candidate has text effects, is
// a picture or has transparency effects; it then qualifies by overlapping an existing record, by a
// text reflection or by HasVisualEffects.
int CShapeContainer::NeedsEffectRecord(PowerPoint::Shape* shape, int32_t shapeType, SlideRect* bounds) {
    SlideRect unset{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
    if (bounds) *bounds = unset;
    if (!shape || !bounds) return 0;
    try {
        int hasFrame = 0;
        const bool hasText = HasNonBlankText(shape, &hasFrame);
        int reflection = 0;
        const bool textEffects = hasText && TextHasEffects(shape, &reflection);
        const bool candidate = textEffects || IsPictureShape(shape, shapeType) ||
                               ShapeHasTransparencyEffects(shape, nullptr, nullptr, false, false);
        if (!candidate) return 0;

        bool computed = false;
        // The bounds are worked out at most once, and not at all for shapes that are no
        // candidates.
        auto compute = [&] {
            if (computed) return;
            computed = true;
            GetShapeEffectBounds(shape, shapeType, bounds, owner, settings, reflection);
        };
        // Looks from this container's level down to the slide at 0, so a master at level 1 checks
        // slots 1 and 0.
        for (int l = level < 2 ? level : 2; l >= 0; --l) {
            CShapeContainer* container = gEffectContainers[l];
            if (!container) continue;
            for (const EffectRecord* record : container->effectRecords) {
                compute();
                if (bounds->left == kUnsetCoord) return 0;
                SlideRect other{record->left, record->top, record->right, record->bottom};
                if (RectsOverlapByPercent(*bounds, other, 1)) return 1;
            }
        }
        // With no records to compare, the loop has not computed the bounds, yet the caller needs
        // them whenever the answer is 1.
        compute();
        if (reflection) return 1;
        return HasVisualEffects(shape, hasText ? 1 : 0, textEffects ? 1 : 0);
    } catch (const _com_error&) {
        return 0;
    }
}

int CShapeContainer::HasVisualEffects(PowerPoint::Shape* shape, int hasText, int textEffects) {
    if (!shape) return 0;
    try {
        float rotation = 0;
        if (SUCCEEDED(shape->get_Rotation(&rotation)) && rotation != 0.0f) return 1;
        // A switched-on 3-D format changes the drawing beyond the shape's
        // own bounds.
        PowerPoint::ThreeDFormatPtr threeD;
        Office::MsoTriState threeDVisible = Office::msoFalse;
        // The tri-state uses -1 for true, so the test is for non-zero and not for 1.
        if (SUCCEEDED(shape->get_ThreeD(&threeD)) && threeD && SUCCEEDED(threeD->get_Visible(&threeDVisible)) &&
            threeDVisible != 0)
            return 1;
        PowerPoint::FillFormatPtr fill;
        if (FAILED(shape->get_Fill(&fill))) fill = nullptr;
        const bool fillVisible = IsFillVisible(fill);
        Office::MsoFillType fillType{};
        // fillVisible guards the call through fill, which is null when the fill could not be read.
        if (fillVisible && SUCCEEDED(fill->get_Type(&fillType)) && fillType == Office::msoFillBackground) return 1;
        // The remaining tests concern effects on text, so a shape without text is finished here.
        if (!hasText) return 0;

        _variant_t reflection, reflectionType;
        if (SUCCEEDED(GetPropertyByName(shape, u"Reflection", &reflection)) && DispatchOf(reflection) &&
            SUCCEEDED(GetPropertyByName(reflection.pdispVal, u"Type", &reflectionType)) && reflectionType.vt == VT_I4 &&
            reflectionType.lVal != 0)
            return 1;
        // A shadow counts only when no fill is visible.
        if (!fillVisible) {
            PowerPoint::ShadowFormatPtr shadow;
            if (SUCCEEDED(shape->get_Shadow(&shadow)) && IsShadowVisible(shadow)) return 1;
        }
        // A visible fill without transparency gives 0 even with text effects; a hidden or partly
        // transparent fill gives 1.
        if (textEffects) return fillVisible && !FillHasTransparency(fill) ? 0 : 1;
        return 0;
    } catch (const _com_error&) {
        return 0;
    }
}
