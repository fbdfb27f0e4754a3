/*
 * Checks that deleting a guard list runs its armed clean-ups in the order they were added, that
 * one which throws does not stop the rest, and that the list ends up empty with no capacity left.
 * Clean-ups leave their mark in one shared string, which is compared whole.
 */
#include "support/scope_guards.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string trail;

struct Step {
    std::string name;
    bool fail = false;
    int Run() {
        trail += name;
        if (fail) throw std::runtime_error("clean-up failed");
        return 0;
    }
};

int record(int v) {
    trail += std::to_string(v);
    return 0;
}

TEST(ScopeGuards, RunInListOrderSkippingDisarmedAndSurvivingThrows) {
    trail.clear();
    Step restore{"R"}, broken{"X", true}, hide{"H"}, skipped{"S"};
    GuardList guards;
    AddObjGuard(guards, &restore, &Step::Run);
    AddObjGuard(guards, &broken, &Step::Run);
    AddObjGuard(guards, &skipped, &Step::Run)->armed = 0;
    AddGuard(guards, &record, 0);
    AddObjGuard(guards, &hide, &Step::Run);
    DeleteGuards(guards);
    // R, then X although it throws, no S because its guard was disarmed, then record's 0, then H.
    EXPECT_EQ(trail, "RX0H");
    EXPECT_TRUE(guards.empty());
    EXPECT_EQ(guards.capacity(), 0u);
}

TEST(ScopeGuards, EmptyListDeletesNothing) {
    GuardList guards;
    DeleteGuards(guards);
    EXPECT_TRUE(guards.empty());
}

}  // namespace
