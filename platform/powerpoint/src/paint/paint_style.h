// What the painter sets on cairo for a colour and a stroke, through the
// print colour mode: colour as is, grayscale by luminance, or pure black and
// white (fills white, lines and text black, pictures gray).
#pragma once

#include <cairo.h>

#include <cstdint>

#include "powerpoint/model/fill.h"
#include "powerpoint/paint/slide_painter.h"

namespace powerpoint::paint {

struct StrokeStyle {
    std::uint32_t rgb = 0;
    double alpha = 1;
    double width = 0;  // points; 0 draws a hairline
    model::Line line;  // dash, cap, arrowheads
};

struct ColorFilter {
    ColorMode mode = ColorMode::Color;

    static std::uint32_t gray(std::uint32_t rgb) {
        // ITU-R BT.601 luma weights.
        double y = 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
        auto v = static_cast<std::uint32_t>(y + 0.5);
        return (v << 16) | (v << 8) | v;
    }
    std::uint32_t fill_rgb(std::uint32_t rgb) const {
        if (mode == ColorMode::Grayscale) return gray(rgb);
        if (mode == ColorMode::PureBlackWhite) return 0xFFFFFF;
        return rgb;
    }
    std::uint32_t ink_rgb(std::uint32_t rgb) const {
        if (mode == ColorMode::Grayscale) return gray(rgb);
        if (mode == ColorMode::PureBlackWhite) return 0x000000;
        return rgb;
    }
    static void set(cairo_t* cr, std::uint32_t rgb, double alpha) {
        cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                              alpha);
    }
    void set_fill(cairo_t* cr, std::uint32_t rgb, double alpha) const { set(cr, fill_rgb(rgb), alpha); }
    void set_stroke(cairo_t* cr, std::uint32_t rgb, double alpha) const { set(cr, ink_rgb(rgb), alpha); }
    void set_text(cairo_t* cr, std::uint32_t rgb, double alpha) const { set(cr, ink_rgb(rgb), alpha); }

    // Replaces the surface by a gray copy (the argument is consumed).
    cairo_surface_t* filter_image(cairo_surface_t* s) const {
        cairo_surface_flush(s);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        cairo_format_t format = cairo_image_surface_get_format(s);
        cairo_surface_t* out = cairo_image_surface_create(
            format == CAIRO_FORMAT_ARGB32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(out);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        cairo_surface_flush(out);
        unsigned char* data = cairo_image_surface_get_data(out);
        int stride = cairo_image_surface_get_stride(out);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) row[x] = (row[x] & 0xFF000000u) | gray(row[x] & 0xFFFFFF);
        }
        cairo_surface_mark_dirty(out);
        return out;
    }
};

}  // namespace powerpoint::paint
