// The package a save is building: a copy of the presentation's parts and
// content types that the writers change, new part names that collide with
// nothing old or new, and the updates to apply to the model once the file is
// safely written (part names of new slides and tags parts, relationships).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "powerpoint/model/package.h"
#include "powerpoint/model/tags.h"

namespace powerpoint::loader {

inline constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kTagsType = "application/vnd.openxmlformats-officedocument.presentationml.tags+xml";
inline constexpr const char* kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

class SaveSession {
    const model::Package& original_;

public:
    explicit SaveSession(const model::Package& original) : original_(original), out(original) {}

    const model::Package& original() const { return original_; }
    model::Package out;
    std::vector<std::function<void()>> commits;

    // "/ppt/tags/tag7.xml" for ("/ppt/tags/tag", ".xml"): unused before and now.
    std::string new_part_name(const std::string& stem, const std::string& ext);
    void remove_part(const std::string& part);
    // The r:id under which `source` (with `rels`) refers to the tags part
    // holding `tags`, writing that part when its content changed and making a
    // new one for tags that have none yet. Empty when there are no tags.
    std::string tags_relationship(model::Tags& tags, model::Relationships& rels, const std::string& source);
    // True the first time a writer claims `part` in this save: a part two
    // owners share is rewritten for the first only.
    bool claim(const std::string& part) { return claimed_.insert(part).second; }
    // The r:id each control written in this save got, so that the forms of one
    // control (both branches of an mc:AlternateContent) name the same part.
    std::map<const void*, std::string> control_ids;

private:
    std::set<std::string> taken_;
    std::set<std::string> claimed_;
};

// <p:tagLst> with a <p:tag name= val=/> per tag.
std::string write_tags(const model::Tags& tags);

}  // namespace powerpoint::loader
