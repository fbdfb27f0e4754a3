// The settings file as the user writes it: what is refused, and why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "settings_store.h"

namespace {

using product::SettingsError;
using product::SettingsStore;

// Turns the exception into its message, so a test can compare text. An empty result means the JSON
// was accepted.
std::string refusal(const std::string& json) {
    SettingsStore store("unused.json");
    try {
        store.read_json(json, "settings.json");
    } catch (const SettingsError& e) {
        return e.what();
    }
    return "";
}

TEST(SettingsStore, RefusesFilesItCannotUseWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each reason is only a part of the expected message. In the second row a valid setting comes
    // first, which shows that one bad name is enough to refuse the file.
    for (const Case& c : {
             Case{R"({"openPassword": "x"})", "passwords are never kept in files"},
             Case{R"({"viewResult": true, "MyPassword": 1})", "\"MyPassword\""},
             Case{R"({"noSuchSetting": 1})", "unknown setting \"noSuchSetting\""},
             Case{R"({"viewResult": "yes"})", "\"viewResult\" must be true or false"},
             Case{R"({"maxShapeCount": 1.5})", "must be a whole number"},
             Case{R"({"jobOptionsName": 3})", "must be a string"},
             Case{R"({"viewResult": tru)", "is not valid JSON"},
             Case{R"([1, 2])", "one JSON object"},
         }) {
        std::string why = refusal(c.json);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.json << " -> " << why;
        // The reason must fit on one line.
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
    // The same three settings with values of the right type pass, so the refusals above come from
    // the values and not from the names.
    EXPECT_EQ(refusal(R"({"viewResult": false, "maxShapeCount": 7, "jobOptionsName": "Press Quality"})"), "");
}

TEST(SettingsStore, OverridesTakeTextValuesOfTheSettingsType) {
    SettingsStore store("unused.json");
    store.apply_override("viewResult=off");
    store.apply_override("maxShapeCount=-1");
    store.apply_override("jobOptionsName=High Quality Print");
    // The store is read by number and written by name: 7 is viewResult, 114 is maxShapeCount and
    // 18 is jobOptionsName. The text "off" has become false and "-1" a number.
    EXPECT_FALSE(store.flag(7));
    EXPECT_EQ(store.number(114), -1);
    EXPECT_EQ(store.text(18), u"High Quality Print");
    // In order: a word that is no boolean, a word that is no number, an unknown name, an empty
    // name, no equals sign, and a password, which is refused here just as in a file.
    for (const char* bad :
         {"viewResult=maybe", "maxShapeCount=ten", "nosuch=1", "=1", "viewResult", "openPassword=secret"})
        EXPECT_THROW(store.apply_override(bad), SettingsError) << bad;
}

TEST(SettingsStore, SavingKeepsPasswordsOutAndReloads) {
    // The process id keeps test processes that run side by side from sharing the file.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("settings_" + std::to_string(getpid()) + ".json");
    SettingsStore store(file.string());
    // This value must not reach the file, while the ordinary number stored next must survive the
    // round trip.
    store.put(39, _variant_t(_bstr_t(u"open sesame")));
    store.put(108, _variant_t(4L, VT_I4));
    std::string error;
    ASSERT_TRUE(store.save(&error)) << error;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Neither the value nor its key may be in the file, but requireOpenPassword must be, so saving
    // leaves out the password without dropping the setting that goes with it.
    EXPECT_EQ(text.find("sesame"), std::string::npos);
    EXPECT_EQ(text.find("\"openPassword\""), std::string::npos);
    EXPECT_NE(text.find("\"requireOpenPassword\""), std::string::npos);
    // Cleared so that a value from the caller's environment cannot affect what is read back.
    unsetenv("SCRIBEX_SET");
    EXPECT_EQ(SettingsStore::load(file.string()).number(108), 4);
    std::filesystem::remove(file);
}

}  // namespace
