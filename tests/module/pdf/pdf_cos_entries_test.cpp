// Name entries, annotation flags and removal, element transparency, colour
// pairs and the ICCBased space, read back through the library.
#include <string>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/pdf_cos_entries.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

constexpr Fixed X(double v) { return Fixed(v * 65536.0); }
std::string NameOf(CosObj o) { return CosObjGetType(o) == kCosName ? AtomGetString(CosNameValue(o)) : ""; }

class PdfCosEntriesTest : public LoadedPdfTest {
protected:
    void SetUp() override {
        LoadedPdfTest::SetUp();
        ASSERT_EQ(FolioErrorFrame([&] {
                      pd_ = PDDocCreate();
                      doc_ = PDDocGetCosDoc(pd_);
                      FixedRect box{0, X(792), X(612), 0};
                      page_ = PDDocCreatePage(pd_, -1, &box);
                  }),
                  0);
    }
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDPageRelease(page_);
                      PDDocClose(pd_);
                  }),
                  0);
        LoadedPdfTest::TearDown();
    }
    template <class Body>
    void In(Body&& body) {
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }
    PDDoc pd_ = nullptr;
    CosDoc doc_ = nullptr;
    PDPage page_ = nullptr;
};

TEST_F(PdfCosEntriesTest, NameEntriesGoInAsNamesAndIntegers) {
    In([&] {
        CosObj d = CosNewDict(doc_, false, 4);
        CosDictPut(d, A("S"), CosNewInteger(doc_, false, 1));
        PutNameEntries2Int(&d, "Type", "Trans", "S", "Wipe", "Di", 90, &doc_);
        EXPECT_EQ(NameOf(CosDictGet(d, A("Type"))), "Trans");
        EXPECT_EQ(NameOf(CosDictGet(d, A("S"))), "Wipe") << "replaces the old value";
        EXPECT_EQ(CosIntegerValue(CosDictGet(d, A("Di"))), 90);
        PutNameEntries3(&d, "A", "a", "B", "b", "S", "Fly", &doc_);
        EXPECT_EQ(NameOf(CosDictGet(d, A("S"))), "Fly");
        EXPECT_EQ(CosDictLength(d), 5);
    });
}

TEST_F(PdfCosEntriesTest, AnnotationFlagsAndRemoval) {
    In([&] {
        FixedRect r{X(10), X(30), X(30), X(10)};
        PDAnnot annot = PDPageAddNewAnnot(page_, FOLIO_AFTER_LAST_ANNOT, A("Text"), &r);
        struct Case {
            uint32_t before, set, clear, after;
        } cases[] = {{0x4, 0x4, 0x4, 0}, {0, 0x2, 0, 0x2}, {0x6, 0x20, 0x2, 0x24}, {0x4, 0, 0, 0x4}};
        for (const Case& c : cases) {
            PDAnnotSetFlags(annot, c.before);
            SetAnnotFlags(annot, c.set, c.clear);
            EXPECT_EQ(PDAnnotGetFlags(annot), c.after) << c.before << " " << c.set << " " << c.clear;
        }
        PDAnnot other = PDPageAddNewAnnot(page_, FOLIO_AFTER_LAST_ANNOT, A("Square"), &r);
        RemovePageAnnot(page_, PDAnnotGetCosObj(annot));
        ASSERT_EQ(PDPageGetNumAnnots(page_), 1);
        EXPECT_TRUE(CosObjEqual(PDAnnotGetCosObj(PDPageGetAnnot(page_, 0)), PDAnnotGetCosObj(other)));
        RemovePageAnnot(page_, PDAnnotGetCosObj(annot));  // no longer there: nothing happens
        EXPECT_EQ(PDPageGetNumAnnots(page_), 1);
    });
}

TEST_F(PdfCosEntriesTest, TransparencyReplacesTheExistingStateWhole) {
    struct Case {
        const char* name;
        bool existing;
        int which;
        bool ca, CA;
        const char* blend;
    } cases[] = {
        {"both, fresh", false, 3, true, true, "Normal"},
        {"stroke only", false, 2, false, true, "Normal"},
        {"over a multiply state", true, 1, true, false, "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        In([&] {
            PDEPath path = PDEPathCreate();
            PDEPathAddSegment(path, kPDERect, 0, 0, X(10), X(10), 0, 0);
            CosObj mask = CosNewDict(doc_, false, 1);
            if (c.existing) {
                PDEGraphicState g{};
                PDEElementGetGState(path, &g, sizeof g);
                g.extGState = PDEExtGStateCreateNew(doc_);
                PDEExtGStateSetBlendMode(g.extGState, A("Multiply"));
                PDEExtGStateSetOpacityStroke(g.extGState, X(0.5));
                CosDictPut(PDEExtGStateGetCosObj(g.extGState), A("SMask"), mask);
                PDEElementSetGState(path, &g, sizeof g);
                PDERelease(g.extGState);
            }
            EXPECT_EQ(ApplyTransparencyToElement(path, 0.25f, doc_, c.which), 0);
            PDEGraphicState g{};
            PDEElementGetGState(path, &g, sizeof g);
            ASSERT_NE(g.extGState, nullptr);
            CosObj d = PDEExtGStateGetCosObj(g.extGState);
            EXPECT_EQ(CosDictKnown(d, A("ca")), c.ca);
            if (c.ca) {
                EXPECT_EQ(PDEExtGStateGetOpacityFill(g.extGState), X(0.75));
            }
            if (c.CA) {
                EXPECT_EQ(PDEExtGStateGetOpacityStroke(g.extGState), X(0.75));
            }
            EXPECT_EQ(AtomGetString(PDEExtGStateGetBlendMode(g.extGState)), std::string(c.blend));
            EXPECT_FALSE(CosBooleanValue(CosDictGet(d, A("AIS"))));
            // The old state is dropped whole: its stroke alpha and soft mask go too.
            EXPECT_EQ(CosDictKnown(d, A("CA")), c.CA);
            EXPECT_FALSE(CosDictKnown(d, A("SMask")));
            PDERelease(path);
        });
    }
}

TEST_F(PdfCosEntriesTest, ColoursPairOnlyWithinOneFamily) {
    In([&] {
        auto filespec = [&](PDEColorSpace space, Fixed first) {
            PDEColorSpec s{};
            s.space = space;
            s.value.count = PDEColorSpaceGetNumComps(space);
            s.value.comps[0] = first;
            return s;
        };
        PDEColorSpace rgb = PDEColorSpaceCreateFromName(A("DeviceRGB"));
        PDEColorSpace cmyk = PDEColorSpaceCreateFromName(A("DeviceCMYK"));
        CosObj lookup = CosNewString(doc_, false, "\x00\x00\x00\xff\xff\xff", 6);
        CosObj indexedArray = CosNewArray(doc_, false, 4);
        CosArrayPut(indexedArray, 0, CosNewName(doc_, false, A("Indexed")));
        CosArrayPut(indexedArray, 1, CosNewName(doc_, false, A("DeviceRGB")));
        CosArrayPut(indexedArray, 2, CosNewInteger(doc_, false, 1));
        CosArrayPut(indexedArray, 3, lookup);
        PDEColorSpace indexed = PDEColorSpaceCreateFromCosObj(indexedArray);
        struct Case {
            const char* name;
            PDEColorSpace a, b;
            int result;
        } cases[] = {
            {"RGB and RGB", rgb, rgb, 0},
            {"RGB and CMYK", rgb, cmyk, -1},
            {"Indexed and Indexed", indexed, indexed, -1},
        };
        for (const Case& c : cases) {
            PDEColorSpec a = filespec(c.a, X(0.25)), b = filespec(c.b, X(0.5));
            ColorPair pair{};
            pair.first.comps[0] = 7;
            EXPECT_EQ(PairMatchingColorSpecs(&a, &b, &pair), c.result) << c.name;
            EXPECT_EQ(pair.first.comps[0], c.result == 0 ? X(0.25) : 7) << c.name;
            if (c.result == 0) {
                EXPECT_EQ(pair.second.comps[0], X(0.5));
                EXPECT_EQ(pair.space, c.a);
            }
        }
        for (PDEColorSpace s : {rgb, cmyk, indexed}) PDERelease(s);
    });
}

TEST_F(PdfCosEntriesTest, TheGroupSpaceIsAnICCBasedStreamOfTheProfile) {
    struct Case {
        const char16_t* profile;
        int components;
        int result;
        const char* alternate;
    } cases[] = {
        {u"sRGB IEC61966-2.1", 3, 0, "DeviceRGB"},
        {u"sRGB IEC61966-2.1", 4, 0, "DeviceCMYK"},
        {u"No Such Profile", 3, -11, nullptr},
        {nullptr, 3, -11, nullptr},
    };
    for (const Case& c : cases) {
        OutputProfile profile{_bstr_t(c.profile), c.components};
        CosObj space{};
        int result = CreateICCBasedColorSpace(&space, &profile, doc_);
        EXPECT_EQ(result, c.result);
        In([&] {
            if (c.result != 0) {
                EXPECT_EQ(CosObjGetType(space), kCosNull);
                return;
            }
            ASSERT_EQ(CosObjGetType(space), kCosArray);
            EXPECT_EQ(NameOf(CosArrayGet(space, 0)), "ICCBased");
            CosObj stream = CosArrayGet(space, 1);
            CosObj d = CosStreamDict(stream);
            EXPECT_EQ(NameOf(CosDictGet(d, A("Alternate"))), c.alternate);
            EXPECT_EQ(CosIntegerValue(CosDictGet(d, A("N"))), c.components);
            EXPECT_EQ(NameOf(CosDictGet(d, A("Filter"))), "FlateDecode");
            LSStm stm = CosStreamOpenStm(stream, kCosStreamDecoded);
            char header[40] = {};
            EXPECT_EQ(LSStmRead(header, 1, sizeof header, stm), 40);
            LSStmClose(stm);
            EXPECT_EQ(std::string(header + 36, 4), "acsp") << "an ICC profile header";
        });
    }
}

}  // namespace
