// Slides: loading, the shape walk before printing, title, header and footer
// flags, comments text and the main animation sequence.
#include "presentation/slide.h"

#include <string>

#include "presentation/animation.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/master.h"
#include "presentation/ppt_text_ops.h"
#include "presentation/shape.h"
#include "presentation/shape_factory.h"
#include "presentation/table_shape.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/localized_format.h"
#include "support/product_strings.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

// Borrowed without a reference. CollectShapes points it at the slide's own collection, and the
// destructor clears it only while it still points there, so destroying one slide leaves a pointer
// set by another slide intact.
PowerPoint::Hyperlinks* gSlideHyperlinks = nullptr;

namespace {

constexpr int32_t kDefaultEffectCode = 0x0101;  // cut
constexpr int32_t kShapeBudgetSlide = 50;
constexpr int32_t kNoShapeBudget = 0x7FFFFFFF;
// Counted in UTF-16 units, and applied by GetBookmarkTitle only to the localized substitute.
constexpr size_t kBookmarkTitleLimit = 255;

// The pointer is borrowed from the variant and gets no AddRef, so it is good only while that
// variant lives unchanged. Any other variant type gives null, which lets callers test type and
// presence in one step.
IDispatch* DispatchOf(const _variant_t& value) { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }

// A by-name read as a 32-bit integer; false when it failed or is no number.
bool ReadLongByName(IDispatch* object, LPCOLESTR name, long* out) {
    // `out` is written only on full success, so a caller's default survives a failed read. The
    // conversion accepts whatever VT_I4 can be made from: a VT_BOOL true, for example, arrives as
    // -1 and not 1.
    _variant_t value;
    if (!object || FAILED(GetPropertyByName(object, name, &value))) return false;
    if (FAILED(VariantChangeType(&value, &value, 0, VT_I4))) return false;
    *out = value.lVal;
    return true;
}

// Takes the pointer by reference, so the caller's own variable becomes null and a repeated call
// does nothing.
template <class T>
void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The shapes of the collection, a group counting as its items: -1 when the
// count or an item cannot be read.
long CountShapes(PowerPoint::Shapes* shapes) {
    // The group itself is not counted, only its items: two plain shapes and a group of four give 2
    // + 4 = 6. One unreadable item spoils the whole count, since a partial total could pass for a
    // real one.
    long count = 0;
    if (!shapes || FAILED(shapes->get_Count(&count))) return -1;
    long total = 0;
    for (long i = 1; i <= count; ++i) {
        PowerPoint::Shape* raw = nullptr;
        if (FAILED(shapes->raw_Item(_variant_t(i), &raw)) || !raw) return -1;
        // `false` adopts the reference raw_Item handed out; an extra AddRef here would never be
        // released.
        PowerPoint::ShapePtr shape(raw, false);
        Office::MsoShapeType type{};
        if (FAILED(shape->get_Type(&type))) return -1;
        long items = 1;
        if (type == Office::msoGroup) {
            PowerPoint::GroupShapesPtr group;
            if (FAILED(shape->get_GroupItems(&group)) || !group || FAILED(group->get_Count(&items))) return -1;
        }
        total += items;
    }
    return total;
}

}  // namespace

CSlide::CSlide() { kind = kContainerSlide; }

// Shapes are deleted while `owner` can still be reached to drop its pending pointer. The master
// list and document context each give back the single reference SetDocument took, whereas `master`
// belongs to the cache and is merely forgotten.
CSlide::~CSlide() {
    for (CShape* shape : shapes) {
        // A walk that ended early may leave its pending shape behind.
        if (owner && owner->pendingShape == shape) owner->pendingShape = nullptr;
        delete shape;
    }
    shapes.clear();
    ReleaseMasterListReference(masterList);
    masterList = nullptr;
    master = nullptr;
    ReleaseDocumentContext(documentContext);
    documentContext = nullptr;
    // The engine owns its pages on the EMF route; only printed pages are ours.
    if (settings && settings->conversionRoute != kRouteEmf)
        ReleasePage();
    else
        page = nullptr, content = nullptr;
    // Has to run before `hyperlinks` is cleared, because the comparison needs the slide's own
    // pointer.
    if (gSlideHyperlinks && gSlideHyperlinks == hyperlinks.GetInterfacePtr()) gSlideHyperlinks = nullptr;
    hyperlinks = nullptr;
    heldEffects.clear();
    titleShape = nullptr;
    slide = nullptr;
}

// QueryInterface adds a reference, which the caller must release. Without a loaded slide the
// result is null.
void CSlide::GetPptObject(IDispatch** out) {
    if (!out) return;
    *out = nullptr;
    if (slide) slide->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// Call it before Load, which finds the master through `masterList`. The null tests keep a second
// call from taking further references that the destructor would not give back.
int CSlide::SetDocument(CScribex* owner_, ConversionOptions* settings_) {
    CShapeContainer::SetDocument(owner_, settings_);
    if (!masterList) AcquireMasterList(0, &masterList, owner_, settings_);
    if (!documentContext) AcquireDocumentContext(&documentContext, owner_, settings_);
    return 0;
}

// A slide whose master is not found still loads, with `master` left null; the other methods test
// for that.
int CSlide::Load(PowerPoint::_Slide* slide_) {
    if (!slide_) return kScbxErrorBadInput;
    slide = slide_;
    level = 0;
    slideIndex = slide->GetSlideIndex();
    showMasterShapes = slide->GetDisplayMasterShapes() == Office::msoTrue ? 1 : 0;
    if (masterList) {
        CMaster* found = nullptr;
        if (GetMasterForSlide(masterList, &found, slide.GetInterfacePtr()) >= 0 && found) {
            master = found;
            master->level = 1;
        }
    }
    return ReadTitle();
}

// `title` and `titleShape` are set together at the very end, so GetBookmarkTitle can rely on
// `titleShape` alone. A missing, unreadable or empty title is no error: both stay empty and the
// result is 0.
int CSlide::ReadTitle() {
    titleShape = nullptr;
    title = _bstr_t();
    PowerPoint::ShapesPtr collection;
    if (GetShapes(&collection, false) < 0) return 0;
    Office::MsoTriState hasTitle = Office::msoFalse;
    if (FAILED(collection->get_HasTitle(&hasTitle)) || !hasTitle) return 0;
    PowerPoint::ShapePtr shape;
    if (FAILED(collection->get_Title(&shape)) || !shape) return 0;
    Office::MsoTriState hasFrame = Office::msoFalse;
    if (FAILED(shape->get_HasTextFrame(&hasFrame)) || !hasFrame) return 0;
    PowerPoint::TextFramePtr frame;
    Office::MsoTriState hasText = Office::msoFalse;
    if (FAILED(shape->get_TextFrame(&frame)) || !frame || FAILED(frame->get_HasText(&hasText)) || !hasText) return 0;
    PowerPoint::TextRangePtr range;
    BSTR text = nullptr;
    if (FAILED(frame->get_TextRange(&range)) || !range || FAILED(range->get_Text(&text))) return 0;
    // Takes over the BSTR without copying it, so it is freed on either way out.
    _bstr_t taken(text, false);
    if (taken.length() == 0) return 0;
    title = taken;
    titleShape = shape;
    return 0;
}

// The order matters: shapes are counted first, then animation records are built, then the master
// is walked, and the slide's own shapes come last because the master's walk uses the same owner
// state. An unreadable collection returns 1, which is not negative and so does not count as a
// failure.
int CSlide::CollectShapes() {
    if (!owner || !settings) return kScbxErrorBadInput;
    const bool printRoute = settings->conversionRoute != kRouteEmf;

    PowerPoint::ShapesPtr collection;
    const long count = GetShapes(&collection, false) < 0 ? -1 : CountShapes(collection);
    if (count < 0) {
        owner->shapeCount = 0;
        return 1;
    }
    owner->shapeCount = int32_t(count);
    // The limit itself is still allowed: with a maximum of 200, 200 shapes leave the flag at 0 and
    // 201 set it.
    owner->tooManyShapes = settings->limitShapeCount && count > settings->maxShapeCount ? 1 : 0;

    hyperlinks = slide->GetHyperlinks();
    gSlideHyperlinks = hyperlinks;

    owner->pendingShape = nullptr;
    gShapeCounter = 0;

    if (settings->convertAnimations) ClearAnimationList();
    if (!printRoute && settings->convertAnimations) {
        // A slide whose timeline cannot be read converts without animations.
        IDispatchPtr object;
        GetPptObject(&object);
        _variant_t timeline, sequence;
        long effects = 0;
        if (object && SUCCEEDED(GetPropertyByName(object, u"TimeLine", &timeline)) && DispatchOf(timeline) &&
            SUCCEEDED(GetPropertyByName(timeline.pdispVal, u"MainSequence", &sequence)) && DispatchOf(sequence) &&
            ReadLongByName(sequence.pdispVal, u"Count", &effects)) {
            mainSequence = sequence.pdispVal;
            // The timeline's full count, which also includes effects the loop below skips as
            // unreadable.
            effectCount = int32_t(effects);
            for (long i = 1; i <= effects; ++i) {
                _variant_t effect, effectShape;
                if (FAILED(InvokeMethodByName(mainSequence, u"Item", &effect, {_variant_t(i)})) || !DispatchOf(effect))
                    continue;
                if (FAILED(GetPropertyByName(effect.pdispVal, u"Shape", &effectShape)) || !DispatchOf(effectShape))
                    continue;
                PowerPoint::ShapePtr shape;
                PowerPoint::EffectPtr typed;
                if (FAILED(effectShape.pdispVal->QueryInterface(uuid_of<PowerPoint::Shape>(),
                                                                reinterpret_cast<void**>(&shape))) ||
                    !shape ||
                    FAILED(effect.pdispVal->QueryInterface(uuid_of<PowerPoint::Effect>(),
                                                           reinterpret_cast<void**>(&typed))) ||
                    !typed)
                    continue;
                // Must be held, because AddMainSequenceStep stores the effect in its record
                // without taking a reference.
                heldEffects.push_back(effect.pdispVal);
                AddMainSequenceStep(shape, typed);
                IUnknown* key = shape.GetInterfacePtr();
                // Several effects on one shape pointer share one entry and one reference. The
                // value starts as null, and WriteAnimationSteps passes over steps whose shape
                // still has no CShape there.
                if (animatedShapes.find(key) == animatedShapes.end()) {
                    key->AddRef();
                    animatedShapes.emplace(key, nullptr);
                }
            }
        }
    }

    if (printRoute) ReadHeaderFooterFlags();
    if (printRoute && showMasterShapes && master) {
        master->SetShowMasterShapes(showMasterShapes);
        // Only a cancellation stops the slide; other results of the master's walk are ignored and
        // the slide's shapes are still collected.
        if (master->LoadShapes() == kScbxCancelled) return kScbxCancelled;
    }

    // The master's walk left its own marker lines cached; they belong to the
    // master's shapes and must not be duplicated onto the slide.
    ReleaseAndClear(owner->currentShapes);
    ReleaseAndClear(owner->beginMarkerShape);
    ReleaseAndClear(owner->endMarkerShape);
    ReleaseAndClear(owner->markerReference);
    owner->markerMode = 1;
    owner->pendingShape = nullptr;
    gShapeCounter = 0;
    // With the limit off, the budget is the largest 32-bit value, so code comparing against it
    // needs no separate case for "unlimited".
    owner->rasterBudget = settings->limitGradientRasters ? kShapeBudgetSlide : kNoShapeBudget;
    owner->rasterCount = 0;

    int rc = GetShapes(&collection, false);
    if (rc < 0) return rc;
    return AddShapes(collection);
}

// Builds one CShape for all enabled options and processes it once with their combined flags. Links
// and animation count only with tagging: a tagged EMF conversion with just external links on
// passes kShapeStructAttributes and kShapeWebLinks, but not kShapeStructElem.
int CSlide::AddShape(PowerPoint::Shape* shape, bool* made) {
    if (made) *made = false;
    if (!settings) return kScbxErrorBadInput;
    uint32_t flags = 0;
    CShape* object = nullptr;
    // Each enabled option calls this; the first call starts from a null `object`, later ones hand
    // the same pointer back in.
    auto ensure = [&] { CreateOrRefreshShape(documentContext, this, shape, &object, nullptr); };
    if (settings->createTaggedPdf) {
        flags |= kShapeStructAttributes;
        if (settings->conversionRoute != kRouteEmf) flags |= kShapeStructElem;
        if (settings->convertAnimations) flags |= kShapeAnimation;
        if (settings->convertExternalLinks) flags |= kShapeWebLinks;
        if (settings->convertInternalLinks) flags |= kShapeDocumentLinks;
        ensure();
    }
    if (settings->convertMultimedia) {
        flags |= kShapeMedia;
        ensure();
    }
    if (settings->renderEffects) {
        flags |= kShapeRender;
        ensure();
    }
    if (settings->convert3D) {
        flags |= kShape3D;
        ensure();
    }
    // No option asked for an object, so nothing was built and `made` stays false.
    if (!object) return kScbxErrorNoContent;
    // Says that an object was built, not that Process succeeded.
    if (made) *made = true;
    int rc = object->Process(flags, nullptr);
    if (rc < 0) {
        // The owner must not keep pointing at the object deleted next. On success `shapes` takes
        // ownership instead.
        if (owner && owner->pendingShape == object) owner->pendingShape = nullptr;
        delete object;
    } else {
        shapes.push_back(object);
    }
    return rc;
}

// Failures leave as _com_error rather than as a return code, so callers need a handler.
int CSlide::AddMasterMarker() {
    PowerPoint::ShapesPtr collection;
    if (GetShapes(&collection, true) < 0 || !collection) _com_issue_error(E_POINTER);
    PowerPoint::ShapePtr line = collection->AddLine(0, 0, 72, 0);
    if (!line) _com_issue_error(E_POINTER);
    // Hidden while it is set up and shown again at the end, since PowerPoint does not print hidden
    // shapes.
    line->PutVisible(Office::msoFalse);
    SetUpMarkerLine(line, kMarkerMaster);
    // At the very back: printed after everything of the master and before
    // every shape of the slide.
    line->ZOrder(Office::msoSendToBack);
    line->PutVisible(Office::msoTrue);
    return 0;
}

// For a title layout the master object is asked first, and the slide's own items are read only if
// that does not return 0. The flags start at 0 and are filled one by one, so a failure at the date
// keeps the footer's value. They hold MsoTriState values, where true is -1: test for nonzero, not
// for 1.
int CSlide::ReadHeaderFooterFlags() {
    footerVisible = dateVisible = slideNumberVisible = 0;
    try {
        if (slide->GetLayout() == PowerPoint::ppLayoutTitle && master &&
            ReadHeadersFootersFlag(master->masterObject) == 0)
            return 0;
        PowerPoint::HeadersFootersPtr items = slide->GetHeadersFooters();
        if (!items) return kScbxErrorGeneric;
        PowerPoint::HeaderFooterPtr item = items->GetFooter();
        if (!item) return kScbxErrorGeneric;
        footerVisible = item->GetVisible();
        item = items->GetDateAndTime();
        if (!item) return kScbxErrorGeneric;
        dateVisible = item->GetVisible();
        item = items->GetSlideNumber();
        if (!item) return kScbxErrorGeneric;
        slideNumberVisible = item->GetVisible();
        return 0;
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
}

int CSlide::CollectEffectShapes() {
    // The loop variable is a reference, so this empties the global table itself before the slide
    // and then its master collect.
    for (CShapeContainer*& registered : gEffectContainers) registered = nullptr;
    int rc = CShapeContainer::CollectEffectShapes();
    if (!master) return rc;
    return master->CollectEffectShapes();
}

// The master is consulted only when the slide itself answers exactly 1, and then its answer is
// final. With `includeMaster` 0 the slide's answer stands alone.
int CSlide::IsBackgroundWhite(int requireSolid, int includeMaster) {
    int white = CShapeContainer::IsBackgroundWhite(requireSolid, includeMaster);
    if (white != 1 || !includeMaster || !master) return white;
    return master->IsBackgroundWhite(0, includeMaster);
}

// Returns 0 for the slide's real title and 2 for the numbered substitute, so callers can tell them
// apart.
int CSlide::GetBookmarkTitle(_bstr_t* out) {
    if (!out) return kScbxErrorBadInput;
    if (titleShape) {
        *out = title;
        return 0;
    }
    // The localized text comes from outside: its placeholder is filled, it
    // is never handed to printf as a format.
    _bstr_t format;
    GetLocalizedString(owner ? owner->stringsObject : nullptr, format, 574);
    // An empty _bstr_t may hold a null pointer, from which a u16string must not be built; hence
    // the u"" fallback.
    std::u16string text = FillLocalizedString(
        std::u16string(format.length() ? static_cast<const char16_t*>(format) : u""), {long(slideIndex)});
    if (text.size() > kBookmarkTitleLimit) text.resize(kBookmarkTitleLimit);
    *out = _bstr_t(text.c_str());
    return 2;
}

_bstr_t CSlide::GetCommentsText() {
    // The flag is set whatever was found, so a slide without such text is not read again on each
    // call.
    if (!commentsRead) {
        GetNotesPageText(&commentsText, slide);
        commentsRead = 1;
    }
    return commentsText;
}

// The effect code comes from the effect itself above version 9 and from the shape's animation
// settings otherwise. Both refusals come before any record is made, so they leave the list
// unchanged.
int CSlide::AddMainSequenceStep(PowerPoint::Shape* shape, PowerPoint::Effect* effect) {
    if (!shape || !effect) return kScbxErrorBadInput;
    AnimationInfo* info = nullptr;
    try {
        int32_t code = kDefaultEffectCode;
        PowerPoint::AnimationSettingsPtr animation;
        // Not fatal here: above version 9 the settings only refine how the step advances.
        if (FAILED(shape->get_AnimationSettings(&animation))) animation = nullptr;
        if (owner && owner->pptMajorVersion > 9) {
            if (ReadEffectType(effect, &code) < 0) return kScbxErrorNoContent;
        } else {
            Office::MsoTriState animate = Office::msoFalse;
            PowerPoint::PpEntryEffect entry{};
            if (!animation || FAILED(animation->get_Animate(&animate)) || !animate ||
                FAILED(animation->get_EntryEffect(&entry)))
                return kScbxErrorNoContent;
            code = int32_t(entry);
        }
        // Slot 0 is a placeholder with the default effect, so real steps start at index 1, where
        // WriteAnimationSteps begins.
        if (animations.empty()) {
            AnimationInfo* zero = NewAnimationInfo(kDefaultEffectCode);
            zero->index = 0;
            animations.push_back(zero);
        }
        info = NewAnimationInfo(code);
        PowerPoint::PpAdvanceMode mode = PowerPoint::ppAdvanceOnClick;
        if (animation && SUCCEEDED(animation->get_AdvanceMode(&mode)) && mode != PowerPoint::ppAdvanceOnClick) {
            info->advanceMode = int32_t(mode);
            float time = 0;
            if (mode == PowerPoint::ppAdvanceOnTime && SUCCEEDED(animation->get_AdvanceTime(&time))) info->delay = time;
        }
        // A time already taken from the settings wins; otherwise a trigger result of 3 turns the
        // step into a timed one with the effect's delay.
        if (info->advanceMode != PowerPoint::ppAdvanceOnTime) {
            float delay = 0;
            if (ReadEffectTrigger(effect, &delay) == 3) {
                info->advanceMode = PowerPoint::ppAdvanceOnTime;
                info->delay = delay;
            }
        }
        // Taken before the push, so it equals the record's position: with only the placeholder
        // present, the first step gets 1. `number` comes instead from the owner's running counter,
        // which is not restarted here.
        info->index = int32_t(animations.size());
        info->navNode = CosObj{};
        info->number = owner ? ++owner->animationCounter : 0;
        shape->AddRef();
        info->pptShape = shape;
        info->effect = effect;
        long value = 0;
        // A failed read leaves the record's initial value in place.
        if (ReadLongByName(effect, u"Exit", &value)) info->isExit = value;
        if (ReadLongByName(effect, u"Paragraph", &value)) info->paragraph = value;
        // The list's reference is the record's only one.
        animations.push_back(info);
        return 0;
    } catch (...) {
        ReleaseAnimationInfo(info);
        return kScbxErrorGeneric;
    }
}

// Every usable step gets its mark in the first pass before any AddSlideAnimationOCGs call in the
// second. One bad step does not stop the rest, and the last failure is returned: if step 1 has no
// shape and step 3 fails, step 2 is still written and step 3's code replaces -13.
int CSlide::WriteAnimationSteps() {
    int result = 0;
    std::vector<std::pair<CShape*, AnimationInfo*>> steps;
    for (size_t i = 1; i < animations.size(); ++i) {
        AnimationInfo* info = animations[i];
        auto entry = info && info->pptShape ? animatedShapes.find(info->pptShape) : animatedShapes.end();
        if (entry == animatedShapes.end() || !entry->second) {
            result = -13;
            continue;
        }
        entry->second->AddAnimationMark(info);
        steps.emplace_back(entry->second, info);
    }
    for (auto& [shape, info] : steps) {
        int rc = AddSlideAnimationOCGs(shape, info);
        if (rc < 0) result = rc;
    }
    return result;
}

namespace {

// Visits children too, so a table nested inside another shape is also restored. The class code
// check is what makes the static_cast valid.
void RestoreTablesIn(const std::vector<CShape*>& shapes) {
    for (CShape* shape : shapes) {
        if (!shape) continue;
        if (shape->m_classCode == kClassTable) static_cast<CTableShape*>(shape)->RestoreUngroupedCells();
        RestoreTablesIn(shape->m_children);
    }
}

}  // namespace

// Reaches only shapes that AddShape kept, with their children; it must run before the destructor
// deletes them.
void CSlide::RestoreUngroupedTables() { RestoreTablesIn(shapes); }
