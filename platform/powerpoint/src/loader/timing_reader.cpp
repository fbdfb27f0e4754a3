/*
 * Flattens the nested time nodes of a slide's timing tree into plain effect lists. read_timing
 * finds the sequences under the root and hands their child lists to collect, which recurses
 * through the containers, summing start delays on the way down, and stops at a node that describes
 * an effect. The shape, paragraph range, duration and filter come from searches inside that node's
 * subtree. Absent elements yield null or empty lists from the lookup helpers, so a partial tree
 * gives fewer effects and no error.
 */
#include "loader/timing_reader.h"

#include "loader/xml_doc.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

// Delays of "indefinite" (wait for a click) count as 0.
int ctn_delay(const xmlNode* ctn) {
    // Several conditions add up: delays of 200 and 300 give 500. A missing stCondLst gives 0, as
    // children() accepts null.
    int d = 0;
    for (xmlNode* cond : children(child(ctn, "stCondLst"), "cond")) {
        auto v = attr(cond, "delay");
        if (v && *v != "indefinite") d += std::atoi(v->c_str());
    }
    return d;
}

// Depth-first search that tests the start node too, unlike find_descendant, which looks only below
// it.
const xmlNode* find_sp_target(const xmlNode* n) {
    if (!n) return nullptr;
    if (is(n, "spTgt")) return n;
    for (xmlNode* c : children(n))
        if (const xmlNode* t = find_sp_target(c)) return t;
    return nullptr;
}

const xmlNode* find_descendant(const xmlNode* n, std::string_view name) {
    if (!n) return nullptr;
    for (xmlNode* c : children(n)) {
        if (is(c, name)) return c;
        if (const xmlNode* t = find_descendant(c, name)) return t;
    }
    return nullptr;
}

void collect(const xmlNode* time_node, int delay, std::vector<AnimationEffect>& out, std::uint32_t trigger, int depth) {
    if (depth > 64) return;  // hostile nesting
    for (xmlNode* n : children(time_node)) {
        xmlNode* ctn = child(n, "cTn");
        if (!ctn) continue;
        // Delays accumulate along the nesting: a container at 500 holding an effect at 250 yields
        // 750 for that effect.
        int d = delay + ctn_delay(ctn);
        if (attr(ctn, "presetClass") || attr(ctn, "nodeType") == std::optional<std::string>("clickEffect") ||
            attr(ctn, "nodeType") == std::optional<std::string>("withEffect") ||
            attr(ctn, "nodeType") == std::optional<std::string>("afterEffect")) {
            AnimationEffect e;
            e.preset_class = attr_or(ctn, "presetClass", "");
            e.preset_id = static_cast<int>(attr_int_or(ctn, "presetID", 0));
            e.preset_subtype = static_cast<int>(attr_int_or(ctn, "presetSubtype", 0));
            e.node_type = attr_or(ctn, "nodeType", "");
            e.group_id = static_cast<int>(attr_int_or(ctn, "grpId", 0));
            e.delay_ms = d;
            e.trigger_shape_id = trigger;
            if (const xmlNode* sp = find_sp_target(ctn)) {
                e.shape_id = static_cast<std::uint32_t>(attr_int_or(sp, "spid", 0));
                if (const xmlNode* rg = path(sp, {"txEl", "pRg"})) {
                    e.paragraph_first = static_cast<int>(attr_int_or(rg, "st", 0));
                    e.paragraph_last = static_cast<int>(attr_int_or(rg, "end", 0));
                }
                e.targets_background = child(sp, "bg") != nullptr;
            }
            // The first nested cTn in document order supplies the duration. The search starts
            // below ctn, so the effect's own dur is not read here.
            if (const xmlNode* bhvr = find_descendant(ctn, "cTn")) {
                auto dur = attr(bhvr, "dur");
                if (dur && *dur != "indefinite") e.duration_ms = std::atoi(dur->c_str());
            }
            if (const xmlNode* ae = find_descendant(ctn, "animEffect")) e.filter = attr_or(ae, "filter", "");
            out.push_back(std::move(e));
            // An effect node ends the descent, so the behaviours inside it are not reported as
            // further effects.
            continue;
        }
        collect(child(ctn, "childTnLst"), d, out, trigger, depth + 1);
    }
}

}  // namespace

Timing read_timing(const xmlNode* timing) {
    Timing t;
    if (!timing) return t;
    t.present = true;
    xmlNode* root = path(timing, {"tnLst", "par", "cTn", "childTnLst"});
    for (xmlNode* seq : children(root, "seq")) {
        xmlNode* ctn = child(seq, "cTn");
        std::string type = attr_or(ctn, "nodeType", "");
        if (type == "mainSeq") {
            collect(child(ctn, "childTnLst"), 0, t.main_sequence, 0, 0);
        } else if (type == "interactiveSeq") {
            std::uint32_t trigger = 0;
            // The search is confined to the start conditions, so it finds the shape that triggers
            // the sequence and not one that the sequence animates. Without such a target the
            // trigger stays 0.
            if (const xmlNode* sp = find_sp_target(child(ctn, "stCondLst")))
                trigger = static_cast<std::uint32_t>(attr_int_or(sp, "spid", 0));
            collect(child(ctn, "childTnLst"), 0, t.interactive, trigger, 0);
        }
    }
    for (xmlNode* b : children(child(timing, "bldLst"))) {
        if (!is(b, "bldP") && !is(b, "bldGraphic") && !is(b, "bldOleChart") && !is(b, "bldDgm")) continue;
        // A build entry without a build attribute is stored as "whole".
        t.builds.emplace_back(static_cast<std::uint32_t>(attr_int_or(b, "spid", 0)), attr_or(b, "build", "whole"));
    }
    return t;
}

}  // namespace powerpoint::loader
