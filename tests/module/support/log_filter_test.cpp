/*
 * Runs filter strings against log lines through BuildLogFilter and MatchLogFilter, as one
 * parameterized table. A filter is a list of tokens separated by a bar, and a line passes when one
 * of them matches.
 */
#include "support/log_filter.h"

#include <gtest/gtest.h>

namespace {

using LumoLogManager::BuildLogFilter;
using LumoLogManager::MatchLogFilter;

struct FilterCase {
    const char* filter;
    const char* message;
    bool passes;
};

class LogFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LogFilter, Matches) {
    auto root = BuildLogFilter(GetParam().filter);
    // BuildLogFilter may return null when there is nothing to filter by. MatchLogFilter needs a
    // real root, so null has to count as a pass before it is dereferenced.
    bool passes = !root || MatchLogFilter(*root, GetParam().message);
    EXPECT_EQ(passes, GetParam().passes) << GetParam().filter << " / " << GetParam().message;
}

// A token cut short does not match: "[x] [ms" fails against [msg]. With a token to match, a line
// without a bracket fails too.
INSTANTIATE_TEST_SUITE_P(Cases, LogFilter,
                         ::testing::Values(FilterCase{"[msg]|Scribex", "[Version:1] [msg][SCRIBEX] text", true},
                                           FilterCase{"[msg]|Scribex", "[Version:1] Scribex::DoConversion", true},
                                           FilterCase{"[msg]|Scribex", "[Version:1] [err] text", false},
                                           FilterCase{"[msg]|Scribex", "no bracket at all", false},
                                           FilterCase{"[msg]|Scribex", "[x]", false},
                                           FilterCase{"[msg]|Scribex", "[x] [ms", false},
                                           // An empty filter filters nothing, bracket or not.
                                           FilterCase{"", "no bracket at all", true}, FilterCase{"", "[a] b", true},
                                           // An empty token passes every line with its bracket.
                                           FilterCase{"abc|", "[a] zzz", true}, FilterCase{"abc|", "plain", false}));

}  // namespace
