// Image shapes against the platform's PowerPoint and the real PDF library:
// the picture re-rendered through the clipboard and replaced safely, and the
// printed images given their soft masks, cut to what the printer kept.
#include "presentation/image_shape.h"

#include <gtest/gtest.h>
#include <png.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "custom_deck.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "powerpoint/om/host.h"
#include "powerpoint/paint/clipboard_copy.h"
#include "presentation/document_context.h"
#include "presentation/shape_container.h"
#include "presentation/shape_factory.h"
#include "presentation_test_support.h"
#include "win/files.h"

namespace {

using presentation_test::open_custom_deck;
using presentation_test::slide_xml;

// Turns points into 16.16 fixed point, the form boxes and matrices here take: X(1) is 65536 and
// X(0.5) is 32768.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }
// A null from the library becomes an empty string, because building a std::string from a null
// pointer is undefined. A missing name then simply fails the comparison in a test.
std::string Name(FolioAtom atom) {
    const char* text = AtomGetString(atom);
    return text ? text : "";
}
// The Linux path of a Windows path the module made (Z:\ is the root).
std::string linux_path(const _bstr_t& windows) {
    std::string out;
    win::to_linux_path(static_cast<const char16_t*>(windows), out);
    return out;
}

// An RGBA PNG of w x h pixels at 72 dpi (one pixel a point); alpha(x, y)
// gives each pixel's alpha. text, when given, goes into a tEXt chunk as
// its raw bytes (keyword, NUL, text).
std::string make_png(int w, int h, const std::function<uint8_t(int, int)>& alpha, const std::string& text = "") {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The write struct and its info are
    // freed and the caller gets an empty string instead of half a PNG.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // 72 pixels per inch divided by 0.0254 metres per inch is 2834.6, rounded to 2835 per metre.
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);  // 72 dpi
    png_write_info(png, info);
    if (!text.empty()) {
        // The chunk is written raw, between the header and the pixel rows, so libpng does not
        // check the keyword here as it does for text set through its own text calls. That lets a
        // test build a PNG that decodes but whose text is malformed.
        png_byte name[5] = "tEXt";
        png_write_chunk(png, name, reinterpret_cast<png_const_bytep>(text.data()), text.size());
    }
    // One row is reused for the whole picture, four bytes a pixel: 480 bytes for a width of 120.
    // The colour is the same everywhere, even under zero alpha, so two pictures of one size differ
    // only in their alpha.
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 4 + 0] = 200;
            row[size_t(x) * 4 + 1] = 30;
            row[size_t(x) * 4 + 2] = 30;
            row[size_t(x) * 4 + 3] = alpha(x, y);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Transparent left half, opaque right half.
std::string half_transparent_png(int w, int h, const std::string& text = "") {
    // The split uses integer division: for a width of 120, columns 0 to 59 get alpha 0 and columns
    // 60 to 119 get 255.
    return make_png(
        w, h, [w](int x, int) { return uint8_t(x < w / 2 ? 0 : 255); }, text);
}

// The name and description go into the XML unescaped, so they must not hold quotes, ampersands or
// angle brackets. The relationship id must be one that kSlideRels declares, or the picture has no
// image behind it.
std::string picture_xml(int id, const std::string& name, const std::string& rel, double x, double y, double w, double h,
                        const std::string& descr) {
    // Points become EMU, 12700 to the point: 100 points give 1270000 and 75 give 952500. A
    // fraction of an EMU is cut off.
    auto emu = [](double pt) { return std::to_string(static_cast<long long>(pt * 12700)); };
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\" descr=\"" + descr +
           "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rel +
           "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" +
           emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// The ids rIdSee and rIdSolid are the ones SetUp hands to picture_xml. The targets are relative to
// ppt/slides, so ../media/see.png is the ppt/media/see.png that SetUp adds to the deck. Ids,
// targets and added files have to be changed together.
const char kSlideRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout\" "
    "Target=\"../slideLayouts/slideLayout1.xml\"/>"
    "<Relationship Id=\"rIdSee\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"../media/see.png\"/>"
    "<Relationship Id=\"rIdSolid\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"../media/solid.png\"/></Relationships>";

// A slide as the image shape sees its container; without its PowerPoint
// object the container has no shapes to add a picture to.
class SlideContainer : public CShapeContainer {
public:
    explicit SlideContainer(PowerPoint::_SlidePtr slide) : slide_(std::move(slide)) { kind = kContainerSlide; }
    void GetPptObject(IDispatch** out) override {
        *out = withoutShapes ? nullptr : static_cast<IDispatch*>(slide_);
        // The caller receives a reference of its own, as COM expects of an out parameter, and
        // slide_ keeps the one it holds.
        if (*out) (*out)->AddRef();
    }
    // Adding a shape is refused with a non-zero result, and made is cleared when the caller passed
    // it.
    int AddShape(PowerPoint::Shape*, bool* made) override {
        if (made) *made = false;
        return -13;
    }
    bool withoutShapes = false;

private:
    PowerPoint::_SlidePtr slide_;
};

void put_png_on_clipboard(const std::string& png) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying first removes the formats left by an earlier copy, so the PNG is the only picture a
    // reader can find.
    EmptyClipboard();
    // SetClipboardData wants movable global memory. Once it accepts the handle the block belongs
    // to the system, which is why nothing frees it here.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, png.size());
    std::memcpy(GlobalLock(data), png.data(), png.size());
    GlobalUnlock(data);
    SetClipboardData(RegisterClipboardFormatW(u"PNG"), data);
    CloseClipboard();
}

// Owns the deck, the container, the shapes and the PDF document of one test. Slide 3 holds two
// pictures: See, whose left half is transparent, and Solid, which is opaque. Tests that need the
// PDF side call open_page first, since image() and the soft mask code work on the document it
// creates.
class ImageShapeTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        use_platform_copy();
        // Both pictures are 120 x 75 points and their PNGs are 120 x 75 pixels, one pixel to the
        // point. Their descriptions come back as the shapes' alternative text.
        const std::string shapes = picture_xml(10, "See", "rIdSee", 100, 100, 120, 75, "A half red square") +
                                   picture_xml(11, "Solid", "rIdSolid", 300, 100, 120, 75, "A red square");
        start_conversion(open_custom_deck({{"ppt/slides/slide3.xml", slide_xml(shapes)},
                                           {"ppt/slides/_rels/slide3.xml.rels", kSlideRels},
                                           {"ppt/media/see.png", half_transparent_png(120, 75)},
                                           {"ppt/media/solid.png", make_png(120, 75, [](int, int) { return 255; })}}));
        // The starting version for every test here. Tests that need the behaviour of an older
        // PowerPoint lower it themselves after SetUp.
        scribex_->pptMajorVersion = 16;
        scribex_->slideOrientation = 2;
        container_ = std::make_unique<SlideContainer>(slide(3));
        container_->SetDocument(scribex_.get(), &scribex_->options);
    }
    void TearDown() override {
        // Shapes go first, since they were created with raw pointers to the containers released on
        // the next lines.
        shapes_.clear();
        container_.reset();
        spare_.clear();
        if (doc_) In([&] { PDDocClose(doc_); });
        // The context still points at the document just closed, so the pointer is cleared before
        // the base class tears the rest down.
        scribex_->pdDoc = nullptr;
        LoadedPresentationTest::TearDown();
    }
    // The copy handler is shared state outside the fixture. SetUp installs this one for each test,
    // so a handler that another test here put in its place does not carry over.
    static void use_platform_copy() {
        powerpoint::om::set_copy_handler(
            [](const powerpoint::model::Shape& s) { powerpoint::paint::copy_shape_to_clipboard(s); });
    }
    // Library calls that can raise run inside an error frame, and a raised error shows up as a
    // non-zero result. A failed ASSERT leaves only the function it stands in: inside the body it
    // ends the lambda, here it ends In, and the test itself goes on.
    template <class Body>
    void In(Body&& body) {
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }

    PowerPoint::ShapesPtr ppt_shapes() { return slide(3)->GetShapes(); }
    PowerPoint::ShapePtr ppt_shape(const char16_t* name) { return ppt_shapes()->Item(_variant_t(name)); }
    // The shape belongs to shapes_, and the returned pointer is only borrowed: it dangles after
    // shapes_.clear(). The version in scribex_ and any change to the PowerPoint shape should be
    // set before this call, as the tests do.
    CImageShape* make(const char16_t* name) {
        CShape* made = nullptr;
        EXPECT_EQ(CreateShape(context_, container_.get(), ppt_shape(name), &made, nullptr, 0), 0);
        shapes_.emplace_back(made);
        auto* image = dynamic_cast<CImageShape*>(made);
        EXPECT_NE(image, nullptr);
        return image;
    }
    std::vector<std::u16string> shape_names() {
        std::vector<std::u16string> names;
        PowerPoint::ShapesPtr shapes = ppt_shapes();
        // PowerPoint collections count from 1, so the loop runs up to and including the count.
        for (long i = 1; i <= shapes->GetCount(); ++i)
            names.emplace_back(static_cast<const char16_t*>(shapes->Item(_variant_t(i))->GetName()));
        return names;
    }

    // A page of the slide's size with the library's content, as the output
    // pass sees it.
    void open_page() {
        In([&] {
            doc_ = PDDocCreate();
            scribex_->pdDoc = doc_;
            scribex_->cosDoc = PDDocGetCosDoc(doc_);
            // PDF coordinates grow upwards from the bottom edge, so the top is the slide's height
            // and the bottom is 0. On a slide of 960 x 540 points the box is left 0, top 540,
            // right 960, bottom 0.
            FixedRect box{0, X(scribex_->slideHeight), X(scribex_->slideWidth), 0};
            scribex_->slideBox = box;
            page_ = PDDocCreatePage(doc_, -1, &box);
            scribex_->currentPage = page_;
        });
    }
    // An 8-bit DeviceRGB image (or a stencil mask) drawn over the page
    // rectangle from (x, y) of w x h points, as the printer puts it.
    PDEImage image(double x, double y, double w, double h, int pixelsWide, int pixelsHigh, bool stencil = false) {
        // The caller owns the image returned and gives it back with PDERelease once the shape is
        // done with it.
        PDEImage made = nullptr;
        In([&] {
            PDEImageAttrs attrs{};
            attrs.flags = stencil ? 0 : 1;
            attrs.width = pixelsWide;
            attrs.height = pixelsHigh;
            attrs.bitsPerComponent = stencil ? 1 : 8;
            // An image fills the unit square, so the matrix scales it to w x h points and moves
            // its lower left corner to (x, y). The pixel counts play no part in where it lands.
            const FixedMatrix m{X(w), 0, 0, X(h), X(x), X(y)};
            PDEColorSpace rgb = stencil ? nullptr : PDEColorSpaceCreateFromName(A("DeviceRGB"));
            // Stencil rows are one bit a pixel, padded to whole bytes: 120 x 80 pixels take 15 x
            // 80 = 1200 bytes. RGB takes three bytes a pixel, so 120 x 30 pixels take 10800.
            const size_t bytes = stencil ? size_t((pixelsWide + 7) / 8) * pixelsHigh
                                         : size_t(pixelsWide) * pixelsHigh * 3;
            std::vector<uint8_t> samples(bytes, 0);
            made = PDEImageCreate(&attrs, sizeof attrs, &m, rgb, nullptr, scribex_->cosDoc, samples.data(),
                                  int32_t(samples.size()));
            if (rgb) PDERelease(rgb);
        });
        return made;
    }
    // The alpha plane the re-render would have left: value(x, y) per pixel.
    void give_alpha(CImageShape* shape, int w, int h, const std::function<uint8_t(int, int)>& value) {
        // One byte a pixel, row after row from the top: pixel (x, y) is at y * w + x.
        std::vector<uint8_t> plane(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) plane[size_t(y) * w + x] = value(x, y);
        const std::string file = path("alpha.bin");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the shape reads it. Each call in a test overwrites the same file, so a
        // shape has to be used before the next one is given its plane.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(plane.data()), plane.size());
        shape->m_pngFile = new PngFileRecord();
        // The record holds the path in its Windows form, so the Linux path is converted before it
        // is stored.
        shape->m_pngFile->path = _bstr_t(pdf_test::windows_path(file).c_str());
        shape->m_pngFile->size = w * h;
        // The PNG size and the plane size are set alike, so no scaling lies between them and
        // expected values can be read straight from value(x, y).
        shape->m_pngFile->pngWidth = shape->m_pngFile->width = w;
        shape->m_pngFile->pngHeight = shape->m_pngFile->height = h;
    }
    // The decoded bytes and the width and height of an image's soft mask.
    struct Mask {
        bool present = false;
        int width = 0, height = 0;
        std::string colorSpace;
        std::vector<uint8_t> bytes;
    };
    Mask soft_mask(PDEImage element) {
        Mask m;
        In([&] {
            CosObj smask = CosDictGet(CosStreamDict(PDEImageGetCosObj(element)), A("SMask"));
            // An image without a soft mask leaves the result at its defaults, with present false,
            // which is what the tests check before they look at the size or the bytes.
            if (CosObjGetType(smask) != kCosStream) return;
            m.present = true;
            CosObj dict = CosStreamDict(smask);
            m.width = CosIntegerValue(CosDictGet(dict, A("Width")));
            m.height = CosIntegerValue(CosDictGet(dict, A("Height")));
            m.colorSpace = Name(CosNameValue(CosDictGet(dict, A("ColorSpace"))));
            LSStm stm = CosStreamOpenStm(smask, 0);
            uint8_t buffer[4096];
            // Reads until nothing more comes. A mask of 120 x 50 has 6000 bytes, more than the
            // buffer holds, so it takes at least two rounds.
            for (int32_t n; (n = LSStmRead(buffer, 1, sizeof buffer, stm)) > 0;)
                m.bytes.insert(m.bytes.end(), buffer, buffer + n);
            LSStmClose(stm);
        });
        return m;
    }

    std::unique_ptr<SlideContainer> container_;
    // Containers replaced in the middle of a test are kept here, because shapes made earlier were
    // given raw pointers to them.
    std::vector<std::unique_ptr<SlideContainer>> spare_;
    // Declared after both container members, so that even without TearDown the shapes would be
    // destroyed before them.
    std::vector<std::unique_ptr<CShape>> shapes_;
    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDSElement parent_{};
};

TEST_F(ImageShapeTest, TransparentPictureIsReplacedInPlaceByItsOpaquePng) {
    CImageShape* shape = make(u"See");
    const std::vector<std::u16string> before = shape_names();
    const long position = ppt_shape(u"See")->GetZOrderPosition();

    // The flags go in and come out: RenderContent receives what is asked for and adds kShapeRender
    // when the picture was replaced.
    uint32_t flags = kShapeStructElem;
    EXPECT_EQ(shape->RenderContent(&flags, 0), 0);
    EXPECT_TRUE(flags & kShapeRender);
    ASSERT_NE(shape->m_pngFile, nullptr);
    EXPECT_GT(shape->m_pngFile->pngWidth, 0);
    // The plane has one byte a pixel, so its size is the product of its width and height.
    EXPECT_EQ(shape->m_pngFile->size, shape->m_pngFile->pngWidth * shape->m_pngFile->pngHeight);
    EXPECT_TRUE(std::filesystem::exists(linux_path(shape->m_pngFile->path)));

    // One picture in the old one's place, and it is the shape's now; the
    // clipboard is closed again.
    const std::vector<std::u16string> after = shape_names();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::count(after.begin(), after.end(), u"See"), 0);
    EXPECT_EQ(shape->m_pptShape->GetZOrderPosition(), position);
    EXPECT_EQ(shape->m_pptShape->GetType(), Office::msoPicture);
    EXPECT_EQ(std::u16string(shape->m_altText ? shape->m_altText : u""), u"A half red square");
    // CloseClipboard fails when the clipboard is not open, so false here means that RenderContent
    // did not leave it open.
    EXPECT_FALSE(CloseClipboard());

    // The alpha file goes with the shape.
    const std::string alpha = linux_path(shape->m_pngFile->path);
    shapes_.clear();
    EXPECT_FALSE(std::filesystem::exists(alpha));
}

TEST_F(ImageShapeTest, PictureStaysAsItIsWhenNoReplacementCanBeMade) {
    struct Case {
        const char* what;
        const char16_t* picture;
        std::function<void()> arrange;
    };
    // Half transparent and of the right size, so only its age can rule it out.
    const std::string stale = half_transparent_png(120, 75);
    const Case cases[] = {
        // Version 12 reads the plane without its one-pixel frame, where the
        // rendering's edges blend.
        {"an opaque picture", u"Solid", [this] { scribex_->pptMajorVersion = 12; }},
        // The copy put nothing on the clipboard: what is there is older.
        {"a stale clipboard", u"See",
         [&] {
             // The PNG is put there before the shape is rendered, and the copy handler then does
             // nothing, so the clipboard content does not change during the copy.
             put_png_on_clipboard(stale);
             powerpoint::om::set_copy_handler([](const powerpoint::model::Shape&) {});
         }},
        // libpng refuses to write the chunk: no opaque PNG, no replacement.
        {"an opaque PNG that cannot be written", u"See",
         [] {
             powerpoint::om::set_copy_handler([](const powerpoint::model::Shape&) {
                 // The text starts with a NUL, so the keyword is empty. The length of 15 has to be
                 // given: without it the string would end at that NUL, be empty, and make_png
                 // would write no chunk at all.
                 put_png_on_clipboard(half_transparent_png(120, 75, std::string("\0broken keyword", 15)));
             });
         }},
        {"a PNG of another size", u"See",
         [] {
             powerpoint::om::set_copy_handler(
                 [](const powerpoint::model::Shape&) { put_png_on_clipboard(half_transparent_png(12, 8)); });
         }},
        {"a slide without shapes to add to", u"See", [this] { container_->withoutShapes = true; }},
    };
    for (const Case& c : cases) {
        use_platform_copy();
        // A container of its own: it keeps the Shapes it handed out.
        spare_.push_back(std::move(container_));
        container_ = std::make_unique<SlideContainer>(slide(3));
        container_->SetDocument(scribex_.get(), &scribex_->options);
        // Undoes what an earlier case may have set, and has to come before arrange, which may
        // lower the version again.
        scribex_->pptMajorVersion = 16;
        c.arrange();
        // Taken after arrange and just before rendering, so the comparison below shows what
        // RenderContent alone did to the slide.
        const std::vector<std::u16string> before = shape_names();
        CImageShape* shape = make(c.picture);
        uint32_t flags = kShapeStructElem;
        shape->RenderContent(&flags, 0);
        EXPECT_FALSE(flags & kShapeRender) << c.what;
        EXPECT_EQ(shape->m_pngFile, nullptr) << c.what;
        EXPECT_EQ(shape_names(), before) << c.what;
        EXPECT_EQ(std::u16string(shape->m_pptShape->GetName()), c.picture) << c.what;
        EXPECT_FALSE(CloseClipboard()) << c.what;
    }
}

TEST_F(ImageShapeTest, RotatedPictureIsNotRerendered) {
    ppt_shape(u"See")->PutRotation(30);
    CImageShape* shape = make(u"See");
    EXPECT_FALSE(shape->NeedsRerender());
    EXPECT_EQ(shape->m_rerenderState, 0);
    // The picture keeps its rotation of 30 degrees and only the version changes, so the different
    // answer comes from the version.
    scribex_->pptMajorVersion = 11;
    CImageShape* older = make(u"See");
    EXPECT_TRUE(older->NeedsRerender());
}

TEST_F(ImageShapeTest, PrintedImagesGetTheirRowsOfTheAlphaPlaneAsSoftMasks) {
    open_page();
    CImageShape* shape = make(u"See");
    // Bounds are slide points with y growing downwards, while image() takes PDF coordinates: a
    // band that ends at slide y 130 has its lower edge at 540 - 130 = 410.
    shape->m_bounds = {100, 100, 220, 180};
    // The printer split the picture into two bands: 30 and 50 rows of the 80.
    PDEImage top = image(100, 540 - 130, 120, 30, 120, 30);
    PDEImage bottom = image(100, 540 - 180, 120, 50, 120, 50);
    shape->m_contentElements = {top, bottom};
    // Each byte holds its own row number, 0 to 79, so a mask byte tells which row of the plane it
    // was taken from.
    give_alpha(shape, 120, 80, [](int, int y) { return uint8_t(y); });

    EXPECT_EQ(shape->ApplyTransparency(), 0);
    const Mask first = soft_mask(top);
    const Mask second = soft_mask(bottom);
    ASSERT_TRUE(first.present);
    ASSERT_TRUE(second.present);
    EXPECT_EQ(first.colorSpace, "DeviceGray");
    EXPECT_EQ(first.width, 120);
    EXPECT_EQ(first.height, 30);
    EXPECT_EQ(second.height, 50);
    ASSERT_EQ(second.bytes.size(), size_t(120 * 50));
    EXPECT_EQ(first.bytes.front(), 0);
    EXPECT_EQ(second.bytes.front(), 30);  // the rows go on where the first band ended
    EXPECT_EQ(second.bytes.back(), 79);
    In([&] {
        PDERelease(top);
        PDERelease(bottom);
    });

    // Nothing printed: nothing to mask.
    CImageShape* empty = make(u"See");
    give_alpha(empty, 120, 80, [](int, int) { return 0; });
    // Without content elements the result is 1 instead of 0, even though the shape has an alpha
    // plane.
    EXPECT_EQ(empty->ApplyTransparency(), 1);
}

TEST_F(ImageShapeTest, OverhangingPictureGetsTheMaskOfWhatThePrinterKept) {
    open_page();  // 960 x 540
    struct Case {
        const char* what;
        SlideRect bounds;
        SlideRect printed;  // slide points
        // The part of the plane expected in the mask. With bounds from -30 to 170 and print from 0
        // to 170, the first 30 of 200 columns are cut and 170 remain. From -20 to 560 there are
        // 580 rows: 20 go at the top, 20 at the bottom, and 540 stay.
        int firstColumn, columns, firstRow, rows;
    };
    const Case cases[] = {
        {"30 points over the left edge", {-30, 100, 170, 200}, {0, 100, 170, 200}, 30, 170, 0, 100},
        {"40 points over the right edge", {800, 100, 1000, 200}, {800, 100, 960, 200}, 0, 160, 0, 100},
        {"over the top and bottom", {100, -20, 300, 560}, {100, 0, 300, 540}, 0, 200, 20, 540},
        // The printer kept all of it: the plane stays whole.
        {"printed whole", {-30, 100, 170, 200}, {-30, 100, 170, 200}, 0, 200, 0, 100},
    };
    for (const Case& c : cases) {
        CImageShape* shape = make(u"See");
        shape->m_bounds = c.bounds;
        const int w = int(c.bounds.right - c.bounds.left), h = int(c.bounds.bottom - c.bounds.top);
        // The image has only 10 x 10 pixels, so the mask sizes checked below can come only from
        // the plane and the printed rectangle, not from the image's own resolution.
        PDEImage printed = image(c.printed.left, 540 - c.printed.bottom, c.printed.right - c.printed.left,
                                 c.printed.bottom - c.printed.top, 10, 10);
        shape->m_contentElements = {printed};
        // The pattern stays below 251 and so fits a byte, and it shifts with both column and row.
        // The first mask byte is 30 for the cut at the left, and 3 * 20 = 60 for the cut at the
        // top.
        give_alpha(shape, w, h, [](int x, int y) { return uint8_t((x + 3 * y) % 251); });

        EXPECT_EQ(shape->ApplyTransparency(), 0) << c.what;
        const Mask mask = soft_mask(printed);
        ASSERT_TRUE(mask.present) << c.what;
        EXPECT_EQ(mask.width, c.columns) << c.what;
        EXPECT_EQ(mask.height, c.rows) << c.what;
        ASSERT_EQ(mask.bytes.size(), size_t(c.columns) * c.rows) << c.what;
        EXPECT_EQ(mask.bytes.front(), uint8_t((c.firstColumn + 3 * c.firstRow) % 251)) << c.what;
        In([&] { PDERelease(printed); });
    }
}

TEST_F(ImageShapeTest, StencilMaskOverAPathBecomesAnIndexedImage) {
    open_page();
    CImageShape* shape = make(u"See");
    shape->m_bounds = {100, 100, 220, 180};
    // Must be called inside In, as it uses the library. The state returned carries a colour space
    // that the caller releases after setting the state on an element.
    auto rgb_state = [&](double r, double g, double b) {
        PDEGraphicState gs{};
        PDEDefaultGState(&gs, sizeof gs);
        gs.fillColor.space = PDEColorSpaceCreateFromName(A("DeviceRGB"));
        gs.fillColor.value.count = 3;
        gs.fillColor.value.comps[0] = X(r);
        gs.fillColor.value.comps[1] = X(g);
        gs.fillColor.value.comps[2] = X(b);
        return gs;
    };
    PDEPath white = nullptr;
    // Its lower edge is 540 - 180 = 360, so the stencil and the white path below cover the same
    // rectangle as the shape's bounds.
    PDEImage stencil = image(100, 360, 120, 80, 120, 80, true);
    In([&] {
        white = PDEPathCreate();
        PDEPathAddSegment(white, kPDERect, X(100), X(360), X(120), X(80), 0, 0);
        PDEPathSetPaintOp(white, kPDEFill);
        PDEGraphicState gs = rgb_state(1, 1, 1);
        PDEElementSetGState(white, &gs, sizeof gs);
        // The same variable takes the second state next, so the first colour space has to be
        // released before it is overwritten.
        PDERelease(gs.fillColor.space);
        gs = rgb_state(0, 0, 0);
        PDEElementSetGState(stencil, &gs, sizeof gs);
        PDERelease(gs.fillColor.space);
    });
    // The order is the painting order: the path comes first and so lies under the stencil.
    shape->m_contentElements = {white, stencil};
    give_alpha(shape, 120, 80, [](int, int) { return 128; });

    EXPECT_EQ(shape->ApplyTransparency(), 0);
    EXPECT_TRUE(soft_mask(stencil).present);
    In([&] {
        CosObj dict = CosStreamDict(PDEImageGetCosObj(stencil));
        EXPECT_FALSE(CosDictKnown(dict, A("ImageMask")));
        CosObj space = CosDictGet(dict, A("ColorSpace"));
        ASSERT_EQ(CosObjGetType(space), kCosArray);
        EXPECT_EQ(Name(CosNameValue(CosArrayGet(space, 0))), std::string("Indexed"));
        EXPECT_EQ(Name(CosNameValue(CosArrayGet(space, 1))), std::string("DeviceRGB"));
        // The highest index is 1, so the table has two colours of three bytes each.
        EXPECT_EQ(CosIntegerValue(CosArrayGet(space, 2)), 1);
        int64_t length = 0;
        const char* lookup = CosStringValue(CosArrayGet(space, 3), &length);
        // Index 0 is the stencil's black fill and index 1 the white of the path below: in a
        // stencil, a 0 bit is painted by default and a 1 bit lets the ground show. Both strings
        // are built with a length, since the table starts with NUL bytes.
        EXPECT_EQ(std::string(lookup, size_t(length)), std::string("\0\0\0\xFF\xFF\xFF", 6));
    });

    // The white path lay under the picture: it is not put out again.
    std::vector<PDEElement> out;
    shape->CollectContentElements(out);
    EXPECT_EQ(out, std::vector<PDEElement>{stencil});
    In([&] {
        PDERelease(white);
        PDERelease(stencil);
    });
}

TEST_F(ImageShapeTest, PictureBecomesAFigureOverItsMarkedContent) {
    open_page();
    In([&] {
        // The figure's marked content is added to this content and its structure element to the
        // Slide parent, so both must exist before CreateStructElem is called.
        scribex_->newContent = PDEContentCreate();
        PDSElementCreate(doc_, &parent_);
        PDSElementSetType(parent_, A("Slide"));
    });
    scribex_->options.strictStructure = 1;
    CImageShape* shape = make(u"See");
    PDEImage printed = image(100, 360, 120, 80, 12, 8);
    shape->m_contentElements = {printed};

    PDSElement element{};
    EXPECT_EQ(shape->CreateStructElem(parent_, &element), 0);
    In([&] {
        EXPECT_EQ(Name(PDSElementGetType(element)), std::string("Figure"));
        EXPECT_EQ(Name(CosNameValue(CosDictGet(element, A("Type")))), std::string("StructElem"));
        // The tree is checked from the top: the parent has the figure as its one child, and the
        // figure has one marked content kid.
        ASSERT_EQ(PDSElementGetNumKids(parent_), 1);
        ASSERT_EQ(PDSElementGetNumKids(element), 1);
        CosObj kid{};
        EXPECT_EQ(PDSElementGetKid(element, 0, &kid, nullptr, nullptr), A("MC"));
        // The marked content went onto the page being built.
        ASSERT_EQ(PDEContentGetNumElems(scribex_->newContent), 1);
        PDEElement container = PDEContentGetElem(scribex_->newContent, 0);
        ASSERT_EQ(PDEObjectGetType(container), kPDEContainer);
        EXPECT_EQ(PDEContainerGetMCTag(container), A("Figure"));
        // The container holds the printed image alone, so the figure's tag covers that and nothing
        // else.
        EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(container)), 1);
        PDERelease(printed);
        PDERelease(scribex_->newContent);
        // Cleared after the release, so the context does not carry a dead pointer into TearDown.
        scribex_->newContent = nullptr;
    });
}

}  // namespace
