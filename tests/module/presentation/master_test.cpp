/*
 * Exercises how slides are matched to cached master objects, how a master takes its share of the
 * printed page elements, and how its shapes are walked. The base fixture starts a conversion and
 * holds one reference to list 0; looking up a slide's layout there also fills list 1 with the
 * design master behind it. One derived fixture feeds hand-made lines into the conversion's page
 * content and reads the output back, the other switches to version 11 before the first lookup.
 * Version, options and read position live in the shared conversion object, so tests set them
 * before the call they affect.
 */
#include "presentation/master.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "presentation/com_identity.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/shape.h"
#include "presentation_test_support.h"
#include "support/dispatch_by_name.h"

namespace {

class MasterTest : public presentation_test::LoadedPresentationTest {
protected:
    void TearDown() override {
        // A test that has already released its list leaves null in the entry, so the release has
        // to accept null. The list goes before the base teardown because it was acquired with the
        // conversion and its options.
        for (MasterList*& list : lists_) {
            ReleaseMasterListReference(list);
            list = nullptr;
        }
        LoadedPresentationTest::TearDown();
    }
    CScribex& Start(const std::string& deck) {
        CScribex& s = start_conversion(deck);
        EXPECT_EQ(AcquireMasterList(0, &lists_[0], &s, &s.options), 0);
        return s;
    }
    CMaster* MasterOf(long slideIndex) {
        CMaster* master = nullptr;
        EXPECT_EQ(GetMasterForSlide(lists_[0], &master, slide(slideIndex)), 0);
        return master;
    }
    MasterList* lists_[1]{};
};

TEST_F(MasterTest, SlidesOnOneLayoutShareItAndLayoutsOfOneDesignShareItsMaster) {
    Start("placeholders_media");
    CMaster* first = MasterOf(1);
    CMaster* second = MasterOf(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Three lookups of two slides leave two entries: the repeat for slide 1 must hit the cache
    // instead of adding a third.
    EXPECT_EQ(MasterOf(1), first);
    EXPECT_EQ(lists_[0]->masters.size(), 2u);

    auto* a = dynamic_cast<CLayoutMaster*>(first);
    auto* b = dynamic_cast<CLayoutMaster*>(second);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->parentMaster, nullptr);
    EXPECT_EQ(a->parentMaster, b->parentMaster);
    EXPECT_EQ(dynamic_cast<CLayoutMaster*>(a->parentMaster), nullptr);
    EXPECT_EQ(a->parentMaster->endsAtMasterMarker, 0);
    EXPECT_EQ(a->parentMaster->level, 2);
    EXPECT_EQ(a->endsAtMasterMarker, 1);
    EXPECT_EQ(a->kind, kContainerMaster);
    // The test never acquires list 1; looking up the layouts filled it, and both share the one
    // design master in it.
    ASSERT_NE(gMasterLists[1], nullptr);
    EXPECT_EQ(gMasterLists[1]->masters.size(), 1u);

    IDispatchPtr layout = slide(1)->GetCustomLayout();
    // Two pointers to one COM object can differ in value, so sameness is asked through the
    // identity comparison, which gives 0 for a match.
    EXPECT_EQ(CompareComIdentity(first->masterObject, layout), 0);
    IDispatchPtr design = slide(1)->GetDesign()->GetSlideMaster();
    EXPECT_EQ(CompareComIdentity(a->parentMaster->masterObject, design), 0);
}

TEST_F(MasterTest, TheLastSlideReferenceEmptiesBothCaches) {
    CScribex& s = Start("basic");
    ASSERT_NE(MasterOf(1), nullptr);
    // Slides 1 to 3 are looked up before the count is read. A second layout among them would add
    // its own reference and make the count 4 instead of 3.
    EXPECT_EQ(MasterOf(2), MasterOf(3));
    ASSERT_NE(gMasterLists[1], nullptr);
    // The layout and its design master hold one context reference each
    // beside the fixture's own.
    ASSERT_NE(gDocumentContext, nullptr);
    EXPECT_EQ(gDocumentContext->refCount.load(), 3);

    MasterList* second = nullptr;
    ASSERT_EQ(AcquireMasterList(0, &second, &s, &s.options), 0);
    EXPECT_EQ(second, lists_[0]);
    ReleaseMasterListReference(second);
    EXPECT_EQ(gMasterLists[0], lists_[0]);

    // This is the last reference. Dropping it must also clear list 1, which the test never
    // acquired, and bring the context count from 3 back to 1.
    ReleaseMasterListReference(lists_[0]);
    lists_[0] = nullptr;
    EXPECT_EQ(gMasterLists[0], nullptr);
    EXPECT_EQ(gMasterLists[1], nullptr);
    ASSERT_NE(gDocumentContext, nullptr);
    EXPECT_EQ(gDocumentContext->refCount.load(), 1);
}

TEST_F(MasterTest, EarlierVersionsUseTheDesignsMasters) {
    CScribex& s = Start("basic");
    // Set before the first lookup, since the version decides which sheet a slide is matched to: at
    // 11 the design's slide master, at 9 the object returned by GetMaster.
    s.pptMajorVersion = 11;
    CMaster* master = MasterOf(1);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(dynamic_cast<CLayoutMaster*>(master), nullptr);
    // The model has no title master, so even a title slide takes the slide master.
    IDispatchPtr slideMaster = slide(1)->GetDesign()->GetSlideMaster();
    EXPECT_EQ(CompareComIdentity(master->masterObject, slideMaster), 0);
    EXPECT_EQ(MasterOf(2), master);

    s.pptMajorVersion = 9;
    IDispatch* found = nullptr;
    ASSERT_EQ(FindPptMaster(lists_[0], slide(1), &found), 0);
    // False makes the smart pointer take over the reference that came with the result; adding
    // another would leave one unreleased.
    IDispatchPtr held(found, false);
    IDispatchPtr own = slide(1)->GetMaster();
    EXPECT_EQ(CompareComIdentity(held, own), 0);
}

TEST_F(MasterTest, ALayoutHidingMasterShapesHidesOnlyTheDesignMasters) {
    Start("basic");
    // Turned off before the layout is looked up, so the new master object starts with
    // layoutShowsMasterShapes at 0.
    slide(1)->GetCustomLayout()->PutDisplayMasterShapes(Office::msoFalse);
    auto* layout = dynamic_cast<CLayoutMaster*>(MasterOf(1));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->layoutShowsMasterShapes, 0);
    // The request applies to the layout itself, but the layout's own flag holds it back from the
    // parent: asking for 1 with a flag of 0 gives 1 here and 0 above.
    layout->SetShowMasterShapes(1);
    EXPECT_EQ(layout->showMasterShapes, 1);
    EXPECT_EQ(layout->parentMaster->showMasterShapes, 0);
}

TEST_F(MasterTest, BadArgumentsAreRefused) {
    CScribex& s = Start("basic");
    // A junk non-null value proves that a refused call still clears the output pointer. Index 2 is
    // out of range, as the lists are numbered 0 and 1.
    MasterList* list = reinterpret_cast<MasterList*>(1);
    EXPECT_EQ(AcquireMasterList(2, &list, &s, &s.options), -15);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(AcquireMasterList(0, &list, nullptr, &s.options), -15);
    EXPECT_EQ(AcquireMasterList(0, nullptr, &s, &s.options), -15);
    CMaster* master = nullptr;
    EXPECT_EQ(GetMasterForSlide(lists_[0], &master, nullptr), -15);
    // An object without any master property.
    EXPECT_EQ(GetMasterForSlide(lists_[0], &master, s.presentation), -11);
    EXPECT_EQ(master, nullptr);
    EXPECT_EQ(ReadHeadersFootersFlag(nullptr), 0);
}

TEST_F(MasterTest, HeadersFootersFlagFollowsTheTitleSlideSetting) {
    Start("basic");
    IDispatchPtr layout = slide(1)->GetCustomLayout();
    PowerPoint::HeadersFootersPtr headers = slide(1)->GetCustomLayout()->GetHeadersFooters();
    // The expected value comes from the model, so the test holds whatever the deck contains.
    // msoTrue is -1, hence the mapping to 1.
    const int expected = headers->GetDisplayOnTitleSlide() == Office::msoTrue ? 1 : 0;
    EXPECT_EQ(ReadHeadersFootersFlag(layout), expected);
}

// The master's output on the print route: the printed elements up to the
// slide's master marker are the master's background; the marker itself
// never reaches the page.
class MasterOutputTest : public MasterTest {
protected:
    void SetUp() override {
        MasterTest::SetUp();
        CScribex& s = Start("basic");
        s.slideOrientation = 2;
        s.pageScale = 1;
        s.markerScale = 1;
        s.slideBox = FixedRect{0, FloatToFixed(540), FloatToFixed(720), 0};
        s.pageBox = s.slideBox;
        s.options.useOptionalContent = 0;
        doc_ = PDDocCreate();
        page_ = PDDocCreatePage(doc_, -1, &s.slideBox);
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        printed_ = PDEContentCreate();
        built_ = PDEContentCreate();
        s.pageContent = printed_;
        s.newContent = built_;
        s.contentIndex = 0;
        master_ = MasterOf(1);
        ASSERT_NE(master_, nullptr);
    }
    void TearDown() override {
        // These pointers are cleared before the objects behind them go, because the conversion is
        // still there when the base teardown runs.
        scribex_->pageContent = scribex_->newContent = nullptr;
        PDERelease(printed_);
        PDERelease(built_);
        scribex_->currentPage = nullptr;
        scribex_->pdDoc = nullptr;
        PDPageRelease(page_);
        PDDocClose(doc_);
        MasterTest::TearDown();
    }
    // A stroked line in slide points (y down) of an RGB colour (0x00BBGGRR).
    void AddLine(float x1, float y1, float x2, float y2, uint32_t color) {
        PDEPath path = PDEPathCreate();
        // y is flipped against the page height of 540: a slide y of 100 becomes 440 on the page.
        PDEPathAddSegment(path, kPDEMoveTo, FloatToFixed(x1), FloatToFixed(540 - y1), 0, 0, 0, 0);
        PDEPathAddSegment(path, kPDELineTo, FloatToFixed(x2), FloatToFixed(540 - y2), 0, 0, 0, 0);
        PDEPathSetPaintOp(path, kPDEStroke);
        PDEGraphicState gs{};
        PDEDefaultGState(&gs, sizeof gs);
        PDEColorSpace rgb = PDEColorSpaceCreateFromName(AtomFromString("DeviceRGB"));
        gs.strokeColor.space = rgb;
        gs.strokeColor.value.count = 3;
        // Red sits in the lowest byte, so component i is byte i scaled to 0..1: 0x00FF00 gives 0,
        // 1, 0.
        for (int i = 0; i < 3; ++i) gs.strokeColor.value.comps[i] = FloatToFixed(((color >> (8 * i)) & 0xFF) / 255.0f);
        PDEElementSetGState(path, &gs, sizeof gs);
        PDERelease(rgb);
        PDEContentAddElem(printed_, FOLIO_AFTER_LAST, path);
        PDERelease(path);
        scribex_->contentCount = PDEContentGetNumElems(printed_);
    }
    void AddShapeContent() { AddLine(100, 100, 300, 200, 0x000000); }
    PDEContent ArtifactContent() {
        EXPECT_EQ(PDEContentGetNumElems(built_), 1);
        PDEElement artifact = PDEContentGetElem(built_, 0);
        EXPECT_EQ(PDEObjectGetType(artifact), kPDEContainer);
        EXPECT_EQ(PDEContainerGetMCTag(artifact), AtomFromString("Artifact"));
        return PDEContainerGetContent(artifact);
    }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent printed_ = nullptr;
    PDEContent built_ = nullptr;
    CMaster* master_ = nullptr;
};

TEST_F(MasterOutputTest, ElementsUpToTheMasterMarkerBecomeOneBackgroundArtifact) {
    AddShapeContent();
    AddShapeContent();
    AddLine(0, 0, 72, 0, MarkerLineColor(kMarkerMaster));
    AddLine(0, 0, 36, 0, MarkerLineColor(kMarkerBegin));
    ASSERT_EQ(master_->WriteOutput(), 0);
    // Two shapes and the master marker are consumed, so the position is 3, at the begin marker.
    // The artifact holds 2 elements because the marker is dropped.
    EXPECT_EQ(scribex_->contentIndex, 3);
    PDEContent artifact = ArtifactContent();
    ASSERT_EQ(PDEContentGetNumElems(artifact), 2);
    EXPECT_EQ(PDEContentGetElem(artifact, 0), PDEContentGetElem(printed_, 0));
    EXPECT_EQ(PDEContentGetElem(artifact, 1), PDEContentGetElem(printed_, 1));
}

TEST_F(MasterOutputTest, AnotherMarkerEndsTheBackgroundWithoutBeingTaken) {
    AddShapeContent();
    AddLine(0, 0, 36, 0, MarkerLineColor(kMarkerBegin));
    AddLine(0, 0, 72, 0, MarkerLineColor(kMarkerMaster));
    ASSERT_EQ(master_->WriteOutput(), 0);
    // The begin marker at index 1 stops the walk and stays unread; the master marker behind it is
    // not reached, yet the call succeeds.
    EXPECT_EQ(scribex_->contentIndex, 1);
    EXPECT_EQ(PDEContentGetNumElems(ArtifactContent()), 1);
}

TEST_F(MasterOutputTest, AShortUserLineInTheMarkerPlaceIsBackgroundNotAMarker) {
    // Same place and length as the master marker; being black instead of the marker colour is what
    // makes it background.
    AddLine(0, 0, 72, 0, 0x000000);
    AddLine(0, 0, 72, 0, MarkerLineColor(kMarkerMaster));
    ASSERT_EQ(master_->WriteOutput(), 0);
    EXPECT_EQ(scribex_->contentIndex, 2);
    EXPECT_EQ(PDEContentGetNumElems(ArtifactContent()), 1);
}

TEST_F(MasterOutputTest, AMissingMasterMarkerFailsAndUntaggedOutputStopsAtTheShapes) {
    AddShapeContent();
    EXPECT_EQ(master_->WriteOutput(), -11);

    // The failed run left its artifact in the output, so the position, the remembered artifact and
    // that element are reset before the second run.
    scribex_->contentIndex = 0;
    scribex_->backgroundArtifact = nullptr;
    scribex_->options.createTaggedPdf = 0;
    PDEContentRemoveElem(built_, 0);
    EXPECT_EQ(master_->WriteOutput(), 0);
    EXPECT_EQ(scribex_->contentIndex, 0);
    EXPECT_EQ(PDEContentGetNumElems(built_), 0);
}

}  // namespace

namespace {

// The master's walk before printing (PowerPoint 11, where the pagination
// placeholders of a master print on its slides).
class MasterWalkTest : public MasterTest {
protected:
    CMaster* Master(const std::string& deck) {
        CScribex& s = Start(deck);
        s.pptMajorVersion = 11;
        // A non-zero start value shows whether the walk ran: LoadShapes sets the mode to 0 when it
        // walks and leaves 1 for a hidden master.
        s.markerMode = 1;
        return MasterOf(1);
    }
    std::vector<int32_t> PlaceholderTypes(CMaster* master) {
        std::vector<int32_t> out;
        for (CShape* shape : master->shapes) out.push_back(shape->m_placeholderType);
        return out;
    }
};

TEST_F(MasterWalkTest, OnlyPaginationPlaceholdersOfAMasterBecomeStructure) {
    CMaster* master = Master("text_road");
    ASSERT_NE(master, nullptr);
    ASSERT_GE(master->LoadShapes(), 0);
    EXPECT_EQ(master->shapesLoaded, 1);
    EXPECT_EQ(scribex_->markerMode, 0);
    EXPECT_EQ(scribex_->rasterBudget, 5);
    // Date and slide number; the footer is empty and the brand band, a
    // plain shape, has nothing to put out but background.
    EXPECT_EQ(PlaceholderTypes(master), (std::vector<int32_t>{16, 13}));
    for (CShape* shape : master->shapes) {
        EXPECT_TRUE(shape->m_actionFlags & kShapeStructElem);
        EXPECT_EQ(shape->m_markerBits, kBeginMarkerPlaced | kEndMarkerPlaced);
    }
    // The walk happens once per master.
    EXPECT_EQ(master->LoadShapes(), 0);
    EXPECT_EQ(master->shapes.size(), 2u);
}

TEST_F(MasterWalkTest, WithoutLinkRenderOr3DOptionsNoMasterShapeIsMade) {
    CMaster* master = Master("text_road");
    ASSERT_NE(master, nullptr);
    ConversionOptions& o = scribex_->options;
    o.renderEffects = o.convertExternalLinks = o.convertInternalLinks = o.convert3D = 0;
    master->LoadShapes();
    EXPECT_TRUE(master->shapes.empty());
    EXPECT_EQ(master->shapesLoaded, 1);
}

TEST_F(MasterWalkTest, AHiddenMasterIsNotWalkedUntilShown) {
    CMaster* master = Master("text_road");
    ASSERT_NE(master, nullptr);
    master->SetShowMasterShapes(0);
    EXPECT_EQ(master->LoadShapes(), 0);
    EXPECT_EQ(master->shapesLoaded, 0);
    EXPECT_EQ(scribex_->markerMode, 1);
    EXPECT_EQ(master->AttributeShapes(), 0);
}

}  // namespace

namespace {

// A layout's background counts as white only when its design master's is too.
TEST_F(MasterTest, AWhiteLayoutOverANonWhiteDesignMasterIsNotWhite) {
    Start("basic");
    auto* layout = dynamic_cast<CLayoutMaster*>(MasterOf(1));
    ASSERT_NE(layout, nullptr);
    // Both sheets are reached by property name, so one helper serves a layout and a slide master.
    auto paint = [](IDispatch* sheet, long rgb) {
        _variant_t background, fill;
        ASSERT_EQ(GetPropertyByName(sheet, u"Background", &background), S_OK);
        ASSERT_EQ(GetPropertyByName(background.pdispVal, u"Fill", &fill), S_OK);
        PowerPoint::FillFormatPtr format(fill.pdispVal);
        format->PutVisible(Office::msoTrue);
        format->Solid();
        format->GetForeColor()->PutRGB(rgb);
    };
    paint(layout->masterObject, 0xFFFFFF);
    paint(layout->parentMaster->masterObject, 0x00FF00);
    // The second argument decides whether the design master counts too: with 0 the white layout is
    // enough, with 1 the green parent turns the answer to 0.
    EXPECT_EQ(layout->IsBackgroundWhite(1, 0), 1);
    EXPECT_EQ(layout->IsBackgroundWhite(1, 1), 0);
    // The same call goes from 0 to 1 after this repaint, so the answer must follow the current
    // fill and not an earlier result.
    paint(layout->parentMaster->masterObject, 0xFFFFFF);
    EXPECT_EQ(layout->IsBackgroundWhite(1, 1), 1);
}

}  // namespace
