/*
 * Turns folders of XML into .pptx files for the tests to load. A named deck is read file by file
 * into a map from part name to bytes, and the map is written out as a zip archive. Output goes to
 * numbered folders under one temporary root, which is created on first use and removed at normal
 * exit, so paths must not be used after that. Failures to create the root or write an archive are
 * thrown as runtime errors.
 */
#include "deck_fixture.h"

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace fixtures {

namespace {

struct TempRoot {
    fs::path path;
    TempRoot() {
        std::string tmpl = (fs::temp_directory_path() / "ppt-fixture-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer
        // ending in a zero.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        path = buf.data();
    }
    ~TempRoot() {
        // The overload with an error code is used because a destructor must not throw when the
        // cleanup fails.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TempRoot& root() {
    static TempRoot r;
    return r;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string decks_dir() { return SCRIBEX_DECK_FIXTURES; }

std::string temp_dir() {
    static int n = 0;
    fs::path p = root().path / ("t" + std::to_string(++n));
    fs::create_directories(p);
    return p.string();
}

void zip_entries(const std::map<std::string, std::string>& entries, const std::string& out) {
    int err = 0;
    zip_t* z = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("cannot create " + out);
    for (const auto& [name, data] : entries) {
        // The 0 leaves the bytes with the caller, uncopied. They are read only in zip_close, so
        // the map must live until then.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source belongs to the archive only once it was added; after a failure it has to be
            // freed here.
            if (src) zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("cannot add " + name);
        }
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(z);
        throw std::runtime_error("cannot write " + out);
    }
}

void zip_folder(const std::string& folder, const std::string& out) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        // Part names use forward slashes relative to the folder, such as ppt/slides/slide1.xml.
        entries[fs::relative(e.path(), folder).generic_string()] = read_file(e.path());
    }
    zip_entries(entries, out);
}

std::string build_deck(const std::string& name) {
    fs::path src = fs::path(decks_dir()) / name;
    if (!fs::is_directory(src)) throw std::runtime_error("no fixture deck " + name);
    std::string out = (fs::path(temp_dir()) / (name + ".pptx")).string();
    zip_folder(src.string(), out);
    return out;
}

}  // namespace fixtures
