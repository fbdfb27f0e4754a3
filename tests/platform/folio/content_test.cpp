// Page content through the tables: parsing, page-space geometry, text, and
// writing back pages that render as before.
#include <cairo-pdf.h>
#include <cairo.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

// Fixed is 16.16 fixed point, so 65536 stands for 1.0. Dividing by a double keeps the fraction:
// 65536 / 2 reads as 0.5.
constexpr double kOne = 65536.0;
double fx(Fixed f) { return f / kOne; }

// A font without a font program: readers place its glyphs by these widths
// and box them by the descriptor's ascent and descent.
const char* kTestFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /TestSans /FirstChar 32 /LastChar 126 /Widths [%W] "
    "/Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /TestSans /Flags 32 "
    "/FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>";

// Widths differ between letters, so a glyph placed by the wrong width shows up. In thousandths of
// the font size, H is 400 + (72 % 7) * 50 = 500 and a space is 250; at 24 points that is 12 and 6
// points.
double test_width(int c) { return c == ' ' ? 250 : 400 + (c % 7) * 50; }

std::string test_font() {
    std::string widths;
    // One width for each code from /FirstChar 32 to /LastChar 126, in that order. The cast to int
    // keeps decimals out of the array.
    for (int c = 32; c <= 126; ++c) widths += std::to_string(int(test_width(c))) + " ";
    std::string f = kTestFont;
    f.replace(f.find("%W"), 2, widths);
    return f;
}

// Pixels row by row with three bytes each. It stays empty when the file could not be read, which
// render_difference takes as a failure.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
Image read_ppm(const std::string& file) {
    Image im;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> im.width >> im.height >> maxval;
    // Exactly one whitespace byte follows the largest value in the header. Leaving it in the
    // stream would shift the pixels by one byte.
    in.get();
    im.rgb.resize(size_t(im.width) * size_t(im.height) * 3);
    in.read(reinterpret_cast<char*>(im.rgb.data()), std::streamsize(im.rgb.size()));
    return im;
}

// Fixture for tests that build a page, read its elements and write it back. content_pdf makes the
// input, with_content lends out the first page's content, and rewrite together with
// render_difference compares a page before and after a round trip.
class Content : public folio_test::FolioTest {
protected:
    void SetUp() override {
        FolioTest::SetUp();
        gPagePDEContentHFT = static_cast<PagePDEContentHFT>(GetHFT(AtomFromString("PagePDEContent"), 0xD0000));
        gPDFEditWriteHFT = static_cast<PDFEditWriteHFT>(GetHFT(AtomFromString("PDFEditWrite"), 0xD0000));
        gPDFEditPrivateHFT = static_cast<PDFEditPrivateHFT>(GetHFT(AtomFromString("PDFEditPrivate"), 0xD0000));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its tables.
        ASSERT_TRUE(gPagePDEContentHFT && gPDFEditWriteHFT && gPDFEditPrivateHFT);
    }

    // One page of the given content over resources with a font /F1, an
    // image /Im1, a form /Fm1 and an ExtGState /GS1.
    std::string content_pdf(const std::string& name, const std::string& content) {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle font = q.makeIndirectObject(QPDFObjectHandle::parse(test_font()));
        std::string pixels;
        // Red grows with x and green with y, from 0 to 224, and blue alternates between 0 and 255.
        // An image that comes out flipped or shifted therefore renders differently. The 8 by 8
        // pixels make 192 bytes, as the image's dictionary promises.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pixels += {char(x * 32), char(y * 32), char(((x + y) % 2) * 255)};
        QPDFObjectHandle image = q.newStream(pixels);
        image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(8));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(8));
        image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        // The form paints a filled rectangle and a stroked line, which is why tests expect two
        // elements inside it. It has no /Resources of its own.
        QPDFObjectHandle form = q.newStream("0 0.5 0 rg 0 0 40 40 re f 1 1 0 RG 4 w 0 0 m 40 40 l S");
        form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 40 40]"));
        QPDFObjectHandle page = q.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        QPDFObjectHandle res = QPDFObjectHandle::parse("<< /ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >> >>");
        res.replaceKey("/Font", QPDFObjectHandle::newDictionary({{"/F1", font}}));
        res.replaceKey("/XObject", QPDFObjectHandle::newDictionary({{"/Im1", image}, {"/Fm1", form}}));
        page.replaceKey("/Resources", res);
        page.replaceKey("/Contents", q.newStream(content));
        QPDFPageDocumentHelper(q).addPage(page, false);
        std::string file = path(name);
        QPDFWriter w(q, file.c_str());
        w.write();
        return file;
    }

    // Acquires each page's content, writes it back unchanged and saves.
    std::string rewrite(const std::string& in, const std::string& name) {
        // Even unchanged content is set again, so the saved page holds newly written operators and
        // not the input's stream. That makes the comparison of both files a test of reader and
        // writer together.
        std::string out = path(name);
        PDDoc doc = open(in);
        EXPECT_EQ(in_frame([&] {
                      for (int i = 0; i < PDDocGetNumPages(doc); ++i) {
                          PDPage page = PDDocAcquirePage(doc, i);
                          PDPageAcquirePDEContent(page, nullptr);
                          PDPageSetPDEContent(page, nullptr);
                          // The single acquire is matched here, so 0 must come back.
                          EXPECT_EQ(PDPageReleasePDEContent(page, nullptr), 0);
                          PDPageRelease(page);
                      }
                  }),
                  0);
        // Saving waits until the pages have been released and the frame has ended without an
        // error.
        save(doc, out);
        PDDocClose(doc);
        return out;
    }

    // The largest difference of any colour channel between the two files
    // rendered at 72 dpi.
    int render_difference(const std::string& a, const std::string& b) {
        std::string out;
        // With -singlefile the output is named exactly a.ppm or b.ppm, without a page number.
        // Calling this twice in one test overwrites both.
        EXPECT_EQ(run("pdftoppm -r 72 -singlefile '" + a + "' '" + path("a") + "'", &out), 0) << out;
        EXPECT_EQ(run("pdftoppm -r 72 -singlefile '" + b + "' '" + path("b") + "'", &out), 0) << out;
        Image ia = read_ppm(path("a.ppm")), ib = read_ppm(path("b.ppm"));
        EXPECT_EQ(ia.width, ib.width);
        EXPECT_EQ(ia.height, ib.height);
        // 256 is more than two bytes can differ by, so pictures of different sizes or an empty one
        // fail whatever limit the caller sets up to 255.
        if (ia.rgb.size() != ib.rgb.size() || ia.rgb.empty()) return 256;
        int worst = 0;
        for (size_t i = 0; i < ia.rgb.size(); ++i) worst = std::max(worst, std::abs(int(ia.rgb[i]) - int(ib.rgb[i])));
        return worst;
    }

    // Runs body with the first page's content of file.
    void with_content(const std::string& file, const std::function<void(PDDoc, PDPage, PDEContent)>& body) {
        PDDoc doc = open(file);
        ASSERT_NE(doc, nullptr);
        // An error raised inside body ends the frame with a code other than 0, and the test fails
        // here. An ASSERT in body leaves only body, so content and page are still released.
        EXPECT_EQ(in_frame([&] {
                      PDPage page = PDDocAcquirePage(doc, 0);
                      PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                      body(doc, page, c);
                      PDPageReleasePDEContent(page, nullptr);
                      PDPageRelease(page);
                  }),
                  0);
        // Closing the document ends the use of what body was given, so elements must not be kept
        // for later.
        PDDocClose(doc);
    }
};

// Elements of every kind, drawn under the transforms a producer writes.
const char* kMixedContent =
    "q 1 0 0 -1 0 792 cm\n"
    "0.2 0.4 0.6 rg 50 50 200 100 re f\n"
    "1 0 0 RG 3 w [6 3] 0 d 50 200 m 150 250 250 200 350 300 c S\n"
    "0 0 1 RG 2 w 60 320 m 120 380 200 320 v 260 300 300 380 y S\n"
    "q 0.8 0.6 -0.6 0.8 400 400 cm 0 0 80 40 re 0 0.6 0 RG 5 w S Q\n"
    "Q\n"
    "q 100 0 0 50 300 600 cm /Im1 Do Q\n"
    "q 50 500 100 100 re W n 0 1 0 rg 0 0 612 792 re f Q\n"
    "q /GS1 gs 1 0 0 rg 400 500 120 60 re f Q\n"
    "BT /F1 24 Tf 72 700 Td (Hello) Tj ( ) Tj [(Wor) 120 (ld)] TJ ET\n"
    "/P <</MCID 0>> BDC BT /F1 12 Tf 1 0 0 1 72 100 Tm 2 Tc (Tagged text) Tj ET EMC\n"
    "q 2 0 0 2 400 100 cm /Fm1 Do Q\n"
    "q 40 0 0 40 500 650 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\xF0\xF0\x10 EI Q\n";

// The page starts with a flip, so a y in the content becomes 792 - y in page space: the rectangle
// from y 50 to 150 has its top at 742 and its bottom at 642. Several Tj and TJ operators in one BT
// and ET pair form one text element, and the W n path forms none, since it only clips.
TEST_F(Content, ElementsOfEveryKindInPageSpace) {
    std::string file = content_pdf("mixed.pdf", kMixedContent);
    with_content(file, [&](PDDoc, PDPage, PDEContent c) {
        // A right of 0 is not compared. The text rows use it, because their right edge depends on
        // the glyph widths, which the next test covers. Their top and bottom come from the
        // descriptor: at 24 points, 0.8 * 24 = 19.2 above the baseline and 0.2 * 24 = 4.8 below.
        struct Want {
            int kind;
            double left, top, right, bottom;  // page space, top above bottom
        } want[] = {
            {kPDEPath, 50, 742, 250, 642},   // the flipped rectangle
            {kPDEPath, 50, 592, 350, 492},   // curve: control points included
            {kPDEPath, 60, 492, 300, 412},   // v and y curves
            {kPDEPath, 376, 392, 464, 312},  // rotated rectangle: four lines
            {kPDEImage, 300, 650, 400, 600},
            {kPDEPath, 0, 792, 612, 0},  // clipped fill
            {kPDEPath, 400, 560, 520, 500},
            {kPDEText, 72, 700 + 19.2, 0, 700 - 4.8},
            {kPDEContainer, 72, 100 + 9.6, 0, 100 - 2.4},
            {kPDEForm, 400, 180, 480, 100},
            {kPDEImage, 500, 690, 540, 650},
        };
        // The order of the elements is the order of painting. The numbers passed to
        // PDEContentGetElem in this file's tests over kMixedContent are rows of this table.
        ASSERT_EQ(PDEContentGetNumElems(c), int32_t(std::size(want)));
        for (size_t i = 0; i < std::size(want); ++i) {
            PDEElement e = PDEContentGetElem(c, int32_t(i));
            EXPECT_EQ(PDEObjectGetType(e), want[i].kind) << i;
            FixedRect r;
            PDEElementGetBBox(e, &r);
            EXPECT_NEAR(fx(r.left), want[i].left, 0.01) << i;
            EXPECT_NEAR(fx(r.top), want[i].top, 0.01) << i;
            if (want[i].right) {
                EXPECT_NEAR(fx(r.right), want[i].right, 0.01) << i;
            }
            EXPECT_NEAR(fx(r.bottom), want[i].bottom, 0.01) << i;
        }
        // A path's matrix is the identity and its segments are page coordinates.
        PDEPath rect = PDEContentGetElem(c, 0);
        FixedMatrix m;
        PDEElementGetMatrix(rect, &m);
        EXPECT_EQ(m.a, FOLIO_FIXED_ONE);
        EXPECT_EQ(m.d, FOLIO_FIXED_ONE);
        EXPECT_EQ(m.v, 0);
        int32_t words[8];
        // Path data is a list of 32-bit words: an operator followed by its operands. A rectangle
        // takes five words, 20 bytes.
        ASSERT_EQ(PDEPathGetData(rect, words, sizeof words), 5 * 4);
        EXPECT_EQ(words[0], kPDERect);
        EXPECT_EQ(words[1], 50 * FOLIO_FIXED_ONE);
        EXPECT_EQ(words[2], 742 * FOLIO_FIXED_ONE);
        // The flip turns the corner at y 50 into 742 and the height of 100 into -100. The
        // rectangle keeps its starting corner and its direction, so the height may be negative.
        EXPECT_EQ(words[4], -100 * FOLIO_FIXED_ONE);
        EXPECT_EQ(PDEPathGetPaintOp(rect), kPDEFill);
        EXPECT_EQ(PDEPathGetPaintOp(PDEContentGetElem(c, 1)), kPDEStroke);
        PDEPath rotated = PDEContentGetElem(c, 3);
        // Turned, the shape cannot stay a rectangle operator. It becomes four segments of
        // operator, x and y and a closing one without operands: 4 * 3 + 1 = 13 words, 52 bytes.
        // The null buffer only asks for that size.
        ASSERT_EQ(PDEPathGetData(rotated, nullptr, 0), (4 * 3 + 1) * 4);

        // Graphics state read whole.
        PDEGraphicState gs;
        ASSERT_TRUE(PDEElementGetGState(PDEContentGetElem(c, 1), &gs, sizeof gs));
        EXPECT_EQ(gs.lineWidth, 3 * FOLIO_FIXED_ONE);
        EXPECT_EQ(gs.dashCount, 2);
        EXPECT_EQ(gs.strokeColor.value.comps[0], FOLIO_FIXED_ONE);
        EXPECT_EQ(PDEColorSpaceGetName(gs.strokeColor.space), AtomFromString("DeviceRGB"));
        // The sixth row was painted with /GS1, whose /ca of 0.5 must arrive as half of
        // FOLIO_FIXED_ONE.
        ASSERT_TRUE(PDEElementGetGState(PDEContentGetElem(c, 6), &gs, sizeof gs));
        ASSERT_NE(gs.extGState, nullptr);
        EXPECT_EQ(PDEExtGStateGetOpacityFill(gs.extGState), FOLIO_FIXED_ONE / 2);
        EXPECT_EQ(PDEExtGStateGetBlendMode(gs.extGState), AtomFromString("Normal"));
        EXPECT_NE(PDEElementGetClip(PDEContentGetElem(c, 5)), nullptr);
        // The clip was set between q and Q, so the element after that Q must be free of it again.
        EXPECT_EQ(PDEElementGetClip(PDEContentGetElem(c, 6)), nullptr);

        // Marked content, forms, images.
        PDEContainer mc = PDEContentGetElem(c, 8);
        EXPECT_EQ(PDEContainerGetMCTag(mc), AtomFromString("P"));
        EXPECT_EQ(PDEContainerGetMCID(mc), 0);
        CosObj dict;
        bool is_inline = false;
        EXPECT_TRUE(PDEContainerGetDict(mc, &dict, &is_inline));
        // The dictionary stands in the content stream itself and is not named through the page's
        // resources, hence inline.
        EXPECT_TRUE(is_inline);
        EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(mc)), 1);
        PDEContent form = PDEFormGetContent(PDEContentGetElem(c, 9));
        EXPECT_EQ(PDEContentGetNumElems(form), 2);
        PDEImageAttrs attrs;
        PDEImageGetAttrs(PDEContentGetElem(c, 4), &attrs, sizeof attrs);
        EXPECT_EQ(attrs.width, 8);
        EXPECT_EQ(PDEColorSpaceGetNumComps(PDEImageGetColorSpace(PDEContentGetElem(c, 4))), 3);
        PDEImageGetAttrs(PDEContentGetElem(c, 10), &attrs, sizeof attrs);
        EXPECT_EQ(attrs.width, 2);
        // An inline image lives in the content stream, so there is no object in the file to
        // return.
        EXPECT_EQ(CosObjGetType(PDEImageGetCosObj(PDEContentGetElem(c, 10))), kCosNull) << "inline";
        // The record size is checked exactly: one byte less raises an error. The inner frame
        // catches it, so the frame around the whole body still ends with 0.
        EXPECT_EQ(in_frame([&] { PDEElementGetGState(rect, &gs, sizeof gs - 1); }), kFolioErrBadRecordSize);
        EXPECT_EQ(in_frame([&] { PDETextGetNumRuns(rect); }), kPDEErrWrongKind);
    });
}

TEST_F(Content, TextRunsCharactersAndUnicode) {
    std::string file = content_pdf("text.pdf", kMixedContent);
    with_content(file, [&](PDDoc, PDPage, PDEContent c) {
        PDEText t = PDEContentGetElem(c, 7);
        // Each shown string makes a run, and so does each string in a TJ array: "Hello", " ",
        // "Wor" and "ld". That is 5 + 1 + 3 + 2 = 11 characters, and run 2 starts at offset 6.
        ASSERT_EQ(PDETextGetNumRuns(t), 4);
        EXPECT_EQ(PDETextGetNumChars(t), 11);
        EXPECT_EQ(PDETextRunGetCharOffset(t, 2), 6);
        EXPECT_EQ(PDETextRunGetNumChars(t, 3), 2);
        char bytes[16] = {};
        EXPECT_EQ(PDETextGetText(t, kPDETextRun, 2, bytes), 3);
        EXPECT_STREQ(bytes, "Wor");
        EXPECT_EQ(PDETextGetText(t, kPDETextChar, 1, nullptr), 1);
        // Run positions advance by the widths; the TJ number moves the next run left.
        double hello = 0;
        // The widths of H, e, l, l, o are 500 + 550 + 550 + 550 + 700 = 2850, which is 68.4 points
        // at size 24.
        for (char ch : std::string("Hello")) hello += test_width(ch) * 24 / 1000;
        double wor = 0;
        for (char ch : std::string("Wor")) wor += test_width(ch) * 24 / 1000;
        FixedMatrix m;
        PDETextGetTextMatrix(t, kPDETextRun, 2, &m);
        // 72 + 68.4 + 6 for the space puts "Wor" at 146.4.
        EXPECT_NEAR(fx(m.h), 72 + hello + 250 * 24 / 1000.0, 0.001);
        EXPECT_NEAR(fx(m.v), 700, 0.001);
        PDETextGetTextMatrix(t, kPDETextRun, 3, &m);
        // "Wor" is 42 points wide and the 120 pulls back 2.88, so "ld" starts at 146.4 + 42 - 2.88
        // = 185.52.
        EXPECT_NEAR(fx(m.h), 72 + hello + 6 + wor - 120 * 24 / 1000.0, 0.001);
        PDETextGetTextMatrix(t, kPDETextChar, 1, &m);
        EXPECT_NEAR(fx(m.h), 72 + test_width('H') * 24 / 1000, 0.001);
        PDETextState ts;
        PDETextGetTextState(t, kPDETextRun, 0, &ts, sizeof ts);
        EXPECT_EQ(ts.fontSize, 24 * FOLIO_FIXED_ONE);
        FixedRect box;
        PDETextGetBBox(t, kPDETextChar, 0, &box);
        EXPECT_NEAR(fx(box.right) - fx(box.left), test_width('H') * 24 / 1000, 0.001);
        // The box of a character reaches up to the ascent, not to the outline of the glyph: 700 +
        // 19.2.
        EXPECT_NEAR(fx(box.top), 700 + 0.8 * 24, 0.001);

        PDEFont font = PDETextGetFont(t, kPDETextRun, 0);
        PDEFontAttrs fa;
        PDEFontGetAttrs(font, &fa, sizeof fa);
        EXPECT_EQ(fa.name, AtomFromString("TestSans"));
        // The file gives the box as left, bottom, right, top. The record has the top second, so
        // 800 is expected there and not -200.
        EXPECT_EQ(fa.fontBBox[1], 800);
        EXPECT_FALSE(PDEFontIsEmbedded(font));
        // Widths are summed in thousandths of the font size, 500 + 400 = 900 here, without a font
        // size applied.
        EXPECT_EQ(PDEFontSumWidths(font, reinterpret_cast<const uint8_t*>("Hi"), 2),
                  int32_t(test_width('H') + test_width('i')));
        EXPECT_EQ(PDEFontGetCharByteLen(font, reinterpret_cast<const uint8_t*>("H")), 1);
        PDFont pf = PDFontFromCosObj(PDEFontGetCosObj(font));
        char be[64];
        // The result is big-endian UTF-16, so two characters need four bytes. A null buffer asks
        // for the size first.
        ASSERT_EQ(PDFontTranslateToUnicode(pf, "\x80W", 2, nullptr, 0), 4);
        PDFontTranslateToUnicode(pf, "\x80W", 2, be, sizeof be);
        // One of the bytes is zero, so both strings are built with an explicit length; otherwise
        // the comparison would stop before the W.
        EXPECT_EQ(std::string(be, 4), std::string("\x20\xAC\x00W", 4)) << "WinAnsi 0x80 is the euro sign";

        // Splitting and removing runs keeps every other glyph where it was.
        PDETextSplitRunAt(t, 2);
        ASSERT_EQ(PDETextGetNumRuns(t), 5);
        PDETextGetTextMatrix(t, kPDETextRun, 1, &m);
        FixedMatrix before;
        PDETextGetTextMatrix(t, kPDETextChar, 2, &before);
        EXPECT_EQ(m.h, before.h);
        PDETextRemove(t, kPDETextChar, 1, 3);  // "ell"
        EXPECT_EQ(PDETextGetNumChars(t), 8);
        PDETextGetTextMatrix(t, kPDETextChar, 1, &m);
        // Character 1 is now the "o". It stays at 72 + 68.4 - 16.8 = 123.6, where it stood before
        // the three letters in front of it were removed.
        EXPECT_NEAR(fx(m.h), 72 + hello - test_width('o') * 24 / 1000, 0.001) << "the 'o' stays put";
    });
}

// A soft mask lies in the space current when its state is set, not in the
// space of what is painted: a rewritten page sets it under the same transform.
TEST_F(Content, SoftMasksKeepTheTransformTheyWereSetUnder) {
    const std::string in = path("masked.pdf");
    {
        QPDF q;
        q.emptyPDF();
        // The mask lets through the half of its space below y = 396: under the
        // page's flipped transform, the top half of the page.
        QPDFObjectHandle group = q.newStream("1 g 0 0 612 396 re f");
        group.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        group.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        group.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
        group.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceGray >>"));
        // A luminosity mask takes the brightness of its group: the white rectangle lets paint
        // through, and what the group leaves unpainted counts as black and hides it.
        QPDFObjectHandle mask = QPDFObjectHandle::parse("<< /Type /Mask /S /Luminosity >>");
        mask.replaceKey("/G", group);
        QPDFObjectHandle gs = QPDFObjectHandle::newDictionary({{"/SMask", mask}});
        QPDFObjectHandle page = q.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        page.replaceKey("/Resources", QPDFObjectHandle::newDictionary(
                                          {{"/ExtGState", QPDFObjectHandle::newDictionary({{"/GM", gs}})}}));
        // gs comes after cm, so the mask is flipped along with the page. The blue rectangle lies
        // in the top half too and is seen in full. Set without the flip, the mask would let
        // through only the bottom half and the blue would vanish, a difference far above the limit
        // below.
        page.replaceKey("/Contents", q.newStream("q 1 0 0 -1 0 792 cm /GM gs 0 0 1 rg 0 0 612 396 re f Q"));
        QPDFPageDocumentHelper(q).addPage(page, false);
        QPDFWriter w(q, in.c_str());
        w.write();
    }
    std::string out = rewrite(in, "masked_out.pdf");
    // A limit of 8 out of 255 leaves room for small rounding differences at edges, but not for a
    // shape that is missing or misplaced.
    EXPECT_LE(render_difference(in, out), 8);
}

// First the rewritten file is checked and rendered against the input. Then the words and boxes
// that pdftotext finds in it are compared with words put together here from single characters, so
// the reader's geometry is measured against a second implementation.
TEST_F(Content, RewrittenPagesRenderTheSameAndTextMatchesPoppler) {
    std::string in = content_pdf("mixed.pdf", kMixedContent);
    std::string out = rewrite(in, "mixed_out.pdf");
    std::string check;
    EXPECT_EQ(run("qpdf --check '" + out + "'", &check), 0) << check;
    EXPECT_LE(render_difference(in, out), 8);

    // Words and boxes as poppler reads them from the rewritten file.
    std::string html;
    ASSERT_EQ(run("pdftotext -bbox '" + out + "' -", &html), 0) << html;
    // Boxes as pdftotext gives them, in points measured from the top of the page: y0 is the upper
    // edge and y1 the lower one.
    struct Word {
        std::string text;
        double x0, y0, x1, y1;
    };
    std::vector<Word> words;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        Word w;
        // A line that does not give four numbers is not a word and is skipped. The space at the
        // start of the format matches whatever indentation the line has.
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.x0, &w.y0,
                        &w.x1, &w.y1) != 4)
            continue;
        size_t a = line.find('>') + 1, b = line.find("</word>");
        w.text = line.substr(a, b - a);
        words.push_back(w);
    }
    // At least "Hello", "World", "Tagged" and "text" must be found. Without this, two empty lists
    // would compare as equal.
    ASSERT_GE(words.size(), 4u) << html;
    with_content(out, [&](PDDoc, PDPage, PDEContent c) {
        std::vector<std::pair<std::string, FixedRect>> mine;  // our words: runs joined up to a space
        // A std::function, because the walk has to call itself: the tagged text sits inside a
        // marked-content container and is missed when only the top level is read.
        std::function<void(PDEContent)> walk = [&](PDEContent content) {
            for (int i = 0; i < PDEContentGetNumElems(content); ++i) {
                PDEElement e = PDEContentGetElem(content, i);
                if (PDEObjectGetType(e) == kPDEContainer) walk(PDEContainerGetContent(e));
                if (PDEObjectGetType(e) != kPDEText) continue;
                // Runs of one text element are joined, so "Wor" and "ld" become one word. A new
                // element starts a new word.
                bool open = false;
                for (int ch = 0; ch < PDETextGetNumChars(e); ++ch) {
                    char byte = 0;
                    PDETextGetText(e, kPDETextChar, ch, &byte);
                    if (byte == ' ') {
                        open = false;
                        continue;
                    }
                    FixedRect r;
                    PDETextGetBBox(e, kPDETextChar, ch, &r);
                    // A word takes the box of its first character, and each further character
                    // moves only the right edge.
                    if (!open) mine.push_back({"", r});
                    open = true;
                    mine.back().first += byte;
                    mine.back().second.right = r.right;
                }
            }
        };
        walk(c);
        ASSERT_EQ(mine.size(), words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(mine[i].first, words[i].text);
            const FixedRect& r = mine[i].second;
            EXPECT_NEAR(fx(r.left), words[i].x0, 0.5) << words[i].text;
            EXPECT_NEAR(fx(r.right), words[i].x1, 0.5) << words[i].text;
            // Page space counts y from the bottom and pdftotext from the top, so our top is
            // compared with y0 after 792 - y.
            EXPECT_NEAR(792 - fx(r.top), words[i].y0, 0.5) << words[i].text;
            EXPECT_NEAR(792 - fx(r.bottom), words[i].y1, 0.5) << words[i].text;
        }
    });
}

// Helvetica with no widths in the file: the standard font's metrics place
// the glyphs where poppler does.
TEST_F(Content, StandardFontsWithoutWidthsAdvanceByTheirMetrics) {
    std::string file = make_pdf("std.pdf", 1);
    std::string html;
    ASSERT_EQ(run("pdftotext -bbox '" + file + "' -", &html), 0);
    double x0 = 0, x1 = 0, y0, y1;
    size_t at = html.find("<word xMin=");
    ASSERT_NE(at, std::string::npos) << html;
    // The pattern ends in "Page" to show which word is meant: it is the first on the page, and its
    // four letters are characters 0 to 3 below.
    ASSERT_EQ(std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">Page", &x0, &y0,
                          &x1, &y1),
              4);
    with_content(file, [&](PDDoc, PDPage, PDEContent c) {
        PDEText t = PDEContentGetElem(c, 0);
        FixedRect first, last;
        PDETextGetBBox(t, kPDETextChar, 0, &first);
        PDETextGetBBox(t, kPDETextChar, 3, &last);  // "Page"
        // The left edge of "P" and the right edge of "e" enclose the whole word, so a wrong width
        // for P, a or g would move the second value as well.
        EXPECT_NEAR(fx(first.left), x0, 0.5);
        EXPECT_NEAR(fx(last.right), x1, 0.5);
    });
}

// A Type 3 font's widths are in its own glyph space, scaled by FontMatrix.
TEST_F(Content, Type3WidthsFollowTheFontMatrix) {
    // The content names /F3 before the font exists. It is added to the page's resources in a
    // second step below, and the result is saved under another name.
    std::string file = content_pdf("t3.pdf", "BT /F3 10 Tf 100 100 Td (ab) Tj (c) Tj ET");
    {
        QPDF q;
        q.processFile(file.c_str());
        QPDFObjectHandle page = q.getAllPages()[0];
        QPDFObjectHandle glyph = q.newStream("500 0 0 0 500 500 d1 0 0 500 500 re f");
        // With a matrix of 0.002 instead of the usual 0.001, a width of 500 is a full font size:
        // 500 * 0.002 * 10 = 10 points. A reader that assumes thousandths would arrive at 5.
        QPDFObjectHandle font = QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] /FontMatrix [0.002 0 0 0.002 0 0] "
            "/FirstChar 97 /LastChar 99 /Widths [500 250 500] /Encoding << /Differences [97 /a /b /c] >> >>");
        font.replaceKey("/CharProcs", QPDFObjectHandle::newDictionary({{"/a", glyph}, {"/b", glyph}, {"/c", glyph}}));
        page.getKey("/Resources").getKey("/Font").replaceKey("/F3", q.makeIndirectObject(font));
        std::string out = path("t3b.pdf");
        QPDFWriter w(q, out.c_str());
        w.write();
    }
    with_content(path("t3b.pdf"), [&](PDDoc, PDPage, PDEContent c) {
        PDEText t = PDEContentGetElem(c, 0);
        FixedMatrix m;
        PDETextGetTextMatrix(t, kPDETextRun, 1, &m);
        // Run 1 is the "c", which follows a and b: 100 + 750 * 0.002 * 10 = 115.
        EXPECT_NEAR(fx(m.h), 100 + (500 + 250) * 0.002 * 10, 0.001);
        FixedRect r;
        PDETextGetBBox(t, kPDETextChar, 0, &r);
        EXPECT_NEAR(fx(r.right) - fx(r.left), 10, 0.001);
        EXPECT_NEAR(fx(r.top) - fx(r.bottom), 10, 0.001);
    });
}

// A page as a cairo surface writes it: the page-flip matrix first, an
// embedded font subset with a ToUnicode map, marked content from tags.
std::string cairo_pdf(const std::string& file) {
    cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 612, 792);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.9, 0.3, 0.1);
    cairo_rectangle(cr, 40, 40, 300, 120);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0.5);
    cairo_set_line_width(cr, 0.25);  // a thin horizontal line: its box stays flat
    cairo_move_to(cr, 40, 200);
    cairo_line_to(cr, 500, 200);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, 400, 400, 80, 0, 2 * M_PI);
    cairo_stroke(cr);
    // The tag becomes marked content in the PDF, so the first text is found inside a container and
    // the turned text outside of one.
    cairo_tag_begin(cr, "P", "");
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 28);
    cairo_move_to(cr, 60, 300);
    cairo_show_text(cr, "Grüße aus Kairo");
    cairo_tag_end(cr, "P");
    cairo_save(cr);
    // The second text is moved and turned by its own matrix, on top of the page flip. Save and
    // restore keep that matrix to this text.
    cairo_translate(cr, 100, 600);
    cairo_rotate(cr, -0.3);
    cairo_set_font_size(cr, 18);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, "turned text");
    cairo_restore(cr);
    cairo_destroy(cr);
    // Finishing the surface writes the remaining parts of the file, so the file is complete when
    // its path is returned.
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    cairo_debug_reset_static_data();  // cairo's font caches, for the leak checker
    return file;
}

// Runs a page from another producer through the same round trip, then reads the input itself and
// checks its text, the start of the first line and a flat line.
TEST_F(Content, CairoPagesRoundTripWithTheirText) {
    std::string in = cairo_pdf(path("cairo.pdf"));
    std::string out = rewrite(in, "cairo_out.pdf");
    EXPECT_LE(render_difference(in, out), 8);
    std::string before, after;
    ASSERT_EQ(run("pdftotext '" + in + "' -", &before), 0);
    ASSERT_EQ(run("pdftotext '" + out + "' -", &after), 0);
    // Besides looking the same, the page must give the same text, so the embedded subset and its
    // ToUnicode map have to survive the rewrite.
    EXPECT_EQ(before, after);

    with_content(in, [&](PDDoc, PDPage, PDEContent c) {
        // Everything cairo draws comes in page coordinates, the flip folded in.
        std::u16string text;
        bool hairline = false;
        std::function<void(PDEContent)> walk = [&](PDEContent content) {
            for (int i = 0; i < PDEContentGetNumElems(content); ++i) {
                PDEElement e = PDEContentGetElem(content, i);
                int kind = PDEObjectGetType(e);
                if (kind == kPDEContainer) walk(PDEContainerGetContent(e));
                if (kind == kPDEPath && PDEPathGetPaintOp(e) == kPDEStroke) {
                    FixedRect r;
                    PDEElementGetBBox(e, &r);
                    // Both ends of the line have the same y, so the box has no height. The
                    // comparison is exact because the line width does not count towards a path's
                    // box. Drawn at 200 from the top, the line lies at 792 - 200 = 592.
                    if (r.top == r.bottom) {
                        hairline = true;
                        EXPECT_NEAR(fx(r.top), 792 - 200, 0.01);
                        EXPECT_NEAR(fx(r.left), 40, 0.01);
                    }
                }
                if (kind != kPDEText) continue;
                for (int run_i = 0; run_i < PDETextGetNumRuns(e); ++run_i) {
                    char bytes[256];
                    int32_t n = PDETextGetText(e, kPDETextRun, run_i, bytes);
                    PDFont f = PDFontFromCosObj(PDEFontGetCosObj(PDETextGetFont(e, kPDETextRun, run_i)));
                    char be[512];
                    int32_t m = PDFontTranslateToUnicode(f, bytes, n, be, sizeof be);
                    // Two bytes make one UTF-16 unit, high byte first. The casts to uint8_t matter
                    // for letters such as ü, 00 FC: a signed char would spread its sign bits over
                    // the high byte.
                    for (int32_t k = 0; k + 1 < m; k += 2) text += char16_t((uint8_t(be[k]) << 8) | uint8_t(be[k + 1]));
                    // Limits the check to the first line, whose start is known. With its line
                    // break that text takes 16 characters, so the first run of the turned text
                    // passes 20 once it brings five letters.
                    if (run_i == 0 && text.size() <= 20) {
                        FixedMatrix tm;
                        PDETextGetTextMatrix(e, kPDETextRun, 0, &tm);
                        EXPECT_NEAR(fx(tm.h), 60, 0.01);
                        EXPECT_NEAR(fx(tm.v), 792 - 300, 0.01);
                        // A positive d means the flip of the page and the flipped font matrix have
                        // cancelled out, so letters stand upright with y pointing up.
                        EXPECT_GT(fx(tm.d), 0) << "upright in page space";
                    }
                }
                // One line break for each text element, after its last run, which is why the
                // expected text ends in one.
                text += u'\n';
            }
        };
        walk(c);
        EXPECT_TRUE(hairline);
        EXPECT_EQ(text, u"Grüße aus Kairo\nturned text\n");
    });
}

// Adds, shares, moves and removes elements on one page, saves the document, and reads the file
// again to see that container, struct parents and line width have arrived.
TEST_F(Content, EditedContentIsWrittenBack) {
    std::string in = content_pdf("edit.pdf", "0 0 1 rg 10 10 50 50 re f\n");
    std::string out = path("edit_out.pdf");
    PDDoc doc = open(in);
    ASSERT_EQ(
        in_frame([&] {
            PDPage page = PDDocAcquirePage(doc, 0);
            PDEContent c = PDPageAcquirePDEContent(page, nullptr);
            EXPECT_EQ(PDPageAcquirePDEContent(page, nullptr), c) << "one content per page, shared";
            // Balances the second acquire only. The first one still holds the content, so c stays
            // usable until the release at the end.
            PDPageReleasePDEContent(page, nullptr);

            // A path added first and one added last.
            PDEPath first = PDEPathCreate();
            PDEPathAddSegment(first, kPDEMoveTo, 100 << 16, 100 << 16, 0, 0, 0, 0);
            PDEPathAddSegment(first, kPDELineTo, 500 << 16, 100 << 16, 0, 0, 0, 0);
            PDEPathSetPaintOp(first, kPDEStroke);
            PDEGraphicState gs;
            PDEDefaultGState(&gs, sizeof gs);
            EXPECT_EQ(gs.lineWidth, FOLIO_FIXED_ONE);
            gs.lineWidth = 6 * FOLIO_FIXED_ONE;
            // The state is changed as a whole record: fill it with defaults, alter a field, set
            // it. The copy made below takes the line width of 6 along.
            PDEElementSetGState(first, &gs, sizeof gs);
            PDEContentAddElem(c, FOLIO_BEFORE_FIRST, first);
            PDEPath last = PDEElementCopy(first, 0);
            // Moves only the copy, up by 200. Its path data then gives page coordinates with the
            // matrix applied, so y is 100 + 200 = 300.
            FixedMatrix up{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 200 << 16};
            PDEElementSetMatrix(last, &up);
            PDEContentAddElem(c, FOLIO_AFTER_LAST, last);
            // The order is now the new line, the blue rectangle from the file, and the copied
            // line.
            ASSERT_EQ(PDEContentGetNumElems(c), 3);
            int32_t words[6];
            PDEPathGetData(PDEContentGetElem(c, 2), words, sizeof words);
            EXPECT_EQ(words[2], 300 << 16);

            // The same element in a marked-content container too: shared, not copied.
            CosObj props = CosNewDict(PDDocGetCosDoc(doc), false, 1);
            CosDictPut(props, AtomFromString("MCID"), CosNewInteger(PDDocGetCosDoc(doc), false, 3));
            PDEContainer mc = PDEContainerCreate(AtomFromString("Span"), &props, true);
            PDEContentAddElem(PDEContainerGetContent(mc), FOLIO_AFTER_LAST, first);
            // The index names the element to add after, so the container lands at position 1,
            // right behind the line it shares.
            PDEContentAddElem(c, 0, mc);
            // Adding an element gives the content its own hold on it. These calls give up only the
            // holds gained by creating and copying, so they must come after the adding.
            PDERelease(first);
            PDERelease(last);
            PDERelease(mc);
            EXPECT_EQ(PDEContentGetElem(PDEContainerGetContent(PDEContentGetElem(c, 1)), 0), PDEContentGetElem(c, 0));
            // Takes the line out of the page's list only. The container moves up to position 0 and
            // still holds the same line.
            PDEContentRemoveElem(c, 0);
            EXPECT_EQ(PDEObjectGetType(PDEContentGetElem(PDEContainerGetContent(PDEContentGetElem(c, 0)), 0)), kPDEPath)
                << "still alive in the container";
            // Three elements are left, so 9 is out of range. The error is caught in a frame of its
            // own and the edit goes on.
            EXPECT_EQ(in_frame([&] { PDEContentRemoveElem(c, 9); }), kCosErrBadIndex);
            PDEContentSetStructParents(c, 4);
            // Writes the edited elements into the page. This has to happen before the content is
            // released and the document is saved.
            PDPageSetPDEContent(page, nullptr);
            PDPageReleasePDEContent(page, nullptr);
            PDPageRelease(page);
        }),
        0);
    save(doc, out);
    PDDocClose(doc);
    std::string check;
    EXPECT_EQ(run("qpdf --check '" + out + "'", &check), 0) << check;
    with_content(out, [&](PDDoc, PDPage page, PDEContent c) {
        // The container, the blue rectangle and the copied line are left; the first line is now
        // found only inside the container.
        ASSERT_EQ(PDEContentGetNumElems(c), 3);
        PDEContainer mc = PDEContentGetElem(c, 0);
        ASSERT_EQ(PDEObjectGetType(mc), kPDEContainer);
        EXPECT_EQ(PDEContainerGetMCID(mc), 3);
        EXPECT_EQ(PDEContentGetStructParents(c), 4);
        PDEGraphicState gs;
        PDEElementGetGState(PDEContentGetElem(PDEContainerGetContent(mc), 0), &gs, sizeof gs);
        EXPECT_EQ(gs.lineWidth, 6 * FOLIO_FIXED_ONE);
        (void)page;
    });
}

// Elements read from one document and added to another's page carry their
// fonts and images along.
TEST_F(Content, ElementsMoveBetweenDocuments) {
    std::string source = content_pdf("source.pdf", kMixedContent);
    std::string target = make_pdf("target.pdf", 1), out = path("moved.pdf");
    PDDoc from = open(source), to = open(target);
    ASSERT_EQ(in_frame([&] {
                  PDPage src = PDDocAcquirePage(from, 0), dst = PDDocAcquirePage(to, 0);
                  PDEContent a = PDPageAcquirePDEContent(src, nullptr), b = PDPageAcquirePDEContent(dst, nullptr);
                  // Takes an image, the "Hello World" text and a form. Each needs an object from
                  // the source's resources, which has to come along into the target.
                  for (int i : {4, 7, 9}) PDEContentAddElem(b, FOLIO_AFTER_LAST, PDEContentGetElem(a, i));
                  PDPageSetPDEContent(dst, nullptr);
                  PDPageReleasePDEContent(dst, nullptr);
                  PDPageReleasePDEContent(src, nullptr);
                  PDPageRelease(src);
                  PDPageRelease(dst);
              }),
              0);
    save(to, out);
    // Both documents stay open until the target has been saved, and the checks below then work on
    // the file alone.
    PDDocClose(to);
    PDDocClose(from);
    std::string check, text;
    EXPECT_EQ(run("qpdf --check '" + out + "'", &check), 0) << check;
    EXPECT_EQ(run("pdftotext '" + out + "' -", &text), 0);
    EXPECT_NE(text.find("Hello"), std::string::npos) << text;
    EXPECT_NE(text.find("World"), std::string::npos) << text;
    // The target's own text must still be there next to what was added.
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
}

// Content that no careful producer writes still reads.
TEST_F(Content, BadContentYieldsElementsNeverACrash) {
    // elems counts elements at the top level. Stray operators and names without a resource are
    // passed over, yet text in an unknown font still counts, so "missing resources" gives the text
    // and the rectangle. The unclosed array swallows the operators after it and leaves 0. An
    // inline image with too little data still gives an element, and the path behind it is read as
    // well, but without EI there is none.
    struct Case {
        const char* name;
        // A std::string, because the junk case starts with a zero byte and needs an explicit
        // length of 5.
        std::string content;
        int elems;
    } cases[] = {
        {"extra Q", "Q Q 0 0 10 10 re f Q", 1},
        {"q never closed", "q q 1 0 0 1 5 5 cm 0 0 10 10 re f", 1},
        {"EMC without BDC", "EMC EMC 0 0 10 10 re f", 1},
        {"BDC never closed", "/P <</MCID 0>> BDC 0 0 10 10 re f", 1},
        {"unknown operators", "foo 1 2 bar 0 0 10 10 re f baz", 1},
        {"missing resources", "/Nope Do /Nope gs /Nope sh BT /Nope 12 Tf (x) Tj ET 0 0 1 1 re f", 2},
        {"operands missing", "re m l c f Tf Tj TJ cm", 0},
        {"text outside BT", "(x) Tj [(y)] TJ", 0},
        {"inline image without EI", "BI /W 4 /H 4 /BPC 8 /CS /G ID \x01\x02\x03", 0},
        {"inline image shorter than it says", "BI /W 40 /H 40 /BPC 8 /CS /G /L 9999 ID \x01\x02 EI 0 0 1 1 re f", 2},
        {"unclosed array and dict", "[1 2 << /A [3 0 0 10 10 re f", 0},
        {"binary junk", std::string("\x00\xff\x80(\\", 5) + ")>>]", 0},
        {"deep nesting", std::string(500, 'q') + " 0 0 1 1 re f " + std::string(600, 'Q'), 1},
    };
    for (const auto& c : cases) {
        // The same file name serves each case; with_content has closed the document before the
        // next one is written.
        std::string file = content_pdf("bad.pdf", c.content);
        with_content(file, [&](PDDoc, PDPage page, PDEContent content) {
            EXPECT_EQ(PDEContentGetNumElems(content), c.elems) << c.name;
            PDPageSetPDEContent(page, nullptr);  // and writes something qpdf reads
        });
    }
    // A font whose widths and encoding are not what they should be.
    std::string broken = content_pdf("font.pdf", "BT /F1 12 Tf (abc) Tj ET");
    {
        QPDF q;
        q.processFile(broken.c_str());
        QPDFObjectHandle page = q.getAllPages()[0];
        QPDFObjectHandle font = page.getKey("/Resources").getKey("/Font").getKey("/F1");
        // Each of the three entries gets a value of the wrong type: a string for an array, a
        // number for an encoding, and a name where a map stream is usual.
        font.replaceKey("/Widths", QPDFObjectHandle::newString("nonsense"));
        font.replaceKey("/Encoding", QPDFObjectHandle::newInteger(7));
        font.replaceKey("/ToUnicode", QPDFObjectHandle::newName("/Identity"));
        std::string out = path("font2.pdf");
        QPDFWriter w(q, out.c_str());
        w.write();
    }
    with_content(path("font2.pdf"), [&](PDDoc, PDPage, PDEContent c) {
        ASSERT_EQ(PDEContentGetNumElems(c), 1);
        // Even without usable widths and encoding, the three bytes must count as three characters.
        EXPECT_EQ(PDETextGetNumChars(PDEContentGetElem(c, 0)), 3);
        FixedRect r;
        // The numbers of this box are not compared. What counts is that asking for it raises no
        // error, which would fail the frame in with_content.
        PDEElementGetBBox(PDEContentGetElem(c, 0), &r);
    });
    // The value belongs to no object. The call must answer with an error code and not read from
    // that address.
    EXPECT_EQ(in_frame([] { PDEContentGetNumElems(reinterpret_cast<PDEContent>(0x1234)); }), kFolioErrBadParameter);

    // Streams whose bytes are not what their dictionary says.
    struct Damage {
        const char* name;
        std::string from, to;
    } damages[] = {
        {"length too long", "/Length 21", "/Length 99999"},
        {"length too short", "/Length 21", "/Length 3"},
        {"not flate data", "/Length 21", "/Filter /FlateDecode /Length 21"},
    };
    for (const auto& d : damages) {
        std::string good = content_pdf("good.pdf", "0 0 1 rg 1 1 5 5 re f");  // 21 bytes
        // Uncompressed and without object streams, the dictionary stands in the file as plain
        // text. The content is 21 bytes long, so "/Length 21" can be found and replaced.
        ASSERT_EQ(
            run("qpdf --stream-data=uncompress --object-streams=disable '" + good + "' '" + path("plain.pdf") + "'"),
            0);
        std::ifstream in(path("plain.pdf"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string bytes = ss.str();
        size_t at = bytes.find(d.from);
        ASSERT_NE(at, std::string::npos) << d.name;
        // The new text differs in length from the old, so what follows moves and the offsets in
        // the cross-reference table no longer fit. The reader meets that damage together with the
        // wrong dictionary.
        bytes.replace(at, d.from.size(), d.to);
        std::ofstream(path("damaged.pdf"), std::ios::binary) << bytes;
        PDDoc doc = nullptr;
        FolioError opened = in_frame([&] {
            LSPathName p = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                   path("damaged.pdf").c_str(), nullptr);
            doc = PDDocOpen(p, LSGetDefaultFileSys(), nullptr, true);
            LSFileSysReleasePath(LSGetDefaultFileSys(), p);
        });
        if (opened) continue;  // refused at the door: an error code, as wanted
        FolioError read = in_frame([&] {
            PDPage page = PDDocAcquirePage(doc, 0);
            // An error while reading the content is acceptable here. It is caught in the inner
            // frame so that the page can still be released, and only a content that was acquired
            // is released.
            FolioError inner = in_frame([&] { PDPageAcquirePDEContent(page, nullptr); });
            if (!inner) PDPageReleasePDEContent(page, nullptr);
            PDPageRelease(page);
        });
        // Whatever the inner frame returned, acquiring and releasing the page itself must succeed.
        EXPECT_EQ(read, 0) << d.name;
        PDDocClose(doc);
    }
}

// A form drawn twice: one drawing takes an edited copy of the form, which
// draws from its own stream, and the write-back keeps what the content
// still names. The other drawing and the original stream stay as they were.
TEST_F(Content, EditedFormCopiesAndUsedResourcesReachTheFile) {
    std::string file = content_pdf("forms.pdf",
                                   "q /GS1 gs 1 0 0 rg 10 10 20 20 re f Q /Fm1 Do q 1 0 0 1 100 0 cm /Fm1 Do Q");
    std::string out = path("out.pdf");
    PDDoc doc = open(file);
    ASSERT_EQ(in_frame([&] {
                  PDPage page = PDDocAcquirePage(doc, 0);
                  PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                  ASSERT_EQ(PDEContentGetNumElems(c), 3);
                  PDEContentRemoveElem(c, 0);  // the only user of /GS1
                  // With the rectangle gone, position 0 is the first drawing of the form and
                  // position 1 the one moved by 100.
                  PDEForm form = PDEContentGetElem(c, 1);
                  // With resources of its own, the form leaves the page's to the page.
                  CosDictPut(CosStreamDict(PDEFormGetCosObj(form)), AtomFromString("Resources"),
                             CosNewDict(PDDocGetCosDoc(doc), false, 1));
                  PDEForm copy = PDEElementCopy(form, 0);
                  // The copy must have a stream object of its own. If both shared one, emptying
                  // the copy below would empty the other drawing too.
                  EXPECT_FALSE(CosObjEqual(PDEFormGetCosObj(copy), PDEFormGetCosObj(form)));
                  LSStm empty = LSStmNewFromMemory("", 0);
                  CosStreamReplaceData(PDEFormGetCosObj(copy), empty, true, 0);
                  LSStmClose(empty);
                  // The content is fetched after the data was replaced, so it starts empty, and
                  // the square added next is all the copy draws.
                  PDEContent inner = PDEFormGetContent(copy);
                  EXPECT_EQ(PDEContentGetNumElems(inner), 0);
                  EXPECT_EQ(PDEContentGetNumElems(PDEFormGetContent(form)), 2);  // the original keeps its data
                  PDEPath square = PDEPathCreate();
                  PDEPathAddSegment(square, kPDERect, 0, 0, 10 << 16, 10 << 16, 0, 0);
                  PDEPathSetPaintOp(square, kPDEFill);
                  PDEContentAddElem(inner, FOLIO_AFTER_LAST, square);
                  PDERelease(square);
                  // The copy is added behind the second drawing and that drawing is then removed,
                  // so the copy takes its place. The first drawing still uses the original stream.
                  PDEContentAddElem(c, 1, copy);
                  PDEContentRemoveElem(c, 1);
                  PDERelease(copy);
                  PDPageSetPDEContent(page, nullptr);
                  PDPageReleasePDEContent(page, nullptr);
                  PDPageRelease(page);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    std::string text;
    // The script prints the kinds of resources left on the page and the first six words of each
    // form's stream. Sorting by content makes the result independent of the names given to the
    // forms.
    ASSERT_EQ(
        run(std::string(PYTHON3) +
                " -c \"import pikepdf\n"
                "pdf = pikepdf.open('" +
                out +
                "')\n"
                "p = pdf.pages[0]\n"
                "print(sorted(p.Resources.keys()))\n"
                "print(sorted(' '.join(x.read_bytes().decode().split()[:6]) for k, x in p.Resources.XObject.items()))\n\"",
            &text),
        0)
        << text;
    // Only /XObject remains: /GS1 lost its only user, and the font was not used at all. The image
    // is gone too, since just two streams are listed, the untouched original and the copy with its
    // square.
    EXPECT_EQ(text, "['/XObject']\n['0 0.5 0 rg 0 0', 'q 0 0 10 10 re']\n") << text;
}

// A path painted with a pattern keeps it through its graphic state record,
// and the writer names it; a Pattern colour without one writes nothing.
TEST_F(Content, PatternsSurviveTheGraphicStateRecord) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle tile = q.newStream("0 0 1 rg 0 0 5 5 re f");
    tile.replaceDict(QPDFObjectHandle::parse(
        "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 >>"));
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
    page.replaceKey("/Resources",
                    QPDFObjectHandle::newDictionary({{"/Pattern", QPDFObjectHandle::newDictionary({{"/T1", tile}})}}));
    page.replaceKey("/Contents", q.newStream("/Pattern cs /T1 scn 0 0 100 100 re f"));
    QPDFPageDocumentHelper(q).addPage(page, false);
    std::string file = path("pattern.pdf");
    QPDFWriter(q, file.c_str()).write();
    std::string rewritten;
    with_content(file, [&](PDDoc doc, PDPage pg, PDEContent c) {
        PDEElement path_elem = PDEContentGetElem(c, 0);
        PDEGraphicState g;
        PDEElementGetGState(path_elem, &g, sizeof g);
        ASSERT_NE(g.fillPattern, nullptr);
        EXPECT_EQ(PDEObjectGetType(g.fillPattern), kPDEPattern);
        // Sets the record back unchanged. The element must still have its pattern afterwards,
        // which the search for /T1 below confirms.
        PDEElementSetGState(path_elem, &g, sizeof g);
        PDEElement bare = PDEElementCopy(path_elem, 0);
        // The colour space in the record is still Pattern, but it now names no pattern. This is
        // the state for which the writer must leave out the colour operator.
        g.fillPattern = nullptr;
        PDEElementSetGState(bare, &g, sizeof g);
        PDEContentAddElem(c, FOLIO_AFTER_LAST, bare);
        PDERelease(bare);
        PDPageSetPDEContent(pg, nullptr);
        // Saved inside the body, because with_content closes the document as soon as the body is
        // done.
        save(doc, path("out.pdf"));
    });
    std::string text;
    // The qdf form leaves the content streams uncompressed, so operators can be searched for as
    // plain text.
    ASSERT_EQ(run("qpdf --qdf --object-streams=disable '" + path("out.pdf") + "' '" + path("qdf.pdf") + "'"), 0);
    std::ifstream in(path("qdf.pdf"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    size_t n = 0;
    for (size_t at = 0; (at = bytes.find(" scn", at)) != std::string::npos; ++at) ++n;
    // Two paths were written but only one has a pattern to name, so scn must occur once.
    EXPECT_EQ(n, 1u) << bytes;
    EXPECT_NE(bytes.find("/Pattern cs /T1 scn"), std::string::npos);
}

}  // namespace
