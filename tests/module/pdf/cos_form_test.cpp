// Form XObjects for appearances: the Cos helpers and the opacity wrapper,
// read back through the library's Cos layer.
#include <string>
#include <vector>

#include "pdf/appearance_content_builder.h"
#include "pdf/cos_form_helpers.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// Converts to 16.16 fixed point, cutting off the rest: 1.5 becomes 98304 and 0.3 becomes 19660.
// Expected values must go through it as well to match exactly.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

class CosFormTest : public LoadedPdfTest {
protected:
    // The base fixture comes first because the calls below need the library loaded. Creation runs
    // in an error frame, as library errors are raised and not returned.
    void SetUp() override {
        LoadedPdfTest::SetUp();
        ASSERT_EQ(FolioErrorFrame([&] {
                      pd_ = PDDocCreate();
                      doc_ = PDDocGetCosDoc(pd_);
                  }),
                  0);
    }
    void TearDown() override {
        // doc_ belongs to pd_, so one close ends both, and it happens while the library is still
        // loaded.
        EXPECT_EQ(FolioErrorFrame([&] { PDDocClose(pd_); }), 0);
        LoadedPdfTest::TearDown();
    }
    // Runs body in a frame; the test fails if the library raises.
    template <class Body>
    void In(Body&& body) {
        // A fatal assertion returns from the function it stands in. One inside body leaves just
        // the lambda, and this one leaves In, so a test goes on with whatever follows the call.
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }
    static std::vector<double> Numbers(CosObj array) {
        std::vector<double> out;
        // Anything but an array gives an empty list, so an absent entry shows up as a plain
        // mismatch.
        if (CosObjGetType(array) != kCosArray) return out;
        for (int32_t i = 0; i < CosArrayLength(array); ++i) out.push_back(CosDoubleValue(CosArrayGet(array, i)));
        return out;
    }
    static std::string Name(CosObj obj) {
        // An empty result stands for "no name here", which lets a test check for an absent /Filter
        // by comparing with "".
        return CosObjGetType(obj) == kCosName ? AtomGetString(CosNameValue(obj)) : "";
    }
    static std::string Text(CosObj stream) {
        // Opened decoded, so compressed and plain streams compare by the same text.
        LSStm stm = CosStreamOpenStm(stream, kCosStreamDecoded);
        std::string out;
        char buffer[256];
        for (int32_t n; (n = LSStmRead(buffer, 1, sizeof buffer, stm)) > 0;) out.append(buffer, size_t(n));
        LSStmClose(stm);
        return out;
    }
    static CosObj Get(CosObj dict, const char* key) {
        // Accepts a stream as well as a dictionary, so lookups can be nested through forms and
        // their resources.
        return CosDictGet(CosObjGetType(dict) == kCosStream ? CosStreamDict(dict) : dict, A(key));
    }
    PDDoc pd_ = nullptr;
    CosDoc doc_ = nullptr;
};

// A PDF rectangle lists left, bottom, right, top, while FixedRect holds left, top, right, bottom.
// So [10 20 30 40] becomes {10, 40, 30, 20}.
TEST_F(CosFormTest, NumbersAndRectanglesReadAsFixed) {
    In([&] {
        CosObj d = CosNewDict(doc_, false, 4);
        auto array = [&](std::vector<CosObj> items) {
            CosObj a = CosNewArray(doc_, false, 4);
            for (size_t i = 0; i < items.size(); ++i) CosArrayPut(a, int32_t(i), items[i]);
            return a;
        };
        auto integer = [&](int32_t v) { return CosNewInteger(doc_, false, v); };
        // Values beyond the 16.16 range are clamped: 40000 becomes the maximum and -40000 the
        // minimum. One entry that is no number, or too few entries, makes the whole rectangle
        // zero.
        struct Case {
            const char* name;
            CosObj value;
            FixedRect want;  // left top right bottom
        } cases[] = {
            {"ints", array({integer(10), integer(20), integer(30), integer(40)}), {X(10), X(40), X(30), X(20)}},
            {"reals",
             array({CosNewDouble(doc_, false, 1.5), integer(-2), integer(3), CosNewFloat(doc_, false, 4.25f)}),
             {X(1.5), X(4.25), X(3), X(-2)}},
            {"saturated",
             array({integer(40000), integer(-40000), integer(32767), integer(0)}),
             {FOLIO_FIXED_MAX, 0, X(32767), FOLIO_FIXED_MIN}},
            {"a name", CosNewName(doc_, false, A("Box")), {0, 0, 0, 0}},
            {"a name inside",
             array({integer(1), CosNewName(doc_, false, A("x")), integer(3), integer(4)}),
             {0, 0, 0, 0}},
            {"too short", array({integer(1), integer(2)}), {0, 0, 0, 0}},
        };
        for (const Case& c : cases) {
            CosDictPut(d, A("BBox"), c.value);
            // Ones, not zeros, so that a rejected value proves the function wrote zeros and did
            // not just return.
            FixedRect r{1, 1, 1, 1};
            GetDictRect(d, A("BBox"), &r);
            EXPECT_EQ(r.left, c.want.left) << c.name;
            EXPECT_EQ(r.bottom, c.want.bottom) << c.name;
            EXPECT_EQ(r.right, c.want.right) << c.name;
            EXPECT_EQ(r.top, c.want.top) << c.name;
        }
        // The dictionary has no Matrix yet. Starting from all zeros shows that the identity was
        // filled in by the call.
        FixedMatrix m{};
        GetDictMatrix(d, A("Matrix"), &m);
        EXPECT_TRUE(IsIdentityMatrix(m));
        // Different values in the scale and translation slots would reveal a swapped pair in
        // either direction of the round trip.
        FixedMatrix put{X(2), 0, 0, X(3), X(50), X(-60)};
        PutDictMatrix(doc_, d, A("Matrix"), &put);
        EXPECT_EQ(Numbers(Get(d, "Matrix")), (std::vector<double>{2, 0, 0, 3, 50, -60}));
        GetDictMatrix(d, A("Matrix"), &m);
        EXPECT_EQ(m.d, X(3));
        EXPECT_EQ(m.v, X(-60));
    });
}

TEST_F(CosFormTest, SubDictionariesAreFoundOrReplaced) {
    In([&] {
        CosObj annot = CosNewDict(doc_, true, 4);
        // An integer where a dictionary belongs: it is replaced by a new empty dictionary and
        // causes no error.
        CosDictPut(annot, A("AP"), CosNewInteger(doc_, false, 7));
        CosObj ap = GetOrCreateSubDict(annot, A("AP"), false);
        EXPECT_EQ(CosObjGetType(Get(annot, "AP")), kCosDict);
        EXPECT_EQ(CosDictLength(ap), 0);
        CosDictPut(ap, A("N"), CosNewNull());
        // The second call must return the same dictionary, or entries put in by earlier callers
        // would be lost.
        EXPECT_TRUE(CosObjEqual(GetOrCreateSubDict(annot, A("AP"), false), ap));
        // With the last argument true the new dictionary is an indirect object.
        EXPECT_TRUE(CosObjIsIndirect(GetOrCreateSubDict(annot, A("MK"), true)));
    });
}

// The limit is 300 bytes: 300 stays plain and 301 gets FlateDecode. With compress off even 400
// bytes stay plain. A length of 0 means the text is measured up to its first zero byte, so 5 of
// the 10 bytes are stored.
TEST_F(CosFormTest, FormStreamsCompressOnlyLongContent) {
    In([&] {
        struct Case {
            std::string content;
            int32_t length;
            bool compress, flate;
            std::string stored;
        } cases[] = {
            {std::string(300, 'q'), 300, true, false, std::string(300, 'q')},
            {std::string(301, 'q'), 301, true, true, std::string(301, 'q')},
            {std::string(400, 'q'), 400, false, false, std::string(400, 'q')},
            {std::string("0 0 m\0tail", 10), 0, true, false, "0 0 m"},
        };
        for (const Case& c : cases) {
            CosObj resources = CosNewNull();
            CosObj s = CreateFormStream(doc_, c.content.data(), c.length, nullptr, &resources, c.compress);
            ASSERT_EQ(CosObjGetType(s), kCosStream);
            EXPECT_EQ(Name(Get(s, "Filter")), c.flate ? "FlateDecode" : "") << c.length;
            EXPECT_EQ(Text(s), c.stored);
            // A null box gives the default of 0 0 100 100.
            EXPECT_EQ(Numbers(Get(s, "BBox")), (std::vector<double>{0, 0, 100, 100}));
            EXPECT_TRUE(CosObjEqual(Get(s, "Resources"), resources));
        }
        // The box is given as left, top, right, bottom and must be written as left, bottom, right,
        // top.
        FixedRect box{X(10), X(40), X(30), X(20)};
        CosObj s = CreateFormStream(doc_, "q Q", 3, &box, nullptr, false);
        EXPECT_EQ(Numbers(Get(s, "BBox")), (std::vector<double>{10, 20, 30, 40}));
    });
}

TEST_F(CosFormTest, FormXObjectsKeepTheSourceUnlessInPlace) {
    In([&] {
        CosObj s = CreateFormStream(doc_, "q Q", 3, nullptr, nullptr, false);
        FixedMatrix identity{X(1), 0, 0, X(1), 0, 0}, move{X(1), 0, 0, X(1), X(5), X(7)};
        // The last argument false asks for a copy. An identity matrix is not written, so the copy
        // has no /Matrix entry.
        CosObj copy = MakeFormXObject(s, &identity, nullptr, false);
        EXPECT_FALSE(CosObjEqual(copy, s));
        EXPECT_EQ(Name(Get(copy, "Subtype")), "Form");
        EXPECT_EQ(Name(Get(copy, "Type")), "XObject");
        EXPECT_EQ(CosObjGetType(Get(copy, "Matrix")), kCosNull);
        EXPECT_EQ(CosObjGetType(Get(s, "Subtype")), kCosNull) << "the source is left alone";

        FixedMatrix scale{X(2), 0, 0, X(2), 0, 0};
        FixedRect box{0, X(10), X(10), 0};
        // In place, the returned object is the stream passed in, now with the new matrix and box.
        EXPECT_TRUE(CosObjEqual(MakeFormXObject(s, &scale, &box, true), s));
        EXPECT_EQ(Numbers(Get(s, "BBox")), (std::vector<double>{0, 0, 10, 10}));
        // The stored transformation first, then the new one.
        MakeFormXObject(s, &move, nullptr, true);
        // Scaling first maps x to 2x + 5 and y to 2y + 7. The other order would also scale the
        // move and end in 10 and 14.
        EXPECT_EQ(Numbers(Get(s, "Matrix")), (std::vector<double>{2, 0, 0, 2, 5, 7}));
        // A null object comes back as null, so callers can pass on a failed form unchecked.
        EXPECT_EQ(CosObjGetType(MakeFormXObject(CosNewNull(), &move, nullptr, false)), kCosNull);
    });
}

// An entry is told apart by both atoms: the repeated pair adds nothing, the one with "Other" adds
// a second.
TEST_F(CosFormTest, BuilderKeepsOneEntryPerResourceAndClearsItsText) {
    In([&] {
        AppearanceContentBuilder b;
        CosObj form = CreateFormStream(doc_, "q Q", 3, nullptr, nullptr, false);
        b.AddXObjectResource(A("Fm"), kNoAtom, form);
        b.AddXObjectResource(A("Fm"), kNoAtom, form);
        b.AddXObjectResource(A("Fm"), A("Other"), form);
        EXPECT_EQ(b.resourceCount(), 2u);
        b.PlaceForm(A("Fm"), false);
        // With false as the second argument, placing a form leaves the bounds unset.
        EXPECT_FALSE(b.hasBounds());
        CosObj first = CosNewNull(), second = CosNewNull();
        b.MakeContentStream(&first, doc_);
        EXPECT_EQ(Text(first), "/Fm Do\n");
        // Making a stream empties the builder's text, so a second stream has no content and does
        // not repeat the first.
        b.MakeContentStream(&second, doc_);
        EXPECT_EQ(Text(second), "");
    });
}

// The result is two nested forms. The outer one selects the graphics state and draws the middle
// one, which draws the original. The middle box is the original box after its matrix, and its
// matrix moves that box to the origin. For "moved", 10 20 30 40 shifted by 50 and 60 gives 60 80
// 80 100, then a move by -60 and -80 leaves a 20 by 20 outer box.
TEST_F(CosFormTest, WrappingDrawsTheFormThroughTheOpacityState) {
    struct Case {
        const char* name;
        FixedRect box;
        FixedMatrix matrix;
        std::vector<double> innerBox, innerMatrix, outerBox;
    } cases[] = {
        {"plain",
         {X(10), X(40), X(30), X(20)},
         {X(1), 0, 0, X(1), 0, 0},
         {10, 20, 30, 40},
         {1, 0, 0, 1, -10, -20},
         {0, 0, 20, 20}},
        {"moved",
         {X(10), X(40), X(30), X(20)},
         {X(1), 0, 0, X(1), X(50), X(60)},
         {60, 80, 80, 100},
         {1, 0, 0, 1, -60, -80},
         {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        In([&] {
            // Length 0 lets the function measure the text itself.
            CosObj form = CreateFormStream(doc_, "0 0 m 10 10 l S", 0, &c.box, nullptr, false);
            MakeFormXObject(form, &c.matrix, nullptr, true);
            CosObj outer = WrapFormWithOpacity(form, X(0.3));
            ASSERT_EQ(CosObjGetType(outer), kCosStream);
            EXPECT_EQ(Text(outer), "/R0 gs /MWFOForm Do\n");
            EXPECT_EQ(Numbers(Get(outer, "BBox")), c.outerBox);
            EXPECT_EQ(Numbers(Get(outer, "Matrix")), (std::vector<double>{1, 0, 0, 1, 0, 0}));
            // As a transparency group the form is composited as a whole before the opacity
            // applies, so overlapping marks inside it do not show through each other.
            EXPECT_EQ(Name(Get(Get(outer, "Group"), "S")), "Transparency");
            CosObj res = Get(outer, "Resources");
            EXPECT_EQ(Name(CosArrayGet(Get(res, "ProcSet"), 0)), "PDF");
            CosObj gs = Get(Get(res, "ExtGState"), "R0");
            EXPECT_EQ(Name(Get(gs, "Type")), "ExtGState");
            EXPECT_FALSE(CosBooleanValue(Get(gs, "AIS")));
            // ca covers fills and CA strokes. Both sides are the same truncated 16.16 value, so
            // exact equality holds.
            EXPECT_EQ(CosFixedValue(Get(gs, "ca")), X(0.3));
            EXPECT_EQ(CosFixedValue(Get(gs, "CA")), X(0.3));
            // No blend mode is written, so the state changes opacity without choosing how colours
            // mix.
            EXPECT_FALSE(CosDictKnown(gs, A("BM")));

            CosObj inner = Get(Get(res, "XObject"), "MWFOForm");
            ASSERT_EQ(CosObjGetType(inner), kCosStream);
            EXPECT_EQ(Text(inner), "/Form Do\n");
            EXPECT_EQ(CosIntegerValue(Get(inner, "FormType")), 1);
            EXPECT_EQ(Numbers(Get(inner, "BBox")), c.innerBox);
            EXPECT_EQ(Numbers(Get(inner, "Matrix")), c.innerMatrix);
            CosObj innerRes = Get(inner, "Resources");
            // The resource refers to the original form object itself, not to a copy.
            EXPECT_TRUE(CosObjEqual(Get(Get(innerRes, "XObject"), "Form"), form));
            // The graphics state sits on the outer form alone; a second one here would apply the
            // opacity twice.
            EXPECT_FALSE(CosDictKnown(innerRes, A("ExtGState")));
        });
    }
}

}  // namespace
