// The 3D shape on the fixture deck "controls": a 3D control inserted as the
// insertion export inserts it, and the deck's player control, which is no
// 3D control.
#include "presentation/u3d_shape.h"

#include <gtest/gtest.h>

#include <fstream>

#include "l3d_control/l3d_control.h"
#include "pdf/folio_tables.h"
#include "presentation/shape_media.h"
#include "presentation_test_support.h"
#include "support/dispatch_by_name.h"

namespace {

// Builds the forty bytes of the model file: nine 32-bit words, low byte first, so that the first
// is stored as 55 33 44 00, and then four letters.
std::string U3DFile() {
    std::string b;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i) & 0xFF);
    };
    le32(0x00443355), le32(24), le32(0);
    le32(0), le32(0), le32(0), le32(40), le32(0), le32(106);
    return b + "mode";
}

class U3DShapeTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        // SUCCEEDED also accepts S_FALSE, the answer on a thread where COM is already set up. That
        // call too has to be balanced by the CoUninitialize in TearDown.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        // The COM pointers go before CoUninitialize, and the annotation's data goes before its
        // document is closed.
        shape_.m_pptShape = nullptr;
        shape_.control = nullptr;
        ReleaseU3DAnnotData(shape_.m_u3d);
        shape_.m_u3d = nullptr;
        // The variable belongs to the whole process and would carry the model's path into later
        // tests.
        unsetenv(l3d::kFileEnv);
        if (scribex_ && scribex_->pdDoc)
            FolioErrorFrame([&] {
                PDPageRelease(scribex_->currentPage);
                PDDocClose(scribex_->pdDoc);
            });
        CoUninitialize();
        LoadedPresentationTest::TearDown();
    }
    // Walks the slide's shapes, counted from 1, and returns the first whose name matches exactly,
    // or null when there is none.
    PowerPoint::ShapePtr shape_named(const char16_t* name) {
        PowerPoint::ShapesPtr shapes = slide(1)->GetShapes();
        for (long i = 1; i <= shapes->GetCount(); ++i) {
            PowerPoint::ShapePtr s = shapes->Item(_variant_t(i));
            if (std::u16string(static_cast<const char16_t*>(s->GetName())) == name) return s;
        }
        return nullptr;
    }
    // A 3D control on slide 1 that took a model, as the export leaves it.
    PowerPoint::ShapePtr insert_model() {
        const std::string file = path("model.u3d");
        std::ofstream(file, std::ios::binary) << U3DFile();
        // The control takes its file from this variable, so it has to be set before
        // kDispChooseFile is invoked.
        setenv(l3d::kFileEnv, file.c_str(), 1);
        _variant_t added;
        // Left, top, width and height: the edges are 100, 100, 300 and 250, the same bounds that
        // the annotation test sets by hand.
        EXPECT_EQ(InvokeMethodByName(slide(1)->GetShapes(), u"AddOLEObject", &added,
                                     {_variant_t(100.0f), _variant_t(100.0f), _variant_t(200.0f), _variant_t(150.0f),
                                      _variant_t(l3d::kProgId)}),
                  S_OK);
        PowerPoint::ShapePtr shape(added);
        IDispatchPtr control = shape->GetOLEFormat()->GetObject();
        _variant_t taken;
        DISPPARAMS none{};
        EXPECT_EQ(control->Invoke(l3d::kDispChooseFile, IID_NULL, 0, DISPATCH_METHOD, &none, &taken, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(long(taken), 1);
        return shape;
    }
    // Gives the conversion a page of 720 by 540 points, in 16.16 fixed point, which the slide box
    // covers at a scale of 1.
    void open_page(CScribex& s) {
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      s.cosDoc = PDDocGetCosDoc(s.pdDoc);
                      FixedRect box{0, 540 << 16, 720 << 16, 0};
                      s.currentPage = PDDocCreatePage(s.pdDoc, -1, &box);
                  }),
                  0);
        s.slideOrientation = 2;
        s.pageScale = 1;
        s.slideBox = {0, 540 << 16, 720 << 16, 0};
    }
    CU3DShape shape_;
};

TEST_F(U3DShapeTest, OnlyThe3DControlKeepsThe3DBit) {
    start_conversion("controls");
    uint32_t flags = kShape3D | kShapeStructElem;
    shape_.m_pptShape = shape_named(u"MediaPlayer1");
    ASSERT_TRUE(shape_.m_pptShape);
    // The return value is 1 for both shapes, so the answer lies in the flags: the player loses
    // kShape3D and keeps its other bit, while the 3D control keeps kShape3D.
    EXPECT_EQ(shape_.Detect3DContent(&flags), 1);
    EXPECT_EQ(flags, kShapeStructElem);
    EXPECT_EQ(shape_.Write3DAnnotation(nullptr), -11);  // no control kept

    shape_.m_pptShape = insert_model();
    flags = kShape3D;
    EXPECT_EQ(shape_.Detect3DContent(&flags), 1);
    EXPECT_EQ(flags, kShape3D);
}

TEST_F(U3DShapeTest, WritesTheAnnotationWithItsDescription) {
    CScribex& s = start_conversion("controls");
    open_page(s);
    shape_.m_pptShape = insert_model();
    uint32_t flags = kShape3D;
    // Has to precede Write3DAnnotation, which returned -11 in the test above when no control had
    // been kept.
    shape_.Detect3DContent(&flags);
    shape_.m_bounds = {100, 100, 300, 250};
    shape_.m_u3d = CreateU3DAnnotData(shape_.m_bounds, &s);
    ASSERT_TRUE(shape_.m_u3d);
    EXPECT_EQ(shape_.Write3DAnnotation(shape_.m_u3d), 0);
    CosObj annot = U3DAnnotationOf(&shape_);
    std::string contents;
    ASSERT_EQ(FolioErrorFrame([&] {
                  ASSERT_EQ(CosObjGetType(annot), kCosDict);
                  // The string contains zero bytes, so it is copied by its length. "3D model" has
                  // eight characters of two bytes, which with the two of the byte-order mark makes
                  // 18.
                  int64_t n = 0;
                  const char* bytes = CosStringValue(CosDictGet(annot, AtomFromString("Contents")), &n);
                  contents.assign(bytes, size_t(n));
              }),
              0);
    // UTF-16BE with its byte-order mark.
    EXPECT_EQ(contents, std::string("\xFE\xFF\0003\0D\0 \0m\0o\0d\0e\0l", 18));
    // The shape's box is the annotation's, for its layout attributes.
    EXPECT_EQ(shape_.m_bbox.left, shape_.m_u3d->annotRect.left);
    // The shape is 200 points wide and the annotation's box comes out 2 points wider.
    EXPECT_EQ(shape_.m_bbox.right - shape_.m_bbox.left, (200 + 2) << 16);
}

}  // namespace
