// Fixture decks live as folders of XML under tests/fixtures/decks/<name>; a
// test zips one into a .pptx in a temporary folder and works on that.
#pragma once

#include <map>
#include <string>

namespace fixtures {

// The folder of the fixture decks in the source tree.
std::string decks_dir();
// Zips tests/fixtures/decks/<name> into <temp>/<name>.pptx and returns its path.
std::string build_deck(const std::string& name);
// Zips a folder into a .pptx at `out` (entries in sorted order, deflated).
void zip_folder(const std::string& folder, const std::string& out);
// Writes a zip of the given entries (name -> bytes) to `out`.
void zip_entries(const std::map<std::string, std::string>& entries, const std::string& out);
// A fresh temporary folder, removed at exit.
std::string temp_dir();

}  // namespace fixtures
