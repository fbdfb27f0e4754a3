/*
 * Gives each test its own folder and points the registry, config, state and share locations there
 * through environment variables, then imports the install's default.reg and resets the state kept
 * in the process. The readers events() and mails() look under that same folder, so a test sees its
 * own output. TearDown lets go of the log and the bridge before it deletes the folder.
 */
#include "share_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "objbase.h"
#include "share/server_bridge.h"
#include "share/share_log.h"
#include "share/share_policy.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace share_test {

std::filesystem::path ShareTest::build_dir() {
    const char* dir = std::getenv("SCRIBEX_BUILD_DIR");
    // Without the variable, the build folder is taken to be two levels above the running program:
    // build/tests/prog gives build.
    return dir ? std::filesystem::path(dir)
               : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::u16string ShareTest::windows(const std::filesystem::path& p) { return win::to_windows_path(p.string()); }

void ShareTest::import_reg(const std::string& body) {
    std::string error;
    ASSERT_TRUE(win::registry::import_text("Windows Registry Editor Version 5.00\n\n" + body, &error)) << error;
}

void ShareTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep tests that run at the same time apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("share_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    setenv("SCRIBEX_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
    setenv("SCRIBEX_SHARE_FOLDER", (folder_ / "share").c_str(), 1);
    // Windows this test makes are published here, out of sight of other
    // tests' searches for PowerPoint's frame window.
    setenv("SCRIBEX_RUNTIME_DIR", folder_.c_str(), 1);
    for (const char* name : {"SCRIBEX_SETTINGS", "SCRIBEX_SET", "SCRIBEX_INTERACTIVE", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    // Has to follow the setenv calls, so that the registry is read from this test's file before
    // default.reg is imported into it.
    win::registry::reload();
    std::ifstream in(build_dir() / "bin/default.reg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << "no default.reg under " << build_dir();
    std::string error;
    ASSERT_TRUE(win::registry::import_text(text, &error)) << error;
    // Several tests can share one process, so what an earlier one left in these modules is
    // dropped.
    ResetServerBridgeForTesting();
    ResetSharePolicyForTesting();
    ResetShareLog();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
}

void ShareTest::TearDown() {
    ResetShareLog();
    ResetServerBridgeForTesting();
    CoUninitialize();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> ShareTest::events() const {
    std::vector<std::string> out;
    // A missing file reads as no lines, so a test that logged nothing gets an empty list.
    std::ifstream in(folder_ / "state/scribex/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        nlohmann::json event = nlohmann::json::parse(line);
        if (event.value("category", "") == "Scribex_Menu") out.push_back(event.value("event", ""));
    }
    return out;
}

std::vector<std::filesystem::path> ShareTest::mails() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With the error code, a missing mail folder gives an empty list instead of an exception. The
    // order of the entries is unspecified.
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "state/scribex/mail", ec))
        out.push_back(e.path());
    return out;
}

// Reads in binary, so line ends stay as written; a file that cannot be opened gives an empty
// string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string reg_escaped(const std::u16string& path) {
    std::string out;
    // Working byte by byte is sound, as a backslash byte never occurs inside a longer UTF-8
    // sequence: Z:\share becomes Z:\\share.
    for (char c : win::to_utf8(path)) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

}  // namespace share_test
