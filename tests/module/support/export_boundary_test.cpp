#include "support/export_boundary.h"

#include <gtest/gtest.h>

#include <comdef.h>

#include <new>
#include <stdexcept>

namespace {

TEST(TrapErrors, AnswersTheResultOrTheFailure) {
    EXPECT_EQ(TrapErrors([] { return 7; }, -11), 7);
    EXPECT_EQ(TrapErrors([]() -> int { throw std::runtime_error("x"); }, -11), -11);
    EXPECT_EQ(TrapErrors([]() -> int { throw std::bad_alloc(); }, -18), -18);
    EXPECT_EQ(TrapErrors([]() -> int { _com_issue_error(E_FAIL); }, -1), -1);
    EXPECT_EQ(TrapErrors([]() -> int { throw 3; }, -2), -2);
    EXPECT_FALSE(TrapErrors([]() -> bool { throw std::logic_error("x"); }, false));
}

TEST(TrapErrors, WorkWithoutResultEndsAtTheThrow) {
    int reached = 0;
    TrapErrors([&] {
        ++reached;
        throw std::runtime_error("x");
    });
    TrapErrors([&] { ++reached; });
    EXPECT_EQ(reached, 2);
}

}  // namespace
