// The 3D annotation of a 3D control, read back with pikepdf: the control is
// the platform's own, given the scene each test needs.
#include "media/u3d_annot_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "l3d_control_object.h"
#include "media_test_support.h"
#include "pdf/folio_tables.h"
#include "support/scribex.h"

namespace {

// A U3D file header block (ECMA-363 9.4.1) followed by the bytes given.
std::string U3DFile(const std::string& tail) {
    // Nine little-endian words make the 36-byte header. The 24 counts the six words after the
    // first three, and the file size word holds 36 plus the tail, so a 3000-byte tail gives 3036.
    std::string b;
    auto le32 = [&](uint32_t v) {
        // Shifting and masking fixes the byte order whatever the host's is: 0x00443355 comes out
        // as 'U', '3', 'D', 0.
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i) & 0xFF);
    };
    le32(0x00443355), le32(24), le32(0);
    le32(0), le32(0), le32(0), le32(uint32_t(36 + tail.size())), le32(0), le32(106);
    return b + tail;
}

class U3DAnnotationTest : public media_test::MediaPdfTest {
protected:
    // Scale 1 and a slide as large as its box, 612 by 792, let shape coordinates reach the page
    // without scaling. The box is in 16.16 fixed point, ordered left, top, right, bottom.
    void SetUp() override {
        MediaPdfTest::SetUp();
        owner_.pdDoc = doc_;
        owner_.cosDoc = cos_;
        owner_.currentPage = page_;
        owner_.slideOrientation = 2;
        owner_.pageScale = 1;
        owner_.slideBox = {0, 792 << 16, 612 << 16, 0};
        owner_.slideWidth = 612;
        owner_.slideHeight = 792;
    }
    // What the shape's 3D step does: read the control, then write.
    int write(const l3d::Scene& scene, FixedRect* contentBox = nullptr) {
        I3DControlPtr control = l3d::NewControl(scene);
        // Stays at -1 unless a later step sets it. A library error while writing and a COM error
        // from either step both end as -11; other codes come straight from ReadFromControl.
        int rc = -1;
        try {
            EXPECT_EQ(FolioErrorFrame([&] { data_.Init(100, 100, 300, 250, &owner_); }), 0);
            rc = data_.ReadFromControl(control);
            // Writing is skipped after a failed read, so the read's code reaches the caller
            // unchanged.
            if (rc == 0 && FolioErrorFrame([&] { data_.WriteAnnotation(contentBox, control); }) != 0) rc = -11;
        } catch (const _com_error&) {
            rc = -11;
        }
        return rc;
    }
    int32_t annots() {
        // If the library raises, the count stays -1 and cannot pass for an empty page.
        int32_t n = -1;
        EXPECT_EQ(FolioErrorFrame([&] { n = PDPageGetNumAnnots(page_); }), 0);
        return n;
    }
    void TearDown() override {
        // Members are destroyed after TearDown has run, so the data is released here, ahead of the
        // base fixture's own teardown.
        data_.Release();
        MediaPdfTest::TearDown();
    }
    CScribex owner_;
    U3DAnnotData data_;
};

TEST_F(U3DAnnotationTest, WritesTheModelItsViewsScriptAndPoster) {
    const std::string model = U3DFile(std::string(3000, 'm'));
    FixedRect box{};
    // The box starts empty, so after the write its left and top edges must be the annotation's.
    MakeEmptyFixedRect(&box);
    ASSERT_EQ(write(l3d::SceneForFile(model), &box), 0);
    // The keys that begin with a digit are read with brackets, since a Python attribute name
    // cannot start with one.
    std::string out = inspect(save("3d.pdf"), R"(
a = pdf.pages[0].Annots[0]
d = a['/3DD']
print(a.Subtype, int(a.F), a['/3DA'].DIS, [round(float(v)) for v in a.Rect])
print(d.Type, d.Subtype, d.Filter, len(d.read_bytes()), d.read_bytes()[:4] == b'U3D\x00')
print('script', d.OnInstantiate.Filter, b'Rotate' in d.OnInstantiate.read_bytes())
print('views', [str(v.XN) for v in d.VA], str(a['/3DV'].XN), a['/3DV'].P.Subtype, a['/3DV'].NA[0].N)
n = a.AP.N
img = [v for k, v in n.Resources.XObject.items()][0]
print('poster', int(img.Width), int(img.Height), len(img.read_bytes()), [float(v) for v in n.BBox])
)");
    // The shape spans 100..300 by 100..250 from the top of a 792-high page. Flipped, that is
    // 542..692, and one unit more on each side gives 99, 541, 301, 693. The flags 68 are Print (4)
    // plus ReadOnly (64).
    EXPECT_NE(out.find("/3D 68 /I [99, 541, 301, 693]"), std::string::npos) << out;
    EXPECT_NE(out.find("/3D /U3D /FlateDecode 3036 True"), std::string::npos) << out;
    EXPECT_NE(out.find("script /FlateDecode True"), std::string::npos) << out;
    // The initial view in /3DV is a separate entry; /VA lists the other two.
    EXPECT_NE(out.find("views ['Front', 'Top'] Default View /P Model"), std::string::npos) << out;
    // Three bytes a pixel: 96 * 72 * 3 = 20736. The form draws in a unit square.
    EXPECT_NE(out.find("poster 96 72 20736 [0.0, 0.0, 1.0, 1.0]"), std::string::npos) << out;
    EXPECT_EQ(box.left, data_.annotRect.left);
    EXPECT_EQ(box.top, data_.annotRect.top);
}

// Short reads and a size that overstates the data: the stream holds exactly
// the bytes the control handed back.
TEST_F(U3DAnnotationTest, KeepsOnlyTheBytesTheControlHandedBack) {
    l3d::Scene scene = l3d::SceneForFile(U3DFile(std::string(100, 'x')));
    // The 36-byte header and 100 bytes make 136, which takes 19 reads of seven bytes and one of
    // three. The loop must therefore add up what arrives and not rely on one call or on the
    // reported 5000.
    scene.readChunk = 7;
    scene.reportedSize = 5000;
    ASSERT_EQ(write(scene), 0);
    EXPECT_EQ(data_.dataSize, 136u);
    std::string out = inspect(save("short.pdf"), R"(
d = pdf.pages[0].Annots[0]['/3DD'].read_bytes()
print(len(d), d.endswith(b'x' * 100))
)");
    EXPECT_NE(out.find("136 True"), std::string::npos) << out;
}

TEST_F(U3DAnnotationTest, DataTheControlCannotGiveWritesNoAnnotation) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(l3d::Scene&);
        int rc;
    };
    const Case cases[] = {
        {"no current view", [](l3d::Scene& s) { s.noCurrentView = true; }, -11},
        {"a size no buffer holds", [](l3d::Scene& s) { s.reportedSize = uint64_t(1) << 62; }, -13},
        {"no data object", [](l3d::Scene& s) { s.data.reset(); }, -13},
    };
    for (const Case& c : cases) {
        l3d::Scene scene = l3d::SceneForFile(U3DFile("m"));
        c.change(scene);
        // All cases share data_, so buffers left by the previous one are dropped before it is
        // filled again.
        data_.Release();
        EXPECT_EQ(write(scene), c.rc) << c.what;
    }
    EXPECT_EQ(annots(), 0);
    // Without data the script is still read.
    EXPECT_GT(data_.scriptSize, 0u);
}

TEST_F(U3DAnnotationTest, TypeScriptAndViewEdgesAsTheControlGivesThem) {
    l3d::Scene scene;
    // An empty string is a data object of zero length, unlike the reset optional in the test
    // above, which gives -13.
    scene.data = std::string();  // zero bytes: still an annotation
    scene.dataType = u"PRC";
    l3d::ViewInfo view;
    view.projection = 2;
    view.explicitClipping = true;
    view.nearClipping = 1, view.farClipping = 500;
    // The view's "Default" render mode is left out of its dictionary, while the same word on a
    // node is written as /Default.
    view.renderMode = u"Default";
    l3d::NodeInfo node;
    node.renderMode = u"Default";
    // The empty node entry is skipped, so two nodes in give one in /NA.
    view.nodes = {std::nullopt, node};
    l3d::CrossSectionInfo free;
    // A free axis becomes null in /O: angles 10, 20, 30 with the middle one free read back as 10,
    // None, 30.
    free.freeAxis = {false, true, false};
    free.angles = {10, 20, 30};
    l3d::CrossSectionInfo unnamed;
    // A section without a plane colour space is dropped, which is why /SA has one entry for two
    // sections.
    unnamed.planeColorSpace.clear();
    view.crossSections = {free, unnamed};
    l3d::ViewInfo wide;
    // A quarter turn in radians. The expected text is 90.00008, not 90.00000, so the test is
    // sensitive to the conversion factor used.
    wide.fieldOfView = 1.5707963;
    // Binding 5 on a perspective view, like 4 on the orthographic one below, has no name to write,
    // so /PS and /OB stay absent.
    wide.scaleBinding = 5;
    l3d::ViewInfo ortho;
    ortho.projection = 1;
    ortho.scaleBinding = 4;
    // The first view ends up in /3DV and the rest in /VA, so VA[0] is wide and VA[1] is ortho.
    scene.views = {view, wide, ortho};
    ASSERT_EQ(write(scene), 0);
    std::string out = inspect(save("edges.pdf"), R"(
a = pdf.pages[0].Annots[0]
d = a['/3DD']
v = a['/3DV']
print(d.Subtype, len(d.read_bytes()), len(d.OnInstantiate.read_bytes()))
print('/Subtype' in v.P, v.P.CS, float(v.P.F), float(v.P.N), '/RM' in v, v.NA[0].RM.Subtype, len(v.NA))
print('sections', len(v.SA), [None if o is None else float(o) for o in v.SA[0].O])
w, o = d.VA[0], d.VA[1]
print('fov %.5f' % float(w.P.FOV), '/PS' in w.P, o.P.Subtype, '/OB' in o.P)
img = [v for k, v in a.AP.N.Resources.XObject.items()][0]
print('white', int(img.Width), int(img.Height), bytes(img.read_bytes()).hex())
)");
    EXPECT_NE(out.find("/PRC 0 0"), std::string::npos) << out;
    EXPECT_NE(out.find("False /XNF 500.0 1.0 False /Default 1"), std::string::npos) << out;
    EXPECT_NE(out.find("sections 1 [10.0, None, 30.0]"), std::string::npos) << out;
    EXPECT_NE(out.find("fov 90.00008 False /O False"), std::string::npos) << out;
    // This scene's poster is a single white RGB pixel, so the annotation still has a normal
    // appearance.
    EXPECT_NE(out.find("white 1 1 ffffff"), std::string::npos) << out;
}

TEST_F(U3DAnnotationTest, PosterFollowsThePageRotation) {
    owner_.pageRotation = 90;
    ASSERT_EQ(write(l3d::SceneForFile(U3DFile("m"))), 0);
    std::string out = inspect(save("turned.pdf"), R"(
n = pdf.pages[0].Annots[0].AP.N
w = float(pdf.pages[0].Annots[0].Rect[2]) - float(pdf.pages[0].Annots[0].Rect[0])
b = [float(v) for v in n.BBox]
m = [float(v) for v in n.Matrix]
print(round(b[2] - b[0], 3), round(b[3] - b[1], 3), m[4] == -b[0], m[5] == -b[1], b'0 1 -1 0' in n.read_bytes())
)");
    // The operands 0 1 -1 0 send (x, y) to (-y, x), a quarter turn that moves the unit square off
    // its place. The matrix translation is the negated lower-left corner of the box and brings it
    // back to the origin.
    EXPECT_NE(out.find("1.0 1.0 True True True"), std::string::npos) << out;
}

// An appearance already there keeps its other entries; a form of another
// document is copied into the conversion's before it becomes /N.
TEST_F(U3DAnnotationTest, NormalAppearanceReplacesOnlyN) {
    PDDoc other = nullptr;
    ASSERT_EQ(FolioErrorFrame([&] {
                  data_.Init(100, 100, 300, 250, &owner_);
                  const FixedRect rect{0, 100 << 16, 100 << 16, 0};
                  PDAnnot annot = PDPageAddNewAnnot(page_, FOLIO_AFTER_LAST_ANNOT, AtomFromString("3D"), &rect);
                  // The existing /AP holds a /D entry, which has to survive when /N is set.
                  CosObj ap = CosNewDict(cos_, false, 2);
                  CosDictPut(ap, AtomFromString("D"), CosNewName(cos_, false, AtomFromString("Kept")));
                  CosDictPut(PDAnnotGetCosObj(annot), AtomFromString("AP"), ap);
                  other = PDDocCreate();
                  CosDoc foreign = PDDocGetCosDoc(other);
                  CosObj dict = CosNewDict(foreign, false, 1);
                  CosDictPut(dict, AtomFromString("Subtype"), CosNewName(foreign, false, AtomFromString("Form")));
                  const char body[] = "0 0 m";
                  // Length 5 leaves out the terminating zero of the array.
                  LSStm stm = LSStmNewFromMemory(body, 5);
                  CosObj form = CosNewStream(foreign, true, stm, 0, false, dict, CosNewNull(), 5);
                  LSStmClose(stm);
                  EXPECT_TRUE(data_.SetNormalAppearance(annot, form));
                  // The source document is closed before the save, so the content read back below
                  // can only come from a copy in the conversion's document.
                  PDDocClose(other);
              }),
              0);
    std::string out = inspect(save("ap.pdf"), R"(
a = pdf.pages[0].Annots[0]
print(a.AP.D, a.AP.N.Subtype, a.AP.N.read_bytes(), int(a.F))
)");
    // The test sets no flags on the annotation itself, yet 68 is expected here as well.
    EXPECT_NE(out.find("/Kept /Form b'0 0 m' 68"), std::string::npos) << out;
}

}  // namespace
