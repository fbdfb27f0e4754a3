// Colour profiles, system fonts, images made from samples and documents in
// memory, through the tables.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

// Fixture for the tests below. The calls they make go through global table pointers, so SetUp
// fills all five before a test body runs; a test that needs a further table has to fetch it here
// first.
class Resources : public folio_test::FolioTest {
protected:
    void SetUp() override {
        FolioTest::SetUp();
        // Fetches a table by name and version as an untyped pointer. Nothing ties the name to the
        // type it is cast to, so the string, the cast and the global on each line below have to
        // agree.
        auto get = [](const char* name, uint32_t v) { return GetHFT(AtomFromString(name), v); };
        gLumoColorHFT = static_cast<LumoColorHFT>(get("LumoColorHFT", 0xC0000));
        gPDSysFontHFT = static_cast<PDSysFontHFT>(get("PDSysFont", 0xD0000));
        gPDFEditWriteHFT = static_cast<PDFEditWriteHFT>(get("PDFEditWrite", 0xD0000));
        gPagePDEContentHFT = static_cast<PagePDEContentHFT>(get("PagePDEContent", 0xD0000));
        gPDDynamicViewPrivateHFT = static_cast<PDDynamicViewPrivateHFT>(get("PDDynamicViewPrivate", 0x800D0000));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to call
        // through a null table.
        ASSERT_TRUE(gLumoColorHFT && gPDSysFontHFT && gPDFEditWriteHFT && gPagePDEContentHFT &&
                    gPDDynamicViewPrivateHFT);
    }
};

// Each profile found by name is copied out as bytes and rebuilt from them, which shows that the
// bytes are a complete profile. Two profiles then convert a pixel of known colour.
TEST_F(Resources, ProfilesByNameConvertColours) {
    struct Case {
        const char16_t* name;
        int comps;  // 0: not found
    } cases[] = {{u"sRGB IEC61966-2.1", 3}, {u"U.S. Web Coated (SWOP) v2", 4},
                 {u"Coated FOGRA39", 4},    {u"Japan Color 2001 Coated", 4},
                 {u"Gray Gamma 2.2", 1},    {u"No Such Profile", 0}};
    // in_frame gives 0 when its body raises nothing, and otherwise the error code. An ASSERT
    // inside the lambda returns from the lambda only, so it does not by itself end the test.
    ASSERT_EQ(in_frame([&] {
                  for (const auto& c : cases) {
                      LCProfile p = LCProfileFromName(c.name);
                      if (!c.comps) {
                          // An unknown name gives a null profile and raises nothing, or the outer
                          // comparison with 0 would fail.
                          EXPECT_EQ(p, nullptr);
                          continue;
                      }
                      ASSERT_NE(p, nullptr);
                      EXPECT_EQ(LCProfileGetNumComps(p), c.comps);
                      // The buffer takes its length from the profile itself, and the copy must
                      // then report exactly that many bytes.
                      std::string data(LCProfileGetDataSize(p), '\0');
                      EXPECT_EQ(LCProfileCopyData(p, data.data(), data.size()), data.size());
                      // Bytes 36 to 39 of an ICC header hold the signature "acsp". With fewer than
                      // 36 bytes, substr would throw instead of failing the check.
                      EXPECT_EQ(data.substr(36, 4), "acsp") << "an ICC header";
                      LCProfile again = nullptr;
                      EXPECT_EQ(LCProfileFromData(data.data(), data.size(), &again), 0);
                      EXPECT_EQ(LCProfileGetNumComps(again), c.comps);
                      // The rebuilt profile has a handle of its own, so both it and the one found
                      // by name are released.
                      LCProfileRelease(again);
                      LCProfileRelease(p);
                  }
                  LCProfile bad = nullptr;
                  // 13 is the length of the text without its terminating zero. The failure is
                  // reported by the return value, and the output handle must still be null
                  // afterwards.
                  EXPECT_NE(LCProfileFromData("not a profile", 13, &bad), 0);
                  EXPECT_EQ(bad, nullptr);

                  LCProfile rgb = LCProfileFromName(u"sRGB IEC61966-2.1"),
                            cmyk = LCProfileFromName(u"U.S. Web Coated (SWOP) v2");
                  const uint8_t red[3] = {255, 0, 0}, white[3] = {255, 255, 255};
                  // Room for one CMYK pixel, one byte for each ink.
                  uint8_t out[4];
                  ASSERT_EQ(LCConvertSamples(rgb, cmyk, 1, red, out, 1), 0);
                  // Pure red should need little cyan and much magenta and yellow. The bounds are
                  // wide because the exact amounts depend on the profile and the conversion; the
                  // fourth ink is left unchecked here.
                  EXPECT_LT(out[0], 40);
                  EXPECT_GT(out[1], 180);
                  EXPECT_GT(out[2], 180);
                  ASSERT_EQ(LCConvertSamples(rgb, cmyk, 0, white, out, 1), 0);
                  // White must leave almost no ink. The bytes are promoted to int before they are
                  // added, so a large sum cannot wrap round to a small one.
                  EXPECT_LT(out[0] + out[1] + out[2] + out[3], 20);
                  LCProfileRelease(rgb);
                  LCProfileRelease(cmyk);
              }),
              0);
}

// The first part checks which installed font answers a requested name. The second embeds one of
// these fonts, sets text with it and lets poppler read the saved file. The expected names require
// the Liberation and Carlito fonts on the machine.
TEST_F(Resources, SystemFontsAreFoundEmbeddedAndShowTheirText) {
    struct Case {
        const char* asked;
        const char* found;  // null: none
    } cases[] = {{"TimesNewRoman", "LiberationSerif"},
                 {"Arial-BoldMT", "LiberationSans-Bold"},
                 {"Calibri", "Carlito"},
                 {"LiberationMono", "LiberationMono"},
                 {"NoSuchFontAnywhere", nullptr}};
    ASSERT_EQ(in_frame([&] {
                  for (const auto& c : cases) {
                      // The braces zero the other attributes, so only the name is set in the
                      // request.
                      PDEFontAttrs want{};
                      want.name = AtomFromString(c.asked);
                      PDSysFont f = PDFindSysFont(&want, sizeof want, 0);
                      if (!c.found) {
                          // A font that cannot be matched gives null and no error, as the frame
                          // still has to return 0.
                          EXPECT_EQ(f, nullptr) << c.asked;
                          continue;
                      }
                      ASSERT_NE(f, nullptr) << c.asked;
                      // The name compared is that of the font found, not the one asked for:
                      // "Arial-BoldMT" must report "LiberationSans-Bold".
                      EXPECT_STREQ(AtomGetString(PDSysFontGetName(f)), c.found);
                      PDEFontAttrs got;
                      PDSysFontGetAttrs(f, &got, sizeof got);
                      EXPECT_GT(got.ascent, 500);
                      // The descent is measured from the baseline, so a part below it has a
                      // negative value.
                      EXPECT_LT(got.descent, 0);
                  }
              }),
              0);

    std::string in = make_pdf("fonts.pdf", 1), out = path("fonts_out.pdf");
    PDDoc doc = open(in);
    ASSERT_EQ(in_frame([&] {
                  PDEFontAttrs want{};
                  want.name = AtomFromString("TimesNewRoman");
                  PDSysFont sys = PDFindSysFont(&want, sizeof want, 0);
                  // The font is created for this document's CosDoc, the same one that is passed
                  // when it is embedded.
                  PDEFont font = PDEFontCreateFromSysFontInDoc(sys, 0, PDDocGetCosDoc(doc));
                  PDEFontEmbedNow(font, PDDocGetCosDoc(doc));
                  EXPECT_TRUE(PDEFontIsEmbedded(font));
                  // One byte for each character: \xE9 is é in WinAnsi. A hex escape runs on as
                  // long as hex digits follow, and the space ends this one.
                  const char* word = "Caf\xE9 Lumen";  // WinAnsi
                  // Sums the first four bytes, "Café". In thousandths of the font size the Times
                  // widths are 667 + 444 + 333 + 444 = 1888, so 1500 leaves a margin, while a
                  // missing width for a letter such as C would fall below it.
                  EXPECT_GT(PDEFontSumWidths(font, reinterpret_cast<const uint8_t*>(word), 4), 1500);

                  PDPage page = PDDocAcquirePage(doc, 0);
                  PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                  PDEText text = PDETextCreate();
                  PDETextState ts{kPDETextStateFontSize, 0, 0, 0, 20 * FOLIO_FIXED_ONE, 100, 0};
                  // Fixed-point numbers with 16 fraction bits: no scaling or turning, and an
                  // origin at (100, 400) on the page.
                  FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 100 << 16, 400 << 16};
                  PDETextAdd(text, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(word),
                             int32_t(std::strlen(word)), font, nullptr, 0, &ts, sizeof ts, &at, nullptr);
                  PDEContentAddElem(c, FOLIO_AFTER_LAST, text);
                  // The references from the create calls are dropped before the content is set on
                  // the page, so from here on the content has to keep the text and its font alive
                  // by itself.
                  PDERelease(text);
                  PDERelease(font);
                  // The edited content is set on the page while both are still held; only then are
                  // the content and the page released, and the document is saved after that.
                  PDPageSetPDEContent(page, nullptr);
                  PDPageReleasePDEContent(page, nullptr);
                  PDPageRelease(page);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    std::string fonts, text;
    EXPECT_EQ(run("pdffonts '" + out + "'", &fonts), 0);
    // Searched for, not compared whole, because an embedded subset carries a tag in front of the
    // font name.
    EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
    // The runs of spaces are the column padding of pdffonts, so this matches the type, encoding
    // and embedded columns of a single row.
    EXPECT_NE(fonts.find("TrueType          WinAnsi          yes"), std::string::npos) << fonts;
    EXPECT_EQ(run("pdftotext '" + out + "' -", &text), 0);
    // The text went in as WinAnsi bytes and comes back as UTF-8, so the é is found only if the
    // font's encoding survived the save.
    EXPECT_NE(text.find("Café Lumen"), std::string::npos) << text;
}

// Each filter's encoder, judged by how poppler draws the image: left half
// red (or black), right half blue (or white).
TEST_F(Resources, ImagesFromSamplesWithEachEncoderAndDocumentsInMemory) {
    // An empty filter means that no filter array is passed at all. The tolerance is 0 where the
    // encoding is lossless, and 24 for DCT and for JPX without EncodeLosslessly.
    struct Case {
        const char* filter;
        const char* parms;  // decode parameters, or empty
        int bpc;
        int tolerance;
    } cases[] = {
        {"", "", 8, 0},
        {"FlateDecode", "", 8, 0},
        {"RunLengthDecode", "", 8, 0},
        {"DCTDecode", "<< /Columns 32 /Rows 32 /Colors 3 /QFactor 0.4 >>", 8, 24},
        {"JPXDecode", "<< /Quality 30 >>", 8, 24},
        {"JPXDecode", "<< /Quality 30 /EncodeLosslessly true /TileWidth 16 /TileHeight 16 >>", 8, 0},
        {"CCITTFaxDecode", "<< /K -1 /Columns 32 /Rows 32 >>", 1, 0},
        {"CCITTFaxDecode", "<< /K 0 /Columns 32 /Rows 32 >>", 1, 0},
    };
    for (const auto& c : cases) {
        std::string in = make_pdf("img.pdf", 1), out = path("img_out.pdf");
        PDDoc doc = open(in);
        std::string samples;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (c.bpc == 1) {
                    // At one bit a sample, a byte covers eight pixels, so one is added at x = 0,
                    // 8, 16 and 24: 00 00 FF FF. A row fills 4 whole bytes and needs no padding;
                    // the image is 128 bytes.
                    if (x % 8 == 0) samples += char(x < 16 ? 0x00 : 0xFF);  // 0 is black
                } else {
                    // The length 3 is needed because the literals contain zero bytes. Without it
                    // the red pixel would shrink to one byte and the blue one to none.
                    samples += x < 16 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\x00\xFF", 3);
                }
            }
        ASSERT_EQ(in_frame([&] {
                      CosDoc cos = PDDocGetCosDoc(doc);
                      PDPage page = PDDocAcquirePage(doc, 0);
                      PDEContent content = PDPageAcquirePDEContent(page, nullptr);
                      PDEImageAttrs attrs{};
                      attrs.flags = 1;
                      attrs.width = attrs.height = 32;
                      attrs.bitsPerComponent = c.bpc;
                      // Scales the unit square to 320 points and moves it to (100, 100). The image
                      // covers 100 to 420 both ways, so the colours meet at x = 260 and each
                      // sample is 10 points wide.
                      FixedMatrix m{320 << 16, 0, 0, 320 << 16, 100 << 16, 100 << 16};
                      PDEColorSpace space = PDEColorSpaceCreateFromName(
                          AtomFromString(c.bpc == 1 ? "DeviceGray" : "DeviceRGB"));
                      PDEFilterArray filters{1, {{{0, 0}, {0, 0}, 0, 0}}};
                      if (*c.parms) {
                          CosObj parms = CosNewDict(cos, false, 4);
                          // qpdf only parses the text of the table here; each value is then
                          // rebuilt as an object of the document under test.
                          QPDFObjectHandle h = QPDFObjectHandle::parse(c.parms);
                          for (const auto& key : h.getKeys()) {
                              QPDFObjectHandle v = h.getKey(key);
                              // Integers are tested before the fall-through to a double, so /K -1
                              // stays an integer and /QFactor 0.4 becomes a double. The table
                              // holds only booleans, integers and reals; another kind would need
                              // its own branch.
                              CosObj value = v.isBool()      ? CosNewBoolean(cos, false, v.getBoolValue())
                                             : v.isInteger() ? CosNewInteger(cos, false, int32_t(v.getIntValue()))
                                                             : CosNewDouble(cos, false, v.getNumericValue());
                              // qpdf's keys begin with a slash, which is skipped because the atoms
                              // used here are names without one.
                              CosDictPut(parms, AtomFromString(key.c_str() + 1), value);
                          }
                          filters.entries[0].decodeParms = parms;
                      }
                      filters.entries[0].name = *c.filter ? AtomFromString(c.filter) : 0;
                      // The samples are handed over unencoded, together with the filter to apply.
                      PDEImage im = PDEImageCreate(&attrs, sizeof attrs, &m, space, *c.filter ? &filters : nullptr, cos,
                                                   samples.data(), int32_t(samples.size()));
                      PDEContentAddElem(content, FOLIO_AFTER_LAST, im);
                      PDERelease(im);
                      PDERelease(space);
                      PDPageSetPDEContent(page, nullptr);
                      PDPageReleasePDEContent(page, nullptr);
                      PDPageRelease(page);
                  }),
                  0);
        save(doc, out);
        PDDocClose(doc);
        std::string log;
        // At 72 dots per inch a pixel is one point, so page positions can be used as pixel
        // positions. -singlefile leaves the page number out of the name, giving img.ppm, which
        // each case overwrites.
        ASSERT_EQ(run("pdftoppm -r 72 -singlefile '" + out + "' '" + path("img") + "'", &log), 0) << log;
        std::ifstream ppm(path("img.ppm"), std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        ppm >> magic >> w >> h >> max;
        // Reading the maximum stops before the single whitespace byte that ends the header. Unless
        // that byte is taken here, each sample would be off by one.
        ppm.get();
        std::string px((std::istreambuf_iterator<char>(ppm)), std::istreambuf_iterator<char>());
        // The cast to uint8_t matters where char is signed: a sample of 255 would otherwise read
        // as -1.
        auto at = [&](int x, int y, int k) { return int(uint8_t(px[size_t((y * w + x) * 3 + k)])); };
        // Page point (180, 260) is in the left half, (340, 260) in the right; rows count from the top.
        const int left[3] = {c.bpc == 1 ? 0 : 255, 0, 0}, right[3] = {c.bpc == 1 ? 255 : 0, c.bpc == 1 ? 255 : 0, 255};
        for (int k = 0; k < 3; ++k) {
            int want_left = c.bpc == 1 ? left[0] : left[k];
            // PDF measures y from the bottom and the picture from the top, so y = 260 on a page
            // 792 points high is row 532. The extra 2 allows for rounding in the drawing.
            EXPECT_NEAR(at(180, 792 - 260, k), want_left, c.tolerance + 2) << c.filter << " " << c.parms;
            EXPECT_NEAR(at(340, 792 - 260, k), right[k], c.tolerance + 2) << c.filter << " " << c.parms;
        }
    }

    std::string in = make_pdf("mem.pdf", 1);
    PDDoc doc = open(in);
    // The same document, saved to memory in two calls and opened from it.
    ASSERT_EQ(in_frame([&] {
                  // A null buffer asks for the size only. The second call has to write exactly
                  // that many bytes, so both calls must serialise the document to the same length.
                  int64_t n = PDDocSaveToMemory(doc, nullptr, 0);
                  ASSERT_GT(n, 0);
                  std::string bytes(size_t(n), '\0');
                  EXPECT_EQ(PDDocSaveToMemory(doc, bytes.data(), n), n);
                  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
                  PDDoc copy = PDDocOpenFromMemory(bytes.data(), bytes.size());
                  bytes.assign(bytes.size(), 'x');  // the document keeps its own bytes
                  EXPECT_EQ(PDDocGetNumPages(copy), 1);
                  PDDocClose(copy);
                  // The inner frame takes the error raised for the junk, so the outer one can
                  // still return 0.
                  EXPECT_NE(in_frame([&] { PDDocOpenFromMemory("%PDF-1.4 junk", 13); }), 0);
              }),
              0);
    PDDocClose(doc);
}

// A page with a red square on white, drawn the way the transparency
// flattener asks: twice (size, then pixels), in each device space.
TEST_F(Resources, PagesDrawIntoMemoryInEachDeviceSpace) {
    std::string in = make_pdf("draw.pdf", 1);
    {
        // qpdf goes on reading its source while it writes, so the result goes to another file. The
        // block ends before that file is opened, which closes the reader and the writer.
        QPDF q;
        q.processFile(in.c_str());
        QPDFObjectHandle page = q.getAllPages()[0];
        // Fills x 100 to 200 and y 600 to 700 with red, and leaves the rest of the page unpainted.
        page.replaceKey("/Contents", q.newStream("1 0 0 rg 100 600 100 100 re f"));
        std::string out = path("draw2.pdf");
        QPDFWriter w(q, out.c_str());
        w.write();
    }
    PDDoc doc = open(path("draw2.pdf"));
    struct Case {
        const char* space;
        const char16_t* profile;
        int comps;
        std::vector<int> red, white;  // samples inside and outside the square
        int tolerance;
    } cases[] = {
        {"DeviceRGB", nullptr, 3, {255, 0, 0}, {255, 255, 255}, 0},
        {"DeviceRGB", u"sRGB IEC61966-2.1", 3, {255, 0, 0}, {255, 255, 255}, 3},
        {"DeviceGray", nullptr, 1, {124}, {255}, 40},
        {"DeviceCMYK", u"U.S. Web Coated (SWOP) v2", 4, {0, 240, 240, 0}, {0, 0, 0, 0}, 40},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(in_frame([&] {
                      PDPage page = PDDocAcquirePage(doc, 0);
                      // Page area 50..250 x 550..750 at 2 pixels per point.
                      const float s = 2;
                      PDPageDrawParams p{};
                      // The structure carries its own size, and the fields not set below stay
                      // zero. That includes the buffer, which makes the first draw a size query.
                      p.size = sizeof p;
                      p.colorSpace = AtomFromString(c.space);
                      p.profile = c.profile ? LCProfileFromName(c.profile) : nullptr;
                      int32_t intent = 1;
                      // Only the address is stored, so the variable has to outlive both draw
                      // calls.
                      p.renderingIntent = &intent;
                      p.bitsPerComponent = 8;
                      // Doubles both axes and turns y over, so that the top of the page comes
                      // first in memory.
                      float m[6] = {s, 0, 0, -s, 0, 0};
                      std::memcpy(p.matrix, m, sizeof m);
                      float area[4] = {50, 750, 250, 550};
                      // The area in device space is {100, -1500, 500, -1100} once its corners are
                      // ordered, 400 by 400 pixels; the array lists it as 100, -1100, 500, -1500.
                      // Page point (150, 650) goes to (300, -1300), which is 200 right of the left
                      // edge and 200 below the top one.
                      float dev[4] = {s * area[0], -s * area[3], s * area[2], -s * area[1]};
                      std::memcpy(p.deviceRect, dev, sizeof dev);
                      std::memcpy(p.pageArea, area, sizeof area);
                      int32_t n = PDPageDrawToMemory(page, CosNewNull(), &p, 0);
                      // Rows are rounded up to 4 bytes. With 400 pixels the strides are 400, 1200
                      // and 1600 bytes for 1, 3 and 4 components, already multiples of 4.
                      const int w = 400, h = 400, stride = ((w * c.comps * 8 + 31) / 32) * 4;
                      // Checked before the buffer is allocated, because a negative result cast to
                      // size_t would ask for a huge one.
                      ASSERT_EQ(n, stride * h) << c.space;
                      std::vector<uint8_t> buf(static_cast<size_t>(n), 0);
                      p.buffer = buf.data();
                      p.bufferSize = uint32_t(n);
                      // The same parameters are used again with only the buffer and its size
                      // filled in, and the return value must again be the full size.
                      ASSERT_EQ(PDPageDrawToMemory(page, CosNewNull(), &p, 0), n);
                      // (150, 650) is inside the square: pixel (200, 200); (60, 740): pixel (20, 20).
                      for (int k = 0; k < c.comps; ++k) {
                          EXPECT_NEAR(buf[size_t(200 * stride + 200 * c.comps + k)], c.red[size_t(k)], c.tolerance)
                              << c.space << " component " << k;
                          EXPECT_NEAR(buf[size_t(20 * stride + 20 * c.comps + k)], c.white[size_t(k)], c.tolerance)
                              << c.space << " component " << k;
                      }
                      // The profile was looked up for this case alone and is released after the
                      // second draw, the last use of it.
                      if (p.profile) LCProfileRelease(p.profile);
                      PDPageRelease(page);
                  }),
                  0);
    }
    PDDocClose(doc);
}

}  // namespace
