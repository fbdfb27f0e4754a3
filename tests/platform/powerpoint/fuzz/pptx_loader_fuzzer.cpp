// Loads a presentation from the fuzzer's bytes and reads it the way the
// object model and the painter do (bounds, text, styles, placeholders), then
// saves it with every slide regenerated and loads the result again.
//
// Input starting with "PK" is a zip archive. Anything else is a list of
// parts, each introduced by a line "@@ <part name>", so mutations reach the
// XML readers without first having to mend zip checksums.
// PackageError is the expected answer to bad input; anything else is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "loader/presentation_loader.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/text_style.h"

using namespace powerpoint::model;

namespace {

std::map<std::string, std::string> split_parts(const std::string& in) {
    std::map<std::string, std::string> out;
    std::string name;
    std::string* body = nullptr;
    size_t i = 0;
    while (i < in.size()) {
        size_t end = in.find('\n', i);
        if (end == std::string::npos) end = in.size();
        std::string line = in.substr(i, end - i);
        if (line.rfind("@@ ", 0) == 0) {
            body = &out[line.substr(3)];
        } else if (body) {
            body->append(line).append("\n");
        }
        i = end + 1;
    }
    return out;
}

void read_sheet(const SlideBase& sheet) {
    sheet.for_each_shape([](const Shape& s) {
        (void)s.bounds();
        (void)s.mso_type();
        if (s.placeholder) (void)s.placeholder->pp_type();
        if (s.text) {
            (void)s.text->text();
            TextStyleResolver r(s);
            (void)r.body();
            for (const auto& p : s.text->paragraphs) {
                (void)r.paragraph(p);
                for (const auto& run : p.runs) (void)r.run(p, run.props);
            }
        }
        if (s.has_table())
            for (int row = 0; row < s.table.row_count(); ++row)
                for (int col = 0; col < s.table.column_count(); ++col) (void)s.table.merge_anchor(row, col);
    });
}

LoadLimits small_limits() {
    LoadLimits l;
    l.max_part_size = 4u << 20;
    l.max_total_size = 16u << 20;
    l.max_entries = 2000;
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Presentation> p;
    try {
        if (bytes.rfind("PK", 0) == 0)
            p = load_presentation_from_memory(bytes, {}, small_limits());
        else
            p = powerpoint::loader::load_from_entries(split_parts(bytes), small_limits());
    } catch (const PackageError&) {
        return 0;
    }
    for (const auto& s : p->slides) {
        read_sheet(*s);
        (void)s->title_text();
        if (s->notes) read_sheet(*s->notes), (void)s->notes->notes_text();
        s->changed = true;
    }
    for (const auto& m : p->masters) {
        read_sheet(*m);
        for (const auto& l : m->layouts) read_sheet(*l);
    }
    static const std::string out = "/tmp/pptx_loader_fuzzer-" + std::to_string(::getpid()) + ".pptx";
    try {
        save_presentation(*p, out);
        auto again = load_presentation(out, small_limits());
        if (again->slides.size() != p->slides.size()) __builtin_trap();
    } catch (const PackageError&) {
    }
    std::remove(out.c_str());
    return 0;
}
