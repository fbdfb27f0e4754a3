// Faces found through fontconfig and opened with FreeType, kept for the
// process. A name with no installed match falls back to Liberation Sans (with
// a warning), never to nothing; Wingdings and Symbol map to OpenSymbol. A
// character the chosen face lacks is drawn from an installed face that has
// it (fallback), and every face shapes its text through HarfBuzz.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct hb_font_t;

namespace powerpoint::layout {

struct FontMetrics {
    double ascent = 0;   // per point of size (units_per_em scaled to 1)
    double descent = 0;  // positive downwards
    double line_gap = 0;
};

class Face {
public:
    virtual ~Face() = default;
    virtual const std::string& file() const = 0;
    virtual int index() const = 0;
    virtual const std::string& family() const = 0;
    virtual bool is_bold() const = 0;
    virtual bool is_italic() const = 0;
    virtual FontMetrics metrics() const = 0;
    virtual std::uint32_t glyph(char32_t c) const = 0;
    // Whether the face's character map has `c` itself (glyph() also finds a
    // symbol font's characters in the private-use area).
    virtual bool has(char32_t c) const = 0;
    // The face for HarfBuzz, its scale one unit per font unit; units_per_em()
    // turns its positions into sizes per point.
    virtual hb_font_t* shaper() const = 0;
    virtual double units_per_em() const = 0;
    // Advance of a glyph, per point of size.
    virtual double advance(std::uint32_t glyph) const = 0;
    // Kerning between two glyphs, per point of size (0 without a kern table).
    virtual double kerning(std::uint32_t left, std::uint32_t right) const = 0;
};

struct FaceMatch {
    const Face* face = nullptr;
    bool fell_back = false;  // the name asked for has no installed face
};

class FontCache {
public:
    static FontCache& instance();
    // Never null: falls back to Liberation Sans, then to any face fontconfig has.
    FaceMatch find(const std::string& family, bool bold, bool italic);
    // An installed face that has `c`, as near to the weight and slant asked
    // for as there is; nullptr when no installed face has it.
    const Face* fallback(char32_t c, bool bold, bool italic);

    struct Impl;
    FontCache();
    ~FontCache();

private:
    std::unique_ptr<Impl> impl_;
    std::mutex mutex_;
};

}  // namespace powerpoint::layout
