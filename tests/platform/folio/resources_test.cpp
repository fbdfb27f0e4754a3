// Colour profiles, system fonts, images made from samples and documents in
// memory, through the tables.
#include <fontconfig/fontconfig.h>

#include <fstream>
#include <cstring>
#include <sstream>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

class Resources : public folio_test::FolioTest {
protected:
    void SetUp() override {
        FolioTest::SetUp();
        auto get = [](const char* name, uint32_t v) { return GetHFT(AtomFromString(name), v); };
        gLumoColorHFT = static_cast<LumoColorHFT>(get("LumoColorHFT", 0xC0000));
        gPDSysFontHFT = static_cast<PDSysFontHFT>(get("PDSysFont", 0xD0000));
        gPDFEditWriteHFT = static_cast<PDFEditWriteHFT>(get("PDFEditWrite", 0xD0000));
        gPagePDEContentHFT = static_cast<PagePDEContentHFT>(get("PagePDEContent", 0xD0000));
        gPDDynamicViewPrivateHFT = static_cast<PDDynamicViewPrivateHFT>(get("PDDynamicViewPrivate", 0x800D0000));
        ASSERT_TRUE(gLumoColorHFT && gPDSysFontHFT && gPDFEditWriteHFT && gPagePDEContentHFT &&
                    gPDDynamicViewPrivateHFT);
    }
    // fontconfig keeps its configuration for the process; the library
    // holds none of its objects between calls, so the test may let it go.
    void TearDown() override {
        FcFini();
        FolioTest::TearDown();
    }
};

TEST_F(Resources, ProfilesByNameConvertColours) {
    struct Case {
        const char16_t* name;
        int comps;  // 0: not found
    } cases[] = {{u"sRGB IEC61966-2.1", 3}, {u"U.S. Web Coated (SWOP) v2", 4}, {u"Coated FOGRA39", 4},
                 {u"Japan Color 2001 Coated", 4}, {u"Gray Gamma 2.2", 1}, {u"No Such Profile", 0}};
    ASSERT_EQ(in_frame([&] {
                  for (const auto& c : cases) {
                      LCProfile p = LCProfileFromName(c.name);
                      if (!c.comps) {
                          EXPECT_EQ(p, nullptr);
                          continue;
                      }
                      ASSERT_NE(p, nullptr);
                      EXPECT_EQ(LCProfileGetNumComps(p), c.comps);
                      std::string data(LCProfileGetDataSize(p), '\0');
                      EXPECT_EQ(LCProfileCopyData(p, data.data(), data.size()), data.size());
                      EXPECT_EQ(data.substr(36, 4), "acsp") << "an ICC header";
                      LCProfile again = nullptr;
                      EXPECT_EQ(LCProfileFromData(data.data(), data.size(), &again), 0);
                      EXPECT_EQ(LCProfileGetNumComps(again), c.comps);
                      LCProfileRelease(again);
                      LCProfileRelease(p);
                  }
                  LCProfile bad = nullptr;
                  EXPECT_NE(LCProfileFromData("not a profile", 13, &bad), 0);
                  EXPECT_EQ(bad, nullptr);

                  LCProfile rgb = LCProfileFromName(u"sRGB IEC61966-2.1"),
                            cmyk = LCProfileFromName(u"U.S. Web Coated (SWOP) v2");
                  const uint8_t red[3] = {255, 0, 0}, white[3] = {255, 255, 255};
                  uint8_t out[4];
                  ASSERT_EQ(LCConvertSamples(rgb, cmyk, 1, red, out, 1), 0);
                  EXPECT_LT(out[0], 40);
                  EXPECT_GT(out[1], 180);
                  EXPECT_GT(out[2], 180);
                  ASSERT_EQ(LCConvertSamples(rgb, cmyk, 0, white, out, 1), 0);
                  EXPECT_LT(out[0] + out[1] + out[2] + out[3], 20);
                  LCProfileRelease(rgb);
                  LCProfileRelease(cmyk);
              }),
              0);
}

TEST_F(Resources, SystemFontsAreFoundEmbeddedAndShowTheirText) {
    struct Case {
        const char* asked;
        const char* found;  // null: none
    } cases[] = {{"TimesNewRoman", "LiberationSerif"}, {"Arial-BoldMT", "LiberationSans-Bold"},
                 {"Calibri", "Carlito"}, {"DejaVuSans", "DejaVuSans"}, {"NoSuchFontAnywhere", nullptr}};
    ASSERT_EQ(in_frame([&] {
                  for (const auto& c : cases) {
                      PDEFontAttrs want{};
                      want.name = AtomFromString(c.asked);
                      PDSysFont f = PDFindSysFont(&want, sizeof want, 0);
                      if (!c.found) {
                          EXPECT_EQ(f, nullptr) << c.asked;
                          continue;
                      }
                      ASSERT_NE(f, nullptr) << c.asked;
                      EXPECT_STREQ(AtomGetString(PDSysFontGetName(f)), c.found);
                      PDEFontAttrs got;
                      PDSysFontGetAttrs(f, &got, sizeof got);
                      EXPECT_GT(got.ascent, 500);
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
                  PDEFont font = PDEFontCreateFromSysFontInDoc(sys, 0, PDDocGetCosDoc(doc));
                  PDEFontEmbedNow(font, PDDocGetCosDoc(doc));
                  EXPECT_TRUE(PDEFontIsEmbedded(font));
                  const char* word = "Caf\xE9 Lumen";  // WinAnsi
                  EXPECT_GT(PDEFontSumWidths(font, reinterpret_cast<const uint8_t*>(word), 4), 1500);

                  PDPage page = PDDocAcquirePage(doc, 0);
                  PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                  PDEText text = PDETextCreate();
                  PDETextState ts{kPDETextStateFontSize, 0, 0, 0, 20 * FOLIO_FIXED_ONE, 100, 0};
                  FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 100 << 16, 400 << 16};
                  PDETextAdd(text, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(word),
                             int32_t(std::strlen(word)), font, nullptr, 0, &ts, sizeof ts, &at, nullptr);
                  PDEContentAddElem(c, FOLIO_AFTER_LAST, text);
                  PDERelease(text);
                  PDERelease(font);
                  PDPageSetPDEContent(page, nullptr);
                  PDPageReleasePDEContent(page, nullptr);
                  PDPageRelease(page);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    std::string fonts, text;
    EXPECT_EQ(run("pdffonts '" + out + "'", &fonts), 0);
    EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("TrueType          WinAnsi          yes"), std::string::npos) << fonts;
    EXPECT_EQ(run("pdftotext '" + out + "' -", &text), 0);
    EXPECT_NE(text.find("Café Lumen"), std::string::npos) << text;
}

TEST_F(Resources, ImagesFromSamplesAndDocumentsInMemory) {
    std::string in = make_pdf("img.pdf", 1), out = path("img_out.pdf");
    PDDoc doc = open(in);
    std::string samples;
    for (int i = 0; i < 16 * 16; ++i) samples += {char(i), char(255 - i), char(i * 7)};
    ASSERT_EQ(in_frame([&] {
                  PDPage page = PDDocAcquirePage(doc, 0);
                  PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                  PDEImageAttrs attrs{};
                  attrs.flags = 1;
                  attrs.width = attrs.height = 16;
                  attrs.bitsPerComponent = 8;
                  FixedMatrix m{200 << 16, 0, 0, 200 << 16, 100 << 16, 100 << 16};
                  PDEColorSpace rgb = PDEColorSpaceCreateFromName(AtomFromString("DeviceRGB"));
                  for (const char* filter : {"FlateDecode", "RunLengthDecode"}) {
                      PDEFilterArray filters{1, {{{0, 0}, {0, 0}, AtomFromString(filter), 0}}};
                      PDEImage im = PDEImageCreate(&attrs, sizeof attrs, &m, rgb, &filters, PDDocGetCosDoc(doc),
                                                   samples.data(), int32_t(samples.size()));
                      PDEContentAddElem(c, FOLIO_AFTER_LAST, im);
                      PDERelease(im);
                      m.h += 220 << 16;
                  }
                  PDERelease(rgb);
                  PDPageSetPDEContent(page, nullptr);
                  PDPageReleasePDEContent(page, nullptr);
                  PDPageRelease(page);
              }),
              0);
    save(doc, out);
    std::string got;
    EXPECT_EQ(run(std::string(PYTHON3) + " -c \"import pikepdf; p=pikepdf.open('" + out +
                      "'); ims=[pikepdf.PdfImage(x) for x in p.pages[0].images.values()]; "
                      "print(sorted(str(x.filters) for x in ims), [x.read_bytes()[:3] == bytes([0,255,0]) for x in ims])\"",
                  &got),
              0)
        << got;
    EXPECT_EQ(got, "[\"['/FlateDecode']\", \"['/RunLengthDecode']\"] [True, True]\n");

    // The same document, saved to memory in two calls and opened from it.
    ASSERT_EQ(in_frame([&] {
                  int64_t n = PDDocSaveToMemory(doc, nullptr, 0);
                  ASSERT_GT(n, 0);
                  std::string bytes(size_t(n), '\0');
                  EXPECT_EQ(PDDocSaveToMemory(doc, bytes.data(), n), n);
                  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
                  PDDoc copy = PDDocOpenFromMemory(bytes.data(), bytes.size());
                  bytes.assign(bytes.size(), 'x');  // the document keeps its own bytes
                  EXPECT_EQ(PDDocGetNumPages(copy), 1);
                  PDDocClose(copy);
                  EXPECT_NE(in_frame([&] { PDDocOpenFromMemory("%PDF-1.4 junk", 13); }), 0);
              }),
              0);
    PDDocClose(doc);
}

}  // namespace
