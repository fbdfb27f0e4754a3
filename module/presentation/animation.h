// Animation records: one AnimationInfo per animation step of a slide, shared
// by reference count between the container's animation list, the shapes
// that hold it and their animation mark lists; the last release drops its
// PowerPoint shape and frees it.
#pragma once

#include <cstdint>
#include <vector>

#include <comdef.h>

#include "folio/folio_types.h"
#include "powerpoint/om/msppt.h"

class CShape;

struct AnimationInfo {
    int32_t effectCode = 0x0101;  // AnimationSettings.EntryEffect numbering; 0x0101 cut
    int32_t advanceMode = 1;      // 1 on click, 2 after a time
    float delay = 0;
    int32_t index = -1;
    CosObj navNode{};
    int32_t hasGroup = 0;
    PDOCG ocg{};
    int32_t number = 0;
    int32_t isExit = 0;
    int32_t firstInGroup = 0;
    int32_t lastInGroup = 0;
    PowerPoint::Shape* pptShape = nullptr;  // one reference
    PowerPoint::Effect* effect = nullptr;   // not owned
    int32_t paragraph = 0;
    int32_t refCount = 1;
};

struct AnimationMarkList {
    std::vector<PDSElement> elements;
    std::vector<AnimationInfo*> marks;  // one reference each
};

// A new record with the given effect code and one reference.
AnimationInfo* NewAnimationInfo(int32_t effectCode);
void AddRefAnimationInfo(AnimationInfo* info);
// Drops one reference; the last one releases pptShape and frees the record.
void ReleaseAnimationInfo(AnimationInfo* info);
// Drops the references of the marks and frees the list.
void DeleteAnimationMarkList(AnimationMarkList* list);

// The entry points of animations as optional content, one group per step.
int ReadEffectType(PowerPoint::Effect* effect, int32_t* code);
int ReadEffectTrigger(PowerPoint::Effect* effect, float* delay);
int ReadAnimationInfo(CShape* shape, int32_t effectCode, PowerPoint::AnimationSettings* settings,
                      PowerPoint::Effect* effect, AnimationInfo** out);
int CreateAnimationOCG(CShape* shape, AnimationInfo* info, PDEContent content, PDEContent* out);
void RegisterAnimatedElement(CShape* shape, PDSElement element);
int AddSlideAnimationOCGs(CShape* shape, AnimationInfo* info);
int BuildPresSteps(CShape* shape, AnimationInfo* info);
int BuildStepTransition(CShape* shape, AnimationInfo* info, CosObj action);
// One of the entry-effect codes that have a PDF transition, at random.
int32_t PickRandomTransitionEffect();
