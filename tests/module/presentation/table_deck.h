// Decks with one table on slide 1, and a conversion over them with a fresh
// one-page PDF made by the library as the document and page being built.
#pragma once

#include <functional>
#include <string>

#include "custom_deck.h"
#include "pdf/folio_tables.h"
#include "pdf/text_run_geometry.h"
#include "presentation/cell_shape.h"
#include "presentation/document_context.h"
#include "presentation/table_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

namespace presentation_test {

// A point is 12700 EMU, so 1.5 becomes "19050". Fractions of an EMU are cut off.
inline std::string emu(double pt) { return std::to_string(static_cast<long long>(pt * 12700)); }

// One a:tc: text (empty for a blank cell), attributes of the tc (gridSpan,
// hMerge ...) and the inside of its tcPr (borders, fill).
inline std::string table_cell(const std::string& text, const std::string& attributes = "",
                              const std::string& properties = "") {
    // A text body needs at least one paragraph, so a blank cell still gets one, without a run.
    // Text, attributes and properties are pasted in as they are: text must already be valid inside
    // XML, and attributes must begin with a space, as in " gridSpan=\"2\"".
    const std::string paragraph = text.empty() ? "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>"
                                               : "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r></a:p>";
    return "<a:tc" + attributes + "><a:txBody><a:bodyPr/><a:lstStyle/>" + paragraph + "</a:txBody><a:tcPr>" +
           properties + "</a:tcPr></a:tc>";
}

// A border of a cell: side "lnT", "lnB", "lnL" or "lnR".
inline std::string solid_border(const std::string& side, double weight = 1, const std::string& rgb = "000000",
                                const std::string& dash = "solid") {
    return "<a:" + side + " w=\"" + emu(weight) + "\"><a:solidFill><a:srgbClr val=\"" + rgb +
           "\"/></a:solidFill><a:prstDash val=\"" + dash + "\"/></a:" + side + ">";
}
// An explicit noFill turns the side off. Leaving the element out would instead let a table style
// decide.
inline std::string no_border(const std::string& side) { return "<a:" + side + "><a:noFill/></a:" + side + ">"; }

// A table at (x, y) with rows x columns cells of w x h points each.
inline std::string table_frame(double x, double y, double w, double h, int rows, int columns,
                               const std::function<std::string(int, int)>& cell, const std::string& tblPr = "") {
    // The frame's extent is the sum of its cells: 2 rows and 3 columns of 200 x 50 give 600 x 100
    // points. Like the cell attributes, tblPr must begin with a space.
    std::string xml =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table 1\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"" +
        emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w * columns) + "\" cy=\"" + emu(h * rows) +
        "\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "table\"><a:tbl><a:tblPr" +
        tblPr + "/><a:tblGrid>";
    for (int c = 0; c < columns; ++c) xml += "<a:gridCol w=\"" + emu(w) + "\"/>";
    xml += "</a:tblGrid>";
    for (int r = 0; r < rows; ++r) {
        xml += "<a:tr h=\"" + emu(h) + "\">";
        // The callback runs for every position, also those a merge covers. For these it must
        // return a cell with hMerge or vMerge, so that each row has as many cells as the grid has
        // columns.
        for (int c = 0; c < columns; ++c) xml += cell(r, c);
        xml += "</a:tr>";
    }
    return xml + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// 16.16 fixed point: 1 becomes 65536 and 0.5 becomes 32768.
inline constexpr Fixed Fx(double v) { return Fixed(v * 65536.0); }

// Owns the table shape and the PDF of one Load; the conversion object only borrows the PDF's
// pointers. A second Load in the same test needs TearDown and SetUp in between.
class TablePdfTest : public LoadedPresentationTest {
protected:
    // The order matters: the table goes first, while its document is still open, then the
    // contents, the page and the document.
    void TearDown() override {
        delete table_;
        table_ = nullptr;
        // A null doc_ means that no Load has made a PDF, so there is nothing to close.
        if (doc_) {
            EXPECT_EQ(FolioErrorFrame([&] {
                          // newContent_ was created here and is released directly. The page's own
                          // content was acquired from the page and must go back through it.
                          if (newContent_) PDERelease(newContent_);
                          PDPageReleasePDEContent(page_, nullptr);
                          PDPageRelease(page_);
                          PDDocClose(doc_);
                      }),
                      0);
            doc_ = nullptr;
            newContent_ = nullptr;
        }
        // Cleared before the base class runs, so that it never meets a conversion that points into
        // the closed document.
        if (scribex_) {
            scribex_->pdDoc = nullptr;
            scribex_->cosDoc = nullptr;
            scribex_->currentPage = nullptr;
            scribex_->pageContent = nullptr;
            scribex_->newContent = nullptr;
        }
        LoadedPresentationTest::TearDown();
    }

    // Opens a deck whose slide 1 holds the table and loads it as a table
    // shape with the given action flags, as its Process would.
    CTableShape* Load(const std::string& frameXml, uint32_t flags = kShapeStructElem | kShapeStructAttributes) {
        CScribex& s = start_conversion(open_custom_deck({{"ppt/slides/slide1.xml", slide_xml(frameXml)}}));
        EXPECT_EQ(FolioErrorFrame([&] {
                      doc_ = PDDocCreate();
                      // Left, top, right, bottom, with y growing upwards: the page is 960 x 540,
                      // the size of the slide.
                      FixedRect box{0, Fx(540), Fx(960), 0};
                      page_ = PDDocCreatePage(doc_, -1, &box);
                      content_ = PDPageAcquirePDEContent(page_, nullptr);
                      newContent_ = PDEContentCreate();
                      PDDocCreateStructTreeRoot(doc_, &root_);
                  }),
                  0);
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageContent = content_;
        s.newContent = newContent_;
        s.slideOrientation = 2;
        // With scale 1 and a page as large as the slide, one slide point is one PDF unit and only
        // y has to be flipped.
        s.pageScale = 1;
        s.markerScale = 1;
        s.slideBox = FixedRect{0, Fx(540), Fx(960), 0};
        s.slideWidth = 960;
        s.slideHeight = 540;
        SelectTextRunBBox(s.pptMajorVersion);
        // These are globals, so each Load must point them at its own conversion.
        gParagraphScribex = &s;
        gParagraphOptions = &s.options;

        table_ = new CTableShape;
        table_->SetContext(nullptr, &s, &s.options);
        // Takes the first shape of the slide, so the table's frame must come before any other
        // shape in the XML.
        table_->Attach(slide(1)->GetShapes()->Item(_variant_t(1L)), &s, &s.options);
        table_->m_actionFlags = flags;
        table_->savedFlags = flags | kShapeMarkersPlaced;
        // PrepareStructure gets a copy it may change; the attribute step below still goes by the
        // caller's flags.
        uint32_t f = flags;
        if (flags & kShapeStructElem) {
            EXPECT_EQ(table_->PrepareStructure(&f), 0);
        }
        if (flags & kShapeStructAttributes) {
            EXPECT_EQ(table_->PrepareAttributes(), 0);
        }
        // The fixture keeps ownership: callers must not delete the table, and the pointer ends
        // with TearDown.
        return table_;
    }

    // Without a parent the element hangs from the structure tree root. It is added as the last
    // kid, so the order of calls is the order in the tree. Needs the document made by Load.
    PDSElement Elem(const char* type, PDSElement parent = {}) {
        PDSElement e{};
        PDSElementCreate(doc_, &e);
        PDSElementSetType(e, AtomFromString(type));
        if (CosObjGetType(parent) == kCosNull)
            PDSTreeRootInsertKid(root_, FOLIO_AFTER_LAST, e);
        else
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, e);
        return e;
    }

    // A one-run text object at slide point (x, y) (the run's baseline).
    PDEText TextAt(const std::string& s, double x, double y) {
        PDEFontAttrs want{};
        want.name = AtomFromString("Arial");
        PDEFont font = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, PDDocGetCosDoc(doc_));
        PDETextState ts{kPDETextStateFontSize, 0, 0, 0, Fx(10), 100, 0};
        PDEText text = PDETextCreate();
        // Slide y runs down and PDF y runs up: a baseline at slide y 120 lands at 540 - 120 = 420.
        FixedMatrix at{Fx(1), 0, 0, Fx(1), Fx(x), Fx(540 - y)};
        PDETextAdd(text, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()),
                   font, nullptr, 0, &ts, sizeof ts, &at, nullptr);
        PDERelease(font);
        // The caller owns the text and must release it, also after adding it to a content.
        return text;
    }

    // "Type[kid,kid]"; marked content prints as "mc", and each attribute
    // object's owner follows the type in braces ("TD{Table,Layout}").
    std::string Tree(PDSElement e) {
        std::string out = AtomGetString(PDSElementGetType(e));
        const int32_t attrs = PDSElementGetNumAttrObjs(e);
        if (attrs > 0) {
            out += "{";
            for (int32_t i = 0; i < attrs; ++i) {
                PDSAttrObj attr{};
                PDSElementGetAttrObj(e, i, &attr);
                // One owner is printed per attribute object, so a cell with two Table objects
                // shows "{Table,Table}".
                out += std::string(i ? "," : "") + AtomGetString(CosNameValue(CosDictGet(attr, AtomFromString("O"))));
            }
            out += "}";
        }
        const int32_t n = PDSElementGetNumKids(e);
        // An element without kids gets no brackets, which tells an empty "TD" from a "TD[P]" that
        // holds an empty paragraph.
        if (n == 0) return out;
        out += "[";
        for (int32_t i = 0; i < n; ++i) {
            CosObj kid{};
            const FolioAtom kind = PDSElementGetKid(e, i, &kid, nullptr, nullptr);
            if (i) out += ",";
            // Any kid that is not a structure element prints as "mc", whatever its kind.
            out += kind == AtomFromString("StructElem") ? Tree(kid) : "mc";
        }
        return out + "]";
    }

    CTableShape* table_ = nullptr;
    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    // Belongs to page_; the printed elements are put here, while newContent_ receives the rebuilt
    // page.
    PDEContent content_ = nullptr;
    PDEContent newContent_ = nullptr;
    PDSTreeRoot root_{};
};

}  // namespace presentation_test
