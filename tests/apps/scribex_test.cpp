// The scribex command as a shell sees it: help, one-line errors, exit
// statuses, and no pretended conversion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. Passing it to posix_spawn is what carries the
// variables set by the fixture into the child.
extern char** environ;

namespace {

// Gives each test a private folder with its own registry, configuration, state and deck, and runs
// the real command against them. Each run replaces said_, so a test must look at the output before
// it runs the command again.
class Scribex : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side apart, as in
        // scribex_1234_HelpForEachCommand. The folder is emptied first in case an earlier process
        // with the same id left one behind.
        folder_ = std::filesystem::temp_directory_path() /
                  ("scribex_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const char* build = std::getenv("SCRIBEX_BUILD_DIR");
        // A fatal failure in SetUp skips the test body, so the bodies can rely on the variable
        // being set.
        ASSERT_TRUE(build);
        // The tests work on a copy because ScribexWithModule appends to it, and the build's own
        // registry must stay as it was.
        std::filesystem::copy_file(std::filesystem::path(build) / "bin/default.reg", folder_ / "registry.reg");
        setenv("SCRIBEX_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
        // Settings from the developer's shell would otherwise reach the child and change what it
        // prints.
        unsetenv("SCRIBEX_SETTINGS");
        unsetenv("SCRIBEX_SET");
        // Two bytes are enough for a deck that only has to exist. It is no presentation, which the
        // test of a deck that cannot be opened depends on.
        std::ofstream(folder_ / "deck.pptx") << "PK";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Exit status; stdout and stderr together in `said`.
    int run(std::vector<std::string> args) {
        std::string exe = std::string(SCRIBEX_OFFICE_DIR) + "/scribex";
        std::string out = (folder_ / "said.txt").string();
        // The array borrows the characters of exe and args, so both must stay unchanged until the
        // spawn. Taking args by value gives the writable pointers that posix_spawn asks for, and a
        // null pointer must end the list.
        std::vector<char*> argv = {exe.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With /dev/null as its input the child has no terminal there and cannot hang waiting for
        // someone to type.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The actions run in the order they were added, so descriptor 1 is already the file here.
        // Duplicating it lets both streams share one file position; opening the file twice would
        // let them overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        // This function returns a value, so it cannot use ASSERT_EQ, which needs a void function.
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0) << exe;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The file is read only after the child has ended, when its output is complete.
        waitpid(pid, &status, 0);
        std::ifstream in(out);
        said_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A child killed by a signal gives -1, which no test expects as a status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string deck() const { return (folder_ / "deck.pptx").string(); }

    std::filesystem::path folder_;
    std::string said_;
};

TEST_F(Scribex, HelpForEachCommand) {
    struct Case {
        std::vector<std::string> args;
        const char* first_line;
    };
    // No arguments at all counts as asking for help and exits with 0, not as an error.
    for (const Case& c : {Case{{}, "usage: scribex COMMAND"}, Case{{"--help"}, "usage: scribex COMMAND"},
                          Case{{"convert", "--help"}, "usage: scribex convert DECK.pptx"},
                          Case{{"settings", "-h"}, "usage: scribex settings"},
                          Case{{"insert-media", "--help"}, "usage: scribex insert-media"},
                          Case{{"insert-3d", "--help"}, "usage: scribex insert-3d"},
                          Case{{"video-settings", "--help"}, "usage: scribex video-settings"},
                          Case{{"edit-image", "--help"}, "usage: scribex edit-image"},
                          Case{{"help", "convert"}, "usage: scribex convert"}}) {
        EXPECT_EQ(run(c.args), 0);
        // Both streams land in said_, so this also fails if a warning is printed before the usage
        // text.
        EXPECT_TRUE(said_.starts_with(c.first_line)) << said_;
    }
}

TEST_F(Scribex, ErrorsSayWhatWentWrongInOneLine) {
    // The JSON breaks off after the colon. The second file is well formed but holds a password,
    // whose value must not be repeated in the message.
    std::ofstream(folder_ / "bad.json") << "{\"viewResult\": ";
    std::ofstream(folder_ / "secret.json") << "{\"permissionsPassword\": \"hunter2\"}";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c : {
             Case{{"frobnicate"}, "unknown command \"frobnicate\""},
             Case{{"convert"}, "no presentation given"},
             Case{{"convert", (folder_ / "missing.pptx").string()}, "missing.pptx does not exist"},
             Case{{"convert", deck(), "--bogus"}, "unknown option --bogus"},
             Case{{"convert", deck(), "--route", "fast"}, "--route takes print or emf"},
             Case{{"convert", deck(), "--ppt-version", "8"}, "--ppt-version takes a number from 9 to 16"},
             Case{{"convert", deck(), "--set", "nosuch=1"}, "unknown setting \"nosuch\""},
             Case{{"convert", deck(), "--set", "viewResult=maybe"}, "viewResult takes true or false"},
             Case{{"convert", deck(), "--set", "openPassword=x"}, "passwords are never kept in files"},
             Case{{"convert", deck(), "--settings", (folder_ / "none.json").string()}, "none.json does not exist"},
             Case{{"convert", deck(), "--settings", (folder_ / "bad.json").string()}, "is not valid JSON"},
             Case{{"convert", deck(), "--settings", (folder_ / "secret.json").string()}, "holds a password"},
             Case{{"convert", deck(), "--open-password-file", (folder_ / "none.txt").string()},
                  "cannot read the open password file"},
             Case{{"convert", deck(), "--ask-passwords"}, "needs a terminal"},
             Case{{"insert-media", deck()}, "--media names the video"},
             Case{{"insert-3d", deck()}, "--file names the U3D model"},
             Case{{"insert-3d", deck(), "--file", (folder_ / "gone.u3d").string()}, "the 3D file"},
             Case{{"edit-image", deck(), "--action", "7"}, "--action takes a number from 0 to 3"},
             Case{{"edit-image", deck(), "--shape", "Picture 1"}, "--slide and --shape go together"},
             Case{{"convert", deck(), "--synchronous"}, "--synchronous goes with --request share"},
         }) {
        // Status 2 means the command line or a file it names cannot be used. The other tests
        // expect 3 when the module is missing and 1 when the work itself failed.
        EXPECT_EQ(run(c.args), 2) << said_;
        EXPECT_NE(said_.find(c.says), std::string::npos) << said_;
        // Exactly one newline means one finished line, with no usage text after it.
        EXPECT_EQ(std::count(said_.begin(), said_.end(), '\n'), 1) << said_;
        EXPECT_EQ(said_.find("hunter2"), std::string::npos);
    }
}

// Where the module has been built the command would get further than this, so the test skips
// itself and runs only in builds without it.
TEST_F(Scribex, ConvertStopsClearlyWhileTheModuleIsMissing) {
    const char* build = std::getenv("SCRIBEX_BUILD_DIR");
    if (std::filesystem::exists(std::filesystem::path(build) /
                                "root/Program Files/Torvane/Torvane Lumora/Scribex/Office/x64/libScbxPowerPoint.so"))
        GTEST_SKIP() << "the module is built; the end-to-end tests cover conversion";
    std::ofstream(folder_ / "open.txt") << "s3cret\n";
    // The password file can be read, so the command gets past its own checks and stops at the
    // missing module with status 3. The output must name the module and say that nothing was done,
    // no PDF may appear, and the password must not be printed.
    EXPECT_EQ(run({"convert", deck(), "-o", (folder_ / "out.pdf").string(), "--open-password-file",
                   (folder_ / "open.txt").string()}),
              3);
    EXPECT_NE(said_.find("ScbxPowerPoint"), std::string::npos) << said_;
    EXPECT_NE(said_.find("nothing was done"), std::string::npos) << said_;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.pdf"));
    EXPECT_EQ(said_.find("s3cret"), std::string::npos);
}

TEST_F(Scribex, SettingsListNeedsNoModule) {
    // The listing shows settings after the overrides, so the 4 given with --set appears. Passwords
    // are listed too, but as a state.
    EXPECT_EQ(run({"settings", "--list", "--set", "pdfStandard=4"}), 0);
    EXPECT_NE(said_.find("pdfStandard = 4"), std::string::npos) << said_;
    EXPECT_NE(said_.find("openPassword = (not set)"), std::string::npos);
}

}  // namespace

namespace {

// The install path points at a folder whose module only fakes the exports.
class ScribexWithModule : public Scribex {
protected:
    void SetUp() override {
        // The base must run first: it creates the folder and the registry copy that is appended to
        // below.
        Scribex::SetUp();
        std::ofstream reg(folder_ / "registry.reg", std::ios::app);
        std::string product = "Z:";
        // A backslash is written twice inside a .reg string, so each slash becomes two: /opt/fake
        // is written as Z:\\opt\\fake and read back as Z:\opt\fake.
        for (char c : std::string(SCRIBEX_FAKE_PRODUCT_DIR))
            product += c == '/' ? std::string("\\\\") : std::string(1, c);
        // The @ line sets the key's default value. The leading newline keeps the key header off
        // the last line of the copied file.
        reg << "\n[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Torvane Lumora\\KX\\InstallPath]\n@=\"" << product << "\"\n";
        reg.close();
        setenv("SCRIBEX_FAKE_MODULE_LOG", (folder_ / "module.log").c_str(), 1);
    }
    void TearDown() override {
        // The variables belong to the whole test process, so they are removed to keep later tests
        // from inheriting them.
        unsetenv("SCRIBEX_FAKE_MODULE_LOG");
        unsetenv("SCRIBEX_FAKE_MODULE_RC");
        Scribex::TearDown();
    }
    // Gives an empty string when the log does not exist, which is how a test can tell that the
    // module wrote nothing.
    std::string module_log() {
        std::ifstream in(folder_ / "module.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(ScribexWithModule, TheExportsStatusBecomesTheExitStatus) {
    struct Case {
        const char* rc;
        int exit;
        const char* says;
    };
    // Only 0 becomes exit status 0; -10 and -2 both become 1 and differ in the message. The empty
    // text of the first row is found in any output, so that row checks the status alone.
    for (const Case& c : {Case{"0", 0, ""}, Case{"-10", 1, "automation server is not registered (status -10)"},
                          Case{"-2", 1, "cancelled"}}) {
        setenv("SCRIBEX_FAKE_MODULE_RC", c.rc, 1);
        EXPECT_EQ(run({"settings"}), c.exit) << said_;
        EXPECT_NE(said_.find(c.says), std::string::npos) << said_;
    }
    EXPECT_NE(module_log().find("settings app=yes"), std::string::npos) << module_log();
}

TEST_F(ScribexWithModule, ADeckPowerPointCannotOpenIsReportedInOneLine) {
    // The fixture's two-byte deck is what fails to open here.
    EXPECT_EQ(run({"convert", deck()}), 1) << said_;
    EXPECT_NE(said_.find("scribex convert: PowerPoint failed"), std::string::npos) << said_;
    EXPECT_EQ(std::count(said_.begin(), said_.end(), '\n'), 1) << said_;
    EXPECT_EQ(module_log(), "");  // the export never ran on a deck that is not open
}

}  // namespace
