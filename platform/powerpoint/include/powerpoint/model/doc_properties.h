// Document properties: docProps/core.xml (Dublin Core and OPC core
// properties), docProps/app.xml (extended properties) and docProps/custom.xml
// (custom properties with their vt: types).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace powerpoint::model {

struct CoreProperties {
    std::u16string title, subject, creator, keywords, description, last_modified_by, revision, category, content_status,
        language, identifier, version;
    std::string created, modified, last_printed;  // W3CDTF as written
};

struct AppProperties {
    std::u16string application, app_version, company, manager, template_name, hyperlink_base, presentation_format;
    int slides = 0, notes = 0, hidden_slides = 0, words = 0, paragraphs = 0, multimedia_clips = 0;
    int total_time = 0;
    bool links_up_to_date = false, shared_doc = false, scale_crop = false;
};

// A custom property value by its vt: element.
struct CustomValue {
    enum class Type { String, Int, Double, Bool, Date, Other };
    Type type = Type::String;
    std::u16string text;  // the text as written (lpwstr, filetime, and everything not listed)
    std::int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::string vt;  // the element name: lpwstr, i4, r8, bool, filetime...
};

struct CustomProperty {
    std::u16string name;
    CustomValue value;
    std::string fmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
    int pid = 0;
    std::u16string link_target;  // linkTarget
};

struct DocumentProperties {
    CoreProperties core;
    AppProperties app;
    std::vector<CustomProperty> custom;
    bool core_changed = false, app_changed = false, custom_changed = false;

    const CustomProperty* find_custom(std::u16string_view name) const;
};

}  // namespace powerpoint::model
