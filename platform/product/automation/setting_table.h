// The conversion settings by dispatch id: the name a setting has in the
// settings file, its type and the product's default.
#pragma once

#include <string_view>
#include <vector>

#include "oaidl.h"

namespace product {

enum class SettingType { flag, integer, text, password };

struct SettingInfo {
    DISPID id;
    std::string_view name;
    SettingType type;
    long default_number;  // flags: 0 or 1
    std::u16string_view default_text;
};

const std::vector<SettingInfo>& setting_table();
const SettingInfo* find_setting(DISPID id);
// Names compare as written (the file's keys are case-sensitive JSON).
const SettingInfo* find_setting(std::string_view name);

}  // namespace product
