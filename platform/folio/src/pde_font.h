// What the content model needs to know of a PDF font (ISO 32000 9.6-9.10):
// how its bytes split into codes, the width of each code, and the Unicode
// text of each code.
//
//   simple font  /Widths [..] /FirstChar n /Encoding name | << /Differences >>
//   Type0 font   /Encoding /Identity-H | CMap stream (codespace ranges)
//                /DescendantFonts [ << /W [..] /DW n /FontDescriptor >> ]
//   either       /ToUnicode CMap stream (bfchar, bfrange)
//                /FontDescriptor << /Ascent /Descent /MissingWidth /FontFile* >>
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cos_store.h"

namespace folio {

struct FontInfo {
    std::string base_font, subtype, encoding_name;
    bool composite = false, embedded = false, vertical = false;
    // Codespace ranges: byte count, low and high code.
    struct Range {
        int bytes;
        uint32_t lo, hi;
    };
    std::vector<Range> codespace;
    std::map<uint32_t, double> widths;  // glyph units (1/1000 text space)
    double byte_widths[256] = {};       // the same for one-byte codes, read once
    bool byte_widths_ready = false;
    double default_width = 0;
    std::map<uint32_t, std::u16string> to_unicode;
    std::u16string simple_unicode[256];  // from the encoding, for simple fonts
    double ascent = 750, descent = -250;
    // Glyph space to text space: 1/1000, or a Type 3 font's FontMatrix
    // (ISO 32000 9.6.5), where widths and boxes are in its glyph space.
    double glyph_scale = 0.001;
    double bbox[4] = {0, -250, 1000, 750};
    int32_t flags = 0;
    int first_char = 0, last_char = 255;
    double missing_width = 0;

    struct Code {
        uint32_t code;
        size_t offset;
        int bytes;
    };
    std::vector<Code> split(const std::string& bytes) const;
    int code_length(const uint8_t* p, size_t left) const;
    double width(uint32_t code) const;
    std::u16string unicode(uint32_t code) const;
};

// The font's information, read once per font object of a document.
std::shared_ptr<const FontInfo> font_info(QPDFObjectHandle font, CosDocRec* doc);

bool standard_font_metrics(const std::string& base, const std::u16string (&unicode)[256], double (&widths)[256],
                           double& ascent, double& descent);

// The UTF-16 text of a glyph name (the Adobe Glyph List for the names PDF
// producers write, and the uniXXXX and uXXXX forms), or empty.
std::u16string glyph_name_unicode(const std::string& name);

}  // namespace folio
