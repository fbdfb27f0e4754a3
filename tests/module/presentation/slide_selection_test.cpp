// Slide selection against the platform's PowerPoint: the fixture deck
// "basic" has three slides, the second hidden; tests add blank slides where
// they need more.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "../frame/fake_settings.h"
#include "deck_fixture.h"
#include "document_pass_fakes.h"
#include "powerpoint/om/host.h"
#include "presentation/presentation_doc.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::PresentationTest;
using presentation_test::ProductFakes;

// Passing false makes the variant take over the array instead of copying it, so the array must not
// be destroyed here. An empty vector gives an array of no elements, which the tests keep apart
// from a value that is no array at all.
_variant_t int32_array(const std::vector<int32_t>& values) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, ULONG(values.size()));
    for (LONG i = 0; i < LONG(values.size()); ++i) {
        int32_t v = values[size_t(i)];
        SafeArrayPutElement(array, &i, &v);
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I4;
    v.parray = array;
    return _variant_t(v, false);
}

class SlideSelectionTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        s_ = &start_conversion("basic");
        fakes_.install(*s_, false);
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->owner = s_;
        doc_->options = &s_->options;
        // The platform's print ranges take slide positions whatever the
        // deck's first slide number, so the tests number from 1.
        presentation_->GetPageSetup()->PutFirstSlideNumber(1);
    }
    void TearDown() override {
        // The document points into the conversion through owner and options, so it goes before the
        // base class tears that down.
        doc_.reset();
        PresentationTest::TearDown();
    }
    void add_blank_slides(int n) {
        PowerPoint::SlidesPtr slides = presentation_->GetSlides();
        for (int i = 0; i < n; ++i) slides->Add(slides->GetCount() + 1, PowerPoint::ppLayoutBlank);
    }
    std::vector<std::pair<long, long>> print_ranges() {
        std::vector<std::pair<long, long>> out;
        PowerPoint::PrintRangesPtr ranges = presentation_->GetPrintOptions()->GetRanges();
        for (long i = 1; i <= ranges->GetCount(); ++i)
            out.emplace_back(ranges->Item(i)->GetStart(), ranges->Item(i)->GetEnd());
        return out;
    }
    // The pairs are first and last slide, counted from 0; mode 3 makes the selection read them.
    void select_ranges(const std::vector<int32_t>& pairs) {
        s_->options.slideRangeMode = 3;
        s_->options.slideRanges = int32_array(pairs);
    }
    std::u16string text(long id) { return fakes_.strings().text(id); }

    CScribex* s_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

TEST_F(SlideSelectionTest, RangesFollowTheirDirectionAndBecomePrintRanges) {
    add_blank_slides(4);
    s_->options.convertHiddenSlides = 1;
    // The deck now has 3 + 4 = 7 slides. 0 to 2 gives slides 1, 2, 3; 5 to 4 runs backwards and
    // gives 6, 5. Slide 2 is hidden and stays because hidden slides are kept.
    select_ranges({0, 2, 5, 4});
    SlideIndexList list;
    ASSERT_EQ(doc_->SelectSlideIndices(&list), 0);
    EXPECT_EQ(list, (SlideIndexList{1, 2, 3, 6, 5}));
    // The descending range prints slide by slide.
    EXPECT_EQ(print_ranges(), (std::vector<std::pair<long, long>>{{1, 3}, {6, 6}, {5, 5}}));
    EXPECT_EQ(presentation_->GetPrintOptions()->GetRangeType(), PowerPoint::ppPrintSlideRange);
    EXPECT_TRUE(fakes_.product().messages.empty());
}

TEST_F(SlideSelectionTest, MalformedRangesAreRefusedAsAnEmptySelection) {
    // No pair at all, an incomplete pair, and an end of INT_MAX, which overflows when 1 is added
    // to make it a slide number.
    const std::vector<std::vector<int32_t>> cases = {
        {}, {0}, {0, 1, 2}, {INT_MAX, 0}, {0, INT_MAX},
    };
    for (const auto& pairs : cases) {
        SCOPED_TRACE(::testing::Message() << "elements " << pairs.size());
        presentation_->GetPageSetup()->PutFirstSlideNumber(1);
        // errorShown holds back further messages within a run. Without the reset only the first
        // case would show its message, and the check below would fail from the second on.
        s_->errorShown = 0;
        fakes_.product().messages.clear();
        select_ranges(pairs);
        EXPECT_EQ(doc_->BuildSlideList(), -15);
        EXPECT_TRUE(doc_->slides.empty());
        EXPECT_EQ(fakes_.product().messages, std::vector<std::u16string>{text(724)});
        EXPECT_TRUE(print_ranges().empty());
        // Shown once per run.
        SlideIndexList list;
        EXPECT_EQ(doc_->SelectSlideIndices(&list), -15);
        EXPECT_EQ(fakes_.product().messages.size(), 1u);
    }
    // Pairs come as a flat list; a table of them is not one.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    // Its four elements are zero, which as a flat list would be two valid pairs, so the refusal
    // must come from the two dimensions.
    VARIANT table;
    VariantInit(&table);
    table.vt = VT_ARRAY | VT_I4;
    table.parray = SafeArrayCreate(VT_I4, 2, bounds);
    s_->options.slideRanges = _variant_t(table, false);
    EXPECT_EQ(doc_->BuildSlideList(), -15);

    // Counted from the deck's first slide number 2, the print range's end
    // would overflow.
    presentation_->GetPageSetup()->PutFirstSlideNumber(2);
    // INT_MAX - 1 + 2 is one past INT_MAX. With a first number of 1 the same pair just fits and
    // fails with -11 instead, as past the slides.
    select_ranges({0, INT_MAX - 1});
    EXPECT_EQ(doc_->BuildSlideList(), -15);
}

TEST_F(SlideSelectionTest, RangePastTheSlidesFailsWithoutAMessage) {
    // Three slides exist, and these ask for slide 4, slide 6, slide -1 and slide INT_MAX. The
    // pairs are well formed, hence -11 and silence in place of -15 and a message.
    for (const auto& pairs : std::vector<std::vector<int32_t>>{{0, 3}, {5, 5}, {-2, 0}, {0, INT_MAX - 1}}) {
        SCOPED_TRACE(::testing::Message() << pairs[0] << "," << pairs[1]);
        select_ranges(pairs);
        EXPECT_EQ(doc_->BuildSlideList(), -11);
        EXPECT_TRUE(doc_->slides.empty());
    }
    EXPECT_TRUE(fakes_.product().messages.empty());
}

TEST_F(SlideSelectionTest, HiddenSlidesAreDroppedUnlessKept) {
    SlideIndexList list;
    ASSERT_EQ(doc_->SelectSlideIndices(&list), 0);
    EXPECT_EQ(list, (SlideIndexList{1, 3}));
    EXPECT_EQ(presentation_->GetPrintOptions()->GetRangeType(), PowerPoint::ppPrintAll);

    s_->options.convertHiddenSlides = 1;
    // The same list is passed again: the result must replace its contents, not add to them.
    ASSERT_EQ(doc_->SelectSlideIndices(&list), 0);
    EXPECT_EQ(list, (SlideIndexList{1, 2, 3}));

    s_->options.convertHiddenSlides = 0;
    // The pair names slide 2 alone, the hidden one, so dropping it leaves nothing to convert.
    select_ranges({1, 1});
    EXPECT_EQ(doc_->SelectSlideIndices(&list), -13);
    EXPECT_EQ(fakes_.product().messages, std::vector<std::u16string>{text(750)});
    EXPECT_EQ(s_->errorShown, 1);
}

TEST_F(SlideSelectionTest, PrintRouteKeepsTheSubRangeOfPositions) {
    s_->options.convertHiddenSlides = 1;
    // Slides repeat so that positions and slide numbers differ: 4 to 9 is cut to positions 4 and
    // 5, which hold slides 2 and 1. A start of 0 is raised to 1, -1 on both sides keeps the whole
    // list, and route 1 ignores the range.
    const SlideIndexList five = {1, 2, 3, 2, 1};
    struct Case {
        int from, to, route;
        SlideIndexList expected;
    };
    const Case cases[] = {
        {2, 3, 0, {2, 3}}, {-1, -1, 0, five}, {4, 9, 0, {2, 1}}, {0, 1, 0, {1}}, {2, 3, 1, five},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to << " route " << c.route);
        s_->options.rangeStart = c.from;
        s_->options.rangeEnd = c.to;
        s_->options.conversionRoute = c.route;
        SlideIndexList out;
        ASSERT_EQ(doc_->FilterSlideIndices(five, &out), 0);
        EXPECT_EQ(out, c.expected);
    }
    s_->options.conversionRoute = 0;
    // The list has five positions, so a start of 6 leaves nothing; that is refused rather than
    // returned as an empty list.
    s_->options.rangeStart = 6;
    s_->options.rangeEnd = -1;
    SlideIndexList out;
    EXPECT_EQ(doc_->FilterSlideIndices(five, &out), -15);
    EXPECT_EQ(fakes_.product().messages, std::vector<std::u16string>{text(1007)});
}

TEST_F(SlideSelectionTest, ListIsBuiltOnceWithPageIndicesInListOrder) {
    s_->options.convertHiddenSlides = 1;
    // 2 down to 0 gives slides 3, 2, 1, while the page indices still count up from 0.
    select_ranges({2, 0});
    ASSERT_EQ(doc_->BuildSlideList(), 0);
    ASSERT_EQ(doc_->slideCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc_->slides[size_t(i)]->pageIndex, i);
        EXPECT_EQ(doc_->slides[size_t(i)]->slide->GetSlideIndex(), 3 - i);
    }
    EXPECT_EQ(doc_->BuildSlideList(), 1);
    EXPECT_EQ(doc_->slides.size(), 3u);
}

TEST_F(SlideSelectionTest, HostRequestBringsItsOwnRanges) {
    support_test::FakeSettings settings;
    s_->settingsObject = &settings;
    // The settings object lives on the stack, so this reference only balances the Release at the
    // end. The pointer is cleared there too, because the object is gone by the time TearDown runs.
    s_->settingsObject->AddRef();
    s_->silentRequest = 1;
    s_->options.convertHiddenSlides = 1;

    settings.values[100] = int32_array({1, 1});
    SlideIndexList list;
    ASSERT_EQ(doc_->SelectSlideIndices(&list), 0);
    EXPECT_EQ(list, SlideIndexList{2});
    EXPECT_EQ(s_->options.slideRangeMode, 3);

    settings.values[100] = int32_array({});
    EXPECT_EQ(doc_->SelectSlideIndices(&list), -15);
    // A value that is no array is ignored. The mode is reset by hand because the first call
    // switched it to 3.
    settings.values[100] = _variant_t(7L);
    s_->options.slideRangeMode = 0;
    EXPECT_EQ(doc_->SelectSlideIndices(&list), 0);
    EXPECT_EQ(list, (SlideIndexList{1, 2, 3}));
    EXPECT_TRUE(fakes_.product().messages.empty());

    s_->settingsObject->Release();
    s_->settingsObject = nullptr;
}

// The current and the selected slides are the active window's.
class WindowSelectionTest : public SlideSelectionTest {
protected:
    void SetUp() override {
        SlideSelectionTest::SetUp();
        std::string deck = fixtures::build_deck("basic");
        PowerPoint::_PresentationPtr shown = powerpoint::om::application()->GetPresentations()->Open(
            _bstr_t(pdf_test::windows_path(deck).c_str()), Office::msoFalse, Office::msoFalse, Office::msoTrue);
        // The old presentation's reference is released, and Detach hands over the new one without
        // a further AddRef. presentation_ must follow, or the checks would read the print options
        // of the old deck.
        s_->presentation->Release();
        s_->presentation = shown.Detach();
        presentation_ = s_->presentation;
        presentation_->GetPageSetup()->PutFirstSlideNumber(1);
        s_->options.convertHiddenSlides = 1;
    }
    PowerPoint::DocumentWindowPtr window() { return s_->application->GetActiveWindow(); }
};

TEST_F(WindowSelectionTest, CurrentSlideOfASlideView) {
    s_->options.slideRangeMode = 1;
    presentation_->GetSlides()->Item(_variant_t(3L))->Select();
    for (auto type : {PowerPoint::ppViewNormal, PowerPoint::ppViewSlideSorter, PowerPoint::ppViewSlide}) {
        SCOPED_TRACE(type);
        // Each round sets the view itself, since the selection leaves the window in slide view
        // whatever it was before.
        window()->PutViewType(type);
        SlideIndexList list;
        ASSERT_EQ(doc_->SelectSlideIndices(&list), 0);
        EXPECT_EQ(list, SlideIndexList{3});
        EXPECT_EQ(window()->GetViewType(), PowerPoint::ppViewSlide);
        EXPECT_EQ(print_ranges(), (std::vector<std::pair<long, long>>{{3, 3}}));
        EXPECT_EQ(presentation_->GetPrintOptions()->GetRangeType(), PowerPoint::ppPrintCurrent);
    }
    window()->PutViewType(PowerPoint::ppViewOutline);
    SlideIndexList list;
    EXPECT_EQ(doc_->SelectSlideIndices(&list), -15);
    EXPECT_EQ(fakes_.product().messages, std::vector<std::u16string>{text(724)});
}

TEST_F(WindowSelectionTest, SelectedSlidesInAscendingOrder) {
    s_->options.slideRangeMode = 2;
    // Selected as 3, 1 but expected as 1, 3. Slide 2 lies between them, so they become two print
    // ranges, not one.
    presentation_->GetSlides()->Range(int32_array({3, 1}))->Select();
    SlideIndexList list;
    ASSERT_EQ(doc_->SelectSlideIndices(&list), 0);
    EXPECT_EQ(list, (SlideIndexList{1, 3}));
    EXPECT_EQ(print_ranges(), (std::vector<std::pair<long, long>>{{1, 1}, {3, 3}}));
    EXPECT_EQ(presentation_->GetPrintOptions()->GetRangeType(), PowerPoint::ppPrintSlideRange);
}

}  // namespace
