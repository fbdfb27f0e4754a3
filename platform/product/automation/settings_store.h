// The conversion settings of one settings object: the settings file's
// values over the product's defaults, the run's overrides, and the puts of
// the request, all in memory. Passwords live only here: a settings file
// that holds one is refused, and saving never writes one.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "comdef.h"
#include "setting_table.h"

namespace product {

// A settings file or an override that cannot be used; what() says why and
// what to do, in one line.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    // Defaults only, kept at path (where save() writes).
    explicit SettingsStore(std::string path = default_path());

    // The settings file (missing: the defaults) with the overrides of
    // SCRIBEX_SET on top. Throws SettingsError.
    static SettingsStore load(const std::string& path = default_path());
    // SCRIBEX_SETTINGS, else $XDG_CONFIG_HOME/scribex/settings.json, else
    // ~/.config/scribex/settings.json.
    static std::string default_path();

    // Reads JSON text into this store. Throws SettingsError.
    void read_json(const std::string& text, const std::string& origin);
    // One "name=value" override. Throws SettingsError.
    void apply_override(const std::string& assignment);

    // The value as the settings object answers it: VT_BOOL, VT_I4 or VT_BSTR.
    _variant_t get(DISPID id) const;
    // Converts to the setting's type; throws _com_error(DISP_E_TYPEMISMATCH).
    void put(DISPID id, const VARIANT& value);
    bool flag(DISPID id) const;
    long number(DISPID id) const;
    std::u16string text(DISPID id) const;

    // Writes every setting except the passwords: through a temporary file
    // renamed over the old one, so a failed write keeps the old file.
    bool save(std::string* error) const;
    const std::string& path() const { return path_; }
    // "name = value" lines for the settings dialog; passwords show only
    // whether they are set.
    std::vector<std::string> describe() const;
    std::string to_json() const;

private:
    struct Value {
        long number = 0;
        std::u16string text;
    };
    void set_from_text(const SettingInfo& info, const std::string& text, const std::string& origin);

    std::string path_;
    std::map<DISPID, Value> values_;
};

}  // namespace product
