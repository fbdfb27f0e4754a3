// Shape containers: the base of slides, masters and custom layouts. A
// container walks its PowerPoint shapes through the factory, keeps the
// effect records and animation list of its shapes, and puts the printed
// elements of its shapes out into the page content being built.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <comdef.h>

#include "folio/folio.h"
#include "pdf/slide_page_map.h"
#include "powerpoint/om/msppt.h"
#include "presentation/com_identity.h"

class CScribex;
class CShape;
struct AnimationInfo;
struct ConversionOptions;

inline constexpr int32_t kContainerSlide = 0;
inline constexpr int32_t kContainerMaster = 1;

// A shape with visual effects and its effect bounds, in points.
struct EffectRecord {
    int32_t shapeId = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
};

class CShapeContainer {
public:
    CShapeContainer();
    virtual ~CShapeContainer();
    CShapeContainer(const CShapeContainer&) = delete;
    CShapeContainer& operator=(const CShapeContainer&) = delete;

    // ---- Virtual operations, in their order ----
    // The container's PowerPoint object (slide, master or layout), with a reference.
    virtual void GetPptObject(IDispatch** out) = 0;
    virtual int EmitElement(PDEElement element);
    virtual int CopySourceElements(int first, int last);
    virtual int IsBackgroundWhite(int requireSolid, int includeMaster);
    virtual int CollectEffectShapes();
    virtual int AddShape(PowerPoint::Shape* shape, bool* made) = 0;

    int SetDocument(CScribex* owner, ConversionOptions* settings);
    int GetShapes(PowerPoint::Shapes** out, bool refresh);
    int AddShapes(PowerPoint::Shapes* shapes);
    int FinishPendingMarker();
    PowerPoint::Effect* FindNextMainSequenceEffect(PowerPoint::Shape* shape, int32_t* index);
    int HasEffectRecord(int32_t shapeId);
    void ClearAnimationList();
    int NeedsEffectRecord(PowerPoint::Shape* shape, int32_t shapeType, SlideRect* bounds);
    int HasVisualEffects(PowerPoint::Shape* shape, int hasText, int textEffects);
    int PassOverSkippedShape(PowerPoint::Shape* shape);

    CScribex* owner = nullptr;
    ConversionOptions* settings = nullptr;
    int32_t kind = kContainerSlide;
    PowerPoint::ShapesPtr shapesCache;
    int32_t level = 0;
    std::vector<EffectRecord*> effectRecords;  // owned
    std::vector<AnimationInfo*> animations;    // one reference each; step-0 record first
    CosObj animationOcgArrays[2]{};            // hide list, show list
    IDispatchPtr mainSequence;
    int32_t effectCount = 0;
    // Keys hold a reference; values are not owned.
    std::map<IUnknown*, CShape*, ComIdentityLess> animatedShapes;
};

// The containers whose effect records a shape's effect test sees, by level
// (0 the slide, 1 its master or layout, 2 a layout's design master): each
// registers itself when it collects its records; the slide clears all three
// before its chain collects, and a container leaves its slot when destroyed.
extern CShapeContainer* gEffectContainers[3];
