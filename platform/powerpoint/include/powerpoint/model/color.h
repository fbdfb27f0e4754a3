// A DrawingML colour (a:srgbClr, a:schemeClr, a:sysClr, a:prstClr, a:scrgbClr,
// a:hslClr) as written, with its transforms, and the RGB it resolves to once
// the theme and colour map are known. RGB values here are 0xRRGGBB; the object
// model turns them into BGR longs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace powerpoint::model {

struct ColorTransform {
    // Element name without prefix: lumMod, lumOff, tint, shade, alpha, satMod,
    // hueMod, hueOff, satOff, comp, inv, gray... Values in 1000ths of a percent.
    std::string name;
    int value = 0;
};

struct Color {
    enum class Kind { None, Rgb, Scheme, System, Preset };
    Kind kind = Kind::None;
    std::uint32_t rgb =
        0;  // as written (srgbClr val, sysClr lastClr, prstClr's value); resolve_color applies the transforms
    std::string scheme;  // "accent1", "tx1", "bg1", "phClr"... for Kind::Scheme
    std::string system;  // "windowText"... for Kind::System
    std::vector<ColorTransform> transforms;
    int alpha = 100000;  // 1000ths of a percent, 100000 = opaque

    bool is_set() const { return kind != Kind::None; }
    double transparency() const { return 1.0 - alpha / 100000.0; }
    static Color from_rgb(std::uint32_t rgb) {
        Color c;
        c.kind = Kind::Rgb;
        c.rgb = rgb;
        return c;
    }
};

// Applies lumMod/lumOff/tint/shade/satMod/alpha... in document order, as
// DrawingML defines them (HSL for lum/sat/hue, linear RGB for tint/shade).
std::uint32_t apply_color_transforms(std::uint32_t rgb, const std::vector<ColorTransform>& transforms, int* alpha);

}  // namespace powerpoint::model
