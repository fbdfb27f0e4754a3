/*
 * Gathers the parts of a form XObject in memory and writes them out together. Resources, opacity
 * records and content text pile up in a builder, PlaceForm adds a Do operator and widens the
 * bounds, and MakeFormFromContent turns the text into a stream and hangs box, matrix, resources
 * and group on it. A form has to be registered before PlaceForm can find its box, and SetOpacity
 * has to come before PlaceForm because it replaces the text.
 */
#include "pdf/appearance_content_builder.h"

#include <algorithm>
#include <string>

#include "pdf/cos_form_helpers.h"
#include "pdf/folio_tables.h"

AppearanceContentBuilder::AppearanceContentBuilder() : state_(std::make_unique<AppearanceGraphicsState>()) {
    state_->blendMode = AtomFromString("Normal");
}

void AppearanceContentBuilder::AddResource(FolioAtom category, FolioAtom key, FolioAtom name, CosObj object) {
    // An entry with the same category, key and name is kept as it is, even if the new object
    // differs: the first registration wins.
    for (const AppearanceResource& r : resources_)
        if (r.category == category && r.key == key && r.name == name) return;
    resources_.insert(resources_.begin(), {category, key, name, object});
}

void AppearanceContentBuilder::AddXObjectResource(FolioAtom key, FolioAtom name, CosObj object) {
    AddResource(AtomFromString("XObject"), key, name, object);
}

void AppearanceContentBuilder::SetOpacity(Fixed fill, Fixed stroke, FolioAtom blendMode) {
    // Assigned, not appended: text already written is dropped, so this belongs before the first
    // PlaceForm. The name R0 matches the first record, which WriteExtGStates stores under that
    // name.
    contentText_ = "/R0 gs ";
    extGStates_.push_back({fill, stroke, blendMode});
    // A negative opacity means unset and leaves the state as it was; MakeExtGState likewise leaves
    // out the entry.
    if (fill >= 0) state_->fillOpacity = fill;
    if (stroke >= 0) state_->strokeOpacity = stroke;
    if (blendMode != kNoAtom) state_->blendMode = blendMode;
}

// The Do operator is written whether or not the key is registered; only the bounds depend on the
// lookup. Without a matching XObject, or if it is not a stream, the bounds stay unchanged.
void AppearanceContentBuilder::PlaceForm(FolioAtom key, bool updateBounds) {
    contentText_ += "/";
    contentText_ += AtomGetString(key);
    contentText_ += " Do\n";
    if (!updateBounds) return;
    const FolioAtom xobject = AtomFromString("XObject");
    auto entry = std::find_if(resources_.begin(), resources_.end(),
                              [&](const AppearanceResource& r) { return r.category == xobject && r.key == key; });
    if (entry == resources_.end()) return;
    const CosObj form = entry->object;
    FolioErrorFrame([&] {
        if (CosObjGetType(form) != kCosStream) return;
        CosObj dict = CosStreamDict(form);
        FixedRect box{};
        FixedMatrix matrix{};
        GetDictRect(dict, AtomFromString("BBox"), &box);
        GetDictMatrix(dict, AtomFromString("Matrix"), &matrix);
        FixedRect placed{};
        // The form's own Matrix applies before its box reaches the page: box [10 20 110 220] with
        // a matrix moving by -10, -20 is placed at [0 0 100 200].
        FixedMatrixTransformRect(&placed, &matrix, &box);
        AddPointToBounds(placed.left, placed.top);
        AddPointToBounds(placed.right, placed.bottom);
    });
}

// Takes the point through the current matrix and stretches the bounds to hold it. They start
// inside out, left at the maximum and right at the minimum, so the first point sets all four
// sides: (10, 220) and then (110, 20) give left 10, bottom 20, right 110, top 220.
void AppearanceContentBuilder::AddPointToBounds(Fixed x, Fixed y) {
    FixedPoint in{x, y}, p{};
    FixedMatrixTransformPoint(&p, &state_->ctm, &in);
    const FixedRect before = bounds_;
    bounds_.left = std::min(bounds_.left, p.x);
    bounds_.bottom = std::min(bounds_.bottom, p.y);
    bounds_.right = std::max(bounds_.right, p.x);
    bounds_.top = std::max(bounds_.top, p.y);
    if (before.left != bounds_.left || before.bottom != bounds_.bottom || before.right != bounds_.right ||
        before.top != bounds_.top)
        hasBounds_ = true;
}

void AppearanceContentBuilder::MakeContentStream(CosObj* out, CosDoc doc) {
    *out = CosNewNull();
    // Filled inside the frame and handed out only if no error came back, so the caller gets either
    // a finished stream or null.
    CosObj made = *out;
    FolioError error = FolioErrorFrame([&] {
        LSStm data = LSStmNewFromMemory(contentText_.data(), contentText_.size());
        try {
            made = CosNewStream(doc, true, data, 0, true, CosNewNull(), CosNewNull(), int64_t(contentText_.size()));
        } catch (...) {
            // The memory stream is closed on both paths; the rethrow lets the frame see the error.
            LSStmClose(data);
            throw;
        }
        LSStmClose(data);
    });
    // Cleared only now, because the stream above reads its data and length from this text.
    contentText_.clear();
    if (!error) *out = made;
}

CosObj MakeExtGState(CosDoc doc, Fixed fill, Fixed stroke, FolioAtom blendMode) {
    CosObj gs = CosNewDict(doc, false, 5);
    CosDictPut(gs, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("ExtGState")));
    CosDictPut(gs, AtomFromString("AIS"), CosNewBoolean(doc, false, false));
    // Each optional entry is left out when unset, so that it does not override the value in force
    // where the state is used. 0 is a real opacity, fully transparent, and is written.
    if (blendMode != kNoAtom) CosDictPut(gs, AtomFromString("BM"), CosNewName(doc, false, blendMode));
    if (fill >= 0) CosDictPut(gs, AtomFromString("ca"), CosNewFixed(doc, false, fill));
    if (stroke >= 0) CosDictPut(gs, AtomFromString("CA"), CosNewFixed(doc, false, stroke));
    return gs;
}

void AppearanceContentBuilder::WriteExtGStates(CosObj resources) const {
    if (extGStates_.empty()) return;
    CosObj states = GetOrCreateSubDict(resources, AtomFromString("ExtGState"), false);
    CosDoc doc = CosObjGetDoc(resources);
    for (size_t i = 0; i < extGStates_.size(); ++i) {
        const ExtGStateRecord& r = extGStates_[i];
        // Records are numbered in the order of the SetOpacity calls, starting at R0.
        std::string name = "R" + std::to_string(i);
        CosDictPut(states, AtomFromString(name.c_str()),
                   MakeExtGState(doc, r.fillOpacity, r.strokeOpacity, r.blendMode));
    }
}

void AppearanceContentBuilder::WriteResources(CosDoc doc, CosObj resources) const {
    CosObj procSet = CosNewArray(doc, false, 1);
    CosArrayPut(procSet, 0, CosNewName(doc, false, AtomFromString("PDF")));
    CosDictPut(resources, AtomFromString("ProcSet"), procSet);
    for (const AppearanceResource& r : resources_) {
        CosObj category = GetOrCreateSubDict(resources, r.category, false);
        CosObj object = r.object;
        // A dictionary can refer only to objects of its own document, so a foreign object is
        // copied into doc first.
        if (CosObjGetType(object) != kCosNull && CosObjGetDoc(object) != doc) object = CosObjCopy(object, doc, true);
        CosDictPut(category, r.name == kNoAtom ? r.key : r.name, object);
    }
    WriteExtGStates(resources);
}

// Needs the text and the bounds complete: the text is used up by the first step and the bounds
// become the BBox. If no stream could be made, *out stays null and nothing else is done.
void AppearanceContentBuilder::MakeFormFromContent(CosObj* out, CosDoc doc) {
    MakeContentStream(out, doc);
    if (CosObjGetType(*out) != kCosStream) return;
    const CosObj stream = *out;
    FolioErrorFrame([&] {
        CosObj dict = CosStreamDict(stream);
        CosDictPut(dict, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("XObject")));
        CosDictPut(dict, AtomFromString("Subtype"), CosNewName(doc, false, AtomFromString("Form")));
        CosDictPut(dict, AtomFromString("FormType"), CosNewInteger(doc, false, 1));
        FixedRect box{};
        GetContentBBox(&box);
        PutDictRect(doc, dict, AtomFromString("BBox"), &box);
        // Always written, so the box's lower left corner lands on the origin.
        const FixedMatrix toOrigin{
            FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, Fixed(-int64_t(box.left)), Fixed(-int64_t(box.bottom))};
        PutDictMatrix(doc, dict, AtomFromString("Matrix"), &toOrigin);
        CosObj resources = CosNewDict(doc, false, 1);
        CosDictPut(dict, AtomFromString("Resources"), resources);
        WriteResources(doc, resources);
    });
    // A frame of its own: an error while adding the group leaves the form usable without it.
    FolioErrorFrame([&] {
        CosObj group = CosNewDict(doc, false, 3);
        CosDictPut(group, AtomFromString("S"), CosNewName(doc, false, AtomFromString("Transparency")));
        CosDictPut(CosStreamDict(stream), AtomFromString("Group"), group);
    });
}

// Two forms are needed: the inner one groups the content, so the opacity set in the outer one acts
// on the finished picture and overlapping parts do not show through each other. Half opacity is
// 0x8000. An error on the way gives null unless the outer form was already made.
CosObj WrapFormWithOpacity(CosObj form, Fixed opacity, FolioAtom blendMode) {
    CosObj outer = CosNewNull();
    FolioErrorFrame([&] {
        CosDoc doc = CosObjGetDoc(form);
        AppearanceContentBuilder inner, wrapper;
        const FolioAtom formKey = AtomFromString("Form");
        inner.AddXObjectResource(formKey, kNoAtom, form);
        inner.PlaceForm(formKey, true);
        wrapper.SetOpacity(opacity, opacity, blendMode);
        CosObj innerForm = CosNewNull();
        inner.MakeFormFromContent(&innerForm, doc);
        const FolioAtom wrapKey = AtomFromString("MWFOForm");
        wrapper.AddXObjectResource(wrapKey, kNoAtom, innerForm);
        // The inner form already starts at the origin, so the outer box does too and its own
        // matrix comes out as the identity.
        wrapper.PlaceForm(wrapKey, true);
        wrapper.MakeFormFromContent(&outer, doc);
    });
    return outer;
}
