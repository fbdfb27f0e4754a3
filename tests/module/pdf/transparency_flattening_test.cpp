// Transparency flattening against the real PDF library: files are made and
// read back with pikepdf, the pass and its steps run through the tables.
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/flatten_context.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// The type is checked before the value is read, so an object of another type gives an empty string
// and a plain mismatch in the test instead of an error.
std::string Name(CosObj o) { return CosObjGetType(o) == kCosName ? AtomGetString(CosNameValue(o)) : ""; }

// pikepdf helpers the scripts share: page(content, resources, **keys).
const char* kPrelude = R"(
import pikepdf
from pikepdf import Name, Dictionary, Array, Stream
pdf = pikepdf.new()
def page(content, resources=None, **keys):
    d = Dictionary(Type=Name.Page, MediaBox=[0, 0, 612, 792], Resources=resources or Dictionary(), **keys)
    d.Contents = Stream(pdf, content.encode())
    pdf.pages.append(pikepdf.Page(d))
    return pdf.pages[-1]
def alpha(a):
    return pdf.make_indirect(Dictionary(Type=Name.ExtGState, ca=a, CA=a))
)";

// A test builds a file with Make, runs the pass on doc_ in memory, then judges the saved copy with
// pikepdf, so that what is checked is what another reader finds in the file. Make has to come
// before SaveAndRead, and doc_ stays null until the file is open.
class Flatten : public LoadedPdfTest {
protected:
    // doc_ is still null if the script failed or the file did not open. Closing is a library call,
    // so it comes before the base class teardown.
    void TearDown() override {
        if (doc_) {
            EXPECT_EQ(FolioErrorFrame([&] { PDDocClose(doc_); }), 0);
        }
        LoadedPdfTest::TearDown();
    }
    // Writes in.pdf from a pikepdf script and opens it.
    void Make(const std::string& body) {
        // A failing script puts its output in the assertion's message. The assertions here leave
        // Make alone, so the test goes on with doc_ null.
        int status = 0;
        std::string out = python(std::string(kPrelude) + body + "\npdf.save('" + path("in.pdf") + "')\n", &status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_EQ(FolioErrorFrame([&] {
                      LSPathName p = LSFileSysCreatePathName(LSGetDefaultFileSys(), A("Cstring"),
                                                             path("in.pdf").c_str(), nullptr);
                      doc_ = PDDocOpen(p, nullptr, nullptr, false);
                      LSFileSysReleasePath(LSGetDefaultFileSys(), p);
                  }),
                  0);
    }
    // Saves out.pdf and answers what a pikepdf script prints of it.
    std::string SaveAndRead(const std::string& body) {
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDDocSaveParams params{};
                      params.size = sizeof params;
                      // A full save with garbage collection writes the file anew without the
                      // objects nothing refers to any more, so replaced groups and graphics states
                      // do not linger in what the scripts read.
                      params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
                      params.newPath = LSFileSysCreatePathName(LSGetDefaultFileSys(), A("Cstring"),
                                                               path("out.pdf").c_str(), nullptr);
                      PDDocSave(doc_, &params);
                      LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
                  }),
                  0);
        std::string check;
        // qpdf checks the file's structure before the script looks at its content. A failure is
        // reported with qpdf's output, but the script still runs.
        EXPECT_EQ(run("qpdf --check '" + path("out.pdf") + "'", &check), 0) << check;
        return python("import pikepdf\npdf = pikepdf.open('" + path("out.pdf") + "')\n" + body);
    }
    PDDoc doc_ = nullptr;
};

// Every page and form of the file: what it still holds of transparency.
const char* kTransparencyLeft = R"(
left = []
def res(where, r, seen):
    if not isinstance(r, pikepdf.Dictionary): return
    for n, g in r.get('/ExtGState', {}).items():
        if float(g.get('/ca', 1)) < 1 or float(g.get('/CA', 1)) < 1 or isinstance(g.get('/SMask'), pikepdf.Dictionary):
            left.append(where + ' gs ' + n)
    for n, x in r.get('/XObject', {}).items():
        if x.objgen in seen: continue
        seen.add(x.objgen)
        if '/SMask' in x: left.append(where + ' smask ' + n)
        if '/Group' in x: left.append(where + ' group ' + n)
        res(where + n, x.get('/Resources'), seen)
for i, p in enumerate(pdf.pages):
    if '/Group' in p.obj: left.append('page group %d' % i)
    res('page%d' % i, p.obj.get('/Resources'), set())
print(left)
)";

TEST_F(Flatten, PassesOverPagesWithProgressAndKeepsThePageCount) {
    // Only the middle page is transparent, so one pass shows a replacement beside pages that need
    // none.
    Make(R"(
page('0 0 1 rg 10 10 100 100 re f')
page('/GS0 gs 1 0 0 rg 100 100 72 72 re f', Dictionary(ExtGState=Dictionary(GS0=alpha(0.5))))
page('0 1 0 rg 10 10 50 50 re f')
)");
    struct Progress {
        std::vector<double> seen;
        size_t stopAt = 99;
    } progress;
    ImageSettings settings;
    settings.progressProc = [](double percent, void* data) -> int16_t {
        auto* p = static_cast<Progress*>(data);
        p->seen.push_back(percent);
        // A nonzero answer lets the pass go on and 0 cancels it. Three pages give three calls, so
        // the 99 in stopAt is not reached and this test runs to the end.
        return p->seen.size() != p->stopAt;
    };
    settings.progressData = &progress;
    EXPECT_EQ(FlattenTransparency(doc_, &settings), 1);
    ASSERT_EQ(progress.seen.size(), 3u);
    // The percentage counts finished pages: 1, 2 and 3 of 3. The last has to be exactly 100,
    // because the cancelling test below recognises the last page by percent < 100.0 failing.
    EXPECT_NEAR(progress.seen[0], 33.333, 0.01);
    EXPECT_NEAR(progress.seen[1], 66.666, 0.01);
    EXPECT_DOUBLE_EQ(progress.seen[2], 100.0);
    // Read from the document in memory, where a scratch page left behind by the pass would make it
    // 4.
    int32_t pages = 0;
    FolioErrorFrame([&] { pages = PDDocGetNumPages(doc_); });
    EXPECT_EQ(pages, 3);
    // Default 225 ppi: 72 points at (100, 100) give a 76-point area from
    // (98, 98) and an image of 238 by 238 pixels.
    std::string out = SaveAndRead(std::string(kTransparencyLeft) + R"(
im = [v for k, v in pdf.pages[1].Resources.XObject.items()]
print(len(im), int(im[0].Width), int(im[0].Height))
print(pdf.pages[1].Contents.read_bytes().decode().split())
print(pdf.pages[0].Contents.read_bytes().decode().split())
)");
    // The empty list says that no transparency is left. The single image has 76 * 225 / 72 = 237.5
    // pixels a side, rounded up.
    EXPECT_NE(out.find("[]\n1 238 238\n"), std::string::npos) << out;
    EXPECT_NE(out.find("'76', '0', '0', '76', '98', '98', 'cm'"), std::string::npos) << out;
    // The old rectangle stays as the clip, since the image reaches 2 points past it on each side
    // and that margin must not show.
    EXPECT_NE(out.find("'100', '100', '72', '72', 're', 'W', 'n'"), std::string::npos) << out;  // the clip
    EXPECT_NE(out.find("['0', '0', '1', 'rg', '10', '10', '100', '100', 're', 'f']"), std::string::npos) << out;
}

TEST_F(Flatten, CancelOnTheLastPageAndNoPages) {
    Make("page('/GS0 gs 0 0 0 rg 1 1 9 9 re f', Dictionary(ExtGState=Dictionary(GS0=alpha(0.5))))\npage('')\n");
    size_t calls = 0;
    ImageSettings settings;
    settings.progressProc = [](double percent, void* data) -> int16_t {
        ++*static_cast<size_t*>(data);
        // Two pages give 50 and 100, so the callback lets the first pass and answers 0 on the
        // second. Cancelling counts even when no page is left to do: the result is 2, not 1.
        return percent < 100.0;
    };
    settings.progressData = &calls;
    EXPECT_EQ(FlattenTransparency(doc_, &settings), 2);
    EXPECT_EQ(calls, 2u);
    // Without a document, and below without pages, the pass answers 1 and makes no progress call,
    // so calls stays at 2.
    EXPECT_EQ(FlattenTransparency(nullptr, &settings), 1);
    EXPECT_EQ(calls, 2u);

    PDDoc empty = nullptr;
    FolioErrorFrame([&] { empty = PDDocCreate(); });
    EXPECT_EQ(FlattenTransparency(empty, &settings), 1);
    EXPECT_EQ(calls, 2u);
    FolioErrorFrame([&] { PDDocClose(empty); });
}

// PDF/A-1 and PDF/X-1a admit no transparency group: a page the library
// reports for its group alone loses it although nothing is replaced.
TEST_F(Flatten, GroupsGoEvenWhereNothingIsReplaced) {
    Make(R"(
grp = Dictionary(S=Name.Transparency, CS=Name.DeviceRGB)
form = Stream(pdf, b'0 0 1 rg 0 0 10 10 re f')
form.Type = Name.XObject; form.Subtype = Name.Form; form.BBox = [0, 0, 10, 10]; form.Group = grp
page('/Fm0 Do', Dictionary(XObject=Dictionary(Fm0=form)), Group=grp)
)");
    // The answer 0 says that nothing was replaced by an image, although the document did change:
    // page and form have both lost their group. Null settings are accepted and leave out progress
    // calls as well.
    EXPECT_EQ(FlattenTransparency(doc_, nullptr), 0);
    EXPECT_EQ(SaveAndRead(kTransparencyLeft), "[]\n");
}

// The first page's group is an indirect object without /CS, which gives no blending space, and the
// pass answers -1 before it reports any progress. Both pages are transparent, so /GS0 still
// present on the second shows that the pass did not get there.
TEST_F(Flatten, AnIndirectGroupWithoutColourSpaceStopsThePass) {
    Make(R"(
page('/GS0 gs 0 0 0 rg 1 1 9 9 re f', Dictionary(ExtGState=Dictionary(GS0=alpha(0.5))),
     Group=pdf.make_indirect(Dictionary(S=Name.Transparency)))
page('/GS0 gs 0 0 0 rg 1 1 9 9 re f', Dictionary(ExtGState=Dictionary(GS0=alpha(0.5))))
)");
    size_t calls = 0;
    ImageSettings settings;
    // The comma expression counts the call and then answers 1, so a stop cannot come from the
    // callback.
    settings.progressProc = [](double, void* data) -> int16_t { return ++*static_cast<size_t*>(data), 1; };
    settings.progressData = &calls;
    EXPECT_EQ(FlattenTransparency(doc_, &settings), -1);
    EXPECT_EQ(calls, 0u);
    std::string out = SaveAndRead("print(len(pdf.pages), '/GS0' in pdf.pages[1].Resources.ExtGState)\n");
    EXPECT_EQ(out, "2 True\n");  // the scratch page is gone, the second page untouched
}

// A form drawn on two pages gets a copy per drawing, each with the image of
// its own backdrop; the forms keep no group.
TEST_F(Flatten, AFormDrawnOnTwoPagesIsFlattenedPerDrawing) {
    Make(R"(
form = Stream(pdf, b'/GS0 gs 1 0 0 rg 0 0 50 50 re f')
form.Type = Name.XObject; form.Subtype = Name.Form; form.BBox = [0, 0, 50, 50]
form.Group = Dictionary(S=Name.Transparency)
form.Resources = Dictionary(ExtGState=Dictionary(GS0=alpha(0.5)))
page('0 0 1 rg 0 0 612 792 re f q 1 0 0 1 100 100 cm /Fm0 Do Q', Dictionary(XObject=Dictionary(Fm0=form)))
page('0 1 0 rg 0 0 612 792 re f q 2 0 0 2 200 200 cm /Fm0 Do Q', Dictionary(XObject=Dictionary(Fm0=form)))
)");
    // Both pages name the same form object in the input, so two different objects in the result
    // can only come from the pass.
    EXPECT_EQ(FlattenTransparency(doc_, nullptr), 1);
    // The script takes the index of the centre pixel and reads its three palette bytes; rounding
    // to one decimal hides whether a half is stored as 127 or 128. The matrices include a margin
    // of 2 points on the page: at scale 1 that is 50 + 4 = 54 from -2, and at scale 2 the area is
    // 104 points, which is 52 in the form's space from -1.
    std::string out = SaveAndRead(std::string(kTransparencyLeft) + R"(
forms = [[v for k, v in p.Resources.XObject.items()][0] for p in pdf.pages]
print(forms[0].objgen != forms[1].objgen)
for f in forms:
    ims = [v for k, v in f.Resources.XObject.items()]
    print(len(ims), [str(x.ColorSpace) if not isinstance(x.ColorSpace, pikepdf.Array) else 'Indexed' for x in ims])
    px, lookup = ims[0].read_bytes(), ims[0].ColorSpace[3].read_bytes()
    i = px[int(ims[0].Height) // 2 * int(ims[0].Width) + int(ims[0].Width) // 2]
    ops = f.read_bytes().decode().split()
    print([round(c / 255, 1) for c in lookup[3 * i:3 * i + 3]], ops[ops.index('cm') - 6:ops.index('cm')])
)");
    // Each drawing holds one image made over its own backdrop (red at half
    // alpha over blue, then over green), placed in the form's space: the
    // second drawing is scaled by 2 at (200, 200).
    EXPECT_EQ(out,
              "[]\nTrue\n1 ['Indexed']\n[0.5, 0.0, 0.5] ['54', '0', '0', '54', '-2', '-2']\n"
              "1 ['Indexed']\n[0.5, 0.5, 0.0] ['52', '0', '0', '52', '-1', '-1']\n")
        << out;
}

// A shared group blending in [/Indexed [/ICCBased grey] ...] blends in the
// base's one component, with the profile read from its stream: the grey
// settings make the image, in that ICC space.
TEST_F(Flatten, AnIndexedIccGroupBlendsInItsBase) {
    std::string icc;
    ASSERT_EQ(FolioErrorFrame([&] {
                  // The buffer is sized from the profile before the copy, and the bytes are copied
                  // out before the release, so icc does not depend on the profile afterwards.
                  LCProfile gray = LCProfileFromName(u"Gray Gamma 2.2");
                  ASSERT_NE(gray, nullptr);
                  icc.resize(LCProfileGetDataSize(gray));
                  LCProfileCopyData(gray, icc.data(), icc.size());
                  LCProfileRelease(gray);
              }),
              0);
    { std::ofstream(path("gray.icc"), std::ios::binary) << icc; }
    // The script reads gray.icc from disk, so the file has to be complete by now: the stream above
    // is a temporary, closed at the end of its statement. The Indexed space has 1 as its highest
    // index and a lookup of two grey bytes, 00 and ff.
    Make(R"(
icc = pdf.make_indirect(Stream(pdf, open(')" +
         path("gray.icc") + R"(', 'rb').read(), N=1))
cs = Array([Name.Indexed, Array([Name.ICCBased, icc]), 1, b'\x00\xff'])
page('/GS0 gs 0 0 0 rg 100 100 72 72 re f', Dictionary(ExtGState=Dictionary(GS0=alpha(0.5))),
     Group=pdf.make_indirect(Dictionary(S=Name.Transparency, CS=cs)))
)");
    // These are steps of the pass, run by hand. ReadBlendingSpace is given no page, so it depends
    // on what PrepareScratchPage has put into ctx, and that step in turn gets its document and
    // settings from here.
    FlattenContext ctx;
    ctx.document = doc_;
    ImageSettings settings;
    ctx.settings = &settings;
    PDPage page = nullptr;
    FolioErrorFrame([&] { page = PDDocAcquirePage(doc_, 0); });
    ASSERT_TRUE(PrepareScratchPage(&ctx, page));
    ASSERT_TRUE(ReadBlendingSpace(&ctx));
    // The one component matches /N 1 of the ICC stream. The Indexed wrapper is gone: the array in
    // blendColorSpace starts with ICCBased.
    EXPECT_EQ(ctx.blendComponents, 1);
    EXPECT_NE(ctx.blendProfile, nullptr);
    FolioErrorFrame([&] {
        ASSERT_EQ(CosObjGetType(ctx.blendColorSpace), kCosArray);
        EXPECT_EQ(Name(CosArrayGet(ctx.blendColorSpace, 0)), "ICCBased");
    });
    // The scratch page has to go before the whole pass runs on the same document, which would
    // otherwise meet it as one more page. The real page is held until that is done.
    EXPECT_TRUE(RemoveScratchPage(&ctx));
    FolioErrorFrame([&] { PDPageRelease(page); });

    settings.grayResolution = 73;  // one pixel a point
    // At 300 the area of 76 points would be about 317 pixels wide, so 76 in the result shows that
    // the grey resolution was used.
    settings.colorResolution = 300;
    EXPECT_EQ(FlattenTransparency(doc_, &settings), 1);
    std::string out = SaveAndRead(R"(
im = [v for k, v in pdf.pages[0].Resources.XObject.items()][0]
cs = im.ColorSpace
print(int(im.Width), int(im.Height), str(cs[0]), str(cs[1][0]) if cs[0] == '/Indexed' else '')
)");
    EXPECT_EQ(out, "76 76 /Indexed /ICCBased\n") << out;
}

// A form that draws itself is walked once per drawing on the path, and
// its group goes once: the pass ends.
TEST_F(Flatten, AFormThatDrawsItselfEnds) {
    // The form lists itself as /Fm0 in its own resources and draws it at the end of its content,
    // so a walk that simply followed each Do would not return.
    Make(R"(
form = pdf.make_indirect(Stream(pdf, b'/GS0 gs 1 0 0 rg 0 0 50 50 re f /Fm0 Do'))
form.Type = Name.XObject; form.Subtype = Name.Form; form.BBox = [0, 0, 50, 50]
form.Group = Dictionary(S=Name.Transparency)
form.Resources = Dictionary(ExtGState=Dictionary(GS0=alpha(0.5)), XObject=Dictionary(Fm0=form))
page('q 1 0 0 1 100 100 cm /Fm0 Do Q', Dictionary(XObject=Dictionary(Fm0=form)))
)");
    // What the recursion leaves on the page is not fixed here. The test asks that the pass ends
    // with 1 and that the saved file passes qpdf with its one page.
    EXPECT_EQ(FlattenTransparency(doc_, nullptr), 1);
    EXPECT_EQ(SaveAndRead("print(len(pdf.pages))\n"), "1\n");
}

// An earlier image that a later one covers goes, and with it the marked
// content it alone filled and the structure elements left without kids.
TEST_F(Flatten, ACoveredImageGoesWithItsContainerAndEmptyElements) {
    // The red square, from 120 to 140, lies inside the blue one, from 100 to 172, and so do their
    // areas with the margin: 118 to 142 within 98 to 174. Each drawing has marked content of its
    // own, tied through the parent tree to a structure element, and the element of the red one is
    // the single kid of a Div.
    Make(R"(
gs = Dictionary(GS0=alpha(0.5))
p = page('/P <</MCID 0>> BDC /GS0 gs 1 0 0 rg 120 120 20 20 re f EMC '
         '/P <</MCID 1>> BDC /GS0 gs 0 0 1 rg 100 100 72 72 re f EMC', Dictionary(ExtGState=gs), StructParents=0)
root = pdf.make_indirect(Dictionary(Type=Name.StructTreeRoot))
doc = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Document, P=root))
inner = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Div, P=doc))
p0 = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.P, P=inner, Pg=p.obj, K=0))
p1 = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.P, P=doc, Pg=p.obj, K=1))
inner.K = Array([p0]); doc.K = Array([inner, p1]); root.K = Array([doc])
root.ParentTree = Dictionary(Nums=Array([0, Array([p0, p1])]))
pdf.Root.StructTreeRoot = root
)");
    EXPECT_EQ(FlattenTransparency(doc_, nullptr), 1);
    // One BDC and one Do remain, without MCID 0. Taking away the first P empties the Div, which
    // goes too, so the Document lists just the other P. K may be read back as an array or as a
    // single element, and the script takes either.
    std::string out = SaveAndRead(R"(
ops = pdf.pages[0].Contents.read_bytes().decode().split()
print(ops.count('BDC'), ops.count('Do'), '0' in [ops[i + 2] for i, o in enumerate(ops) if o == '/MCID'])
d = pdf.Root.StructTreeRoot.K[0] if isinstance(pdf.Root.StructTreeRoot.K, pikepdf.Array) else pdf.Root.StructTreeRoot.K
print([str(k.S) for k in d.K] if isinstance(d.K, pikepdf.Array) else str(d.K.S))
)");
    EXPECT_EQ(out, "1 1 False\n['/P']\n") << out;
}

// With /Rotate 90 the pixels follow the page area turned: the width comes
// from its height, and the matrix turns the image back.
TEST_F(Flatten, ARotatedPageTurnsTheImage) {
    Make("page('/GS0 gs 0 0 0 rg 100 100 72 36 re f', Dictionary(ExtGState=Dictionary(GS0=alpha(0.5))), Rotate=90)");
    EXPECT_EQ(FlattenTransparency(doc_, nullptr), 1);
    // The matrix sends the image's x axis to (0, 40) and its y axis to (-76, 0) from (174, 98),
    // where 174 = 98 + 76. The image thus covers 98 to 174 across and 98 to 138 up, which is the
    // page area it replaces.
    std::string out = SaveAndRead(R"(
im = [v for k, v in pdf.pages[0].Resources.XObject.items()][0]
print(int(im.Width), int(im.Height))
ops = pdf.pages[0].Contents.read_bytes().decode().split()
i = ops.index('cm')
print(ops[i - 6:i])
)");
    // Area 76 x 40 points from (98, 98): 40 points across (126 pixels at
    // 224/72 per point, from whole device pixels), 76 down (238).
    EXPECT_EQ(out, "126 238\n['0', '40', '-76', '0', '174', '98']\n") << out;
}

// The invisible, the opaque and the transparent, as the walk tells them.
TEST_F(Flatten, DetectionOfTransparentElements) {
    // Each body stands between q and Q, so no state reaches the next one, and each yields one
    // element; the empty BT ET adds none. Bodies and cases have to keep the same order, since the
    // loop pairs them by index.
    Make(R"(
def egs(**k): return pdf.make_indirect(Dictionary(Type=Name.ExtGState, **k))
masked = pdf.make_indirect(Dictionary(Type=Name.Mask, S=Name.Luminosity,
    G=pdf.make_indirect(Stream(pdf, b'', Type=Name.XObject, Subtype=Name.Form, BBox=[0, 0, 1, 1]))))
def image(**k):
    s = Stream(pdf, b'\xff\x00\x00', Type=Name.XObject, Subtype=Name.Image, Width=1, Height=1,
               ColorSpace=Name.DeviceRGB, BitsPerComponent=8, **k)
    return pdf.make_indirect(s)
mask = image()
mask.ColorSpace = Name.DeviceGray
mask.write(b'\x80')
tile = Stream(pdf, b'/G0 gs 0 0 1 rg 0 0 5 5 re f', Type=Name.Pattern, PatternType=1, PaintType=1, TilingType=1,
              BBox=[0, 0, 10, 10], XStep=10, YStep=10, Resources=Dictionary(ExtGState=Dictionary(G0=alpha(0.5))))
tile = pdf.make_indirect(tile)
loop = pdf.make_indirect(Stream(pdf, b'/Pattern cs /L0 scn 0 0 5 5 re f', Type=Name.Pattern, PatternType=1, PaintType=1,
              TilingType=1, BBox=[0, 0, 10, 10], XStep=10, YStep=10))
loop.Resources = Dictionary(Pattern=Dictionary(L0=loop))
opaque = pdf.make_indirect(Stream(pdf, b'0 0 1 rg 0 0 5 5 re f', Type=Name.Pattern, PatternType=1, PaintType=1,
              TilingType=1, BBox=[0, 0, 10, 10], XStep=10, YStep=10))
shading = Dictionary(PatternType=2, Shading=Dictionary(ShadingType=2, ColorSpace=Name.DeviceRGB, Coords=[0, 0, 1, 0],
              Function=Dictionary(FunctionType=2, Domain=[0, 1], C0=[1, 0, 0], C1=[0, 0, 1], N=1)))
res = Dictionary(
    ExtGState=Dictionary(Half=egs(ca=0.5), Clear=egs(ca=0, CA=0), Mult=egs(BM=Name.Multiply),
                         Compat=egs(BM=Name.Compatible, SMask=Name('/None')), Masked=egs(SMask=masked),
                         StrokeHalf=egs(CA=0.5)),
    XObject=Dictionary(Soft=image(SMask=mask), InData=image(SMaskInData=1), NoData=image(SMaskInData=0)),
    Pattern=Dictionary(Tile=tile, Shade=pdf.make_indirect(shading), Loop=loop, Opaque=opaque))
body = ['/Half gs 0 0 5 5 re f', '/Clear gs 0 0 5 5 re f', '/Mult gs 0 0 5 5 re f', '/Compat gs 0 0 5 5 re f',
        '/Masked gs 0 0 5 5 re f', '/StrokeHalf gs 0 0 5 5 re f', '/StrokeHalf gs 0 0 5 5 re S',
        '5 0 0 5 0 0 cm /Soft Do', '5 0 0 5 0 0 cm /InData Do', '5 0 0 5 0 0 cm /NoData Do',
        '/Pattern cs /Tile scn 0 0 5 5 re f', '/Pattern cs /Shade scn 0 0 5 5 re f',
        '/Pattern cs /Loop scn 0 0 5 5 re f', '/Pattern cs /Opaque scn 0 0 5 5 re f',
        'BT ET 0 0 5 5 re f']
page(' '.join('q ' + b + ' Q' for b in body), res)
)");
    struct Case {
        const char* name;
        // An element is clear when it leaves no mark, here with alpha 0 for both fill and stroke,
        // and it still counts as transparent. A stroke alpha below 1 counts even for a path that
        // is only filled. The pattern that paints with itself has nothing transparent inside, so
        // the walk has to end there and answer false.
        bool transparent, clear;
    } cases[] = {{"fill alpha 0.5", true, false},
                 {"both alphas 0", true, true},
                 {"Multiply", true, false},
                 {"Compatible, soft mask None", false, false},
                 {"a soft mask", true, false},
                 {"stroke alpha, filled", true, false},
                 {"stroke alpha, stroked", true, false},
                 {"image with SMask", true, false},
                 {"SMaskInData 1", true, false},
                 {"SMaskInData 0", false, false},
                 {"tiling pattern, transparent inside", true, false},
                 {"shading pattern", false, false},
                 {"a pattern that paints with itself", false, false},
                 {"opaque tiling pattern", false, false},
                 {"after the text: opaque path", false, false}};
    PDPage page = nullptr;
    PDEContent content = nullptr;
    FlattenContext ctx;
    ctx.document = doc_;
    ASSERT_EQ(FolioErrorFrame([&] {
                  page = PDDocAcquirePage(doc_, 0);
                  // The elements tested below belong to this content, so content and page stay
                  // acquired until the loop is over; the content is then released before its page.
                  content = PDPageAcquirePDEContent(page, nullptr);
              }),
              0);
    int32_t n = 0;
    FolioErrorFrame([&] { n = PDEContentGetNumElems(content); });
    // A different count stops the test here, because the loop uses i both for the content and for
    // cases.
    ASSERT_EQ(n, int32_t(std::size(cases)));
    for (int32_t i = 0; i < n; ++i) {
        bool clear = false, transparent = false;
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDEElement e = PDEContentGetElem(content, i);
                      transparent = IsTransparent(&ctx, e, PDEObjectGetType(e), &clear);
                  }),
                  0)
            << cases[i].name;
        EXPECT_EQ(transparent, cases[i].transparent) << cases[i].name;
        EXPECT_EQ(clear, cases[i].clear) << cases[i].name;
    }
    // One context serves all the elements in turn, so whatever the walk entered, the pattern that
    // paints with itself included, has to be off the path again.
    EXPECT_TRUE(ctx.walkPath.empty());
    FolioErrorFrame([&] {
        PDPageReleasePDEContent(page, nullptr);
        PDPageRelease(page);
    });
}

// The library's page test: the page's group, its own and inherited
// resources.
TEST_F(Flatten, LibraryPageTestSeesGroupsAndInheritedResources) {
    // The second page has empty content and is reported for its group alone. The third has its own
    // resources deleted after it was added, so /GS0 in its content is found only through the root
    // of the page tree.
    Make(R"(
page('')
page('', Group=Dictionary(S=Name.Transparency))
p = page('/GS0 gs 0 0 5 5 re f')
del p.obj['/Resources']
pdf.Root.Pages.Resources = Dictionary(ExtGState=Dictionary(GS0=alpha(0.5)))
)");
    // The frame's answer is not checked, but an error before the last page is tested leaves
    // seen[2] false and fails the last expectation.
    bool seen[3] = {};
    FolioErrorFrame([&] {
        for (int32_t i = 0; i < 3; ++i) {
            PDPage p = PDDocAcquirePage(doc_, i);
            seen[i] = PDPageHasTransparency(p, false);
            PDPageRelease(p);
        }
    });
    EXPECT_FALSE(seen[0]);
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[2]);
}

// Single steps are called with a context filled by hand instead of by the pass: an empty document
// to hold the Cos objects and DeviceRGB as the space to blend in.
class FlattenPieces : public LoadedPdfTest {
protected:
    void SetUp() override {
        LoadedPdfTest::SetUp();
        ASSERT_EQ(FolioErrorFrame([&] {
                      ctx_.document = PDDocCreate();
                      ctx_.blendColorSpace = CosNewName(PDDocGetCosDoc(ctx_.document), false, A("DeviceRGB"));
                  }),
                  0);
        // The context points at settings_ and holds no copy, so a test can change settings_
        // between calls and the next call sees the change.
        ctx_.settings = &settings_;
    }
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] { PDDocClose(ctx_.document); }), 0);
        LoadedPdfTest::TearDown();
    }
    ImageSettings settings_;
    FlattenContext ctx_;
};

// The filter each settings code and quality index gives an 8-bit image.
TEST_F(FlattenPieces, SettingsCodesAndQualityIndices) {
    struct Case {
        // A lower QFactor means finer DCT: quality 0 gives 2.4 and quality 4 gives 0.15. Palette
        // indices cannot go through a lossy filter, since an index off by one may be an entirely
        // different colour, hence Flate in the indexed rows.
        uint32_t code, quality;
        bool indexed;
        const char* filter;  // "" for none
        double qfactor;      // DCT
        int32_t jpxQuality;  // JPEG 2000
        bool lossless;
    } cases[] = {
        {0, 2, false, "", 0, 0, false},
        {1, 0, false, "DCTDecode", 2.4, 0, false},
        {2, 4, false, "DCTDecode", 0.15, 0, false},
        {2, 5, false, "DCTDecode", 0.76, 0, false},  // quality 5 with DCT: that of 2
        {3, 5, false, "JPXDecode", 0, 30, true},
        {4, 0, false, "JPXDecode", 0, 5, false},
        {4, 9, false, "JPXDecode", 0, 30, false},  // past the table: taken as 4, lossy
        {5, 2, false, "FlateDecode", 0, 0, false},
        {6, 2, false, "FlateDecode", 0, 0, false},  // CCITT takes no 8-bit samples
        {7, 2, false, "FlateDecode", 0, 0, false},
        {8, 2, false, "RunLengthDecode", 0, 0, false},
        {42, 1, false, "DCTDecode", 1.3, 0, false},
        {0, 2, true, "FlateDecode", 0, 0, false},  // Indexed: always Flate
        {1, 2, true, "FlateDecode", 0, 0, false},
    };
    PDEImageAttrs attrs{};
    attrs.flags = 1;
    attrs.width = 20;
    attrs.height = 10;
    attrs.bitsPerComponent = 8;
    for (const Case& c : cases) {
        settings_.colorCompression = c.code;
        settings_.colorQuality = c.quality;
        PDEFilterArray* f = nullptr;
        ASSERT_EQ(FolioErrorFrame([&] { f = BuildImageFilter(&ctx_, attrs, c.indexed); }), 0);
        const std::string label = std::to_string(c.code) + "/" + std::to_string(c.quality);
        // No compression is a null pointer and not an array with zero entries, so there is nothing
        // to free in this case.
        if (!*c.filter) {
            EXPECT_EQ(f, nullptr) << label;
            continue;
        }
        ASSERT_NE(f, nullptr) << label;
        EXPECT_EQ(f->count, 1);
        EXPECT_STREQ(AtomGetString(f->entries[0].name), c.filter) << label;
        FolioErrorFrame([&] {
            // A zero in qfactor or jpxQuality switches off the checks for that filter, so the
            // Flate and RunLength rows are judged by count and name alone.
            const CosObj dec = f->entries[0].decodeParms;
            if (c.qfactor) {
                EXPECT_NEAR(CosDoubleValue(CosDictGet(dec, A("QFactor"))), c.qfactor, 0.001) << label;
                EXPECT_EQ(CosIntegerValue(CosDictGet(dec, A("Columns"))), 20);
                // DCT gets equal parameters for encoding and decoding, while JPEG 2000 has them in
                // decodeParms and leaves encodeParms null.
                EXPECT_TRUE(CosObjEqual(f->entries[0].encodeParms, dec));
            }
            if (c.jpxQuality) {
                EXPECT_EQ(CosIntegerValue(CosDictGet(dec, A("Quality"))), c.jpxQuality) << label;
                EXPECT_EQ(CosBooleanValue(CosDictGet(dec, A("EncodeLosslessly"))), c.lossless) << label;
                EXPECT_EQ(CosIntegerValue(CosDictGet(dec, A("TileWidth"))), 256);
                const CosObj method = CosArrayGet(CosDictGet(dec, A("ColorSpace")), 0);
                EXPECT_EQ(CosIntegerValue(CosDictGet(method, A("Method"))), 16);
                EXPECT_EQ(CosObjGetType(f->entries[0].encodeParms), kCosNull);
            }
        });
        LSFree(f);
    }
    // The grey group answers for a one-component blending space.
    ctx_.blendComponents = 1;
    // colorCompression is still 1 from the last row and would give DCT for this image, so
    // RunLengthDecode can only come from the grey setting.
    settings_.grayCompression = 8;
    PDEFilterArray* f = nullptr;
    FolioErrorFrame([&] { f = BuildImageFilter(&ctx_, attrs, false); });
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(AtomGetString(f->entries[0].name), "RunLengthDecode");
    LSFree(f);

    // An unknown name and the null atom both fall back to 1, the code of RelativeColorimetric,
    // which is also the intent PDF prescribes for names a reader does not know.
    struct Intent {
        const char* name;
        int32_t code;
    } intents[] = {
        {"Perceptual", 0}, {"RelativeColorimetric", 1}, {"Saturation", 2}, {"AbsoluteColorimetric", 3}, {"Bogus", 1}};
    for (const Intent& i : intents) EXPECT_EQ(RenderingIntentCode(&ctx_, A(i.name)), i.code) << i.name;
    EXPECT_EQ(RenderingIntentCode(&ctx_, FOLIO_NULL_ATOM), 1);
}

// At most 256 colours become an Indexed image; the 257th keeps direct colour.
TEST_F(FlattenPieces, PaletteOfAtMost256Colours) {
    for (int colours : {256, 257}) {
        PDEImageAttrs attrs{};
        attrs.width = colours;
        // The second row repeats the first, so 256 colours fill 512 pixels, and counting pixels
        // instead of distinct colours would fail the first case.
        attrs.height = 2;
        attrs.bitsPerComponent = 8;
        std::vector<uint8_t> pixels;
        // Colour i is its low byte, its high byte and 7. Number 256 is therefore (0, 1, 7) and
        // differs from colour 0 in green alone; a comparison that left out green would miss the
        // 257th colour.
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < colours; ++i) pixels.insert(pixels.end(), {uint8_t(i), uint8_t(i >> 8), 7});
        const std::vector<uint8_t> before = pixels;
        int32_t size = int32_t(pixels.size());
        CosObj space = CosNewNull();
        ASSERT_EQ(FolioErrorFrame([&] { MakeIndexedImage(&ctx_, &space, &pixels, &size, attrs); }), 0);
        // With one colour too many, both outputs have to be as they were: the space still null and
        // the samples untouched.
        if (colours == 257) {
            EXPECT_EQ(CosObjGetType(space), kCosNull);
            EXPECT_EQ(pixels, before);
            continue;
        }
        ASSERT_EQ(CosObjGetType(space), kCosArray);
        FolioErrorFrame([&] {
            EXPECT_EQ(Name(CosArrayGet(space, 0)), "Indexed");
            EXPECT_EQ(Name(CosArrayGet(space, 1)), "DeviceRGB");
            // This is the highest index, not the number of colours. The lookup has three bytes for
            // each of the 256 entries, 768 in all.
            EXPECT_EQ(CosIntegerValue(CosArrayGet(space, 2)), 255);
            EXPECT_EQ(CosStreamLength(CosArrayGet(space, 3)), 256 * 3);
        });
        // The image shrinks from 256 * 2 * 3 = 1536 bytes of RGB to one index a pixel. Colour i
        // gets index i, so the first row ends in 255 and pixel 17 of the second row finds entry 17
        // again.
        EXPECT_EQ(size, 512);
        EXPECT_EQ(pixels[255], 255);
        EXPECT_EQ(pixels[256 + 17], 17);
    }
}

TEST_F(FlattenPieces, RowsAreUnpaddedAndBoxesCompared) {
    // Three RGB pixels a row: 9 bytes, padded to 12.
    std::vector<uint8_t> rows(24, 0xEE);
    // The rows hold 0 to 8 and 20 to 28, and the three padding bytes after each keep 0xEE, so
    // padding that slipped into the packed data would show.
    for (int i = 0; i < 9; ++i) rows[size_t(i)] = uint8_t(i), rows[size_t(12 + i)] = uint8_t(20 + i);
    int32_t size = 24;
    // 72 is the bits in a row, 3 pixels of 24, or 9 bytes. The second row moves within the same
    // buffer from offset 12 to offset 9, and size drops from 24 to 18.
    EXPECT_TRUE(PackRows(&ctx_, rows.data(), &size, 72, 2));
    EXPECT_EQ(size, 18);
    EXPECT_EQ(rows[9], 20);
    EXPECT_EQ(rows[17], 28);
    // Ten bytes cannot hold two rows of 9, and a null buffer has nothing to pack; both are refused
    // with false.
    size = 10;
    EXPECT_FALSE(PackRows(&ctx_, rows.data(), &size, 72, 2));
    EXPECT_FALSE(PackRows(&ctx_, nullptr, &size, 72, 2));

    // Top is the greater value here, as y grows upwards on the page. The shift by 16 turns whole
    // points into Fixed.
    auto R = [](int l, int t, int r, int b) { return FixedRect{l << 16, t << 16, r << 16, b << 16}; };
    struct Case {
        // The answer tells how a lies to b: 1 when a is inside b, 2 when a encloses b and 0 when
        // they only overlap. Equal boxes give 1, so they count as a inside b.
        FixedRect a, b;
        int32_t want;
    } cases[] = {{R(0, 10, 10, 0), R(0, 10, 10, 0), 1},
                 {R(2, 8, 8, 2), R(0, 10, 10, 0), 1},
                 {R(0, 10, 10, 0), R(2, 8, 8, 2), 2},
                 {R(0, 10, 10, 0), R(5, 15, 15, 5), 0}};
    for (const Case& c : cases) EXPECT_EQ(CompareBoxes(&ctx_, &c.a, &c.b), c.want);
}

}  // namespace
