#include "settings_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "product/session_env.h"
#include "win/unicode.h"

namespace product {

namespace {

using json = nlohmann::json;

// A password setting, or a key that is no setting but reads like one.
bool names_password(std::string_view key) {
    if (const SettingInfo* info = find_setting(key)) return info->type == SettingType::password;
    std::string lower(key);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("password") != std::string::npos;
}

[[noreturn]] void password_refused(const std::string& origin, const std::string& key) {
    throw SettingsError(origin + " holds a password (\"" + key +
                        "\"); passwords are never kept in files: remove it and give the password "
                        "on the command line (--ask-passwords or a password file)");
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    for (const SettingInfo& s : setting_table())
        values_[s.id] = Value{s.default_number, std::u16string(s.default_text)};
}

std::string SettingsStore::default_path() {
    if (const char* p = std::getenv(env::kSettings); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/scribex/settings.json";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/scribex/settings.json";
}

SettingsStore SettingsStore::load(const std::string& path) {
    SettingsStore store(path);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw SettingsError("cannot read the settings file " + path + ": check its permissions");
        std::stringstream text;
        text << in.rdbuf();
        store.read_json(text.str(), "the settings file " + path);
    }
    if (const char* overrides = std::getenv(env::kSetOverrides); overrides && *overrides) {
        std::stringstream lines(overrides);
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty()) store.apply_override(line);
    }
    return store;
}

void SettingsStore::read_json(const std::string& text, const std::string& origin) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw SettingsError(origin + " is not valid JSON (byte " + std::to_string(e.byte) +
                            "): fix it or delete it to start from the defaults");
    }
    if (!doc.is_object()) throw SettingsError(origin + " must hold one JSON object of settings");
    // Passwords first: the refusal must not depend on where the key stands.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (names_password(it.key())) password_refused(origin, it.key());
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const SettingInfo* info = find_setting(std::string_view(it.key()));
        if (!info)
            throw SettingsError(origin + ": unknown setting \"" + it.key() + "\" (scribex settings --list names them)");
        const json& v = it.value();
        Value& slot = values_[info->id];
        switch (info->type) {
            case SettingType::flag:
                if (!v.is_boolean()) throw SettingsError(origin + ": \"" + it.key() + "\" must be true or false");
                slot.number = v.get<bool>() ? 1 : 0;
                break;
            case SettingType::integer:
                if (!v.is_number_integer())
                    throw SettingsError(origin + ": \"" + it.key() + "\" must be a whole number");
                slot.number = long(v.get<long long>());
                break;
            case SettingType::text:
                if (!v.is_string()) throw SettingsError(origin + ": \"" + it.key() + "\" must be a string");
                slot.text = win::to_utf16(v.get<std::string>());
                break;
            case SettingType::password:
                password_refused(origin, it.key());
        }
    }
}

void SettingsStore::set_from_text(const SettingInfo& info, const std::string& text, const std::string& origin) {
    Value& slot = values_[info.id];
    const std::string name(info.name);
    switch (info.type) {
        case SettingType::flag:
            if (text == "true" || text == "1" || text == "yes" || text == "on")
                slot.number = 1;
            else if (text == "false" || text == "0" || text == "no" || text == "off")
                slot.number = 0;
            else
                throw SettingsError(origin + ": " + name + " takes true or false, not \"" + text + "\"");
            break;
        case SettingType::integer: {
            char* end = nullptr;
            long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end)
                throw SettingsError(origin + ": " + name + " takes a whole number, not \"" + text + "\"");
            slot.number = n;
            break;
        }
        case SettingType::text:
            slot.text = win::to_utf16(text);
            break;
        case SettingType::password:
            password_refused(origin, name);
    }
}

void SettingsStore::apply_override(const std::string& assignment) {
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) throw SettingsError("--set \"" + assignment + "\" must read name=value");
    std::string name = assignment.substr(0, eq);
    if (names_password(name)) password_refused("--set", name);
    const SettingInfo* info = find_setting(std::string_view(name));
    if (!info) throw SettingsError("--set: unknown setting \"" + name + "\" (scribex settings --list names them)");
    set_from_text(*info, assignment.substr(eq + 1), "--set");
}

_variant_t SettingsStore::get(DISPID id) const {
    const SettingInfo* info = find_setting(id);
    if (!info) _com_issue_error(DISP_E_MEMBERNOTFOUND);
    const Value& v = values_.at(id);
    switch (info->type) {
        case SettingType::flag:
            return _variant_t(v.number != 0);
        case SettingType::integer:
            return _variant_t(v.number, VT_I4);
        default:
            return _variant_t(_bstr_t(v.text.c_str()));
    }
}

void SettingsStore::put(DISPID id, const VARIANT& value) {
    const SettingInfo* info = find_setting(id);
    if (!info) _com_issue_error(DISP_E_MEMBERNOTFOUND);
    _variant_t v;
    VARTYPE want = info->type == SettingType::flag ? VT_BOOL : info->type == SettingType::integer ? VT_I4 : VT_BSTR;
    HRESULT hr = VariantChangeType(&v, &value, 0, want);
    if (FAILED(hr)) _com_issue_error(DISP_E_TYPEMISMATCH);
    Value& slot = values_[id];
    if (want == VT_BOOL)
        slot.number = v.boolVal != VARIANT_FALSE ? 1 : 0;
    else if (want == VT_I4)
        slot.number = v.lVal;
    else
        slot.text = v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

bool SettingsStore::flag(DISPID id) const { return values_.at(id).number != 0; }
long SettingsStore::number(DISPID id) const { return values_.at(id).number; }
std::u16string SettingsStore::text(DISPID id) const { return values_.at(id).text; }

std::string SettingsStore::to_json() const {
    json doc = json::object();
    for (const SettingInfo& s : setting_table()) {
        const Value& v = values_.at(s.id);
        const std::string name(s.name);
        switch (s.type) {
            case SettingType::flag:
                doc[name] = v.number != 0;
                break;
            case SettingType::integer:
                doc[name] = v.number;
                break;
            case SettingType::text:
                doc[name] = win::to_utf8(v.text);
                break;
            case SettingType::password:
                break;
        }
    }
    return doc.dump(2) + "\n";
}

bool SettingsStore::save(std::string* error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    temp += ".new." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << to_json();
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            if (error) *error = "cannot write " + temp.string();
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        if (error) *error = "cannot replace " + path_;
        return false;
    }
    return true;
}

std::vector<std::string> SettingsStore::describe() const {
    std::vector<std::string> lines;
    for (const SettingInfo& s : setting_table()) {
        const Value& v = values_.at(s.id);
        std::string value;
        switch (s.type) {
            case SettingType::flag:
                value = v.number ? "true" : "false";
                break;
            case SettingType::integer:
                value = std::to_string(v.number);
                break;
            case SettingType::text:
                value = "\"" + win::to_utf8(v.text) + "\"";
                break;
            case SettingType::password:
                value = v.text.empty() ? "(not set)" : "(set for this run)";
                break;
        }
        lines.push_back(std::string(s.name) + " = " + value);
    }
    return lines;
}

}  // namespace product
