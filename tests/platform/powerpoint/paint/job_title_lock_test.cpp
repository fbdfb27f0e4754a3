// Presentations of one name take turns across the processes that share a
// registry store, and share their hold within one process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "deck_fixture.h"
#include "powerpoint/print/job_title_lock.h"

using namespace powerpoint;

namespace {

struct JobTitleLock : ::testing::Test {
    std::string dir = fixtures::temp_dir();
    void SetUp() override { setenv("SCRIBEX_REGISTRY", (dir + "/registry.reg").c_str(), 1); }
    void TearDown() override { unsetenv("SCRIBEX_REGISTRY"); }

    // A child process that holds name for hold_ms, leaves the file
    // "released" and exits; answers its pid once it holds the name.
    pid_t child_holding(const char16_t* name, int hold_ms) {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            auto hold = print::hold_job_title(name);
            char c = hold ? 'y' : 'n';
            if (write(ready[1], &c, 1) != 1) _exit(2);
            usleep(useconds_t(hold_ms) * 1000);
            std::ofstream(dir + "/released") << "";
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        bool held = read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
        return held ? pid : -1;
    }
};

TEST_F(JobTitleLock, OneProcessSharesItsHoldOnANameInAnyFormOfIt) {
    auto a = print::hold_job_title(u"/home/user/Deck.pptx");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(print::hold_job_title(u"C:\\Talks\\DECK.ppt"), a);
    EXPECT_EQ(print::hold_job_title(u"deck"), a);
    EXPECT_NE(print::hold_job_title(u"deck2.pptx"), a);
}

TEST_F(JobTitleLock, AnotherProcessWaitsForTheSameNameOnly) {
    pid_t child = child_holding(u"Deck.pptx", 400);
    ASSERT_GT(child, 0);
    // Another name is free at once, while the child still holds its own.
    auto other = print::hold_job_title(u"other.pptx");
    ASSERT_NE(other, nullptr);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child is still holding";

    auto same = print::hold_job_title(u"deck.PPTX");
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir + "/released")) << "taken while the child held it";
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
