/*
 * Gives the test binary a temporary folder of its own and points the registry and state variables
 * of the environment into it. The folder is made during static initialisation and removed at exit.
 * The helpers import registry text, delete the product's keys through such an import, and read
 * files back.
 */
#include "support_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "win/registry.h"

namespace support_test {

namespace {

// Runs before any test touches the registry or a known folder.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "module_tests.XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable string.
        dir = mkdtemp(pattern.data());
        std::filesystem::create_directories(dir / "state");
        std::ofstream(dir / "empty.reg") << "Windows Registry Editor Version 5.00\n";
        setenv("SCRIBEX_REGISTRY", (dir / "registry.reg").c_str(), 1);
        setenv("SCRIBEX_DEFAULT_REG", (dir / "empty.reg").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    ~Scratch() {
        // With an error code remove_all reports failure without throwing, which would end the
        // process from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Scratch& the_scratch() {
    static Scratch s;
    return s;
}

const Scratch& early = the_scratch();

}  // namespace

const std::filesystem::path& scratch() { return the_scratch().dir; }

void import_reg(const std::string& body) {
    std::string error;
    // ASSERT_TRUE leaves only this function; the calling test is marked failed but goes on.
    ASSERT_TRUE(win::registry::import_text("Windows Registry Editor Version 5.00\n\n" + body, &error)) << error;
}

void clear_product_keys() {
    import_reg(
        "[-HKEY_CURRENT_USER\\Software\\Torvane]\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Torvane]\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Torvane]\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe]\n"
        "[-HKEY_CLASSES_ROOT\\Frame.Test]\n");
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace support_test
