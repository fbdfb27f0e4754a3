// The group-image tag correction and the split of mixed marked content,
// over small tagged pages made here, and both again with a library that
// fails at each of its edits in turn.
#include <functional>
#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf_test_support.h"
#include "presentation/tagged_pdf_corrections.h"

using namespace pdf_test;
using Strings = std::vector<std::string>;

namespace {

constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

// The library's edits of structure and page content, made to raise at the
// n-th call (0-based) of any of them, once.
int gCallsBeforeFailure = -1;
int gCalls = 0;
void Tick() {
    ++gCalls;
    if (gCallsBeforeFailure >= 0 && gCallsBeforeFailure-- == 0) RaiseFolioError(kFolioErrGeneral);
}

class FailingLibrary {
public:
    FailingLibrary() {
        pds_ = *(realPds_ = gPDSWriteHFT);
        edit_ = *(realEdit_ = gPDFEditWriteHFT);
        page_ = *(realPage_ = gPagePDEContentHFT);
        pds_.PDSElementInsertKid = [](PDSElement p, int32_t i, PDSElement k) {
            Tick();
            realPds_->PDSElementInsertKid(p, i, k);
        };
        pds_.PDSElementRemoveKid = [](PDSElement p, PDSElement k) {
            Tick();
            realPds_->PDSElementRemoveKid(p, k);
        };
        pds_.PDSElementInsertMCKid = [](PDSElement e, CosObj pg, PDEContainer c, int32_t i) {
            Tick();
            realPds_->PDSElementInsertMCKid(e, pg, c, i);
        };
        pds_.PDSElementRemoveMCKid = [](PDSElement e, CosObj pg, PDEContainer c) {
            Tick();
            realPds_->PDSElementRemoveMCKid(e, pg, c);
        };
        edit_.PDEContentAddElem = [](PDEContent c, int32_t after, PDEElement e) {
            Tick();
            realEdit_->PDEContentAddElem(c, after, e);
        };
        edit_.PDEContentRemoveElem = [](PDEContent c, int32_t i) {
            Tick();
            realEdit_->PDEContentRemoveElem(c, i);
        };
        page_.PDPageSetPDEContent = [](PDPage p, void* id) {
            Tick();
            realPage_->PDPageSetPDEContent(p, id);
        };
        gPDSWriteHFT = &pds_;
        gPDFEditWriteHFT = &edit_;
        gPagePDEContentHFT = &page_;
    }
    ~FailingLibrary() {
        gPDSWriteHFT = realPds_;
        gPDFEditWriteHFT = realEdit_;
        gPagePDEContentHFT = realPage_;
        gCallsBeforeFailure = -1;
    }
    // Runs body with the n-th edit failing (-1: none); answers the edits made.
    static int Run(int n, const std::function<void()>& body) {
        gCalls = 0;
        gCallsBeforeFailure = n;
        body();
        gCallsBeforeFailure = -1;
        return gCalls;
    }

private:
    PDSWriteHFTRec pds_;
    PDFEditWriteHFTRec edit_;
    PagePDEContentHFTRec page_;
    static inline PDSWriteHFT realPds_ = nullptr;
    static inline PDFEditWriteHFT realEdit_ = nullptr;
    static inline PagePDEContentHFT realPage_ = nullptr;
};

class TaggedPdfCorrectionsTest : public LoadedPdfTest {
protected:
    void SetUp() override {
        LoadedPdfTest::SetUp();
        In([&] {
            doc_ = PDDocCreate();
            PDDocCreateStructTreeRoot(doc_, &root_);
            PDEFontAttrs want{};
            want.name = A("Arial");
            font_ = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, PDDocGetCosDoc(doc_));
            NewPage();
        });
    }
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDERelease(font_);
                      for (PDPage p : pages_) {
                          PDPageReleasePDEContent(p, nullptr);
                          PDPageRelease(p);
                      }
                      PDDocClose(doc_);
                  }),
                  0);
        LoadedPdfTest::TearDown();
    }
    template <class Body>
    void In(Body&& body) {
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }
    // A fresh page becomes the one the helpers below draw on.
    void NewPage() {
        FixedRect box{0, X(792), X(612), 0};
        page_ = PDDocCreatePage(doc_, PDDocGetNumPages(doc_) - 1, &box);
        content_ = PDPageAcquirePDEContent(page_, nullptr);
        pages_.push_back(page_);
    }
    CosObj PageObj() { return PDPageGetCosObj(page_); }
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
    void Alt(PDSElement e) { PDSElementSetAlt(e, "alt", 3); }
    // One content element at x: 't' a text run, 'p' a path, 'c' a container.
    PDEElement Draw(char kind, double x) {
        if (kind == 't') {
            PDETextState ts{kPDETextStateFontSize, 0, 0, 0, X(10), 100, 0};
            FixedMatrix at{X(1), 0, 0, X(1), X(x), X(100)};
            PDEText t = PDETextCreate();
            PDETextAdd(t, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>("Hi"), 2, font_, nullptr, 0,
                       &ts, sizeof ts, &at, nullptr);
            return t;
        }
        if (kind == 'c') {
            PDEContainer c = PDEContainerCreate(A("Span"), nullptr, true);
            PDEContent inside = PDEContentCreate();
            PDEElement e = Draw('p', x);
            PDEContentAddElem(inside, FOLIO_AFTER_LAST, e);
            PDERelease(e);
            PDEContainerSetContent(c, inside);
            PDERelease(inside);
            return c;
        }
        PDEPath p = PDEPathCreate();
        PDEPathAddSegment(p, kPDERect, X(x), X(100), X(10), X(10), 0, 0);
        PDEPathSetPaintOp(p, kPDEFill);
        return p;
    }
    // Marked content tagged P on the page, a kid of parent: one element per
    // letter of kinds, the first at x, each next 20 points on.
    PDEContainer MC(PDSElement parent, double x, const char* kinds = "p") {
        PDEContainer mc = PDEContainerCreate(A("P"), nullptr, true);
        PDEContent inside = PDEContentCreate();
        for (int i = 0; kinds[i]; ++i) {
            PDEElement e = Draw(kinds[i], x + 20 * i);
            PDEContentAddElem(inside, FOLIO_AFTER_LAST, e);
            PDERelease(e);
        }
        PDEContainerSetContent(mc, inside);
        PDERelease(inside);
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
        PDSElementInsertMCKid(parent, PageObj(), mc, FOLIO_AFTER_LAST);
        PDERelease(mc);
        return mc;
    }
    static int Left(PDEElement e) {
        FixedRect box{};
        PDEElementGetBBox(e, &box);
        return box.left >> 16;
    }
    // "MC@x#mcid" for marked content, the type for an element; with deep,
    // an element's own kids in brackets.
    std::string Tree(PDSElement e, bool deep = true) {
        std::string out;
        for (int32_t i = 0; i < PDSElementGetNumKids(e); ++i) {
            CosObj kid{}, page{};
            PDEContainer mc = nullptr;
            FolioAtom kind = PDSElementGetKid(e, i, &kid, &mc, &page);
            if (i) out += " ";
            if (kind == A("MC")) {
                out += mc ? "MC@" + std::to_string(Left(mc)) + "#" + std::to_string(PDEContainerGetMCID(mc))
                          : std::string("MC?");
            } else {
                out += AtomGetString(PDSElementGetType(kid));
                if (deep && PDSElementGetNumKids(kid)) out += "[" + Tree(kid) + "]";
            }
        }
        return out;
    }
    Strings Kids(PDSElement e) {
        Strings out;
        std::string all = Tree(e, false);
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find(' ', at);
            if (end == std::string::npos) end = all.size();
            std::string k = all.substr(at, end - at);
            out.push_back(k.substr(0, k.find('#')));
            at = end + 1;
        }
        return out;
    }
    // The page's top-level elements: "Tag@x#mcid" for marked content (kinds
    // inside), the kind number otherwise.
    Strings Page(PDEContent content) {
        Strings out;
        for (int32_t i = 0; i < PDEContentGetNumElems(content); ++i) {
            PDEElement e = PDEContentGetElem(content, i);
            if (PDEObjectGetType(e) != kPDEContainer) {
                out.push_back(std::to_string(PDEObjectGetType(e)));
                continue;
            }
            std::string s = std::string(AtomGetString(PDEContainerGetMCTag(e))) + "@" + std::to_string(Left(e));
            if (PDEContainerGetMCID(e) >= 0) s += "#" + std::to_string(PDEContainerGetMCID(e));
            PDEContent inside = PDEContainerGetContent(e);
            s += "(";
            for (int32_t j = 0; j < PDEContentGetNumElems(inside); ++j)
                s += PDEObjectGetType(PDEContentGetElem(inside, j)) == kPDEText ? "t" : "p";
            out.push_back(s + ")");
        }
        return out;
    }
    // The same read back from the page's content stream.
    Strings Stream() {
        CosObj page = PageObj();
        PDEContent parsed = PDEContentCreateFromCosObj(CosDictGet(page, A("Contents")),
                                                       CosDictGet(page, A("Resources")));
        Strings out = Page(parsed);
        PDERelease(parsed);
        return out;
    }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent content_ = nullptr;
    std::vector<PDPage> pages_;
    PDSTreeRoot root_{};
    PDEFont font_ = nullptr;
};

// ---- Group-image tag correction ------------------------------------------

using GroupImageTest = TaggedPdfCorrectionsTest;

TEST_F(GroupImageTest, RewritesByWhereTheAlternateTextSits) {
    struct Case {
        const char* name;
        std::function<PDSElement()> build;
        const char* after;
        bool written = true;  // the page's content stream is written again
    } cases[] = {
        {"a single kid stays, alt or not",
         [&] {
             PDSElement g = Elem("Group");
             Alt(g);
             MC(Elem("Figure", g), 10);
             return g;
         },
         "Figure[MC@10#0]", false},
        {"alt on the group dissolves its figures",
         [&] {
             PDSElement g = Elem("Group");
             Alt(g);
             MC(Elem("Figure", g), 10);
             MC(Elem("Figure", g), 30);
             MC(Elem("P", g), 50);
             return g;
         },
         "MC@10#3 MC@30#4 P[MC@50#2]"},
        {"a figure holding a text box stays whole, in its place",
         [&] {
             PDSElement g = Elem("Group");
             Alt(g);
             MC(Elem("Figure", g), 10);
             MC(Elem("TextBox", Elem("Figure", g)), 30);
             MC(Elem("P", g), 50);
             return g;
         },
         "MC@10#3 Figure[TextBox[MC@30#1]] P[MC@50#2]"},
        {"no alt anywhere wraps the kids in one figure",
         [&] {
             PDSElement g = Elem("Group");
             MC(Elem("Figure", g), 10);
             MC(Elem("Figure", g), 30);
             return g;
         },
         "Figure[Figure[MC@10#0] Figure[MC@30#1]]"},
        {"a group without content on a page is rewritten all the same",
         [&] {
             PDSElement g = Elem("Group");
             Elem("Figure", g);
             Elem("Figure", g);
             return g;
         },
         "Figure[Figure Figure]", false},
        {"alt on a kid leaves the group alone",
         [&] {
             PDSElement g = Elem("Group");
             MC(Elem("Figure", g), 10);
             PDSElement f = Elem("Figure", g);
             Alt(f);
             MC(f, 30);
             return g;
         },
         "Figure[MC@10#0] Figure[MC@30#1]"},
        {"a figure of figures is corrected before its parent",
         [&] {
             PDSElement g = Elem("Group");
             PDSElement outer = Elem("Figure", g);
             Alt(outer);
             MC(Elem("Figure", outer), 10);
             MC(Elem("Figure", outer), 30);
             PDSElement side = Elem("Figure", g);
             Alt(side);
             MC(side, 50);
             return g;
         },
         "Figure[MC@10#3 MC@30#4] Figure[MC@50#2]"},
    };
    for (const Case& c : cases) {
        NewPage();
        In([&] {
            PDSElement g = c.build();
            CorrectGroupImageTags(doc_, g, nullptr, 3);
            EXPECT_EQ(Tree(g), c.after) << c.name;
            if (c.written) {
                EXPECT_EQ(Stream(), Page(content_)) << c.name << ": the stream carries the new MCIDs";
            }
        });
    }
}

TEST_F(GroupImageTest, OnlyModesTwoAndThreeWrap) {
    In([&] {
        PDSElement g = Elem("Group");
        MC(Elem("Figure", g), 10);
        MC(Elem("Figure", g), 30);
        CorrectGroupImageTags(doc_, g, nullptr, 1);
        EXPECT_EQ(Tree(g), "Figure[MC@10#0] Figure[MC@30#1]");
        CorrectGroupImageTags(doc_, g, nullptr, 2);
        EXPECT_EQ(Kids(g), (Strings{"Figure"}));
    });
}

TEST_F(GroupImageTest, ALibraryErrorAtAnyEditLeavesTheGroupAsItWas) {
    using Build = std::function<PDSElement()>;
    const Build wrap = [&] {
        PDSElement g = Elem("Group");
        MC(Elem("Figure", g), 10);
        MC(g, 30);
        MC(Elem("Figure", g), 50);
        return g;
    };
    const Build dissolve = [&] {
        PDSElement g = Elem("Group");
        Alt(g);
        PDSElement f = Elem("Figure", g);
        MC(f, 10);
        MC(f, 30);
        MC(Elem("P", g), 50);
        MC(Elem("TextBox", Elem("Figure", g)), 70);
        MC(Elem("Figure", g), 90);
        return g;
    };
    FailingLibrary failing;
    for (const Build* build : {&wrap, &dissolve}) {
        int edits = 0;
        NewPage();
        In([&] {
            PDSElement g = (*build)();
            edits = FailingLibrary::Run(-1, [&] { CorrectGroupImageTags(doc_, g, nullptr, 3); });
        });
        ASSERT_GT(edits, 3);
        for (int n = 0; n < edits; ++n) {
            NewPage();
            In([&] {
                PDSElement g = (*build)();
                const std::string tree = Tree(g);
                const Strings page = Page(content_);
                FailingLibrary::Run(n, [&] { CorrectGroupImageTags(doc_, g, nullptr, 3); });
                EXPECT_EQ(Tree(g), tree) << "failing edit " << n << " of " << edits;
                EXPECT_EQ(Page(content_), page) << "failing edit " << n << " of " << edits;
            });
        }
    }
}

// ---- Split of mixed text and path marked content -------------------------

using SplitTest = TaggedPdfCorrectionsTest;

TEST_F(SplitTest, TextStaysContentAndPathsBecomeArtifacts) {
    struct Case {
        const char* name;
        const char* kinds;
        Strings kids;  // of the paragraph after the split
        Strings page;
    } cases[] = {
        {"text, path, text", "tpt", {"MC@10", "MC@50"}, {"P@10#1(t)", "Artifact@30(p)", "P@50#2(t)"}},
        {"path first", "pt", {"MC@30"}, {"Artifact@10(p)", "P@30#1(t)"}},
        {"only text", "tt", {"MC@10"}, {"P@10#0(tt)"}},
        {"only paths", "pp", {"MC@10"}, {"P@10#0(pp)"}},
        {"text, path and a container", "tpc", {"MC@10"}, {"P@10#0(tpp)"}},
    };
    for (const Case& c : cases) {
        NewPage();
        In([&] {
            PDSElement slide = Elem("Slide");
            PDSElement p = Elem("P", slide);
            MC(p, 10, c.kinds);
            SplitTextPathElems(content_, slide);
            EXPECT_EQ(Kids(p), c.kids) << c.name;
            EXPECT_EQ(Page(content_), c.page) << c.name;
        });
    }
}

TEST_F(SplitTest, MarkedContentInsideOtherMarkedContentIsLeftWhole) {
    In([&] {
        PDSElement slide = Elem("Slide");
        PDSElement p = Elem("P", slide);
        PDEContainer mc = MC(p, 10, "tpt");
        PDEContainer outer = PDEContainerCreate(A("Span"), nullptr, true);
        PDEContent inside = PDEContainerGetContent(outer);
        PDEContentAddElem(inside, FOLIO_AFTER_LAST, mc);
        PDEContentRemoveElem(content_, 0);
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, outer);
        PDERelease(outer);
        SplitTextPathElems(content_, slide);
        EXPECT_EQ(Tree(slide), "P[MC@10#0]");
    });
}

TEST_F(SplitTest, TheWalkGoesOnAfterTheNewKids) {
    In([&] {
        PDSElement slide = Elem("Slide");
        PDSElement p = Elem("P", slide);
        MC(p, 10, "tpt");
        MC(p, 70, "pt");
        SplitTextPathElems(content_, slide);
        EXPECT_EQ(Kids(p), (Strings{"MC@10", "MC@50", "MC@90"}));
        EXPECT_EQ(Page(content_), (Strings{"P@10#2(t)", "Artifact@30(p)", "P@50#3(t)", "Artifact@70(p)", "P@90#4(t)"}));
    });
}

TEST_F(SplitTest, ArtifactElementsLeaveTheTree) {
    In([&] {
        PDSElement slide = Elem("Slide");
        Elem("Artifact", Elem("Div", slide));
        MC(Elem("P", slide), 10, "t");
        PDSElement bare = Elem("Slide");
        Elem("Artifact", bare);
        const int32_t slides = PDSTreeRootGetNumKids(root_);

        SplitTextPathElems(content_, slide);
        EXPECT_EQ(Kids(slide), (Strings{"P"})) << "the emptied Div goes too";
        SplitTextPathElems(content_, bare);
        EXPECT_TRUE(Kids(bare).empty());
        EXPECT_EQ(PDSTreeRootGetNumKids(root_), slides) << "a slide stays, to keep matching its page";
    });
}

TEST_F(SplitTest, ALibraryErrorAtAnyEditLeavesTheContentAsItWas) {
    FailingLibrary failing;
    auto build = [&] {
        PDSElement slide = Elem("Slide");
        PDSElement p = Elem("P", slide);
        MC(p, 10, "t");
        MC(p, 40, "tptp");
        MC(p, 130, "p");
        return slide;
    };
    int edits = 0;
    In([&] {
        PDSElement slide = build();
        edits = FailingLibrary::Run(-1, [&] { SplitTextPathElems(content_, slide); });
        EXPECT_EQ(Page(content_).size(), 6u);
    });
    ASSERT_GT(edits, 4);
    for (int n = 0; n < edits; ++n) {
        NewPage();
        In([&] {
            PDSElement slide = build();
            const std::string tree = Tree(slide);
            const Strings page = Page(content_);
            FailingLibrary::Run(n, [&] { SplitTextPathElems(content_, slide); });
            EXPECT_EQ(Tree(slide), tree) << "failing edit " << n << " of " << edits;
            EXPECT_EQ(Page(content_), page) << "failing edit " << n << " of " << edits;
        });
    }
}

}  // namespace
