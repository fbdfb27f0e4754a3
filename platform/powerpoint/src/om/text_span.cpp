// Text positions and units of a text body.
#include "text_span.h"

#include <algorithm>

namespace powerpoint::om {

// Two paragraphs "ab" and "c" give {0,3} and {3,1}: the mark counts in the length of each
// paragraph but the last. An empty last paragraph still gets a span of length 0.
std::vector<Span> paragraph_spans(const model::TextBody& body) {
    std::vector<Span> out;
    long at = 0;
    for (size_t i = 0; i < body.paragraphs.size(); ++i) {
        long n = long(body.paragraphs[i].text().size()) + (i + 1 < body.paragraphs.size() ? 1 : 0);
        out.push_back({at, n});
        at += n;
    }
    return out;
}

std::vector<Span> run_spans(const model::TextBody& body) {
    std::vector<Span> out;
    long at = 0;
    for (size_t i = 0; i < body.paragraphs.size(); ++i) {
        const model::Paragraph& p = body.paragraphs[i];
        bool mark = i + 1 < body.paragraphs.size();
        // Notes where this paragraph's spans begin, so a paragraph without text gets a
        // one-character span for its mark instead of lengthening a run of the paragraph before it.
        size_t first_run = out.size();
        for (const model::TextRun& r : p.runs) {
            long n = long(r.text.size());
            // Empty runs get no span, so an index into the result need not match an index into
            // p.runs.
            if (n == 0) continue;
            out.push_back({at, n});
            at += n;
        }
        if (mark) {
            // The paragraph mark goes with the paragraph's last run.
            if (out.size() > first_run)
                ++out.back().length;
            else
                out.push_back({at, 1});
            ++at;
        }
    }
    return out;
}

// A word keeps its trailing spaces, and a mark stands alone: "ab  cd\r" gives {0,4}, {4,2} and
// {6,1}. Spaces that open the text or follow a mark form a span of their own.
std::vector<Span> word_spans(const std::u16string& text) {
    std::vector<Span> out;
    long i = 0, n = long(text.size());
    auto space = [](char16_t c) { return c == u' ' || c == u'\t'; };
    auto mark = [](char16_t c) { return c == u'\r' || c == u'\v'; };
    while (i < n) {
        long start = i;
        if (mark(text[size_t(i)])) {
            ++i;
        } else {
            while (i < n && !space(text[size_t(i)]) && !mark(text[size_t(i)])) ++i;
            while (i < n && space(text[size_t(i)])) ++i;
        }
        out.push_back({start, i - start});
    }
    return out;
}

RunAt run_at(const model::TextBody& body, long c) {
    long at = 0;
    for (size_t i = 0; i < body.paragraphs.size(); ++i) {
        const model::Paragraph& p = body.paragraphs[i];
        for (size_t r = 0; r < p.runs.size(); ++r) {
            long n = long(p.runs[r].text.size());
            // The strict comparison puts a position on the border of two runs into the later one.
            if (c < at + n) return {int(i), int(r)};
            at += n;
        }
        // Position c is the mark itself here, or lies past the end of the text, which the last
        // paragraph takes.
        if (c <= at || i + 1 == body.paragraphs.size()) return {int(i), -1};
        ++at;  // the paragraph mark
    }
    return {0, -1};
}

std::vector<Span> units_in(const std::vector<Span>& units, Span range) {
    std::vector<Span> out;
    for (const Span& u : units) {
        bool meets = range.length == 0 ? (range.first >= u.first && (range.first < u.end() || u.length == 0))
                                       : (u.end() > range.first && u.first < range.end());
        if (!meets) continue;
        long first = std::max(u.first, range.first);
        long end = range.length == 0 ? u.end() : std::min(u.end(), range.end());
        out.push_back({first, end - first});
    }
    return out;
}

Span pick_units(const std::vector<Span>& units, Span range, long start, long length) {
    std::vector<Span> in = units_in(units, range);
    if (start < 1) start = 1;
    if (in.empty() || start > long(in.size())) return {range.end(), 0};
    // With five units, start 2 and length 3, last becomes min(5, 4) = 4, so units 2 to 4 are
    // joined into one span. A negative length runs to the last unit.
    long last = length < 0 ? long(in.size()) : std::min(long(in.size()), start + length - 1);
    // A length of 0 picks one unit, the same as 1.
    if (length == 0) last = start;
    Span first = in[size_t(start - 1)];
    return {first.first, in[size_t(last - 1)].end() - first.first};
}

}  // namespace powerpoint::om
