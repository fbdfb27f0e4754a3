// Animation records and, until animations are converted, their entry points:
// no shape reads an animation, so none writes optional content.
#include "presentation/animation.h"

#include <chrono>
#include <random>

#include "presentation/shape.h"

AnimationInfo* NewAnimationInfo(int32_t effectCode) {
    auto* info = new AnimationInfo;
    info->effectCode = effectCode;
    return info;
}

void AddRefAnimationInfo(AnimationInfo* info) {
    if (info) ++info->refCount;
}

void ReleaseAnimationInfo(AnimationInfo* info) {
    if (!info) return;
    if (--info->refCount > 0) return;
    if (info->pptShape) info->pptShape->Release();
    delete info;
}

void DeleteAnimationMarkList(AnimationMarkList* list) {
    if (!list) return;
    for (AnimationInfo* info : list->marks) ReleaseAnimationInfo(info);
    delete list;
}

int CShape::ReadAnimation(uint32_t* flags, CShape*) {
    if (flags) *flags &= ~kShapeAnimation;  // not built yet
    return 0;
}

int CShape::AddAnimationOCG() {
    return 0;  // not built yet
}

int CShape::AddAnimationMark(AnimationInfo*) {
    return -11;  // not built yet
}

int ReadEffectType(PowerPoint::Effect*, int32_t* code) {
    if (code) *code = 0x0101;  // not built yet
    return -13;
}

int ReadEffectTrigger(PowerPoint::Effect*, float*) {
    return -1;  // not built yet
}

int ReadAnimationInfo(CShape*, int32_t, PowerPoint::AnimationSettings*, PowerPoint::Effect*, AnimationInfo** out) {
    if (out) *out = nullptr;  // not built yet
    return -11;
}

int CreateAnimationOCG(CShape*, AnimationInfo*, PDEContent, PDEContent* out) {
    if (out) *out = nullptr;  // not built yet
    return -11;
}

void RegisterAnimatedElement(CShape*, PDSElement) {
    // not built yet
}

int AddSlideAnimationOCGs(CShape*, AnimationInfo*) {
    return -11;  // not built yet
}

int BuildPresSteps(CShape*, AnimationInfo*) {
    return -13;  // not built yet
}

int BuildStepTransition(CShape*, AnimationInfo*, CosObj) {
    return -11;  // not built yet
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
    std::uniform_int_distribution<int> index(0, 42);
    return kEffects[index(generator)];
}
