/*
 * Applies a list of named colour adjustments to a packed RGB value. The channels are held as
 * doubles from 0 to 1 for the whole list and rounded to bytes once at the end, so rounding errors
 * do not build up between steps. Luminance, saturation and hue steps go through HSL and back,
 * while tint and shade go through linear RGB.
 */
#include "powerpoint/model/color.h"

#include <algorithm>
#include <cmath>

namespace powerpoint::model {

namespace {

struct Hsl {
    double h, s, l;  // h in [0, 360), s and l in [0, 1]
};

// The largest channel picks the hue sector. For (1, 0.5, 0), l is 0.5, s is 1 and h is (0.5 - 0) /
// 1 * 60 = 30. Greys keep h and s at 0, which also avoids dividing by a zero difference.
Hsl to_hsl(double r, double g, double b) {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, h = 0, s = 0;
    double d = mx - mn;
    if (d > 1e-12) {
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h *= 60;
    }
    return {h, s, l};
}

// Gives one channel for hue t in turns: a ramp up from p to q, a plateau at q, a ramp down, then
// p. A t that is up to one turn out of range is wrapped first.
double hue_part(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void from_hsl(const Hsl& c, double& r, double& g, double& b) {
    if (c.s <= 0) {
        r = g = b = c.l;
        return;
    }
    // q is the highest and p the lowest channel value. With h 30, s 1 and l 0.5 they are 1 and 0,
    // and the channels come out as (1, 0.5, 0) again.
    double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    double p = 2 * c.l - q;
    double h = c.h / 360;
    r = hue_part(p, q, h + 1.0 / 3);
    g = hue_part(p, q, h);
    b = hue_part(p, q, h - 1.0 / 3);
}

// DrawingML's tint and shade work on linear (gamma-expanded) RGB.
double to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
// Inverse of to_linear, with the matching break point on the linear side.
double to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

// Order matters: from luminance 0.4, lumMod 50000 then lumOff 50000 gives 0.7, the reverse gives
// 0.45. Unknown names are ignored, and alpha may be null.
std::uint32_t apply_color_transforms(std::uint32_t rgb, const std::vector<ColorTransform>& transforms, int* alpha) {
    double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    for (const auto& t : transforms) {
        double v = t.value / 100000.0;
        const std::string& n = t.name;
        if (n == "lumMod" || n == "lumOff" || n == "satMod" || n == "satOff" || n == "hueMod" || n == "hueOff" ||
            n == "lum" || n == "sat" || n == "hue") {
            // Hue values are in 60000ths of a degree, unlike the 100000ths used elsewhere. In
            // hueOff the added 360 keeps a negative offset in range: hue 10 with -1800000 becomes
            // 340.
            Hsl h = to_hsl(r, g, b);
            if (n == "lumMod")
                h.l = clamp01(h.l * v);
            else if (n == "lumOff")
                h.l = clamp01(h.l + v);
            else if (n == "lum")
                h.l = clamp01(v);
            else if (n == "satMod")
                h.s = clamp01(h.s * v);
            else if (n == "satOff")
                h.s = clamp01(h.s + v);
            else if (n == "sat")
                h.s = clamp01(v);
            else if (n == "hueMod")
                h.h = std::fmod(h.h * v, 360.0);
            else if (n == "hueOff")
                h.h = std::fmod(h.h + t.value / 60000.0 + 360.0, 360.0);
            else if (n == "hue")
                h.h = std::fmod(t.value / 60000.0, 360.0);
            from_hsl(h, r, g, b);
        } else if (n == "tint") {
            // A value of 100000 leaves the colour as it is, and 0 gives white.
            r = to_srgb(1 - (1 - to_linear(r)) * v);
            g = to_srgb(1 - (1 - to_linear(g)) * v);
            b = to_srgb(1 - (1 - to_linear(b)) * v);
        } else if (n == "shade") {
            r = to_srgb(to_linear(r) * v);
            g = to_srgb(to_linear(g) * v);
            b = to_srgb(to_linear(b) * v);
        } else if (n == "comp") {
            Hsl h = to_hsl(r, g, b);
            h.h = std::fmod(h.h + 180, 360);
            from_hsl(h, r, g, b);
        } else if (n == "inv") {
            r = 1 - r, g = 1 - g, b = 1 - b;
        } else if (n == "gray") {
            // The weights add up to 1, so white stays white.
            double y = 0.3 * r + 0.59 * g + 0.11 * b;
            r = g = b = y;
        } else if (n == "alpha") {
            if (alpha) *alpha = t.value;
        } else if (n == "alphaMod") {
            if (alpha) *alpha = static_cast<int>(*alpha * v);
        } else if (n == "alphaOff") {
            if (alpha) *alpha = std::clamp(*alpha + t.value, 0, 100000);
        } else if (n == "redMod")
            r = clamp01(r * v);
        else if (n == "greenMod")
            g = clamp01(g * v);
        else if (n == "blueMod")
            b = clamp01(b * v);
    }
    // Clamping here catches channels that a step left slightly outside 0 to 1. A channel of 0.5
    // becomes 127.5 and rounds to 128.
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255)); };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace powerpoint::model
