// Shared by the tests of paragraph structure, text links and list fix-ups:
// a conversion over the "basic" deck with a fresh one-page PDF made by the
// library as its document and current page, a text shape whose paragraph
// records a test sets up by hand, and a printer of structure trees.
#pragma once

#include <string>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "presentation/document_context.h"
#include "presentation/paragraph_info.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

namespace presentation_test {

inline constexpr Fixed Fx(double v) { return Fixed(v * 65536.0); }

class TextPdfTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        ASSERT_EQ(FolioErrorFrame([&] {
                      doc_ = PDDocCreate();
                      FixedRect box{0, Fx(540), Fx(720), 0};
                      page_ = PDDocCreatePage(doc_, -1, &box);
                      content_ = PDPageAcquirePDEContent(page_, nullptr);
                      PDDocCreateStructTreeRoot(doc_, &root_);
                  }),
                  0);
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageContent = content_;
        // The slide fills the page upright, one page point per slide point.
        s.slideOrientation = 2;
        s.pageScale = 1;
        s.markerScale = 1;
        s.slideBox = FixedRect{0, Fx(540), Fx(720), 0};
        s.slideWidth = 720;
        s.slideHeight = 540;
        gParagraphScribex = &s;
        gParagraphOptions = &s.options;
        shape_ = new CTextShape;
    }
    void TearDown() override {
        delete shape_;
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDPageReleasePDEContent(page_, nullptr);
                      PDPageRelease(page_);
                      PDDocClose(doc_);
                  }),
                  0);
        scribex_->pdDoc = nullptr;
        scribex_->cosDoc = nullptr;
        scribex_->currentPage = nullptr;
        scribex_->pageContent = nullptr;
        LoadedPresentationTest::TearDown();
    }

    template <class Body>
    void In(Body&& body) {
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }

    // A paragraph record of the test's text shape; with content, as if some
    // of its text had been found on the page.
    ParagraphInfo* Paragraph(int kind, int level, const char16_t* text = u"text", bool withContent = true) {
        auto* p = new ParagraphInfo(&shape_->contentRecords, &shape_->outputItems);
        p->textShape = shape_;
        p->kind = kind;
        p->indentLevel = level;
        p->text = text;
        p->index = int(shape_->paragraphs.size()) + 1;
        if (withContent) p->runIndices.push_back(0);
        shape_->paragraphs.push_back(p);
        return p;
    }

    PDSElement Elem(const char* type, PDSElement parent = {}) {
        PDSElement e{};
        PDSElementCreate(doc_, &e);
        PDSElementSetType(e, A(type));
        if (CosObjGetType(parent) == kCosNull)
            PDSTreeRootInsertKid(root_, FOLIO_AFTER_LAST, e);
        else
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, e);
        return e;
    }

    // A text object with one run per text, 10 points high, each run 20
    // points right of the one before, starting at x.
    PDEText Text(const std::vector<std::string>& runs, double x, double y = 100) {
        PDEFontAttrs want{};
        want.name = A("Arial");
        PDEFont font = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, PDDocGetCosDoc(doc_));
        PDETextState ts{kPDETextStateFontSize, 0, 0, 0, Fx(10), 100, 0};
        PDEText text = PDETextCreate();
        for (size_t i = 0; i < runs.size(); ++i) {
            FixedMatrix at{Fx(1), 0, 0, Fx(1), Fx(x + 20.0 * double(i)), Fx(y)};
            PDETextAdd(text, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(runs[i].data()),
                       int32_t(runs[i].size()), font, nullptr, 0, &ts, sizeof ts, &at, nullptr);
        }
        PDERelease(font);
        return text;
    }

    // Marked content tagged tag on the page, holding element, as a kid of parent.
    PDEContainer MC(PDSElement parent, PDEElement element, const char* tag = "P") {
        PDEContainer mc = PDEContainerCreate(A(tag), nullptr, true);
        PDEContent inside = PDEContentCreate();
        PDEContentAddElem(inside, FOLIO_AFTER_LAST, element);
        PDERelease(element);
        PDEContainerSetContent(mc, inside);
        PDERelease(inside);
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
        PDSElementInsertMCKid(parent, PDPageGetCosObj(page_), mc, FOLIO_AFTER_LAST);
        PDERelease(mc);
        return mc;
    }

    // A link annotation over rect with a URI action, and a Link element
    // under parent holding marked content and an OBJR to it.
    PDSElement LinkTo(PDSElement parent, const char* uri, FixedRect rect) {
        PDSElement link = Elem("Link", parent);
        PDEPath path = PDEPathCreate();
        PDEPathAddSegment(path, kPDERect, rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom, 0, 0);
        PDEPathSetPaintOp(path, kPDEFill);
        MC(link, path, "Link");
        PDAnnot annot = PDPageAddNewAnnot(page_, FOLIO_AFTER_LAST_ANNOT, A("Link"), &rect);
        PDAction action = PDActionNew(doc_, A("URI"));
        CosObj dict = PDActionGetCosObj(action);
        CosDictPut(dict, A("URI"), CosNewString(PDDocGetCosDoc(doc_), false, uri, int64_t(strlen(uri))));
        CosDictPut(PDAnnotGetCosObj(annot), A("A"), dict);
        PDSElementInsertOBJRKid(link, PDPageGetCosObj(page_), PDAnnotGetCosObj(annot), FOLIO_AFTER_LAST);
        return link;
    }

    // "Type[kid,kid]" with "mc" for marked content and "objr" for an object
    // reference; an element without kids prints as its type alone.
    std::string Tree(PDSElement e) {
        std::string out = AtomGetString(PDSElementGetType(e));
        const int32_t n = PDSElementGetNumKids(e);
        if (n == 0) return out;
        out += "[";
        for (int32_t i = 0; i < n; ++i) {
            CosObj kid{}, page{};
            PDEContainer mc = nullptr;
            FolioAtom kind = PDSElementGetKid(e, i, &kid, &mc, &page);
            if (i) out += ",";
            if (kind == A("MC"))
                out += "mc";
            else if (kind == A("OBJR"))
                out += "objr";
            else
                out += Tree(kid);
        }
        return out + "]";
    }

    // The n-th kid that is a structure element.
    PDSElement KidElem(PDSElement e, int32_t n) {
        for (int32_t i = 0; i < PDSElementGetNumKids(e); ++i) {
            CosObj kid{}, page{};
            PDEContainer mc = nullptr;
            if (PDSElementGetKid(e, i, &kid, &mc, &page) == A("StructElem") && n-- == 0) return kid;
        }
        return CosNewNull();
    }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent content_ = nullptr;
    PDSTreeRoot root_{};
    CTextShape* shape_ = nullptr;
};

}  // namespace presentation_test
