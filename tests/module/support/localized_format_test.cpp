/*
 * Checks how FillLocalizedString puts a list of mixed arguments into a localized text, in order,
 * and what remains when the list runs out.
 */
#include "support/localized_format.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalizedFormat, SubstitutesInOrder) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // Sequences that are kept take no argument: in the %x %n %5d %s case the first argument, 3, is
    // still there for %s.
    const Case cases[] = {
        {u"Slide %d of %d: %s", u"Slide 3 of -12: Intro"},
        {u"%ls is %s", u"3 is -12"},  // numbers shown as text
        {u"100%% done, %s", u"100% done, 3"},
        {u"%x %n %5d %s", u"%x %n %5d 3"},  // not placeholders: kept as they are
        {u"trailing %", u"trailing %"},
        {u"no placeholders", u"no placeholders"},
    };
    for (const Case& k : cases) EXPECT_EQ(FillLocalizedString(k.text, {3, -12L, u"Intro"}), k.expected);
}

TEST(LocalizedFormat, MissingArgumentsLeaveThePlaceholder) {
    EXPECT_EQ(FillLocalizedString(u"%s and %s and %d", {u"one"}), u"one and %s and %d");
    // An empty argument still fills its placeholder, with nothing, so the extra one is never
    // reached.
    EXPECT_EQ(FillLocalizedString(u"%s", {_bstr_t(), u"extra"}), u"");
    EXPECT_EQ(FillLocalizedString(u"%s%%s", {u"a"}), u"a%s");
}

}  // namespace
