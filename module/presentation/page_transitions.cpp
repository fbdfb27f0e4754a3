// Page transitions (ISO 32000 12.4.4) from a slide's entry effect.
//
//   page << /Dur seconds                      only when the slide advances on time
//           /Trans << /Type /Trans /S style /D seconds
//                     [/M /I|/O] [/Dm /H|/V] [/Di degrees] >> >>
//
// PowerPoint's entry effects fall into ten PDF styles. PDF 1.4, which PDF/A-1
// rests on, has five of them; Fade, Fly, Push, Cover and Uncover came with
// PDF 1.5 (ISO 32000 Table 162), so PDF/A output folds them into the nearest
// older style.
#include "presentation/page_transitions.h"

#include <array>
#include <initializer_list>

#include "pdf/folio_tables.h"
#include "presentation/animation.h"
#include "presentation/slide.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int32_t kRandomEffect = 513;
constexpr int32_t kDissolveEffect = 1537;

// A row of the entry-effect table: the codes, the style and the entries it
// carries (null or -1: not set).
struct TransitionRow {
    std::initializer_list<int32_t> codes;
    const char* style;
    const char* dimension;
    const char* motion;
    int32_t direction;
};

const std::array<TransitionRow, 30>& TransitionTable() {
    static const std::array<TransitionRow, 30> table{{
        {{257, 1537}, "Dissolve", nullptr, nullptr, -1},
        {{1793, 3849}, "Fade", nullptr, nullptr, -1},
        {{769, 1025, 2305, 3847}, "Blinds", "H", nullptr, -1},
        {{770, 1026, 2306, 3848}, "Blinds", "V", nullptr, -1},
        {{3073, 3845, 3846, 3850, 3851, 3857, 3858, 3859, 3860, 3861}, "Box", nullptr, "O", -1},
        {{3074}, "Box", nullptr, "I", -1},
        {{3585}, "Split", "H", "O", -1},
        {{3586, 3856}, "Split", "H", "I", -1},
        {{3587}, "Split", "V", "O", -1},
        {{3588}, "Split", "V", "I", -1},
        {{2566, 2568, 2819}, "Wipe", nullptr, nullptr, 0},
        {{2561, 2562, 2818}, "Wipe", nullptr, nullptr, 90},
        {{2565, 2567, 2817}, "Wipe", nullptr, nullptr, 180},
        {{258, 2563, 2564, 2820}, "Wipe", nullptr, nullptr, 270},
        {{1283, 1286, 1288}, "Cover", nullptr, nullptr, 0},
        {{1282}, "Cover", nullptr, nullptr, 90},
        {{1281, 1285, 1287}, "Cover", nullptr, nullptr, 180},
        {{1284}, "Cover", nullptr, nullptr, 270},
        {{2051, 2054, 2056}, "Uncover", nullptr, nullptr, 0},
        {{2050}, "Uncover", nullptr, nullptr, 90},
        {{2049, 2053, 2055}, "Uncover", nullptr, nullptr, 180},
        {{2052}, "Uncover", nullptr, nullptr, 270},
        {{3329, 3333, 3335}, "Fly", nullptr, nullptr, 0},
        {{3332}, "Fly", nullptr, nullptr, 90},
        {{3331, 3334, 3336}, "Fly", nullptr, nullptr, 180},
        {{3330}, "Fly", nullptr, nullptr, 270},
        {{3854}, "Push", nullptr, nullptr, 0},
        {{3855}, "Push", nullptr, nullptr, 90},
        {{3853}, "Push", nullptr, nullptr, 180},
        {{3852}, "Push", nullptr, nullptr, 270},
    }};
    return table;
}

// Seconds of a transition at PowerPoint's speed: slow, medium, and anything
// else (fast, mixed, unreadable) as fast.
float DurationOfSpeed(int32_t speed) {
    if (speed == PowerPoint::ppTransitionSpeedSlow) return 3.0f;
    if (speed == PowerPoint::ppTransitionSpeedMedium) return 2.0f;
    return 1.0f;
}

void PutName(CosObj dict, const char* key, FolioAtom name, CosDoc doc) {
    CosDictPut(dict, AtomFromString(key), CosNewName(doc, false, name));
}

void WriteTransition(PDPage page, const TransitionSpec& entry, float seconds) {
    CosObj pageDict = PDPageGetCosObj(page);
    CosDoc doc = CosObjGetDoc(pageDict);
    CosObj trans = CosNewDict(doc, true, 6);
    PutName(trans, "Type", AtomFromString("Trans"), doc);
    PutName(trans, "S", entry.style, doc);
    CosDictPut(trans, AtomFromString("D"), CosNewFixed(doc, false, FloatToFixed(seconds)));
    CosDictPut(pageDict, AtomFromString("Trans"), trans);
    if (entry.flags & 2) PutName(trans, "M", entry.motion, doc);
    if (entry.flags & 1) PutName(trans, "Dm", entry.dimension, doc);
    if (entry.flags & 4) CosDictPut(trans, AtomFromString("Di"), CosNewInteger(doc, false, entry.direction));
}

}  // namespace

int MapEntryEffectToTransition(int32_t effectCode, TransitionSpec* out) {
    if (!out) return kScbxErrorBadInput;
    *out = TransitionSpec{};
    for (const TransitionRow& row : TransitionTable()) {
        bool listed = false;
        for (int32_t code : row.codes) listed = listed || code == effectCode;
        if (!listed) continue;
        out->style = AtomFromString(row.style);
        if (row.dimension) {
            out->dimension = AtomFromString(row.dimension);
            out->flags |= 1;
        }
        if (row.motion) {
            out->motion = AtomFromString(row.motion);
            out->flags |= 2;
        }
        if (row.direction >= 0) {
            out->direction = row.direction;
            out->flags |= 4;
        }
        return 0;
    }
    return kScbxErrorNoContent;
}

int RestrictTransitionStyle(TransitionSpec* entry) {
    if (!entry || entry->style == FOLIO_NULL_ATOM) return 0;
    for (const char* newer : {"Fly", "Push", "Cover", "Uncover"}) {
        if (entry->style == AtomFromString(newer)) entry->style = AtomFromString("Wipe");
    }
    if (entry->style == AtomFromString("Fade")) entry->style = AtomFromString("Dissolve");
    return 0;
}

int CSlide::WritePageTransition() {
    if (!slide) _com_issue_error(E_POINTER);
    if (!page) return kScbxErrorBadInput;
    PowerPoint::SlideShowTransitionPtr transition = slide->GetSlideShowTransition();
    if (!transition) _com_issue_error(E_POINTER);

    if (transition->GetAdvanceOnTime() != 0) {
        const float advance = transition->GetAdvanceTime();
        if (advance >= 0.0f) {
            FolioErrorFrame([&] {
                CosObj pageDict = PDPageGetCosObj(page);
                CosDictPut(pageDict, AtomFromString("Dur"),
                           CosNewFixed(CosObjGetDoc(pageDict), false, FloatToFixed(advance)));
            });
        }
    }

    const bool pdfA = settings && settings->strictStructure;
    int32_t effect = transition->GetEntryEffect();
    if (effect == kRandomEffect) {
        effect = PickRandomTransitionEffect();
        // The random pool holds the random code itself; drawn, it dissolves
        // rather than leaving the page without a transition.
        if (effect == kRandomEffect) effect = kDissolveEffect;
    }
    TransitionSpec entry;
    const bool mapped = FolioErrorFrame([&] {
                            if (MapEntryEffectToTransition(effect, &entry) == 0 && pdfA)
                                RestrictTransitionStyle(&entry);
                        }) == 0 &&
                        entry.style != FOLIO_NULL_ATOM;
    if (!mapped) return 0;

    PowerPoint::PpTransitionSpeed speed{};
    if (FAILED(transition->get_Speed(&speed))) speed = PowerPoint::ppTransitionSpeedFast;
    const float seconds = DurationOfSpeed(speed);
    FolioErrorFrame([&] { WriteTransition(page, entry, seconds); });
    return 0;
}
