/*
 * Checks how a master's content reaches the PDF, on a real page of an in-memory document. The
 * first fixture feeds printed elements through EmitElement and CopySourceElements and inspects the
 * content built for each page. State shared through s_ links the calls: the background artifact
 * lasts for one page, the optional content group for all pages. The second fixture adds a
 * structure tree with tagged elements and checks that StripEngineMasterStructure takes what
 * precedes the master marker out of the slide's structure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "presentation/marker_lines.h"
#include "presentation/master.h"
#include "presentation_test_support.h"
#include "win/dispatch_table.h"

namespace {

// The product's strings object: method 1 answers "Backdrop".
class FakeStrings : public win::DispatchObject<FakeStrings> {
public:
    // The table is built on the first call and shared by all instances. The method ignores its
    // argument, so the same name comes back whatever index is asked for.
    static const win::DispatchTable<FakeStrings>& dispatch_table() {
        static const win::DispatchTable<FakeStrings> table{
            {u"Item", 1, win::method([](FakeStrings&, long) { return _bstr_t(u"Backdrop"); })},
        };
        return table;
    }
};

class MasterBackgroundTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        doc_ = PDDocCreate();
        cos_ = PDDocGetCosDoc(doc_);
        // The order is left, top, right, bottom, with the top larger than the bottom as usual in
        // page space.
        const FixedRect media{0, FloatToFixed(540), FloatToFixed(720), 0};
        // The index names the page to insert after; -1 puts the new page at the start.
        page_ = PDDocCreatePage(doc_, -1, &media);
        s_.pdDoc = doc_;
        s_.cosDoc = cos_;
        s_.currentPage = page_;
        s_.stringsObject = strings_;
        s_.slideOrientation = 2;
        s_.pageScale = 1;
        s_.markerScale = 1;
        s_.slideWidth = 720;
        s_.slideHeight = 540;
        s_.pptMajorVersion = 16;
        s_.pageBox = media;
        // The slide's area on the page, which the crop box is set to.
        s_.slideBox = FixedRect{FloatToFixed(10), FloatToFixed(500), FloatToFixed(700), FloatToFixed(20)};
        // A null object means that no group exists yet. The first element sent out has to create
        // it, and later pages find it here.
        s_.backgroundOCG = CosNewNull();
        // The page's own content, as the engine hands it over: structure
        // kids find their marked content in it.
        printed_ = PDPageAcquirePDEContent(page_, this);
        s_.pageContent = printed_;
        NewPage();
        master_.SetDocument(&s_, &s_.options);
    }
    void TearDown() override {
        // Built contents are kept until here, so a test can still look at the first page's after
        // starting a second. Contents go first, then the page, then the document that holds it.
        for (PDEContent built : built_) PDERelease(built);
        PDPageReleasePDEContent(page_, this);
        PDPageRelease(page_);
        PDDocClose(doc_);
        // Cleared before the test gives up its own reference, so s_ does not keep a pointer to a
        // deleted object.
        s_.stringsObject = nullptr;
        strings_->Release();
        LoadedPresentationTest::TearDown();
    }
    // The output pass of a new page starts with an empty built content and
    // no background artifact.
    void NewPage() {
        built_.push_back(PDEContentCreate());
        s_.newContent = built_.back();
        s_.backgroundArtifact = nullptr;
    }
    // A stroked two-point path in page space, black or in a marker's colour.
    PDEPath Line(float x1, float y1, float x2, float y2, uint32_t color = 0) {
        PDEPath path = PDEPathCreate();
        PDEPathAddSegment(path, kPDEMoveTo, FloatToFixed(x1), FloatToFixed(y1), 0, 0, 0, 0);
        PDEPathAddSegment(path, kPDELineTo, FloatToFixed(x2), FloatToFixed(y2), 0, 0, 0, 0);
        PDEPathSetPaintOp(path, kPDEStroke);
        PDEGraphicState gs{};
        PDEDefaultGState(&gs, sizeof gs);
        PDEColorSpace rgb = PDEColorSpaceCreateFromName(AtomFromString("DeviceRGB"));
        gs.strokeColor.space = rgb;
        gs.strokeColor.value.count = 3;
        // Takes the bytes from the low end, red first; the default colour 0 gives black.
        for (int i = 0; i < 3; ++i) gs.strokeColor.value.comps[i] = FloatToFixed(((color >> (8 * i)) & 0xFF) / 255.0f);
        PDEElementSetGState(path, &gs, sizeof gs);
        PDERelease(rgb);
        return path;
    }
    // The returned pointer stays usable after the release because printed_ holds the element. The
    // count in s_ is kept in step, as the code under test reads it.
    PDEElement AddPrinted(PDEElement element) {
        PDEContentAddElem(printed_, FOLIO_AFTER_LAST, element);
        PDERelease(element);
        s_.contentCount = PDEContentGetNumElems(printed_);
        return element;
    }
    // The pointers are borrowed from the content. Comparing them shows that the very same elements
    // arrived in order, not copies that look alike.
    std::vector<PDEElement> Elements(PDEContent content) {
        std::vector<PDEElement> out;
        for (int32_t i = 0; i < PDEContentGetNumElems(content); ++i) out.push_back(PDEContentGetElem(content, i));
        return out;
    }
    CosObj Entry(CosObj dict, const char* key) { return CosDictGet(dict, AtomFromString(key)); }
    std::string NameOf(CosObj name) { return AtomGetString(CosNameValue(name)); }
    CosObj DictOf(PDEContainer container) {
        CosObj dict{};
        bool isInline = false;
        EXPECT_TRUE(PDEContainerGetDict(container, &dict, &isInline));
        return dict;
    }
    // The one Artifact container of a built content.
    PDEContainer ArtifactOf(PDEContent content) {
        const auto elements = Elements(content);
        EXPECT_EQ(elements.size(), 1u);
        // The EXPECT above does not stop the test, so an empty content must return before the
        // first element is read. Callers check for null.
        if (elements.empty()) return nullptr;
        EXPECT_EQ(PDEObjectGetType(elements[0]), kPDEContainer);
        EXPECT_EQ(PDEContainerGetMCTag(elements[0]), AtomFromString("Artifact"));
        return elements[0];
    }
    // The artifact's single OC container and the elements inside it.
    std::vector<PDEElement> GroupedElements(PDEContainer artifact, CosObj* group) {
        const auto inner = Elements(PDEContainerGetContent(artifact));
        EXPECT_EQ(inner.size(), 1u);
        // Anything but one inner element has already been reported; returning here avoids indexing
        // an empty list and leaves the group unset.
        if (inner.size() != 1) return {};
        EXPECT_EQ(PDEContainerGetMCTag(inner[0]), AtomFromString("OC"));
        *group = DictOf(inner[0]);
        return Elements(PDEContainerGetContent(inner[0]));
    }

    CScribex s_;
    FakeStrings* strings_ = new FakeStrings;
    PDDoc doc_ = nullptr;
    CosDoc cos_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent printed_ = nullptr;
    std::vector<PDEContent> built_;
    CMaster master_;
};

// The artifact belongs to a page and the group to the document. The first element opens both, b
// and c join the same container, and after NewPage a second artifact appears that refers to the
// first group.
TEST_F(MasterBackgroundTest, EachPageGetsOneArtifactAndEveryArtifactTheSameGroup) {
    const PDEElement a = AddPrinted(Line(100, 100, 200, 100));
    const PDEElement b = AddPrinted(Line(100, 200, 200, 200));
    const PDEElement c = AddPrinted(Line(100, 300, 200, 300));
    ASSERT_EQ(master_.EmitElement(a), 0);
    // The arguments 1 and 2 bring over the printed elements b and c; element a at index 0 has
    // already gone out.
    ASSERT_EQ(master_.CopySourceElements(1, 2), 0);

    PDEContainer artifact = ArtifactOf(built_[0]);
    ASSERT_NE(artifact, nullptr);
    CosObj properties = DictOf(artifact);
    EXPECT_EQ(NameOf(Entry(properties, "Type")), "Background");
    CosObj box = Entry(properties, "BBox");
    ASSERT_EQ(CosArrayLength(box), 4);
    // This is the slide's area from SetUp as left, bottom, right, top, and not the page box of 0,
    // 0, 720, 540.
    const float expected[] = {10, 20, 700, 500};
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(FixedToFloat(CosFixedValue(CosArrayGet(box, i))), expected[i]);
    CosObj attached = Entry(properties, "Attached");
    ASSERT_EQ(CosArrayLength(attached), 4);
    const char* edges[] = {"Top", "Bottom", "Left", "Right"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(NameOf(CosArrayGet(attached, i)), edges[i]);

    CosObj group{};
    EXPECT_EQ(GroupedElements(artifact, &group), (std::vector<PDEElement>{a, b, c}));
    // The container must refer to the very object stored in s_, since that is what later pages
    // reuse.
    EXPECT_TRUE(CosObjEqual(group, s_.backgroundOCG));
    EXPECT_EQ(NameOf(Entry(Entry(Entry(group, "Usage"), "PageElement"), "Subtype")), "BG");

    NewPage();
    ASSERT_EQ(master_.EmitElement(b), 0);
    CosObj again{};
    EXPECT_EQ(GroupedElements(ArtifactOf(built_[1]), &again), (std::vector<PDEElement>{b}));
    EXPECT_TRUE(CosObjEqual(again, group));
}

TEST_F(MasterBackgroundTest, WithoutOptionalContentTheElementsSitInTheArtifactItself) {
    s_.options.useOptionalContent = 0;
    // Asking for the name without this object raises an error, so a result of 0 below proves that
    // it was not asked for.
    s_.stringsObject = nullptr;  // no group, so no name is asked for
    const PDEElement a = AddPrinted(Line(100, 100, 200, 100));
    ASSERT_EQ(master_.EmitElement(a), 0);
    EXPECT_EQ(Elements(PDEContainerGetContent(ArtifactOf(built_[0]))), (std::vector<PDEElement>{a}));
    EXPECT_EQ(CosObjGetType(s_.backgroundOCG), kCosNull);
}

// Without tagging there is no artifact, and so nothing that could hold the group either: the
// elements land directly in the built content, although optional content has not been switched
// off.
TEST_F(MasterBackgroundTest, WithoutTaggingElementsGoOutAsTheyAre) {
    s_.options.createTaggedPdf = 0;
    const PDEElement a = AddPrinted(Line(100, 100, 200, 100));
    const PDEElement b = AddPrinted(Line(100, 200, 200, 200));
    ASSERT_EQ(master_.EmitElement(a), 0);
    ASSERT_EQ(master_.CopySourceElements(1, 1), 0);
    EXPECT_EQ(Elements(built_[0]), (std::vector<PDEElement>{a, b}));
    EXPECT_EQ(s_.backgroundArtifact, nullptr);
}

// The error leaves EmitElement as an exception, not as a return code. It comes before anything is
// added, so the page's built content is still empty.
TEST_F(MasterBackgroundTest, AMissingStringsObjectRaisesForTheGroupName) {
    s_.stringsObject = nullptr;
    const PDEElement a = AddPrinted(Line(100, 100, 200, 100));
    EXPECT_THROW(master_.EmitElement(a), _com_error);
    EXPECT_EQ(PDEContentGetNumElems(built_[0]), 0);
}

// The EMF route: the engine tagged the master's content; the slide's master
// marker (a 72-point line at the slide origin) ends it.
class EngineMasterTest : public MasterBackgroundTest {
protected:
    void SetUp() override {
        // The base class has to run first, because the structure tree below is created in its
        // document.
        MasterBackgroundTest::SetUp();
        s_.options.conversionRoute = 1;
        s_.conversionRouteCopy = 1;
        s_.slideBox = s_.pageBox;  // the engine's page is the slide
        // With the group off, the artifact holds the paths directly, and the tests need not look
        // through an OC container.
        s_.options.useOptionalContent = 0;
        PDSTreeRoot root{};
        PDDocCreateStructTreeRoot(doc_, &root);
        PDSElementCreate(doc_, &slide_);
        PDSElementSetType(slide_, AtomFromString("Slide"));
        PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, slide_);
    }
    // A tagged element of the engine: a container in the page content with
    // the path, as the marked content of a new kid of the slide element.
    PDEContainer AddTagged(const char* type, PDEPath path) {
        PDEContainer container = PDEContainerCreate(AtomFromString(type), nullptr, false);
        PDEContentAddElem(PDEContainerGetContent(container), FOLIO_AFTER_LAST, path);
        PDERelease(path);
        // The container goes into the page's content before it becomes a structure kid, since the
        // way from the structure to its marked content leads through that page.
        AddPrinted(container);
        PDSElement element{};
        PDSElementCreate(doc_, &element);
        PDSElementSetType(element, AtomFromString(type));
        PDSElementInsertKid(slide_, FOLIO_AFTER_LAST, element);
        PDSElementInsertMCKid(element, PDPageGetCosObj(page_), container, FOLIO_AFTER_LAST);
        return container;
    }
    PDEContainer AddMasterShape() { return AddTagged("Figure", Line(100, 400, 300, 400)); }
    // Page y 540 is slide y 0, so the line starts at the slide's origin. Its tag is the same as
    // the master shape's, so geometry and colour alone mark it as the boundary.
    PDEContainer AddMarker() { return AddTagged("Figure", Line(0, 540, 72, 540, MarkerLineColor(kMarkerMaster))); }
    PDEContainer AddSlideText() { return AddTagged("P", Line(100, 200, 300, 200)); }
    std::vector<FolioAtom> KidTypes() {
        std::vector<FolioAtom> out;
        for (int32_t i = 0; i < PDSElementGetNumKids(slide_); ++i) {
            CosObj kid{}, page{};
            PDEContainer container = nullptr;
            PDSElementGetKid(slide_, i, &kid, &container, &page);
            out.push_back(PDSElementGetType(kid));
        }
        return out;
    }

    PDSElement slide_{};
};

TEST_F(EngineMasterTest, MasterContentMovesIntoAnArtifactAtTheHeadOfThePage) {
    PDEContainer shape = AddMasterShape();
    // Fetched before the call, because the Figure container around the path is replaced by the
    // artifact and must not be used afterwards.
    PDEElement shapePath = PDEContentGetElem(PDEContainerGetContent(shape), 0);
    AddMarker();
    PDEContainer text = AddSlideText();
    ASSERT_EQ(master_.StripEngineMasterStructure(slide_), 0);

    // Both Figure elements, the shape's and the marker's, leave the structure; the slide's own P
    // stays.
    EXPECT_EQ(KidTypes(), (std::vector<FolioAtom>{AtomFromString("P")}));
    const auto elements = Elements(printed_);
    // Three containers become two: the path moves into a new artifact at the front, the marker
    // disappears and the text container stays as it was.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(PDEContainerGetMCTag(elements[0]), AtomFromString("Artifact"));
    EXPECT_EQ(Elements(PDEContainerGetContent(elements[0])), (std::vector<PDEElement>{shapePath}));
    EXPECT_EQ(elements[1], text);
    EXPECT_EQ(s_.contentCount, 2);
}

// With the marker in first place there is no master content. The marker still goes, along with its
// structure element, but no empty artifact is made.
TEST_F(EngineMasterTest, APageStartingWithTheMarkerKeepsOnlyTheSlideContent) {
    AddMarker();
    PDEContainer text = AddSlideText();
    ASSERT_EQ(master_.StripEngineMasterStructure(slide_), 0);
    EXPECT_EQ(KidTypes(), (std::vector<FolioAtom>{AtomFromString("P")}));
    EXPECT_EQ(Elements(printed_), (std::vector<PDEElement>{text}));
    EXPECT_EQ(s_.backgroundArtifact, nullptr);
}

// Without a marker nothing tells where the master's content ends, so the call changes nothing and
// still returns 0. The master's Figure then remains part of the slide.
TEST_F(EngineMasterTest, WithoutAMarkerTheEnginesStructureAndContentStay) {
    PDEContainer shape = AddMasterShape();
    PDEContainer text = AddSlideText();
    ASSERT_EQ(master_.StripEngineMasterStructure(slide_), 0);
    EXPECT_EQ(KidTypes(), (std::vector<FolioAtom>{AtomFromString("Figure"), AtomFromString("P")}));
    EXPECT_EQ(Elements(printed_), (std::vector<PDEElement>{shape, text}));
}

}  // namespace
