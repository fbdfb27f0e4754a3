// Structure-tree walks and edits over a small tagged page made here.
#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/struct_tree_helpers.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// Builds a small tagged PDF page for each test and checks the helpers that move, remove, measure,
// count and label parts of its structure tree. The fixture opens a document with one page and a
// tree root; Elem adds structure elements, MC adds marked content to both the page and the tree,
// and Kids renders an element's direct kids as strings to compare. Library calls run inside
// FolioErrorFrame, mostly through In, so that an error the library raises becomes a failed test.
// Content objects are counted references, released by their creator once a container holds them.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

class StructTreeTest : public LoadedPdfTest {
protected:
    void SetUp() override {
        // Comes first because the calls below need the library loaded.
        LoadedPdfTest::SetUp();
        ASSERT_EQ(FolioErrorFrame([&] {
                      doc_ = PDDocCreate();
                      FixedRect box{0, X(792), X(612), 0};
                      page_ = PDDocCreatePage(doc_, -1, &box);
                      // Acquired once and kept for the whole test, since MC adds to it; TearDown
                      // gives it back.
                      content_ = PDPageAcquirePDEContent(page_, nullptr);
                      PDDocCreateStructTreeRoot(doc_, &root_);
                  }),
                  0);
    }
    void TearDown() override {
        // EXPECT rather than ASSERT, so that the base TearDown below still runs after a failure.
        // The order is the reverse of SetUp: content, page, document, and the library last.
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDPageReleasePDEContent(page_, nullptr);
                      PDPageRelease(page_);
                      PDDocClose(doc_);
                  }),
                  0);
        LoadedPdfTest::TearDown();
    }
    // An ASSERT inside the body leaves just the lambda, and one that fails here leaves just this
    // function, not the test that called it.
    template <class Body>
    void In(Body&& body) {
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }
    PDSElement Elem(const char* type, PDSElement parent = {}) {
        PDSElement e{};
        PDSElementCreate(doc_, &e);
        PDSElementSetType(e, A(type));
        // The default parent is a zeroed object, which reads as the null type and sends the
        // element to the tree root. Any other parent gets it as its last kid.
        if (CosObjGetType(parent) == kCosNull)
            PDSTreeRootInsertKid(root_, FOLIO_AFTER_LAST, e);
        else
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, e);
        return e;
    }
    // Marked content holding a 10-point square at x (or a text run there).
    PDEContainer MC(PDSElement parent, double x, bool text = false) {
        PDEContainer mc = PDEContainerCreate(A("P"), nullptr, true);
        PDEContent inside = PDEContentCreate();
        PDEElement e;
        if (text) {
            PDEFontAttrs want{};
            want.name = A("Arial");
            PDEFont font = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, PDDocGetCosDoc(doc_));
            PDETextState ts{kPDETextStateFontSize, 0, 0, 0, X(10), 100, 0};
            // Places the run at (x, 100) without scaling or rotation, level with the bottom of the
            // squares made in the other branch.
            FixedMatrix at{X(1), 0, 0, X(1), X(x), X(100)};
            e = PDETextCreate();
            PDETextAdd(e, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>("Hi"), 2, font, nullptr, 0,
                       &ts, sizeof ts, &at, nullptr);
            PDERelease(font);
        } else {
            e = PDEPathCreate();
            PDEPathAddSegment(e, kPDERect, X(x), X(100), X(10), X(10), 0, 0);
            PDEPathSetPaintOp(e, kPDEFill);
        }
        PDEContentAddElem(inside, FOLIO_AFTER_LAST, e);
        // The content list holds its own reference from here on, so the local one can go. The same
        // pattern follows for the inner content and the container.
        PDERelease(e);
        PDEContainerSetContent(mc, inside);
        PDERelease(inside);
        // The container goes into the page content before the tree refers to it.
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
        PDSElementInsertMCKid(parent, PDPageGetCosObj(page_), mc, FOLIO_AFTER_LAST);
        PDERelease(mc);
        // The caller gets a borrowed pointer: the page content keeps the container alive, so it
        // must not be released again.
        return mc;
    }
    // "MC@x" for marked content (x of its box), the type for an element.
    std::vector<std::string> Kids(PDSElement e) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < PDSElementGetNumKids(e); ++i) {
            CosObj kid{}, page{};
            PDEContainer mc = nullptr;
            // The answer tells which output counts: "MC" fills the container, other kinds are read
            // here as a structure element.
            FolioAtom kind = PDSElementGetKid(e, i, &kid, &mc, &page);
            if (kind == A("MC")) {
                FixedRect box{};
                PDEElementGetBBox(mc, &box);
                // Shifting by 16 drops the fraction of the fixed number, so a square at X(20)
                // reads "MC@20". Tests use a different x per kid to tell them apart.
                out.push_back("MC@" + std::to_string(box.left >> 16));
            } else {
                out.push_back(AtomGetString(PDSElementGetType(kid)));
            }
        }
        return out;
    }
    // Set by SetUp and used by the helpers above; valid until TearDown closes the document.
    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent content_ = nullptr;
    PDSTreeRoot root_{};
};

using Strings = std::vector<std::string>;

TEST_F(StructTreeTest, MovingAnElementOntoItselfFlattensAllButLinks) {
    In([&] {
        PDSElement e = Elem("P");
        MC(e, 1);
        PDSElement link = Elem("Link", e);
        MC(link, 2);
        PDSElement span = Elem("Span", e);
        MC(span, 3);
        MC(span, 4);
        MC(e, 5);
        // With source and target the same, the Span dissolves and its two contents take its place
        // between Link and MC@5. The Link stays whole and keeps its own content.
        EXPECT_EQ(MoveStructKids(e, e, 1, -1), 0);
        EXPECT_EQ(Kids(e), (Strings{"MC@1", "Link", "MC@3", "MC@4", "MC@5"}));
        EXPECT_EQ(Kids(link), (Strings{"MC@2"}));

        PDSElement other = Elem("Div");
        // Moving to another element empties the source and keeps the order of the kids.
        EXPECT_EQ(MoveStructKids(e, other, 0, -1), 0);
        EXPECT_TRUE(Kids(e).empty());
        EXPECT_EQ(Kids(other), (Strings{"MC@1", "Link", "MC@3", "MC@4", "MC@5"}));
    });
}

TEST_F(StructTreeTest, RemovingEmptiesEveryLevel) {
    In([&] {
        PDSElement e = Elem("Sect");
        MC(e, 1);
        MC(e, 2);
        PDSElement inner = Elem("P", e);
        MC(inner, 3);
        EXPECT_EQ(RemoveAllStructKids(e), 0);
        EXPECT_TRUE(Kids(e).empty());
        // The nested paragraph is checked through its own handle: it has been emptied as well, not
        // just cut off from its parent.
        EXPECT_TRUE(Kids(inner).empty());
    });
}

// The two queries reach to different depths. The box covers marked content directly under the
// element, so a Div with just a paragraph inside answers -13 and an empty box. The text search
// goes down through structure kids and finds the run in that same paragraph.
TEST_F(StructTreeTest, ContentBoxAndTextOfMarkedContent) {
    In([&] {
        PDSElement shape = Elem("Div");
        PDSElement deep = Elem("P", shape);
        MC(deep, 50, true);
        FixedRect box{};
        EXPECT_EQ(GetStructElemContentBBox(&box, shape), -13) << "structure kids only";
        EXPECT_EQ(box.left, FOLIO_FIXED_EMPTY);
        int found = -1;
        EXPECT_EQ(StructElemHasText(shape, &found), 0);
        EXPECT_EQ(found, 1);

        PDSElement figure = Elem("Figure");
        MC(figure, 20);
        MC(figure, 200);
        EXPECT_EQ(StructElemHasText(figure, &found), 0);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(GetStructElemContentBBox(&box, figure), 0);
        EXPECT_EQ(box.left, X(20));
        // The squares cover 20 to 30 and 200 to 210, so the joint box runs from 20 to 210.
        EXPECT_EQ(box.right, X(210));
        AddLayoutBBoxAttribute(doc_, figure);
        ASSERT_EQ(PDSElementGetNumAttrObjs(figure), 1);
        PDSAttrObj attr{};
        PDSElementGetAttrObj(figure, 0, &attr);
        EXPECT_EQ(AtomGetString(CosNameValue(CosDictGet(attr, A("O")))), std::string("Layout"));
        CosObj bbox = CosDictGet(attr, A("BBox"));
        // The array is in PDF order: left, bottom, right, top. FixedRect keeps top before bottom,
        // so the order changes on the way.
        EXPECT_EQ(CosFixedValue(CosArrayGet(bbox, 0)), X(20));
        EXPECT_EQ(CosFixedValue(CosArrayGet(bbox, 1)), X(100));
        EXPECT_EQ(CosFixedValue(CosArrayGet(bbox, 2)), X(210));
        EXPECT_EQ(CosFixedValue(CosArrayGet(bbox, 3)), X(110));
        AddLayoutBBoxAttribute(doc_, shape);
        // Without a box there is nothing to write, so no attribute object appears.
        EXPECT_EQ(PDSElementGetNumAttrObjs(shape), 0);
    });
}

TEST_F(StructTreeTest, CountingFiguresCountsTheInnermost) {
    In([&] {
        // The outer Figure holds two Figures and is not counted itself; with the Figure beside it
        // that makes 2 + 1 = 3.
        PDSElement nested = Elem("Div");
        PDSElement outer = Elem("Figure", nested);
        Elem("Figure", outer);
        Elem("Figure", outer);
        Elem("Figure", nested);
        PDSElement boxed = Elem("Div");
        // A TextBox counts as one although the call asks for Figure.
        PDSElement textBox = Elem("TextBox", boxed);
        PDSElement figureWithBox = Elem("Figure");
        PDSElement inner = Elem("Figure", figureWithBox);
        Elem("TextBox", inner);
        PDSElement figureWithSpan = Elem("Figure");
        Elem("TextBox", Elem("Span", figureWithSpan));
        struct Case {
            const char* name;
            PDSElement element;
            bool recurse;
            int count;
        } cases[] = {{"nested figures", nested, false, 3}, {"a text box", boxed, false, 1}};
        for (const Case& c : cases) {
            int count = 0;
            EXPECT_TRUE(CountTypedKids(c.element, A("Figure"), &count, nullptr, c.recurse)) << c.name;
            EXPECT_EQ(count, c.count) << c.name;
        }
        int none = 0;
        // A null element answers false, in contrast to the elements above, which answer true.
        EXPECT_FALSE(CountTypedKids(CosNewNull(), A("Figure"), &none, nullptr, true));
        // The text box sits one Figure further down, so it is found only when the search may
        // recurse.
        EXPECT_FALSE(FigureHasTextBox(figureWithBox, false));
        EXPECT_TRUE(FigureHasTextBox(figureWithBox, true));
        EXPECT_FALSE(FigureHasTextBox(textBox, true)) << "not a Figure";
        EXPECT_FALSE(FigureHasTextBox(figureWithSpan, true)) << "only Figures are entered";
    });
}

TEST_F(StructTreeTest, OptionalContentWrapsOnlyTheChosenListItem) {
    In([&] {
        PDSElement list = Elem("L");
        PDSElement first = Elem("LI", list);
        PDEContainer a = MC(first, 1);
        PDSElement second = Elem("LI", list);
        // Kept to look inside the marked content later; it is the container in the page content,
        // not a copy.
        PDEContainer b = MC(second, 2);
        LSText name = LSTextFromCString("step 1");
        PDOCG group = PDOCGCreate(doc_, name);
        LSTextDestroy(name);
        // True when the marked content holds exactly one element and that is a container tagged
        // OC, meaning that the original content has moved one level down.
        auto wrapped = [&](PDEContainer mc) {
            PDEContent c = PDEContainerGetContent(mc);
            PDEElement inner = PDEContentGetElem(c, 0);
            return PDEContentGetNumElems(c) == 1 && PDEObjectGetType(inner) == kPDEContainer &&
                   PDEContainerGetMCTag(inner) == A("OC");
        };
        // The number picks a list item counting from 1. The list has two, so 3 matches none: the
        // call succeeds and changes nothing, while 2 below wraps the second item.
        EXPECT_EQ(AttachStructContentToOC(list, group, 3), 0);
        EXPECT_FALSE(wrapped(a));
        EXPECT_FALSE(wrapped(b));
        EXPECT_EQ(AttachStructContentToOC(list, group, 2), 0);
        EXPECT_FALSE(wrapped(a));
        ASSERT_TRUE(wrapped(b));
        PDEContainer oc = PDEContentGetElem(PDEContainerGetContent(b), 0);
        CosObj props{};
        bool isInline = true;
        ASSERT_TRUE(PDEContainerGetDict(oc, &props, &isInline));
        // The properties must refer to the group's own object instead of an inline dictionary,
        // which ties the content to that group.
        EXPECT_FALSE(isInline);
        EXPECT_TRUE(CosObjEqual(props, PDOCGGetCosObj(group)));
        // The square is still there, now inside the OC container.
        EXPECT_EQ(PDEObjectGetType(PDEContentGetElem(PDEContainerGetContent(oc), 0)), kPDEPath);
        // A zeroed group is accepted and answers 0.
        EXPECT_EQ(AttachStructContentToOC(list, PDOCG{}, 0), 0);
    });
}

TEST_F(StructTreeTest, HeaderCellsTextAndValues) {
    In([&] {
        PDSElement cell = Elem("TD");
        // Changes the type from TD to TH and adds one attribute object owned by Table that carries
        // the scope.
        MarkHeaderCell(doc_, cell, A("Column"));
        EXPECT_EQ(AtomGetString(PDSElementGetType(cell)), std::string("TH"));
        PDSAttrObj attr{};
        PDSElementGetAttrObj(cell, 0, &attr);
        EXPECT_EQ(AtomGetString(CosNameValue(CosDictGet(attr, A("Scope")))), std::string("Column"));
        EXPECT_EQ(AtomGetString(CosNameValue(CosDictGet(attr, A("O")))), std::string("Table"));

        EXPECT_EQ(SetStructElemText(&cell, _bstr_t(u"\u00C4b")), 0);
        char text[16] = {};
        // Two bytes of mark and two for each of the two characters: FE FF, 00 C4, 00 62.
        ASSERT_EQ(PDSElementGetActualText(cell, text), 6);
        EXPECT_EQ(std::string(text, 6), std::string("\xFE\xFF\x00\xC4\x00\x62", 6));
        EXPECT_EQ(SetStructElemText(&cell, _bstr_t(u"")), 0);
        EXPECT_EQ(PDSElementGetActualText(cell, text), 6) << "an empty text changes nothing";

        CosDoc cos = PDDocGetCosDoc(doc_);
        // The colour reference keeps red in its lowest byte: 0x00FF8000 has red 00, green 80 and
        // blue FF, which gives 0, 128 / 255 = 0.502 and 1.
        struct Colour {
            uint32_t ref;
            double r, g, b;
        } colours[] = {{0x0000FF, 1, 0, 0}, {0x00FF8000, 0, 128 / 255.0, 1}};
        for (const Colour& c : colours) {
            CosObj array = CosNewArray(cos, false, 3);
            EXPECT_EQ(PutColorRefAsRgbArray(array, c.ref, cos), 0);
            EXPECT_NEAR(CosDoubleValue(CosArrayGet(array, 0)), c.r, 1e-4);
            EXPECT_NEAR(CosDoubleValue(CosArrayGet(array, 1)), c.g, 1e-4);
            EXPECT_NEAR(CosDoubleValue(CosArrayGet(array, 2)), c.b, 1e-4);
        }
    });
    struct Style {
        int dash;
        const char* name;
    } styles[] = {{1, "Solid"},  {2, "Dotted"}, {3, "Dotted"}, {6, "Dotted"}, {-2, "Dashed"}, {4, "Dashed"},
                  {5, "Dashed"}, {7, "Dashed"}, {8, "Dashed"}, {0, nullptr},  {9, nullptr}};
    for (const Style& s : styles) {
        // A marker value: a dash style without a name must answer -13 and leave the atom as it
        // was.
        FolioAtom atom = 12345;
        EXPECT_EQ(GetBorderStyleName(s.dash, &atom), s.name ? 0 : -13) << s.dash;
        if (s.name)
            EXPECT_EQ(AtomGetString(atom), std::string(s.name));
        else
            EXPECT_EQ(atom, 12345u);
    }
}

TEST_F(StructTreeTest, SourceElementsAreAppendedInOrder) {
    In([&] {
        PDEContent source = PDEContentCreate(), built = PDEContentCreate();
        for (int x : {1, 2, 3, 4}) {
            PDEPath p = PDEPathCreate();
            PDEPathAddSegment(p, kPDERect, X(x), 0, X(1), X(1), 0, 0);
            PDEContentAddElem(source, FOLIO_AFTER_LAST, p);
            PDERelease(p);
        }
        // Both indexes are inclusive and count from 0, so 1 to 2 takes the second and third
        // element. The next call starts behind its end: it adds nothing and still answers 0.
        EXPECT_EQ(CopySourceElements(1, 2, source, built), 0);
        EXPECT_EQ(CopySourceElements(3, 2, source, built), 0);
        ASSERT_EQ(PDEContentGetNumElems(built), 2);
        // Comparing pointers shows that both lists refer to the same element object.
        EXPECT_EQ(PDEContentGetElem(built, 0), PDEContentGetElem(source, 1)) << "shared, not copied";
        EXPECT_EQ(PDEContentGetElem(built, 1), PDEContentGetElem(source, 2));
        // Each list was created here and gives up its own reference; the elements in both lists
        // were shared.
        PDERelease(source);
        PDERelease(built);
    });
}

}  // namespace
