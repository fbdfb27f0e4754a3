// Members that depend on what a shape is and where its link sits: links on
// text and on shapes, "run program" targets, unit counts of text ranges, the
// action-button shape types, the bullet's own colour, line and shadow values,
// and the picture members only pictures answer. The deck is the "basic"
// fixture with its second slide replaced by the shapes these need.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "om_fixture.h"

namespace {

namespace fs = std::filesystem;

using om_test::call;
using om_test::get;
using om_test::obj;

// Opens the slide's XML and leaves p:cSld and p:spTree open, so shape XML can follow directly and
// kSlideTail must end the string. The tree's own root takes id 1, which is why shape ids in these
// decks start at 2.
const char* const kSlideHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
    R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)";
const char* const kSlideTail = "</p:spTree></p:cSld></p:sld>";

// Builds one p:sp element. The click XML goes inside p:cNvPr, which makes it the shape's own link
// rather than one on its text, and extra_sppr goes after a:prstGeom because the schema wants fill
// and line after the geometry. Arguments are pasted in unescaped, so names must already be valid
// in XML. Each shape is 1270000 by 635000 EMU, which at 12700 EMU to the point is 100 by 50
// points.
std::string sp(int id, const std::string& name, const std::string& prst, const std::string& click = "",
               const std::string& body = "", const std::string& extra_sppr = "") {
    std::ostringstream o;
    o << R"(<p:sp><p:nvSpPr><p:cNvPr id=")" << id << R"(" name=")" << name << R"(">)" << click
      << R"(</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="0" y="0"/>)"
      << R"(<a:ext cx="1270000" cy="635000"/></a:xfrm><a:prstGeom prst=")" << prst << R"("><a:avLst/></a:prstGeom>)"
      << extra_sppr << "</p:spPr>" << body << "</p:sp>";
    return o.str();
}

// The action only says that a program runs. Which program it is comes from the relationship named
// by rel, so that id must exist in kRels.
std::string program(const char* rel) {
    return std::string(R"(<a:hlinkClick r:id=")") + rel + R"(" action="ppaction://program"/>)";
}

// "Visit <our ><site> today" with the two middle runs on one link, then a
// second paragraph with a link of its own.
const char* const kLinkedBody =
    R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:buChar char="-"/></a:pPr>)"
    R"(<a:r><a:t>Visit </a:t></a:r>)"
    R"(<a:r><a:rPr b="1"><a:hlinkClick r:id="rId6"/></a:rPr><a:t>our </a:t></a:r>)"
    R"(<a:r><a:rPr><a:hlinkClick r:id="rId6"/></a:rPr><a:t>site</a:t></a:r>)"
    R"(<a:r><a:t> today</a:t></a:r></a:p>)"
    R"(<a:p><a:pPr><a:buChar char="-"/></a:pPr><a:r><a:rPr><a:hlinkClick r:id="rId7"/></a:rPr><a:t>More</a:t></a:r>)"
    R"(<a:r><a:t> here</a:t></a:r></a:p></p:txBody>)";

// Relationships of the replaced slide. The ids are referred to by the shape XML, so renaming one
// here breaks its shape. rId3, rId4, rId5 and rId8 spell a program's place in four ways: with a
// drive, as an absolute path without one, as a relative path, and with a server name.
const char* const kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout" Target="../slideLayouts/slideLayout1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="file:///C:/Tools/run%20me.exe" TargetMode="External"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="file:///home/u/bin/tool" TargetMode="External"/>)"
    R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="scripts/go.bat" TargetMode="External"/>)"
    R"(<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/" TargetMode="External"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/more" TargetMode="External"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="file://server/share/app.exe" TargetMode="External"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/shape" TargetMode="External"/>)"
    R"(</Relationships>)";

// Shapes of the second slide, by position.
enum : long {
    // Starts at 1 because the Shapes collection counts from 1. The order must match the order in
    // which second_slide writes the shapes. The id in the XML is one higher than the position, so
    // kPicture is 9 while its id is 10.
    kHomeButton = 1,   // actionButtonHome running C:\Tools\run me.exe
    kLinuxProgram,     // runs /home/u/bin/tool
    kRelativeProgram,  // runs scripts/go.bat
    kUncProgram,       // runs \\server\share\app.exe
    kLinkedText,       // text with links on runs, and a link of its own
    kLine,
    kPlain,
    kPictureFilled,
    kPicture,
};

// The order of the pieces fixes the positions in the enum above, so a new shape needs a matching
// entry there. "Filled" is an ordinary shape with an image as its fill, while the last element is
// a real p:pic; both embed rId2.
std::string second_slide() {
    std::string shapes =
        sp(2, "Home", "actionButtonHome", program("rId3")) + sp(3, "Linux", "rect", program("rId4")) +
        sp(4, "Relative", "rect", program("rId5")) + sp(5, "Unc", "rect", program("rId8")) +
        sp(6, "Linked", "rect", R"(<a:hlinkClick r:id="rId9"/>)", kLinkedBody) +
        sp(7, "Line", "line", "", "",
           R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln>)") +
        sp(8, "Plain", "rect") +
        sp(9, "Filled", "ellipse", "", "",
           R"(<a:blipFill><a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>)") +
        R"(<p:pic><p:nvPicPr><p:cNvPr id="10" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
        R"(<p:blipFill><a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
        R"(<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="100" cy="100"/></a:xfrm>)"
        R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>)";
    return kSlideHead + shapes + kSlideTail;
}

// The "basic" fixture with its second slide replaced, zipped to `path`.
void write_deck(const std::string& slide2, const std::string& path) {
    // Maps each part's path inside the package to its bytes.
    std::map<std::string, std::string> entries;
    fs::path basic = fs::path(fixtures::decks_dir()) / "basic";
    for (const auto& e : fs::recursive_directory_iterator(basic)) {
        if (!e.is_regular_file()) continue;
        // Binary mode keeps images and other parts byte for byte.
        std::ifstream in(e.path(), std::ios::binary);
        // generic_string gives forward slashes, the separator zip entry names use, so the keys set
        // below match the ones read here.
        entries[fs::relative(e.path(), basic).generic_string()] = std::string(std::istreambuf_iterator<char>(in),
                                                                              std::istreambuf_iterator<char>());
    }
    // Set after the loop so that these two replace what was read from the fixture. Done earlier,
    // they would be overwritten by the fixture's own slide 2.
    entries["ppt/slides/slide2.xml"] = slide2;
    entries["ppt/slides/_rels/slide2.xml.rels"] = kRels;
    fixtures::zip_entries(entries, path);
}

// Office's MsoHyperlinkType.
constexpr long kLinkOnRange = 0;
constexpr long kLinkOnShape = 1;

// Gives each test its own freshly written deck. The helpers look shapes up through deck on each
// call, so a test that closes the deck and attaches another can go on using at() and text().
class ShapesLinksFormats : public om_test::OmTest {
protected:
    void SetUp() override {
        OmTest::SetUp();
        // Detach and Attach hand the reference over without another AddRef and Release. The base
        // SetUp runs first because open relies on the inherited app and dir_.
        deck.Attach(open(second_slide(), "shapes.pptx").Detach());
    }
    // The deck is written with the host's path but opened with the one windows() returns. A test
    // that opens a second deck must pass another name, or it would overwrite the file of the
    // first.
    PowerPoint::_PresentationPtr open(const std::string& slide2, const char* name) {
        std::string path = dir_ + "/" + name;
        write_deck(slide2, path);
        return app->GetPresentations()->Open(windows(path));
    }

    // Finds a shape on slide 2, the replaced one, by its position counted from 1.
    PowerPoint::ShapePtr at(long i) {
        return deck->GetSlides()->Item(_variant_t(2L))->GetShapes()->Item(_variant_t(i));
    }
    // Covers both paragraphs of the linked shape: "Visit our site today" and "More here".
    PowerPoint::TextRangePtr text() { return at(kLinkedText)->GetTextFrame()->GetTextRange(); }

    PowerPoint::_PresentationPtr deck;
};

// Works for a shape's settings as well as a text range's, since both hand out ActionSettings.
PowerPoint::HyperlinkPtr click_link(PowerPoint::ActionSettingsPtr settings) {
    return settings->Item(PowerPoint::ppMouseClick)->GetHyperlink();
}

TEST_F(ShapesLinksFormats, LinksOnTextShowTheirStretchAndLinksOnShapesTheShape) {
    // Characters 8 and 9 are "ur", inside the run "our ". The link still shows "our site", because
    // the next run has the same rId6 and the two count as one stretch although only the first is
    // bold.
    PowerPoint::HyperlinkPtr in_run = click_link(text()->Characters(8, 2)->GetActionSettings());
    EXPECT_EQ(in_run->GetTextToDisplay(), _bstr_t(u"our site"));
    EXPECT_EQ(in_run->GetType(), kLinkOnRange);
    EXPECT_EQ(in_run->GetAddress(), _bstr_t(u"https://example.com/"));
    // The same shape also has a link of its own, rId9, which is separate from those in its text
    // and displays the shape's whole text.
    PowerPoint::HyperlinkPtr own = click_link(at(kLinkedText)->GetActionSettings());
    EXPECT_EQ(own->GetType(), kLinkOnShape);
    EXPECT_EQ(own->GetTextToDisplay(), text()->GetText());

    // The slide lists the shape's link, then one per linked stretch in text order.
    PowerPoint::HyperlinksPtr links = deck->GetSlides()->Item(_variant_t(2L))->GetHyperlinks();
    // One for the shape (rId9), one for the two runs sharing rId6 and one for rId7. The four "run
    // program" shapes also hold an a:hlinkClick, but they are not counted.
    ASSERT_EQ(links->GetCount(), 3);
    // A null text means that only the type is checked for that link.
    const struct {
        const char16_t* text;
        long type;
    } expected[] = {{nullptr, kLinkOnShape}, {u"our site", kLinkOnRange}, {u"More", kLinkOnRange}};
    for (long i = 1; i <= 3; ++i) {
        PowerPoint::HyperlinkPtr link = links->Item(i);
        EXPECT_EQ(link->GetType(), expected[i - 1].type) << i;
        if (expected[i - 1].text) {
            EXPECT_EQ(link->GetTextToDisplay(), _bstr_t(expected[i - 1].text)) << i;
        }
    }
}

// The stored targets are URLs, yet Run and the hyperlink's Address must both give the same Windows
// path.
TEST_F(ShapesLinksFormats, RunProgramTargetsAreWindowsPaths) {
    const struct {
        long shape;
        const char16_t* path;
    } cases[] = {
        {kHomeButton, u"C:\\Tools\\run me.exe"},
        {kLinuxProgram, u"Z:\\home\\u\\bin\\tool"},
        {kRelativeProgram, u"scripts\\go.bat"},
        {kUncProgram, u"\\\\server\\share\\app.exe"},
    };
    for (const auto& c : cases) {
        PowerPoint::ActionSettingPtr click = at(c.shape)->GetActionSettings()->Item(PowerPoint::ppMouseClick);
        EXPECT_EQ(click->GetAction(), PowerPoint::ppActionRunProgram) << c.shape;
        EXPECT_EQ(click->GetRun(), _bstr_t(c.path)) << c.shape;
        EXPECT_EQ(click->GetHyperlink()->GetAddress(), _bstr_t(c.path)) << c.shape;
    }
}

// Count depends on the unit a range was picked by and not on its length: the whole text is 1,
// while its paragraphs are 2.
TEST_F(ShapesLinksFormats, CountIsTheNumberOfUnitsPicked) {
    PowerPoint::TextRangePtr all = text();
    const struct {
        const char* what;
        // Held as functions, so each range is made only when the loop reaches its case.
        std::function<PowerPoint::TextRangePtr()> range;
        // A request beyond the end is cut to what exists: from paragraph 2 five are asked for and
        // one is left, and paragraph 3 gives 0. The six runs are "Visit ", "our ", "site", "
        // today", "More" and " here". The second paragraph's nine characters are "More here", with
        // no paragraph mark after the last one.
        long count;
    } cases[] = {
        {"whole text", [&] { return all; }, 1},
        {"all paragraphs", [&] { return all->Paragraphs(-1, -1); }, 2},
        {"paragraphs from the second", [&] { return all->Paragraphs(2, 5); }, 1},
        {"paragraphs past the end", [&] { return all->Paragraphs(3, 1); }, 0},
        {"runs", [&] { return all->Runs(-1, -1); }, 6},
        {"runs of the first paragraph", [&] { return all->Paragraphs(1, 1)->Runs(2, 2); }, 2},
        {"words", [&] { return all->Words(2, 3); }, 3},
        {"characters", [&] { return all->Characters(1, 4); }, 4},
        {"lines", [&] { return all->Lines(1, 2); }, 2},
        {"characters of a paragraph", [&] { return all->Paragraphs(2, 1)->Characters(-1, -1); }, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range()->GetCount(), c.count) << c.what;
    // The same answer is needed when Words and Count are reached by name through IDispatch.
    EXPECT_EQ(long(get(obj(all, u"Words", {_variant_t(1L), _variant_t(2L)}), u"Count")), 2);
}

// An unknown preset must still open and answer a type, here 138.
TEST_F(ShapesLinksFormats, ActionButtonsHaveTheirAutoShapeTypes) {
    const struct {
        const char* preset;
        long type;
    } cases[] = {
        {"actionButtonBlank", 125},
        {"actionButtonHome", 126},
        {"actionButtonHelp", 127},
        {"actionButtonInformation", 128},
        {"actionButtonBackPrevious", 129},
        {"actionButtonForwardNext", 130},
        {"actionButtonBeginning", 131},
        {"actionButtonEnd", 132},
        {"actionButtonReturn", 133},
        {"actionButtonDocument", 134},
        {"actionButtonSound", 135},
        {"actionButtonMovie", 136},
        {"flowChartProcess", 61},
        {"star5", 92},
        {"noSuchPreset", 138},
    };
    std::string shapes;
    // Id 1 belongs to the shape tree's root in kSlideHead.
    int id = 2;
    for (const auto& c : cases) shapes += sp(id++, c.preset, c.preset);
    // A second deck, open beside the one from SetUp, whose slide 2 holds one shape per case.
    PowerPoint::_PresentationPtr buttons = open(kSlideHead + shapes + kSlideTail, "buttons.pptx");
    PowerPoint::ShapesPtr on_slide = buttons->GetSlides()->Item(_variant_t(2L))->GetShapes();
    // Shapes are read back in the order written, so position i belongs to the i-th case.
    long i = 1;
    for (const auto& c : cases)
        EXPECT_EQ(long(on_slide->Item(_variant_t(i++))->GetAutoShapeType()), c.type) << c.preset;
}

TEST_F(ShapesLinksFormats, FormatValuesReadBackAndSave) {
    PowerPoint::ParagraphFormatPtr first = text()->Paragraphs(1, 1)->GetParagraphFormat();
    IDispatchPtr bullet = obj(first, u"Bullet");
    // The paragraph has a bullet character but no bullet colour, so the colour follows the text.
    // -1 is the object model's true.
    EXPECT_EQ(long(get(bullet, u"UseTextColor")), -1);
    // Giving the bullet a colour must by itself switch UseTextColor off, and for this paragraph
    // only: the second one still answers -1 below.
    first->GetBullet()->GetFont()->GetColor()->PutRGB(0x0000FF);  // red, as BGR
    EXPECT_EQ(first->GetBullet()->GetFont()->GetColor()->GetRGB(), 0x0000FF);
    EXPECT_EQ(long(get(bullet, u"UseTextColor")), 0);
    EXPECT_EQ(long(get(obj(text()->Paragraphs(2, 1)->GetParagraphFormat(), u"Bullet"), u"UseTextColor")), -1);

    PowerPoint::LineFormatPtr line = at(kLine)->GetLine();
    line->PutTransparency(0.25f);
    EXPECT_NEAR(line->GetTransparency(), 0.25f, 1e-4);
    // Blue, since the red byte is the lowest.
    line->GetForeColor()->PutRGB(0xFF0000);
    EXPECT_NEAR(line->GetTransparency(), 0.25f, 1e-4) << "a new colour keeps the transparency";
    // The put_ form returns the HRESULT, where PutTransparency would throw. 1.5 lies outside 0 to
    // 1 and must be refused without disturbing the stored 0.25, which is read again after saving.
    EXPECT_EQ(line->put_Transparency(1.5f), E_INVALIDARG);

    // A line answers Shadow and ThreeD like any shape; setting the shadow's
    // values leaves it hidden.
    PowerPoint::ShadowFormat* raw = nullptr;
    ASSERT_EQ(at(kLine)->get_Shadow(&raw), S_OK);
    ASSERT_NE(raw, nullptr);
    // false makes the smart pointer take over the reference the getter returned, so it is released
    // exactly once.
    PowerPoint::ShadowFormatPtr shadow(raw, false);
    PowerPoint::ThreeDFormat* raw3d = nullptr;
    ASSERT_EQ(at(kLine)->get_ThreeD(&raw3d), S_OK);
    ASSERT_NE(raw3d, nullptr);
    PowerPoint::ThreeDFormatPtr three_d(raw3d, false);
    EXPECT_EQ(three_d->GetVisible(), Office::msoFalse);
    EXPECT_EQ(shadow->GetVisible(), Office::msoFalse);
    shadow->PutTransparency(0.4f);
    shadow->PutOffsetX(-3);
    shadow->PutOffsetY(4);
    EXPECT_NEAR(shadow->GetTransparency(), 0.4f, 1e-4);
    EXPECT_NEAR(shadow->GetOffsetX(), -3, 1e-3);
    EXPECT_NEAR(shadow->GetOffsetY(), 4, 1e-3);
    EXPECT_EQ(shadow->GetVisible(), Office::msoFalse);

    std::string saved = dir_ + "/saved.pptx";
    deck->SaveAs(windows(saved), PowerPoint::ppSaveAsPresentation);
    deck->Close();
    // Attach releases the closed presentation. first, bullet and line still belong to it, so the
    // checks below fetch their objects anew through text() and at().
    deck.Attach(app->GetPresentations()->Open(windows(saved)).Detach());
    EXPECT_EQ(text()->Paragraphs(1, 1)->GetParagraphFormat()->GetBullet()->GetFont()->GetColor()->GetRGB(), 0x0000FF);
    EXPECT_NEAR(at(kLine)->GetLine()->GetTransparency(), 0.25f, 1e-4);
    EXPECT_EQ(at(kLine)->GetLine()->GetForeColor()->GetRGB(), 0xFF0000);
}

// A shape with an image fill answers like a picture, though it is not a p:pic.
TEST_F(ShapesLinksFormats, OnlyPicturesAnswerPictureMembers) {
    const struct {
        long shape;
        bool answers;
    } cases[] = {{kPicture, true}, {kPictureFilled, true}, {kPlain, false}, {kLine, false}};
    for (const auto& c : cases) {
        PowerPoint::PictureFormatPtr picture = at(c.shape)->GetPictureFormat();
        // Shapes without a picture still hand out a PictureFormat; it is the members read from it
        // that fail.
        ASSERT_NE(picture, nullptr) << c.shape;
        float value = 0;
        EXPECT_EQ(SUCCEEDED(picture->get_Brightness(&value)), c.answers) << c.shape;
        EXPECT_EQ(SUCCEEDED(picture->get_Contrast(&value)), c.answers) << c.shape;
        _variant_t by_name;
        // Access by name must succeed or fail just as the direct getters do.
        EXPECT_EQ(call(picture, u"Brightness", by_name) == S_OK, c.answers) << c.shape;
    }
    float unused = 0;
    // Pins the exact error code, where the loop only asks for a failure.
    EXPECT_EQ(at(kPlain)->GetPictureFormat()->get_Brightness(&unused), E_FAIL);
}

}  // namespace
