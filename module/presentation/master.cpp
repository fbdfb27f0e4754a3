// Masters and custom layouts, and the process-wide master caches. A slide's
// master content prints before the slide's own shapes; the master walks its
// shapes once (markers placed by z-order position, the shapes left where
// they are), claims its share of every page that shows it, and puts the
// rest of the page up to the slide's master marker out as background.
#include "presentation/master.h"

#include <memory>

#include "pdf/folio_tables.h"
#include "presentation/com_identity.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/shape.h"
#include "presentation/shape_factory.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

// Finds the PowerPoint master behind a slide, keeps one wrapper per master in a reference-counted
// list for each kind, and takes its shapes through loading, attribution and output. From version
// 12 on, a slide resolves through list 0 to its custom layout, and the layout resolves through
// list 1 to its design master, which it runs ahead of its own shapes in all three steps.
// SetDocument must come before SetPptObject, and that before SetShowMasterShapes, because each
// uses what the earlier one stored. Walk state and the position in the printed content live on the
// shared CScribex, so the order in which masters run matters.
MasterList* gMasterLists[2] = {nullptr, nullptr};

namespace {

constexpr int32_t kMasterShapeBudget = 5;
constexpr int32_t kNoShapeBudget = 0x7FFFFFFF;

// The placeholders that become pagination artifacts: slide number, footer, date.
bool IsPaginationPlaceholder(int32_t type) {
    return type == PowerPoint::ppPlaceholderSlideNumber || type == PowerPoint::ppPlaceholderFooter ||
           type == PowerPoint::ppPlaceholderDate;
}

// A dispatch property read by name; null when the read fails or the value
// holds no object.
IDispatchPtr DispatchProperty(IDispatch* object, const char16_t* name) {
    if (!object) return nullptr;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value))) return nullptr;
    // The smart pointer adds its own reference, so the object outlives the variant, which drops
    // its reference on return.
    if (value.vt == VT_DISPATCH) return IDispatchPtr(value.pdispVal);
    if (value.vt == VT_UNKNOWN && value.punkVal) {
        IDispatchPtr result;
        if (SUCCEEDED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result)))) return result;
    }
    return nullptr;
}

// An integer property read by name: false when the read or the conversion fails.
bool LongProperty(IDispatch* object, const char16_t* name, long* out) {
    // On every failure *out stays untouched, so callers set a default first.
    if (!object) return false;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value))) return false;
    if (FAILED(VariantChangeType(&value, &value, 0, VT_I4))) return false;
    *out = value.lVal;
    return true;
}

// The marker cache of the shape code belongs to one shape walk.
void ReleaseShapeWalkCache(CScribex* owner) {
    // These are raw pointers that each hold a reference. They are released and then nulled, so
    // that neither the next walk nor a second call here meets a stale one.
    if (owner->currentShapes) owner->currentShapes->Release();
    if (owner->beginMarkerShape) owner->beginMarkerShape->Release();
    if (owner->endMarkerShape) owner->endMarkerShape->Release();
    if (owner->markerReference) owner->markerReference->Release();
    owner->currentShapes = nullptr;
    owner->beginMarkerShape = nullptr;
    owner->endMarkerShape = nullptr;
    owner->markerReference = nullptr;
}

// Makes sure the CShape of the PowerPoint shape exists (a refused shape
// leaves it null).
void EnsureShape(CMaster* master, PowerPoint::Shape* pptShape, CShape** shape) {
    CreateOrRefreshShape(master->documentContext, master, pptShape, shape, nullptr);
}

}  // namespace

// ---- CMaster ----

CMaster::CMaster() { kind = kContainerMaster; }

CMaster::~CMaster() {
    // The shapes were built with documentContext, so they go before its reference is dropped.
    for (CShape* shape : shapes) delete shape;
    shapes.clear();
    ReleaseDocumentContext(documentContext);
    documentContext = nullptr;
    masterObject = nullptr;
}

void CMaster::GetPptObject(IDispatch** out) {
    if (!out) return;
    *out = masterObject;
    if (*out) (*out)->AddRef();
}

// Each enabled feature adds its flag and makes sure the one shared CShape exists, then a single
// Process call gets all the flags. With rendering and web links on, for example, it gets
// kShapeRender | kShapeWebLinks. On success the shape belongs to this master; on a negative result
// it is deleted here.
int CMaster::AddShape(PowerPoint::Shape* pptShape, bool* made) {
    if (made) *made = false;
    if (!pptShape || !settings) return kScbxErrorBadInput;
    uint32_t flags = 0;
    CShape* shape = nullptr;
    if (settings->renderEffects) {
        flags |= kShapeRender;
        EnsureShape(this, pptShape, &shape);
    }
    if (settings->createTaggedPdf) {
        uint32_t links = 0;
        if (settings->convertExternalLinks) links |= kShapeWebLinks;
        if (settings->convertInternalLinks) links |= kShapeDocumentLinks;
        if (links) {
            flags |= links;
            EnsureShape(this, pptShape, &shape);
        }
        // Only the pagination placeholders of a master become structure;
        // everything else it prints is background.
        if (shape && IsPaginationPlaceholder(shape->m_placeholderType)) flags |= kShapeStructElem;
    }
    if (settings->convert3D) {
        flags |= kShape3D;
        EnsureShape(this, pptShape, &shape);
    }
    // No feature wanted the shape, or it was refused; *made stays false.
    if (!shape) return kScbxErrorNoContent;
    if (made) *made = true;
    const int rc = shape->Process(flags, nullptr);
    if (rc >= 0) {
        shapes.push_back(shape);
        return rc;
    }
    // No walk may go on with a pending shape that is gone.
    if (owner && owner->pendingShape == shape) owner->pendingShape = nullptr;
    delete shape;
    return rc;
}

int CMaster::SetDocument(CScribex* owner_, ConversionOptions* settings_) {
    CShapeContainer::SetDocument(owner_, settings_);
    // A repeated call refreshes owner and settings in the base class but takes no second context
    // reference; the destructor releases just one.
    if (documentContext) return 0;
    return AcquireDocumentContext(&documentContext, owner_, settings_);
}

void CMaster::SetPptObject(IDispatch* object) { masterObject = object; }

void CMaster::SetShowMasterShapes(int flag) { showMasterShapes = flag; }

int CMaster::LoadShapes() {
    // A hidden master returns without setting shapesLoaded, so it can still load once a later
    // slide shows it.
    if (shapesLoaded || !showMasterShapes) return 0;
    if (!owner || !settings) return kScbxErrorBadInput;
    owner->markerMode = 0;
    // Markers cached from another container's walk must not be reused for this collection.
    ReleaseShapeWalkCache(owner);
    owner->pendingShape = nullptr;
    // The budget and its counter start afresh for each master: 5 rasters when limited, otherwise
    // the largest int32 as no practical limit.
    owner->rasterBudget = settings->limitGradientRasters ? kMasterShapeBudget : kNoShapeBudget;
    owner->rasterCount = 0;
    PowerPoint::ShapesPtr collection;
    {
        PowerPoint::Shapes* raw = nullptr;
        const int rc = GetShapes(&raw, false);
        if (rc < 0) return rc;
        // Attach takes over the reference GetShapes handed out; a plain assignment would add
        // another and leak one.
        collection.Attach(raw);
    }
    const int rc = AddShapes(collection);
    owner->pendingShape = nullptr;
    // Set even when AddShapes fails, since a second walk would add the shapes that did succeed
    // again.
    shapesLoaded = 1;
    return rc;
}

int CMaster::AttributeShapes() {
    if (!showMasterShapes || !owner) return 0;
    int rc = 0;
    for (CShape* shape : shapes) {
        // A cleared continueFlag stops the loop between shapes, and the result of the last shape
        // handled is returned.
        if (!owner->continueFlag) break;
        rc = shape->AttributeContent();
    }
    return rc;
}

int CMaster::WriteOutput() {
    if (!owner || !settings) return kScbxErrorBadInput;
    int rc = 0;
    if (owner->continueFlag && showMasterShapes) {
        for (CShape* shape : shapes) rc = shape->WriteOutput(CosNewNull());
    }
    // For a layout and its design master only the layout gets past this check. SetPptObject clears
    // the flag on the parent, which would otherwise consume the marker before the layout's own
    // shapes are written.
    if (!settings->createTaggedPdf || !endsAtMasterMarker) return rc;

    // The printed elements from here to the slide's master marker are the
    // master's leftovers: background, all of it.
    bool found = false;
    const FolioError error = FolioErrorFrame([&] {
        while (owner->contentIndex < owner->contentCount) {
            PDEElement element = PDEContentGetElem(owner->pageContent, owner->contentIndex);
            int markerKind = 0;
            // A marker of any kind ends the run, but only the master marker is stepped over. A
            // begin or end marker stays at contentIndex for whoever reads the content next.
            if (IsMarkerPath(element, owner, &markerKind) == 0) {
                if (markerKind == kMarkerMaster) ++owner->contentIndex;
                found = true;
                return;
            }
            EmitElement(element);
            ++owner->contentIndex;
        }
    });
    // Running out of elements without meeting a marker is an error, although the elements passed
    // on the way have already been emitted.
    if (error || !found) return kScbxErrorGeneric;
    return rc;
}

// ---- CLayoutMaster ----

CLayoutMaster::CLayoutMaster() = default;

CLayoutMaster::~CLayoutMaster() {
    // The design master lives in the cache of kind 1; the last layout's
    // reference empties it.
    parentMaster = nullptr;
    // May delete the design masters, which is why parentMaster is cleared first.
    ReleaseMasterListReference(masterList);
    masterList = nullptr;
}

int CLayoutMaster::IsBackgroundWhite(int requireSolid, int includeMaster) {
    const int white = CShapeContainer::IsBackgroundWhite(requireSolid, includeMaster);
    // Any answer other than 1 is final. A white layout leaves the decision to its design master,
    // and only when includeMaster is set.
    if (white != 1 || !includeMaster || !parentMaster) return white;
    return parentMaster->IsBackgroundWhite(requireSolid, includeMaster);
}

int CLayoutMaster::CollectEffectShapes() {
    // Both levels are always collected; the layout's own error takes precedence over the parent's
    // result.
    const int rc = CShapeContainer::CollectEffectShapes();
    if (!parentMaster) return rc;
    const int parentRc = parentMaster->CollectEffectShapes();
    return rc < 0 ? rc : parentRc;
}

int CLayoutMaster::SetDocument(CScribex* owner_, ConversionOptions* settings_) {
    int rc = CMaster::SetDocument(owner_, settings_);
    // One list reference per layout, however often this is called, to match the single release in
    // the destructor.
    if (rc < 0 || masterList) return rc;
    return AcquireMasterList(1, &masterList, owner_, settings_);
}

void CLayoutMaster::SetPptObject(IDispatch* object) {
    CMaster::SetPptObject(object);
    parentMaster = nullptr;
    if (masterList && object) {
        CMaster* parent = nullptr;
        // The layout itself is the lookup key here: list 1 follows its Design to the SlideMaster.
        // Without masterList from SetDocument no parent is found.
        if (GetMasterForSlide(masterList, &parent, object) >= 0 && parent) {
            parentMaster = parent;
            parentMaster->endsAtMasterMarker = 0;
            parentMaster->level = 2;
        }
    }
    long shows = 0;
    // When the property can't be read, the previous setting stays, which is 1 on a new layout.
    if (LongProperty(object, u"DisplayMasterShapes", &shows)) layoutShowsMasterShapes = shows != 0 ? 1 : 0;
}

void CLayoutMaster::SetShowMasterShapes(int flag) {
    CMaster::SetShowMasterShapes(flag);
    // The design master shows only if the slide shows its master and the layout shows its own:
    // flag 1 with layoutShowsMasterShapes 0 gives the parent 0.
    if (parentMaster) parentMaster->SetShowMasterShapes(flag && layoutShowsMasterShapes ? 1 : 0);
}

int CLayoutMaster::LoadShapes() {
    if (shapesLoaded) return 0;
    if (parentMaster) {
        const int rc = parentMaster->LoadShapes();
        // Only -2 from the parent stops the layout, and it leaves the layout unloaded; after other
        // errors the layout still loads its own shapes.
        if (rc == -2) return rc;
    }
    return CMaster::LoadShapes();
}

int CLayoutMaster::AttributeShapes() {
    // The parent goes first here and in WriteOutput, in step with the loading order.
    if (parentMaster) parentMaster->AttributeShapes();
    return CMaster::AttributeShapes();
}

int CLayoutMaster::WriteOutput() {
    if (parentMaster) parentMaster->WriteOutput();
    return CMaster::WriteOutput();
}

// ---- The master caches ----

int AcquireMasterList(int kind, MasterList** out, CScribex* owner, ConversionOptions* options) {
    if (!out) return kScbxErrorBadInput;
    *out = nullptr;
    if (!owner || !options || kind < 0 || kind > 1) return kScbxErrorBadInput;
    MasterList*& list = gMasterLists[kind];
    if (!list) {
        list = new MasterList;
        list->refCount = 1;
    } else {
        list->refCount.fetch_add(1);
    }
    list->kind = kind;
    // Each acquisition points the shared list at the latest caller's owner and options, and
    // masters created afterwards are set up with these.
    list->owner = owner;
    list->options = options;
    *out = list;
    return 0;
}

void ReleaseMasterListReference(MasterList* list) {
    if (!list) return;
    // fetch_sub returns the count before the drop, so 2 gives 1 and the list stays, while 1 gives
    // 0 and it is freed.
    if (list->refCount.fetch_sub(1) - 1 > 0) return;
    ReleaseMasterList(list);
    delete list;
}

void ReleaseMasterList(MasterList* list) {
    if (!list) return;
    // Deleting a layout may drop the last reference of the other cache, so
    // the vector is taken out before any master goes.
    std::vector<CMaster*> masters;
    masters.swap(list->masters);
    for (CMaster* master : masters) delete master;
    // The slot is cleared only if it still holds this list, so the next AcquireMasterList builds a
    // new one instead of using freed memory.
    if (list->kind >= 0 && list->kind < 2 && gMasterLists[list->kind] == list) gMasterLists[list->kind] = nullptr;
}

int GetMasterForSlide(MasterList* list, CMaster** out, IDispatch* slideOrLayout) {
    if (!list || !out || !slideOrLayout || !list->owner) return kScbxErrorBadInput;
    IDispatch* raw = nullptr;
    const int rc = FindPptMaster(list, slideOrLayout, &raw);
    if (rc < 0) return rc;
    // Takes over the reference from FindPptMaster without adding one, so each return path below
    // releases it.
    IDispatchPtr object(raw, false);
    for (CMaster* master : list->masters) {
        IDispatch* known = master->masterObject;
        // COM may hand out different pointers for one object, so unequal pointers are compared by
        // identity before a second wrapper is made.
        if (known == raw || CompareComIdentity(known, raw) == 0) {
            *out = master;
            return rc;
        }
    }
    std::unique_ptr<CMaster> master;
    // Kind 1 gets a plain CMaster, which ends the recursion that CLayoutMaster::SetPptObject
    // starts through this function.
    if (list->owner->pptMajorVersion < 12 || list->kind == 1)
        master = std::make_unique<CMaster>();
    else
        master = std::make_unique<CLayoutMaster>();
    master->SetDocument(list->owner, list->options);
    master->SetPptObject(raw);
    // The list takes the pointer before the unique_ptr lets go, so a throwing push_back still
    // frees the master. *out is only borrowed.
    list->masters.push_back(master.get());
    *out = master.release();
    return rc;
}

int FindPptMaster(MasterList* list, IDispatch* slideOrLayout, IDispatch** out) {
    if (!out) return kScbxErrorBadInput;
    *out = nullptr;
    if (!list || !list->owner || !slideOrLayout) return kScbxErrorBadInput;
    const int32_t version = list->owner->pptMajorVersion;
    IDispatchPtr master;
    // Version 9 reads Master directly, other versions below 12 go through Design, and from 12 on
    // the list's kind decides between CustomLayout and the design's SlideMaster.
    if (version == 9) {
        master = DispatchProperty(slideOrLayout, u"Master");
    } else if (version < 12) {
        IDispatchPtr design = DispatchProperty(slideOrLayout, u"Design");
        if (!design) return kScbxErrorGeneric;
        long layout = 0, hasTitleMaster = 0;
        // Layout 1 is ppLayoutTitle. Such a slide uses the title master if its design has one,
        // otherwise the slide master like the rest.
        const bool titleSlide = LongProperty(slideOrLayout, u"Layout", &layout) && layout == 1;
        if (titleSlide && LongProperty(design, u"HasTitleMaster", &hasTitleMaster) && hasTitleMaster != 0)
            master = DispatchProperty(design, u"TitleMaster");
        else
            master = DispatchProperty(design, u"SlideMaster");
    } else if (list->kind == 0) {
        master = DispatchProperty(slideOrLayout, u"CustomLayout");
    } else {
        // A missing Design needs no check of its own: DispatchProperty returns null for a null
        // object, and the test below reports it.
        master = DispatchProperty(DispatchProperty(slideOrLayout, u"Design"), u"SlideMaster");
    }
    if (!master) return kScbxErrorGeneric;
    *out = master.Detach();
    return 0;
}

// Returns 1 only for msoTrue; a missing object, a failed call or a thrown _com_error all count as
// 0.
int ReadHeadersFootersFlag(IDispatch* master) {
    try {
        IDispatchPtr object = DispatchProperty(master, u"HeadersFooters");
        if (!object) return 0;
        PowerPoint::HeadersFootersPtr headers;
        if (FAILED(object->QueryInterface(uuid_of<PowerPoint::HeadersFooters>(), reinterpret_cast<void**>(&headers))))
            return 0;
        Office::MsoTriState onTitle{};
        if (FAILED(headers->get_DisplayOnTitleSlide(&onTitle))) return 0;
        return onTitle == Office::msoTrue ? 1 : 0;
    } catch (const _com_error&) {
        return 0;
    }
}
