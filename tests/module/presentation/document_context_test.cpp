/*
 * Checks the reference-counted, process-wide document context: acquiring hands out one shared
 * record and counts its holders, and the last release drops the record together with four more
 * global pointers. Because that state outlives a single test, the fixture resets it before and
 * after each one, so no count or pointer carries over.
 */
#include "presentation/document_context.h"

#include <gtest/gtest.h>

#include "support/scribex.h"

namespace {

class DocumentContextTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentContextForTests(); }
    void TearDown() override { ResetDocumentContextForTests(); }
    CScribex scribex_;
};

TEST_F(DocumentContextTest, FirstAcquireNeedsOwnerAndOptionsLaterOnesDoNot) {
    // Starts as a junk non-null value, so the null seen below proves that a failing acquire writes
    // its output instead of leaving it alone.
    DocumentContext* context = reinterpret_cast<DocumentContext*>(1);
    EXPECT_EQ(AcquireDocumentContext(nullptr, &scribex_, &scribex_.options), -15);
    EXPECT_EQ(AcquireDocumentContext(&context, nullptr, &scribex_.options), -15);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(gDocumentContext, nullptr);

    DocumentContext* first = nullptr;
    ASSERT_EQ(AcquireDocumentContext(&first, &scribex_, &scribex_.options), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner, &scribex_);
    EXPECT_EQ(first->refCount.load(), 1);
    EXPECT_EQ(gDocumentContext, first);

    DocumentContext* second = nullptr;
    ASSERT_EQ(AcquireDocumentContext(&second, nullptr, nullptr), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount.load(), 2);
    ReleaseDocumentContext(second);
    ReleaseDocumentContext(first);
}

TEST_F(DocumentContextTest, LastReleaseClearsEveryProcessWidePointer) {
    gScribex = &scribex_;
    gScribexOptions = &scribex_.options;
    gParagraphScribex = &scribex_;
    gParagraphOptions = &scribex_.options;
    DocumentContext* a = nullptr;
    DocumentContext* b = nullptr;
    // Both calls yield the same record, so its count is 2: releasing a leaves every global in
    // place and releasing b clears them.
    ASSERT_EQ(AcquireDocumentContext(&a, &scribex_, &scribex_.options), 0);
    ASSERT_EQ(AcquireDocumentContext(&b, &scribex_, &scribex_.options), 0);

    ReleaseDocumentContext(a);
    EXPECT_EQ(gDocumentContext, b);
    EXPECT_EQ(gScribex, &scribex_);
    EXPECT_EQ(gParagraphOptions, &scribex_.options);

    ReleaseDocumentContext(b);
    EXPECT_EQ(gDocumentContext, nullptr);
    EXPECT_EQ(gScribex, nullptr);
    EXPECT_EQ(gScribexOptions, nullptr);
    EXPECT_EQ(gParagraphScribex, nullptr);
    EXPECT_EQ(gParagraphOptions, nullptr);

    // A new conversion starts a new record.
    DocumentContext* c = nullptr;
    ASSERT_EQ(AcquireDocumentContext(&c, &scribex_, &scribex_.options), 0);
    // A count of 1, not 3, shows that nothing of the earlier record's count is carried into the
    // new one.
    EXPECT_EQ(c->refCount.load(), 1);
    ReleaseDocumentContext(c);
}

}  // namespace
