// Animations as optional content: effects read from decks' timelines, the
// records of a slide's steps, the groups and the page's chain of navigation
// nodes built with the real PDF library, and the transitions of the steps.
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "custom_deck.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "presentation/animation.h"
#include "presentation/shape.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

using namespace presentation_test;

namespace {

// One effect of a main sequence, started by its own click (or with or
// after the previous one), on the shape spid.
struct EffectXml {
    int spid;
    int presetId;
    const char* presetClass;
    int subtype;
    const char* nodeType = "clickEffect";
    int delayMs = 0;
};

std::string timing_xml(const std::vector<EffectXml>& effects) {
    std::string pars;
    int id = 3;
    auto next = [&] { return std::to_string(id++); };
    for (const EffectXml& e : effects) {
        const std::string outer = next(), middle = next(), effect = next(), behaviour = next();
        pars += "<p:par><p:cTn id=\"" + outer +
                "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst><p:childTnLst>"
                "<p:par><p:cTn id=\"" +
                middle +
                "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>"
                "<p:par><p:cTn id=\"" +
                effect + "\" presetID=\"" + std::to_string(e.presetId) + "\" presetClass=\"" + e.presetClass +
                "\" presetSubtype=\"" + std::to_string(e.subtype) + "\" fill=\"hold\" nodeType=\"" + e.nodeType +
                "\"><p:stCondLst><p:cond delay=\"" + std::to_string(e.delayMs) +
                "\"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr><p:cTn id=\"" + behaviour +
                "\" dur=\"1\"/><p:tgtEl><p:spTgt spid=\"" + std::to_string(e.spid) +
                "\"/></p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par>"
                "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
    }
    return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
           "<p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" "
           "nodeType=\"mainSeq\"><p:childTnLst>" +
           pars +
           "</p:childTnLst></p:cTn><p:prevCondLst/><p:nextCondLst/></p:seq></p:childTnLst></p:cTn></p:par>"
           "</p:tnLst></p:timing>";
}

// Slide 1 replaced by rectangles with ids 2, 3, ... and the given timeline.
std::string animated_slide(int shapes, const std::vector<EffectXml>& effects) {
    std::string tree;
    for (int i = 0; i < shapes; ++i)
        tree += auto_shape(2 + i, "Box " + std::to_string(i), 50 + 100 * i, 50, 80, 80,
                           "<a:solidFill><a:srgbClr val=\"336699\"/></a:solidFill>");
    std::string xml = slide_xml(tree);
    xml.insert(xml.rfind("</p:sld>"), timing_xml(effects));
    return xml;
}

class AnimationTest : public LoadedPresentationTest {
protected:
    void TearDown() override {
        shapes_.clear();
        slides_.clear();
        if (doc_) {
            EXPECT_EQ(FolioErrorFrame([&] { PDDocClose(doc_); }), 0);
        }
        if (scribex_) scribex_->pdDoc = nullptr;
        LoadedPresentationTest::TearDown();
    }
    CScribex& S() { return *scribex_; }

    // A conversion of the deck with one empty page to write on.
    void StartWithPage(PowerPoint::_PresentationPtr deck, int route = 0) {
        CScribex& s = deck ? start_conversion(deck) : start_conversion("basic");
        s.options.conversionRoute = route;
        s.conversionRouteCopy = route;
        s.options.convertAnimations = 1;
        ASSERT_EQ(FolioErrorFrame([&] {
                      doc_ = PDDocCreate();
                      s.pdDoc = doc_;
                      s.cosDoc = PDDocGetCosDoc(doc_);
                      FixedRect box{0, FloatToFixed(540), FloatToFixed(960), 0};
                      s.currentPage = PDDocCreatePage(doc_, -1, &box);
                      content_ = PDEContentCreate();
                      s.newContent = content_;
                  }),
                  0);
    }
    CSlide& Slide() {
        slides_.push_back(std::make_unique<CSlide>());
        CSlide& sl = *slides_.back();
        sl.SetDocument(&S(), &S().options);
        sl.slide = slide(1);
        return sl;
    }
    // A shape of the slide that asks for its animation.
    CShape& Shape(CSlide& sl) {
        shapes_.push_back(std::make_unique<CShape>());
        CShape& sh = *shapes_.back();
        sh.m_container = &sl;
        sh.m_actionFlags = kShapeAnimation;
        return sh;
    }
    // A step of the slide for the shape, held by the shape.
    AnimationInfo* Step(CShape& sh, int32_t code, float delay = 0) {
        AnimationInfo* info = nullptr;
        EXPECT_EQ(ReadAnimationInfo(&sh, code, nullptr, nullptr, &info), 0);
        if (delay > 0) {
            info->advanceMode = 2;
            info->delay = delay;
        }
        if (!sh.m_animation)
            sh.m_animation = info;
        else
            ReleaseAnimationInfo(info);  // the slide's list keeps it
        return info;
    }
    void Wrap(CShape& sh, AnimationInfo* info) {
        PDEContent inner = nullptr;
        EXPECT_EQ(CreateAnimationOCG(&sh, info, content_, &inner), 0);
        EXPECT_NE(inner, nullptr);
    }

    CosObj Get(CosObj dict, const char* key) {
        CosObj value{};
        EXPECT_EQ(FolioErrorFrame([&] { value = CosDictGet(dict, A(key)); }), 0);
        return value;
    }
    bool Null(CosObj obj) { return CosObjGetType(obj) == kCosNull; }
    std::string NameOf(CosObj obj) {
        if (CosObjGetType(obj) != kCosName) return "";
        return AtomGetString(CosNameValue(obj));
    }
    // The group names and states of a SetOCGState action, "ON Anim1".
    std::string States(CosObj action) {
        if (NameOf(Get(action, "S")) == "Named") return NameOf(Get(action, "N"));
        std::string out;
        CosObj list = Get(action, "State");
        for (int32_t i = 0; i < CosArrayLength(list); ++i) {
            CosObj item = CosArrayGet(list, i);
            if (!out.empty()) out += ' ';
            if (CosObjGetType(item) == kCosName) {
                out += NameOf(item);
            } else {
                int64_t length = 0;
                const char* text = CosStringValue(Get(item, "Name"), &length);
                out += std::string(text, size_t(length));
            }
        }
        return out;
    }
    CosObj PresSteps() { return Get(PDPageGetCosObj(S().currentPage), "PresSteps"); }
    // The nodes from step 0 forward, to the node whose Next is step 0's
    // Prev target or absent.
    std::vector<CosObj> Forward() {
        std::vector<CosObj> nodes;
        for (CosObj node = PresSteps(); !Null(node) && nodes.size() < 32; node = Get(node, "Next"))
            nodes.push_back(node);
        return nodes;
    }

    PDDoc doc_ = nullptr;
    PDEContent content_ = nullptr;
    std::vector<std::unique_ptr<CShape>> shapes_;  // destroyed before their slides
    std::vector<std::unique_ptr<CSlide>> slides_;
};

// PowerPoint's effect types and directions become entry-effect codes; a
// trigger after the previous effect carries its delay.
TEST_F(AnimationTest, EffectsOfTheTimelineBecomeEntryCodesAndTriggers) {
    struct Case {
        EffectXml xml;
        int32_t code;
        int trigger;
        float delay;
    };
    const Case cases[] = {
        {{2, 1, "entr", 0}, 0x0F04, 1, 0},                        // appear
        {{2, 2, "entr", 1}, 0x0D02, 1, 0},                        // fly in from the top
        {{2, 2, "entr", 8}, 0x0D01, 1, 0},                        // fly in from the left
        {{2, 2, "entr", 0}, 0x0101, 1, 0},                        // fly without a direction
        {{2, 3, "entr", 5, "withEffect"}, 0x0302, 2, 0},          // vertical blinds
        {{2, 3, "entr", 10, "afterEffect", 2000}, 0x0301, 3, 2},  // horizontal blinds, 2 s after
        {{2, 34, "entr", 0}, 0x0D04, 1, 0},
        {{2, 34, "exit", 0}, 0x0D02, 1, 0},  // the exit of the same type
        {{2, 10, "entr", 0}, 0x0101, 1, 0},  // fade: not in the table
        {{2, 22, "entr", 2}, 0x0501, 1, 0},
    };
    std::vector<EffectXml> effects;
    for (const Case& c : cases) effects.push_back(c.xml);
    StartWithPage(open_custom_deck({{"ppt/slides/slide1.xml", animated_slide(1, effects)}}));
    PowerPoint::SequencePtr sequence = slide(1)->GetTimeLine()->GetMainSequence();
    ASSERT_EQ(sequence->GetCount(), long(std::size(cases)));
    for (long i = 0; i < long(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        PowerPoint::EffectPtr effect = sequence->Item(i + 1);
        int32_t code = 0;
        EXPECT_EQ(ReadEffectType(effect, &code), 0);
        EXPECT_EQ(code, cases[i].code);
        float delay = -1;
        EXPECT_EQ(ReadEffectTrigger(effect, &delay), cases[i].trigger);
        if (cases[i].trigger == 3)
            EXPECT_FLOAT_EQ(delay, cases[i].delay);
        else
            EXPECT_FLOAT_EQ(delay, -1);  // written only after the previous effect
    }
    int32_t code = 0;
    EXPECT_EQ(ReadEffectType(nullptr, &code), -13);
    EXPECT_EQ(code, 0x0101);
    EXPECT_EQ(ReadEffectTrigger(nullptr, nullptr), -1);
}

// On the print route a shape finds its first effect in the main sequence;
// steps are numbered across the document after a step 0 of their own.
TEST_F(AnimationTest, ShapesReadTheirStepsFromTheMainSequence) {
    StartWithPage(open_custom_deck(
        {{"ppt/slides/slide1.xml",
          animated_slide(3, {{3, 2, "entr", 8}, {2, 10, "exit", 0, "afterEffect", 2000}, {3, 10, "exit", 0}})}}));
    S().animationCounter = 4;  // earlier slides' steps
    CSlide& sl = Slide();
    PowerPoint::ShapesPtr shapes = slide(1)->GetShapes();
    std::vector<CShape*> made;
    for (long i = 1; i <= 3; ++i) {
        CShape& sh = Shape(sl);
        sh.m_pptShape = shapes->Item(_variant_t(i));
        uint32_t flags = kShapeAnimation | kShapeStructElem;
        EXPECT_EQ(sh.ReadAnimation(&flags, nullptr), 0);
        sh.m_actionFlags = flags;
        made.push_back(&sh);
    }
    // The sequence animates id 3 first, but steps follow the order in which
    // the shapes read them; id 4 has no effect.
    ASSERT_EQ(sl.animations.size(), 3u);
    EXPECT_EQ(sl.animations[0]->index, 0);
    ASSERT_NE(made[0]->m_animation, nullptr);
    ASSERT_NE(made[1]->m_animation, nullptr);
    EXPECT_EQ(made[2]->m_animation, nullptr);
    EXPECT_EQ(made[2]->m_actionFlags & kShapeAnimation, 0u);
    EXPECT_EQ(made[2]->m_actionFlags & kShapeStructElem, kShapeStructElem);
    const AnimationInfo& first = *made[0]->m_animation;
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.number, 5);
    EXPECT_EQ(first.effectCode, 0x0101);
    EXPECT_EQ(first.advanceMode, 2);
    EXPECT_FLOAT_EQ(first.delay, 2.0f);
    EXPECT_EQ(first.refCount, 2);  // the list's and the shape's
    const AnimationInfo& second = *made[1]->m_animation;
    EXPECT_EQ(second.index, 2);
    EXPECT_EQ(second.number, 6);
    EXPECT_EQ(second.effectCode, 0x0D01);
    EXPECT_EQ(second.advanceMode, 1);
    EXPECT_EQ(made[0]->ReadAnimation(&made[0]->m_actionFlags, nullptr), 1);  // read once
    EXPECT_EQ(sl.animations.size(), 3u);

    // A shape inside a group takes the group's record, never its own.
    CShape group;
    group.m_classCode = kClassGroup;
    CShape& child = Shape(sl);
    child.m_pptShape = shapes->Item(_variant_t(1L));
    child.m_parent = &group;
    uint32_t flags = kShapeAnimation;
    EXPECT_EQ(child.ReadAnimation(&flags, &group), 1);
    EXPECT_EQ(child.m_animation, nullptr);
    EXPECT_EQ(flags & kShapeAnimation, 0u);
}

// Before PowerPoint 10 the animation settings alone decide: of the basic
// deck's first slide only the shape with an entrance (id 3) animates; the
// shape that only exits (id 4) has no "Animate" and no step.
TEST_F(AnimationTest, OldPowerPointTakesTheEntranceOfTheAnimationSettings) {
    StartWithPage(nullptr);
    S().pptMajorVersion = 9;
    CSlide& sl = Slide();
    PowerPoint::ShapesPtr shapes = slide(1)->GetShapes();
    std::map<long, AnimationInfo*> byId;
    for (long i = 1; i <= shapes->GetCount(); ++i) {
        CShape& sh = Shape(sl);
        sh.m_pptShape = shapes->Item(_variant_t(i));
        uint32_t flags = kShapeAnimation;
        EXPECT_EQ(sh.ReadAnimation(&flags, nullptr), 0);
        EXPECT_EQ((flags & kShapeAnimation) != 0, sh.m_animation != nullptr);
        byId[sh.m_pptShape->GetId()] = sh.m_animation;
    }
    ASSERT_NE(byId[3], nullptr);
    EXPECT_EQ(byId[3]->effectCode, 0x0701);  // the settings' fade
    EXPECT_EQ(byId[4], nullptr);
    EXPECT_EQ(sl.animations.size(), 2u);

    CShape& bare = Shape(sl);
    uint32_t flags = kShapeAnimation;
    EXPECT_LT(bare.ReadAnimation(&flags, nullptr), 0);  // no PowerPoint shape: no crash
    // Without a record the output pass puts the content out itself.
    EXPECT_LT(bare.AddAnimationOCG(), 0);
}

// Print route, steps written out of step order: step 0 hides every group,
// each step shows its own with a transition, the end node goes on to the
// next page, and both directions walk the whole chain.
TEST_F(AnimationTest, StepsMakeGroupsAndAChainNavigableBothWays) {
    StartWithPage(nullptr);
    CSlide& sl = Slide();
    CShape& a = Shape(sl);
    CShape& b = Shape(sl);
    CShape& c = Shape(sl);
    AnimationInfo* one = Step(a, 0x0D04);
    AnimationInfo* two = Step(b, 0x0F04, 2.0f);
    AnimationInfo* three = Step(c, 0x0E03);
    Wrap(c, three);  // z-order differs from step order
    Wrap(a, one);
    Wrap(a, one);  // a second piece of the same step: same group, same node
    Wrap(b, two);
    EXPECT_EQ(BuildPresSteps(&a, one), 1);

    // One group per step, registered with the document.
    CosObj ocgs = Get(PDDocGetOCProperties(doc_, false), "OCGs");
    ASSERT_EQ(CosArrayLength(ocgs), 3);
    std::set<std::string> names;
    for (int32_t i = 0; i < 3; ++i) {
        int64_t length = 0;
        const char* text = CosStringValue(Get(CosArrayGet(ocgs, i), "Name"), &length);
        names.insert(std::string(text, size_t(length)));
    }
    EXPECT_EQ(names, (std::set<std::string>{"Anim1", "Anim2", "Anim3"}));
    EXPECT_EQ(PDEContentGetNumElems(content_), 4);  // four "OC" containers

    const std::vector<CosObj> nodes = Forward();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_TRUE(CosObjEqual(nodes[1], one->navNode));
    EXPECT_TRUE(CosObjEqual(nodes[2], two->navNode));
    EXPECT_TRUE(CosObjEqual(nodes[3], three->navNode));
    const CosObj end = nodes[4];
    EXPECT_TRUE(CosObjEqual(Get(nodes[0], "Prev"), end));
    // Back from the end node to step 1; step 1 has no Prev but goes to the
    // previous page.
    std::vector<CosObj> back;
    for (CosObj node = end; !Null(node) && back.size() < 8; node = Get(node, "Prev")) back.push_back(node);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_TRUE(CosObjEqual(back[3], one->navNode));

    // The state lists grow as the steps are built.
    EXPECT_EQ(States(Get(nodes[0], "NA")), "OFF Anim3 Anim1 Anim2");
    EXPECT_EQ(States(Get(nodes[0], "PA")), "ON Anim3 Anim1 Anim2");
    EXPECT_EQ(States(Get(nodes[1], "NA")), "ON Anim1");
    EXPECT_EQ(States(Get(nodes[1], "PA")), "PrevPage");
    EXPECT_EQ(States(Get(nodes[2], "NA")), "ON Anim2");
    EXPECT_EQ(States(Get(nodes[2], "PA")), "OFF Anim1");
    EXPECT_EQ(States(Get(nodes[3], "PA")), "OFF Anim2");
    EXPECT_EQ(States(Get(end, "NA")), "NextPage");
    EXPECT_EQ(States(Get(end, "PA")), "OFF Anim3");
    EXPECT_TRUE(Null(Get(nodes[1], "Dur")));
    EXPECT_FLOAT_EQ(CosFloatValue(Get(nodes[2], "Dur")), 2.0f);

    // Each forward action plays the step's transition next.
    CosObj trans = Get(Get(nodes[1], "NA"), "Next");
    EXPECT_EQ(NameOf(Get(trans, "S")), "Trans");
    EXPECT_EQ(NameOf(Get(Get(trans, "Trans"), "S")), "Fly");
    EXPECT_EQ(NameOf(Get(Get(Get(Get(nodes[3], "NA"), "Next"), "Trans"), "Dm")), "V");

    // A shape that no longer asks for its animation builds nothing.
    a.m_actionFlags = 0;
    EXPECT_EQ(BuildPresSteps(&a, one), -13);
}

// A page with one step: step 0, step 1, the end node, and step 0's Prev
// naming the end node. The shape's printed elements go inside the step's
// "OC" container.
TEST_F(AnimationTest, OneStepPageClosesItsChain) {
    StartWithPage(nullptr);
    CSlide& sl = Slide();
    CShape& a = Shape(sl);
    Step(a, 0x0101);
    ASSERT_EQ(FolioErrorFrame([&] {
                  for (int i = 0; i < 2; ++i) a.m_contentElements.push_back(PDEPathCreate());
              }),
              0);
    EXPECT_EQ(a.AddAnimationOCG(), 0);
    ASSERT_EQ(PDEContentGetNumElems(content_), 1);
    PDEElement oc = PDEContentGetElem(content_, 0);
    EXPECT_EQ(std::string(AtomGetString(PDEContainerGetMCTag(oc))), "OC");
    EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(oc)), 2);
    for (PDEElement e : a.m_contentElements) PDERelease(e);
    a.m_contentElements.clear();

    const std::vector<CosObj> nodes = Forward();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_TRUE(CosObjEqual(Get(nodes[0], "Prev"), nodes[2]));
    EXPECT_TRUE(CosObjEqual(Get(nodes[2], "Prev"), nodes[1]));
    EXPECT_TRUE(Null(Get(nodes[1], "Prev")));
    EXPECT_EQ(States(Get(nodes[1], "PA")), "PrevPage");
    EXPECT_EQ(States(Get(nodes[2], "NA")), "NextPage");
}

// The structure writers register the elements of shapes whose PowerPoint
// shape the engine's timeline animates; the first such shape owns it.
TEST_F(AnimationTest, AnimatedElementsAreRecordedForShapesOfTheTimeline) {
    StartWithPage(nullptr, 1);
    CSlide& sl = Slide();
    PowerPoint::ShapesPtr shapes = slide(1)->GetShapes();
    PowerPoint::ShapePtr animated = shapes->Item(_variant_t(1L));
    animated.GetInterfacePtr()->AddRef();  // the map's reference
    sl.animatedShapes.emplace(animated.GetInterfacePtr(), nullptr);
    CShape& owner = Shape(sl);
    owner.m_pptShape = shapes->Item(_variant_t(1L));  // another pointer to the same object
    CShape& second = Shape(sl);
    second.m_pptShape = animated;
    CShape& other = Shape(sl);
    other.m_pptShape = shapes->Item(_variant_t(2L));
    CosObj one{}, two{};
    ASSERT_EQ(FolioErrorFrame([&] {
                  one = CosNewDict(S().cosDoc, true, 1);
                  two = CosNewDict(S().cosDoc, true, 1);
              }),
              0);
    RegisterAnimatedElement(&owner, one);
    RegisterAnimatedElement(&owner, two);
    RegisterAnimatedElement(&second, one);
    RegisterAnimatedElement(&other, one);
    EXPECT_EQ(sl.animatedShapes.begin()->second, &owner);
    ASSERT_NE(owner.m_animationMarks, nullptr);
    EXPECT_EQ(owner.m_animationMarks->elements.size(), 2u);
    EXPECT_EQ(other.m_animationMarks, nullptr);
}

// EMF route: the marks of a shape's effects group by paragraph; two
// whole-shape effects share the group of the first, an exit hides it going
// forward and shows it going back.
TEST_F(AnimationTest, EngineRouteSharesGroupsAcrossEffectsOfOneShape) {
    StartWithPage(nullptr, 1);
    CSlide& sl = Slide();
    CShape& a = Shape(sl);
    a.m_animationMarks = new AnimationMarkList;
    AnimationInfo* enter = Step(a, 0x0101);
    AnimationInfo* paragraph = Step(a, 0x0101);
    paragraph->paragraph = 2;
    AnimationInfo* leave = Step(a, 0x0D02);
    leave->isExit = 1;
    for (AnimationInfo* info : {enter, paragraph, leave}) EXPECT_EQ(a.AddAnimationMark(info), 0);
    EXPECT_EQ(enter->firstInGroup, 1);
    EXPECT_EQ(enter->lastInGroup, 0);
    EXPECT_EQ(paragraph->firstInGroup, 1);
    EXPECT_EQ(paragraph->lastInGroup, 1);  // the exit is not in its group
    EXPECT_EQ(leave->firstInGroup, 0);
    EXPECT_EQ(leave->lastInGroup, 1);
    for (AnimationInfo* info : {enter, paragraph, leave}) EXPECT_EQ(AddSlideAnimationOCGs(&a, info), 0);
    EXPECT_EQ(leave->number, enter->number);
    EXPECT_TRUE(CosObjEqual(PDOCGGetCosObj(leave->ocg), PDOCGGetCosObj(enter->ocg)));
    EXPECT_FALSE(CosObjEqual(PDOCGGetCosObj(paragraph->ocg), PDOCGGetCosObj(enter->ocg)));

    const std::vector<CosObj> nodes = Forward();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(States(Get(nodes[0], "NA")), "OFF Anim1 Anim2");
    EXPECT_EQ(States(Get(nodes[0], "PA")), "OFF Anim1");
    EXPECT_EQ(States(Get(nodes[3], "NA")), "OFF Anim1");
    EXPECT_EQ(States(Get(nodes[4], "PA")), "ON Anim1");

    // Marks need a mark list; a shape without one is left alone.
    CShape& plain = Shape(sl);
    EXPECT_EQ(plain.AddAnimationMark(enter), 0);
    EXPECT_EQ(plain.m_animationMarks, nullptr);
    EXPECT_EQ(AddSlideAnimationOCGs(&plain, enter), -13);
}

// Entry effects map to PDF transition styles; no duration is written.
TEST_F(AnimationTest, EntryEffectsBecomeTransitionStyles) {
    StartWithPage(nullptr);
    struct Case {
        int32_t code;
        const char* entries;
    };
    const Case cases[] = {
        {0x0101, "S=Fade"},           {0x0F04, "Di=180 S=Wipe"},  // appear is a wipe, not an instant change
        {0x0601, "S=Dissolve"},       {0x0302, "Dm=V S=Blinds"}, {0x0C02, "M=I S=Box"},
        {0x0E03, "Dm=V M=O S=Split"}, {0x0D02, "Di=270 S=Fly"},  {0x0D13, "Di=None S=Fly SS=2"},
        {0x0502, "Di=90 S=Wipe"},     {0x0D18, "Di=0 S=Wipe"},   {0, "Di=180 S=Wipe"},
        {-2, "Di=180 S=Wipe"},
    };
    CShape shape;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AnimationInfo* info = NewAnimationInfo(c.code);
        CosObj action{};
        ASSERT_EQ(FolioErrorFrame([&] { action = CosNewDict(S().cosDoc, true, 2); }), 0);
        EXPECT_EQ(BuildStepTransition(&shape, info, action), 0);
        ReleaseAnimationInfo(info);
        EXPECT_EQ(NameOf(Get(action, "S")), "Trans");
        CosObj trans = Get(action, "Trans");
        std::map<std::string, std::string> entries;
        for (const char* key : {"S", "Dm", "M", "Di", "SS", "D"}) {
            CosObj v = Get(trans, key);
            if (Null(v)) continue;
            entries[key] = CosObjGetType(v) == kCosName ? NameOf(v) : std::to_string(CosIntegerValue(v));
        }
        std::string text;
        for (const auto& [k, v] : entries) text += (text.empty() ? "" : " ") + k + "=" + v;
        EXPECT_EQ(text, c.entries);
    }
}

// The random effect draws from the module's own generator: the host's rand
// sequence is untouched, and repeated picks vary.
TEST_F(AnimationTest, RandomPicksLeaveTheHostsGeneratorAlone) {
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(PickRandomTransitionEffect());
    EXPECT_EQ(std::rand(), expected);
    EXPECT_GT(seen.size(), 10u);
    EXPECT_TRUE(seen.count(0x0302) || seen.count(0x0301));
    for (int32_t code : seen) EXPECT_TRUE((code >= 0x0201 && code <= 0x0E04)) << code;
}

}  // namespace
