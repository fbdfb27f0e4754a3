// Animations as optional content: one optional content group per animation
// step of a slide, and the page's chain of navigation nodes that switches
// the groups as the viewer steps through the page (ISO 32000 12.4.4.2
// sub-page navigation, 8.11 optional content, 12.6.4.12 SetOCGState).
//
//   Page  /PresSteps step0
//   step0 << /NA << /S /SetOCGState /State hide /PreserveRB false >>
//            /PA << /S /SetOCGState /State show /PreserveRB false >>
//            /Next step1 /Prev end >>
//   hide  [/OFF Anim1 Anim2 ...]      show [/ON Anim1 ...] (/OFF on the EMF route)
//   stepK << /Prev stepK-1 (not on step 1) /Next stepK+1 (or end) [/Dur seconds]
//            /NA << /S /SetOCGState /State [/ON AnimK]
//                   /Next << /S /Trans /Trans << /S /Fly /Di 90 ... >> >> >>
//            /PA << /S /SetOCGState /State [/OFF AnimK-1] >>  (step 1: /S /Named /N /PrevPage) >>
//   end   << /Prev stepN /NA << /S /Named /N /NextPage >>
//            /PA << /S /SetOCGState /State [/OFF AnimN] >> >>
//
//   page content:  /OC /MCn BDC ... animated content ... EMC   (MCn -> AnimK)
#include "presentation/animation.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/table_shape.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

AnimationInfo* NewAnimationInfo(int32_t effectCode) {
    auto* info = new AnimationInfo;
    info->effectCode = effectCode;
    return info;
}

// Each further holder of a record calls this once and pairs it with ReleaseAnimationInfo; null is
// accepted by both.
void AddRefAnimationInfo(AnimationInfo* info) {
    if (info) ++info->refCount;
}

// Gives back one reference. Only the last one releases the PowerPoint shape kept in the record and
// deletes it, so a caller must not touch the record after this call.
void ReleaseAnimationInfo(AnimationInfo* info) {
    if (!info) return;
    if (--info->refCount > 0) return;
    if (info->pptShape) info->pptShape->Release();
    delete info;
}

// Gives back the reference AddAnimationMark took for each mark. The structure elements kept in the
// same list are dropped with it and nothing is released for them.
void DeleteAnimationMarkList(AnimationMarkList* list) {
    if (!list) return;
    for (AnimationInfo* info : list->marks) ReleaseAnimationInfo(info);
    delete list;
}

namespace {

constexpr int32_t kDefaultEffectCode = 0x0101;
constexpr int32_t kRandomEffectCode = 0x0201;
constexpr long kTriggerAfterPrevious = 3;

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

// Without options the route counts as not EMF, which gives the plain scheme of ON going forward
// and OFF going back.
bool EmfRoute() { return gScribexOptions && gScribexOptions->conversionRoute == kRouteEmf; }

// Prefers the Cos document already stored and otherwise derives it from pdDoc. A null result means
// there is no document to write to, and BuildPresSteps refuses to run on it.
CosDoc CurrentCosDoc() {
    if (!gScribex) return nullptr;
    if (gScribex->cosDoc) return gScribex->cosDoc;
    return gScribex->pdDoc ? PDDocGetCosDoc(gScribex->pdDoc) : nullptr;
}

// A property read by name as a 32-bit integer; false leaves *out alone.
bool ReadLong(IDispatch* object, const char16_t* name, long* out) {
    if (!object) return false;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value))) return false;
    // Converting in place lets booleans and short integers through as well. VARIANT_TRUE arrives
    // as -1, not 1, so callers test for non-zero.
    if (FAILED(VariantChangeType(&value, &value, 0, VT_I4))) return false;
    *out = V_I4(&value);
    return true;
}

bool ReadFloat(IDispatch* object, const char16_t* name, float* out) {
    if (!object) return false;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value))) return false;
    if (FAILED(VariantChangeType(&value, &value, 0, VT_R4))) return false;
    *out = V_R4(&value);
    return true;
}

IDispatchPtr ReadObject(IDispatch* object, const char16_t* name) {
    if (!object) return nullptr;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value)) || V_VT(&value) != VT_DISPATCH) return nullptr;
    // The smart pointer takes its own reference, so the object outlives the variant that is
    // cleared on return.
    return IDispatchPtr(V_DISPATCH(&value));
}

// PowerPoint's animation effect (MsoAnimEffect) and direction
// (MsoAnimDirection) as the entry effect (PpEntryEffect) whose PDF
// transition looks most like it.
int32_t EntryEffectFor(long type, long direction, bool exit) {
    // The result is an intermediate code that TransitionFor turns into a PDF style. Type 22 with
    // direction 1 gives 0x0504, which ends as a Wipe at 270 degrees; type 2 with direction 3 gives
    // 0x0D04, a Fly at 90. A direction that a case does not know mostly falls back to
    // kDefaultEffectCode, which ends as Fade.
    switch (type) {
        case 1:
            return 0x0F04;
        case 2:
            switch (direction) {
                case 1:
                    return 0x0D02;
                case 2:
                    return 0x0D03;
                case 3:
                    return 0x0D04;
                case 4:
                    return 0x0D01;
                // Directions 6 to 9 keep codes of their own here, but TransitionFor folds them: 6
                // and 7 end at 270 degrees, 8 and 9 at 90.
                case 6:
                    return 0x0D05;
                case 7:
                    return 0x0D06;
                case 8:
                    return 0x0D08;
                case 9:
                    return 0x0D07;
                default:
                    return kDefaultEffectCode;
            }
        case 3:
            return direction == 17 ? 0x0302 : 0x0301;
        case 4:
            return direction == 19 ? 0x0C02 : direction == 20 ? 0x0C01 : kDefaultEffectCode;
        case 5:
            return direction == 16 ? 0x0401 : direction == 17 ? 0x0402 : kDefaultEffectCode;
        case 6:
        case 8:
            return direction == 20 ? 0x0C01 : 0x0C02;
        case 7:
        case 29:
        case 30:
        case 32:
        case 49:
        case 67:
            return 0x0D01;
        case 12:
            switch (direction) {
                case 1:
                    return 0x0D02;
                case 2:
                    return 0x0D03;
                case 3:
                    return 0x0D04;
                case 4:
                    return 0x0D01;
                default:
                    return kDefaultEffectCode;
            }
        case 14:
            // Directions 16 and 17 map the opposite way round from type 5: 16 gives 0x0402 here
            // (Blinds, H) and 0x0401 there (Blinds, V).
            return direction == 16 ? 0x0402 : direction == 17 ? 0x0401 : kDefaultEffectCode;
        case 16:
            if (direction == 23 || direction == 24) return 0x0402;
            if (direction == 25 || direction == 26) return 0x0401;
            return kDefaultEffectCode;
        case 20:
            return 0x0E02;
        case 21:
            return 0x0C01;
        case 22:
            switch (direction) {
                case 1:
                    return 0x0504;
                case 2:
                    return 0x0501;
                case 3:
                    return 0x0502;
                case 4:
                    return 0x0503;
                default:
                    return kDefaultEffectCode;
            }
        case 23:
            if (direction == 19 || direction == 29 || direction == 31) return 0x0C02;
            if (direction == 20 || direction == 32 || direction == 33) return 0x0C01;
            return 0x0301;
        case 26:
        case 42:
            return 0x0D02;
        case 28:
        case 39:
            return 0x0D04;
        case 34:
            // The one type whose result depends on the exit flag: an exit ends as a Fly at 270
            // degrees, an entrance as one at 90.
            return exit ? 0x0D02 : 0x0D04;
        case 37:
            return 0x0B01;
        case 44:
            return 0x0601;
        case 45:
            return 0x0C02;
        case 50:
            return 0x0E03;
        case 62:
        case 75:
            return 0x0701;
        case 86:
        case 92:
        case 114:
            return 0x0301;
        default:
            return kDefaultEffectCode;
    }
}

// The entries of a transition dictionary (ISO 32000 12.4.4.1, table 162).
struct TransitionStyle {
    const char* style;
    const char* dimension = nullptr;  // "Dm"
    const char* motion = nullptr;     // "M"
    int32_t direction = -1;           // "Di" in degrees; -1 none written
    bool directionNone = false;       // "Di" /None
    int32_t scale = -1;               // "SS"; -1 none written
};

// Many codes share one style because a PDF transition has fewer variants. The fields left at their
// defaults are the entries BuildStepTransition does not write, so {"Fly", nullptr, nullptr, 0}
// still writes /Di 0 while {"Fade"} writes no direction at all.
TransitionStyle TransitionFor(int32_t code) {
    switch (code) {
        case 0x0101:
        case 0x0701:
        case 0x0F01:
        case 0x0F02:
        case 0x0F03:
            return {"Fade"};
        case 0x0201:
        case 0x0601:
            return {"Dissolve"};
        case 0x0301:
        case 0x0402:
        case 0x0901:
            return {"Blinds", "H"};
        case 0x0302:
        case 0x0401:
        case 0x0902:
            return {"Blinds", "V"};
        case 0x0C01:
        case 0x0D14:
        case 0x0D16:
        case 0x0F05:
        case 0x0F06:
        case 0x0F11:
        case 0x0F12:
        case 0x0F13:
        case 0x0F14:
        case 0x0F15:
            return {"Box", nullptr, "O"};
        case 0x0C02:
        case 0x0D15:
            return {"Box", nullptr, "I"};
        case 0x0E01:
            return {"Split", "H", "O"};
        case 0x0E02:
        case 0x0F10:
            return {"Split", "H", "I"};
        case 0x0E03:
            return {"Split", "V", "O"};
        case 0x0E04:
            return {"Split", "V", "I"};
        case 0x0D01:
        case 0x0D09:
        case 0x0D0D:
            return {"Fly", nullptr, nullptr, 0};
        case 0x0D02:
        case 0x0D05:
        case 0x0D06:
        case 0x0D0C:
        case 0x0D0E:
            return {"Fly", nullptr, nullptr, 270};
        case 0x0D03:
        case 0x0D0B:
        case 0x0D0F:
            return {"Fly", nullptr, nullptr, 180};
        case 0x0D04:
        case 0x0D07:
        case 0x0D08:
        case 0x0D0A:
        case 0x0D10:
            return {"Fly", nullptr, nullptr, 90};
        case 0x0D11:
        case 0x0D12:
            // The direction stays -1 because /Di is written as the name None here; the last value
            // becomes /SS.
            return {"Fly", nullptr, nullptr, -1, true, 0};
        case 0x0D13:
            return {"Fly", nullptr, nullptr, -1, true, 2};
        case 0x0503:
        case 0x0506:
        case 0x0508:
        case 0x0803:
        case 0x0806:
        case 0x0808:
        case 0x0A06:
        case 0x0A08:
        case 0x0B03:
        case 0x0D18:
            return {"Wipe", nullptr, nullptr, 0};
        case 0x0502:
        case 0x0802:
        case 0x0A01:
        case 0x0A02:
        case 0x0B02:
        case 0x0D1B:
            return {"Wipe", nullptr, nullptr, 90};
        case 0x0102:
        case 0x0504:
        case 0x0804:
        case 0x0A03:
        case 0x0A04:
        case 0x0B04:
        case 0x0D19:
            return {"Wipe", nullptr, nullptr, 270};
        default:
            // Codes not listed above end here too, for example 0x0501 and 0x0B01 from
            // EntryEffectFor or 0x0507 from the random table.
            return {"Wipe", nullptr, nullptr, 180};
    }
}

CosObj Name(CosDoc cos, const char* name) { return CosNewName(cos, false, A(name)); }

// << /S /Named /N name >>, indirect (ISO 32000 12.6.4.11).
CosObj NamedAction(CosDoc cos, const char* name) {
    CosObj action = CosNewDict(cos, true, 2);
    CosDictPut(action, A("N"), Name(cos, name));
    CosDictPut(action, A("S"), Name(cos, "Named"));
    return action;
}

// << /S /SetOCGState /State [state group] >>, indirect (ISO 32000 12.6.4.12).
CosObj GroupStateAction(CosDoc cos, const char* state, PDOCG group) {
    // The state name has to come before the group, since in a SetOCGState array a name applies to
    // the groups that follow it. /PreserveRB is not written here, so its default of true applies,
    // unlike in ListStateAction.
    CosObj action = CosNewDict(cos, true, 2);
    CosObj list = CosNewArray(cos, false, 2);
    CosArrayPut(list, 0, Name(cos, state));
    CosArrayPut(list, 1, PDOCGGetCosObj(group));
    CosDictPut(action, A("S"), Name(cos, "SetOCGState"));
    CosDictPut(action, A("State"), list);
    return action;
}

// The state-list action of the step-0 node; the list itself grows as the
// steps are built.
CosObj ListStateAction(CosDoc cos, CosObj list) {
    CosObj action = CosNewDict(cos, true, 3);
    CosDictPut(action, A("PreserveRB"), CosNewBoolean(cos, false, false));
    CosDictPut(action, A("S"), Name(cos, "SetOCGState"));
    CosDictPut(action, A("State"), list);
    return action;
}

// Going forward shows a step's group; on the EMF route an exit hides it.
const char* ForwardState(const AnimationInfo* info, bool emf) { return emf && info->isExit ? "OFF" : "ON"; }
// Going back undoes what the step's forward action did.
const char* BackwardState(const AnimationInfo* info, bool emf) { return emf && info->isExit ? "ON" : "OFF"; }

// Inserting at the current length appends. A list that starts as [/OFF] has length 1, so the first
// group lands at index 1, behind the state name that governs it.
void AppendToList(CosObj list, CosObj value) { CosArrayInsert(list, CosArrayLength(list), value); }

// Creates the record's group "Anim<number>"; the library registers it in
// the document's /OCProperties.
void CreateGroup(AnimationInfo* info) {
    char name[200];
    std::snprintf(name, sizeof name, "%s%u", "Anim", unsigned(info->number));
    LSText text = LSTextFromCString(name);
    PDOCG group{};
    // The library reports errors by raising, which would skip the destruction of the text. The
    // inner frame catches the error, the text is freed, and the error is raised again for the
    // caller's frame; the record is marked as having a group only after success.
    const FolioError error = FolioErrorFrame([&] { group = PDOCGCreate(gScribex->pdDoc, text); });
    LSTextDestroy(text);
    if (error) RaiseFolioError(error);
    info->ocg = group;
    info->hasGroup = 1;
}

// Tries the index stored in the record first and searches only if that slot holds another record.
// Both ways leave out slot 0, the root of the chain, so a valid step is at 1 or above and -1 means
// the record is not in this list.
int PositionInList(const std::vector<AnimationInfo*>& list, const AnimationInfo* info) {
    if (info->index > 0 && size_t(info->index) < list.size() && list[size_t(info->index)] == info) return info->index;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i] == info) return int(i);
    return -1;
}

// The step-0 node with its state lists and the end node that closes the
// chain; step 0's /Prev names the end node from then on.
void BuildStepZero(CShapeContainer* container, AnimationInfo* zero, CosDoc cos, bool emf) {
    // A node that is already there is reused and not entered in the page again; only a new one is
    // put under /PresSteps.
    if (IsNull(zero->navNode)) {
        zero->navNode = CosNewDict(cos, true, 4);
        CosDictPut(PDPageGetCosObj(gScribex->currentPage), A("PresSteps"), zero->navNode);
    }
    CosObj& hide = container->animationOcgArrays[0];
    if (IsNull(hide)) {
        // Indirect, so that the action refers to the same array the container keeps a handle to:
        // groups that BuildStepActions appends later show up in the action without touching it
        // again.
        hide = CosNewArray(cos, true, 4);
        CosArrayPut(hide, 0, Name(cos, "OFF"));
    }
    CosDictPut(zero->navNode, A("NA"), ListStateAction(cos, hide));
    CosObj& show = container->animationOcgArrays[1];
    if (IsNull(show)) {
        show = CosNewArray(cos, true, 4);
        // On the EMF route this list also switches off: it collects the groups whose last effect
        // is an exit, which must be hidden when the page is entered from behind.
        CosArrayPut(show, 0, Name(cos, emf ? "OFF" : "ON"));
    }
    CosDictPut(zero->navNode, A("PA"), ListStateAction(cos, show));

    // With no step built yet the chain is just step 0 and the end node. Each step built later is
    // spliced in between, so the chain stays closed after every call of BuildPresSteps.
    CosObj end = CosNewDict(cos, true, 3);
    CosDictPut(end, A("NA"), NamedAction(cos, "NextPage"));
    CosDictPut(end, A("Prev"), zero->navNode);
    CosDictPut(zero->navNode, A("Next"), end);
    CosDictPut(zero->navNode, A("Prev"), end);
    // Step 0 never gets a group of its own. The flag only tells BuildPresSteps that the root and
    // the end node exist, so they are made once per container.
    zero->hasGroup = 1;
}

// The backward action of a node whose predecessor is previous.
CosObj BackwardAction(CosDoc cos, const AnimationInfo* previous, const AnimationInfo* zero, bool emf) {
    // Before step 1 there is nothing to undo, so going back leaves the page. For later steps the
    // action belongs to the predecessor: on the node of step 3 it undoes step 2.
    if (previous == zero) return NamedAction(cos, "PrevPage");
    return GroupStateAction(cos, BackwardState(previous, emf), previous->ocg);
}

// Writes both actions of a node and enters the step's group in the lists of step 0. The record
// needs its node and its group before this runs, and a predecessor other than step 0 needs its
// group too.
void BuildStepActions(CShape* shape, CShapeContainer* container, AnimationInfo* info, const AnimationInfo* previous,
                      const AnimationInfo* zero, CosDoc cos, bool emf) {
    CosDictPut(info->navNode, A("PA"), BackwardAction(cos, previous, zero, emf));

    CosObj forward = GroupStateAction(cos, ForwardState(info, emf), info->ocg);
    CosObj transition = CosNewDict(cos, true, 2);
    BuildStepTransition(shape, info, transition);
    // Chained behind the state change through /Next, so the transition follows the switching of
    // the group.
    CosDictPut(forward, A("Next"), transition);
    CosDictPut(info->navNode, A("NA"), forward);

    CosObj& hide = container->animationOcgArrays[0];
    CosObj& show = container->animationOcgArrays[1];
    if (IsNull(hide)) hide = CosNewArray(cos, false, 4);
    if (IsNull(show)) show = CosNewArray(cos, false, 4);
    const CosObj group = PDOCGGetCosObj(info->ocg);
    // Off the EMF route each group starts hidden and is shown when the page is entered from
    // behind. On the EMF route only the ends of a group's effect sequence count: it starts hidden
    // if its first effect is an entrance, and ends hidden if its last is an exit. An entrance
    // followed by an exit puts the group in both lists, once each; a lone exit only in the second.
    if (!emf) {
        AppendToList(hide, group);
        AppendToList(show, group);
    } else if (info->firstInGroup && !info->isExit) {
        AppendToList(hide, group);
    } else if (info->lastInGroup && info->isExit) {
        AppendToList(show, group);
    }
}

}  // namespace

// Reads the shape's animation into m_animation. Returns 1 when there is nothing to read here
// (already read, or child of a group), a negative code on failure and 0 otherwise, which includes
// a shape without animation; the flag, not the result, tells whether a record was made.
int CShape::ReadAnimation(uint32_t* flags, CShape*) {
    if (m_animation) return 1;
    // Cleared first and set again only once a record exists. A shape whose record was read before
    // has already returned, so its flag is not lost.
    if (flags) *flags &= ~kShapeAnimation;
    // A group's children share the group's record (CShape::AdoptChild).
    if (m_parent && m_parent->m_classCode == kClassGroup) return 1;
    if (!m_pptShape) return -17;
    PowerPoint::AnimationSettingsPtr settings;
    if (FAILED(m_pptShape->get_AnimationSettings(&settings)) || !settings) return kScbxErrorGeneric;

    int32_t code = kDefaultEffectCode;
    bool found = false;
    PowerPoint::Effect* effect = nullptr;
    if (gScribex && gScribex->pptMajorVersion > 9 && m_container) {
        int32_t start = 0;
        effect = m_container->FindNextMainSequenceEffect(m_pptShape, &start);
        if (effect && ReadEffectType(effect, &code) == 0) found = true;
    }
    if (!found) {
        // Before PowerPoint 10, or for an effect outside the main sequence,
        // the shape's own animation settings decide.
        long animate = 0;
        PowerPoint::PpEntryEffect entry{};
        if (ReadLong(settings, u"Animate", &animate) && animate && SUCCEEDED(settings->get_EntryEffect(&entry))) {
            code = int32_t(entry);
            found = true;
        }
    }
    int result = 0;
    // The effect is released only afterwards, because its trigger timing is still read in this
    // call.
    if (found) result = ReadAnimationInfo(this, code, settings, effect, &m_animation);
    if (effect) effect->Release();
    if (m_animation && flags) *flags |= kShapeAnimation;
    return result < 0 ? result : 0;
}

int CShape::AddAnimationOCG() {
    // Without a record nothing is wrapped; the output pass then puts the
    // content on the page itself, so a failure code keeps it from being lost.
    if (!m_animation) return kScbxErrorNoContent;
    if (!gScribex || !gScribex->newContent) return kScbxErrorBadInput;
    PDEContent inner = nullptr;
    const int rc = CreateAnimationOCG(this, m_animation, gScribex->newContent, &inner);
    if (rc < 0 || !inner) return rc < 0 ? rc : -11;
    // Appending behind the last element keeps the elements in their order within the marked
    // content, and so keeps what paints over what.
    const FolioError error = FolioErrorFrame([&] {
        for (PDEElement element : m_contentElements)
            if (element) PDEContentAddElem(inner, FOLIO_AFTER_LAST, element);
    });
    return error ? -11 : 0;
}

// Adds an effect to the shape's list and keeps the first and last flags of its group right. Three
// effects on paragraph 2 end with first/last flags 1/0, 0/0 and 0/1. BuildStepActions reads these
// flags on the EMF route, so marks must be added in the order the effects play and before their
// steps are built.
int CShape::AddAnimationMark(AnimationInfo* info) {
    if (!m_animationMarks || !info) return 0;
    info->firstInGroup = 1;
    info->lastInGroup = 1;
    // A group is one paragraph of the shape, or the whole shape (paragraph 0).
    std::vector<AnimationInfo*>& marks = m_animationMarks->marks;
    // Searching from the back finds the nearest earlier effect of the group, the only one that can
    // still carry the last flag, so the search stops there.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        if ((*it)->paragraph != info->paragraph) continue;
        info->firstInGroup = 0;
        (*it)->lastInGroup = 0;
        break;
    }
    // The list holds a reference of its own, given back by DeleteAnimationMarkList.
    AddRefAnimationInfo(info);
    marks.push_back(info);
    return 0;
}

// The default code is stored before anything is read, so a caller that ignores the result still
// has a usable one. Exit and direction are optional: if they cannot be read they stay 0, meaning
// an entrance without direction.
int ReadEffectType(PowerPoint::Effect* effect, int32_t* code) {
    if (!code) return kScbxErrorBadInput;
    *code = kDefaultEffectCode;
    long type = 0;
    if (!effect || !ReadLong(effect, u"EffectType", &type)) return kScbxErrorNoContent;
    long exit = 0, direction = 0;
    ReadLong(effect, u"Exit", &exit);
    if (IDispatchPtr parameters = ReadObject(effect, u"EffectParameters"))
        ReadLong(parameters, u"Direction", &direction);
    *code = EntryEffectFor(type, direction, exit != 0);
    return 0;
}

// Returns the trigger type, or -1 if it cannot be read. The delay is filled in only for an effect
// that starts after the previous one, and otherwise keeps the caller's value.
int ReadEffectTrigger(PowerPoint::Effect* effect, float* delay) {
    IDispatchPtr timing = ReadObject(effect, u"Timing");
    long type = 0;
    if (!timing || !ReadLong(timing, u"TriggerType", &type)) return -1;
    if (type == kTriggerAfterPrevious && delay) ReadFloat(timing, u"TriggerDelayTime", delay);
    return int(type);
}

// Makes a record, appends it to the container's list and hands it out. The output is set to null
// before the arguments are checked, so it is null after a failure.
int ReadAnimationInfo(CShape* shape, int32_t effectCode, PowerPoint::AnimationSettings* settings,
                      PowerPoint::Effect* effect, AnimationInfo** out) {
    if (out) *out = nullptr;
    if (!shape || !shape->m_container || !out) return kScbxErrorBadInput;
    std::vector<AnimationInfo*>& list = shape->m_container->animations;
    AnimationInfo* info = NewAnimationInfo(effectCode);
    if (list.empty()) {
        // Step 0 carries no effect: it is the root of the page's chain.
        AnimationInfo* zero = NewAnimationInfo(kDefaultEffectCode);
        zero->index = 0;
        list.push_back(zero);
    }
    // Step 0 is in the list by now, so the first animation gets index 1. The number is separate:
    // it comes from a counter shared through gScribex and names the group, so the third group can
    // be Anim3 while its step has index 1 on its own page.
    info->index = int32_t(list.size());
    info->number = gScribex ? ++gScribex->animationCounter : int32_t(list.size());
    if (settings) {
        PowerPoint::PpAdvanceMode mode = PowerPoint::ppAdvanceOnClick;
        if (SUCCEEDED(settings->get_AdvanceMode(&mode))) info->advanceMode = int32_t(mode);
        float time = 0;
        if (info->advanceMode == PowerPoint::ppAdvanceOnTime && SUCCEEDED(settings->get_AdvanceTime(&time)))
            info->delay = time;
    }
    // The trigger is consulted only if the settings do not already ask for timed advance. An
    // effect that follows the previous one after 1.5 seconds becomes a timed step with delay 1.5,
    // which BuildPresSteps writes as /Dur.
    if (effect && info->advanceMode != PowerPoint::ppAdvanceOnTime) {
        float delay = 0;
        if (ReadEffectTrigger(effect, &delay) == kTriggerAfterPrevious) {
            info->advanceMode = PowerPoint::ppAdvanceOnTime;
            info->delay = delay;
        }
    }
    // The record has two holders from here on, the container's list and the caller, and each gives
    // back its own reference.
    AddRefAnimationInfo(info);
    list.push_back(info);
    *out = info;
    return 0;
}

// Puts an empty marked container for the record's group into the content and returns its inner
// content for the caller to fill. A record that already has a group gets another container for the
// same group, not a new group.
int CreateAnimationOCG(CShape* shape, AnimationInfo* info, PDEContent content, PDEContent* out) {
    if (out) *out = nullptr;
    if (!info || !content || !out || !gScribex || !gScribex->pdDoc) return kScbxErrorBadInput;
    PDEContent inner = nullptr;
    const FolioError error = FolioErrorFrame([&] {
        if (!info->hasGroup) CreateGroup(info);
        CosObj group = PDOCGGetCosObj(info->ocg);
        PDEContainer marked = PDEContainerCreate(A("OC"), &group, false);
        PDEContent empty = PDEContentCreate();
        PDEContainerSetContent(marked, empty);
        // The creation reference is dropped once the container has taken the content. The inner
        // content is then fetched from the container again, and is not released by this function
        // or by AddAnimationOCG.
        PDERelease(empty);
        PDEContentAddElem(content, FOLIO_AFTER_LAST, marked);
        inner = PDEContainerGetContent(marked);
        PDERelease(marked);
    });
    if (error) return kScbxErrorGeneric;
    // The container is already in place, so the call succeeds even if no navigation node could be
    // built.
    BuildPresSteps(shape, info);
    *out = inner;
    return 0;
}

// Only shapes that already have an entry in the container's map are recorded. The lookup compares
// the raw interface pointer, so the entry must have been made from the same pointer value. The
// first shape to register claims the entry and later ones leave it alone.
void RegisterAnimatedElement(CShape* shape, PDSElement element) {
    if (!shape || !shape->m_container || !shape->m_pptShape) return;
    auto& map = shape->m_container->animatedShapes;
    auto entry = map.find(static_cast<IUnknown*>(shape->m_pptShape.GetInterfacePtr()));
    if (entry == map.end()) return;
    if (!entry->second) entry->second = shape;
    if (!shape->m_animationMarks) shape->m_animationMarks = new AnimationMarkList;
    shape->m_animationMarks->elements.push_back(element);
}

// Gives an effect its group by marking structure content, then builds its step. The elements must
// have been registered beforehand, since they are attached only when the group is created. If the
// first effect on paragraph 2 made Anim7, a second one there takes over number 7 and the same
// group, and nothing is attached twice.
int AddSlideAnimationOCGs(CShape* shape, AnimationInfo* info) {
    if (!shape || !info || !gScribex || !gScribex->pdDoc) return kScbxErrorBadInput;
    if (!shape->m_animationMarks) return kScbxErrorNoContent;
    AnimationMarkList& marks = *shape->m_animationMarks;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        if (!info->hasGroup) {
            // Effects on the same paragraph (or on the whole shape) switch
            // one group: the one the first of them made.
            for (AnimationInfo* mark : marks.marks) {
                if (mark->paragraph != info->paragraph) continue;
                if (mark != info && mark->hasGroup) {
                    info->number = mark->number;
                    info->ocg = mark->ocg;
                    info->hasGroup = mark->hasGroup;
                }
                break;
            }
        }
        if (!info->hasGroup) {
            CreateGroup(info);
            for (PDSElement element : marks.elements) {
                // A failed attachment is remembered but does not stop the loop, so the other
                // elements still join the group and the step is still built.
                if (AttachStructContentToOC(element, info->ocg, info->paragraph) < 0) result = -11;
                // A table's fills and grid come and go with its text.
                if (shape->m_classCode == kClassTable &&
                    AttachTableArtifactsToOC(static_cast<CTableShape*>(shape), element, info->ocg) < 0)
                    result = -11;
            }
        }
    });
    if (error) return kScbxErrorGeneric;
    const int built = BuildPresSteps(shape, info);
    // An error from building the chain goes before an attachment error; the positive result for a
    // step that already exists is not passed on.
    return built < 0 ? built : result;
}

// Inserts the step's node into the page's chain, making the chain on first use. Returns 0 for a
// new node, 1 if the step was built before and a negative code on failure. The record must have
// its group already, because the actions refer to it.
int BuildPresSteps(CShape* shape, AnimationInfo* info) {
    if (!shape || !(shape->m_actionFlags & kShapeAnimation)) return kScbxErrorNoContent;
    if (!info || !info->hasGroup || !shape->m_container || !gScribex || !gScribex->currentPage)
        return kScbxErrorBadInput;
    CosDoc cos = CurrentCosDoc();
    if (!cos) return kScbxErrorBadInput;
    CShapeContainer* container = shape->m_container;
    std::vector<AnimationInfo*>& list = container->animations;
    const int position = PositionInList(list, info);
    if (position < 1) return kScbxErrorBadInput;
    bool exists = false;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        // The node marks a step as built. Leaving here keeps a second call from linking the step
        // twice or adding its group to the lists again; the return leaves only the lambda, so the
        // flag carries the outcome out.
        if (!IsNull(info->navNode)) {
            exists = true;
            return;
        }
        const bool emf = EmfRoute();
        AnimationInfo* zero = list.front();
        if (!zero->hasGroup) BuildStepZero(container, zero, cos, emf);

        // Steps are built as their shapes are written, not always in step
        // order: the node goes between the nearest built steps around it.
        AnimationInfo* previous = zero;
        // If steps 1 and 3 are built and step 2 is written now, this finds 1 and the loop below
        // finds 3, giving 1, 2, 3. Without a built step before it, step 0 remains the predecessor.
        for (int i = position - 1; i > 0; --i)
            if (!IsNull(list[size_t(i)]->navNode)) {
                previous = list[size_t(i)];
                break;
            }
        AnimationInfo* next = nullptr;
        for (size_t i = size_t(position) + 1; i < list.size(); ++i)
            if (!IsNull(list[i]->navNode)) {
                next = list[i];
                break;
            }
        // The end node has no field of its own; it is found through the /Prev of step 0, which
        // BuildStepZero set.
        const CosObj end = CosDictGet(zero->navNode, A("Prev"));

        info->navNode = CosNewDict(cos, true, 6);
        if (previous != zero) CosDictPut(info->navNode, A("Prev"), previous->navNode);
        // Only timed steps get a duration; without it the viewer waits for the user to step on.
        if (info->advanceMode == PowerPoint::ppAdvanceOnTime)
            CosDictPut(info->navNode, A("Dur"), CosNewFloat(cos, false, info->delay));
        CosDictPut(previous->navNode, A("Next"), info->navNode);
        if (next) {
            CosDictPut(info->navNode, A("Next"), next->navNode);
            CosDictPut(next->navNode, A("Prev"), info->navNode);
            // The successor has a new predecessor, so its backward action must be replaced. In the
            // example, step 3 undid step 1 until now and has to undo step 2.
            CosDictPut(next->navNode, A("PA"), BackwardAction(cos, info, zero, emf));
        } else if (!IsNull(end)) {
            CosDictPut(info->navNode, A("Next"), end);
            CosDictPut(end, A("Prev"), info->navNode);
            // This step is now the last one, so going back from the end node must undo it and not
            // the step that was last before.
            CosDictPut(end, A("PA"), GroupStateAction(cos, BackwardState(info, emf), info->ocg));
        }
        BuildStepActions(shape, container, info, previous, zero, cos, emf);
    });
    if (error) return kScbxErrorGeneric;
    return exists ? 1 : result;
}

// Turns the given dictionary into a transition action for the record's effect. Library errors are
// caught here and returned as -11, so they do not reach the frame of the caller.
int BuildStepTransition(CShape*, AnimationInfo* info, CosObj action) {
    if (!info) return kScbxErrorBadInput;
    CosDoc cos = CosObjGetDoc(action);
    const FolioError error = FolioErrorFrame([&] {
        CosObj transition = CosNewDict(cos, true, 4);
        CosDictPut(action, A("S"), Name(cos, "Trans"));
        CosDictPut(action, A("Trans"), transition);
        int32_t code = info->effectCode;
        // The pick is not stored in the record, which keeps the random code. The table contains
        // that code itself, and it is not drawn again: TransitionFor makes it Dissolve.
        if (code == kRandomEffectCode) code = PickRandomTransitionEffect();
        const TransitionStyle style = TransitionFor(code);
        CosDictPut(transition, A("S"), Name(cos, style.style));
        if (style.dimension) CosDictPut(transition, A("Dm"), Name(cos, style.dimension));
        if (style.motion) CosDictPut(transition, A("M"), Name(cos, style.motion));
        if (style.directionNone)
            CosDictPut(transition, A("Di"), Name(cos, "None"));
        else if (style.direction >= 0)
            CosDictPut(transition, A("Di"), CosNewInteger(cos, false, style.direction));
        if (style.scale >= 0) CosDictPut(transition, A("SS"), CosNewInteger(cos, false, style.scale));
    });
    return error ? -11 : 0;
}

int32_t PickRandomTransitionEffect() {
    static constexpr int32_t kEffects[43] = {
        0x0302, 0x0C02, 0x0C01, 0x0401, 0x0402, 0x0504, 0x0501, 0x0507, 0x0505, 0x0503, 0x0508,
        0x0506, 0x0502, 0x0804, 0x0801, 0x0807, 0x0805, 0x0803, 0x0808, 0x0806, 0x0802, 0x0701,
        0x0601, 0x0201, 0x0901, 0x0902, 0x0E02, 0x0E01, 0x0E04, 0x0E03, 0x0A03, 0x0A04, 0x0A07,
        0x0A05, 0x0A08, 0x0A06, 0x0A01, 0x0A02, 0x0B04, 0x0B01, 0x0B03, 0x0B02, 0x0301,
    };
    // The module's own generator, seeded once: the host's rand and srand
    // stay the host's, and two picks in one second still differ.
    static std::minstd_rand generator(
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // The bounds are inclusive and match the 43 entries of the table, so both must change
    // together.
    std::uniform_int_distribution<int> index(0, 42);
    return kEffects[index(generator)];
}
