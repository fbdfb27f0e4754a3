// Character positions in a text body as TextRange counts them: the
// paragraphs joined by '\r' (line breaks as '\v'), 0-based here, 1-based in
// the object model. Units (paragraphs, runs, words, lines) are spans of that
// text; a paragraph's span ends with its '\r'.
#pragma once

#include <vector>

#include "powerpoint/model/text.h"

namespace powerpoint::om {

struct Span {
    long first = 0;
    long length = 0;
    long end() const { return first + length; }
};

std::vector<Span> paragraph_spans(const model::TextBody& body);
std::vector<Span> run_spans(const model::TextBody& body);
std::vector<Span> word_spans(const std::u16string& text);

// Where character c falls: paragraph index and the run inside it (-1 past
// the last run, at the paragraph mark).
struct RunAt {
    int paragraph = 0;
    int run = -1;
};
RunAt run_at(const model::TextBody& body, long c);

// The units that meet [range.first, range.end()), clipped to the range; an
// empty range meets the unit it stands in.
std::vector<Span> units_in(const std::vector<Span>& units, Span range);

// The (start, length) sub-range of units as Paragraphs(start, length) picks
// it: 1-based start, -1 for all; past the end an empty span at the end.
Span pick_units(const std::vector<Span>& units, Span range, long start, long length);

}  // namespace powerpoint::om
