// Small pictures in every format the painter reads, each 40 x 20 pixels, its
// left half red and its right half blue: raster formats written by Pillow,
// SVG as text, EMF and WMF record by record (a brush per half, no pen; the
// EMF clipped to its frame).
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deck_fixture.h"
#include "pdf_probe.h"

namespace samples {

inline std::string pillow_split(const std::string& format) {
    std::string file = fixtures::temp_dir() + "/split." + format;
    probe::run(
        "/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (40, 20), (255, 0, 0)); "
        "im.paste((0, 0, 255), (20, 0, 40, 20)); im.save('" +
        file + "', '" + format + "'" + (format == "WEBP" ? ", lossless=True" : "") + ")\"");
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string svg_split(const char* left = "#ff0000", const char* right = "#0000ff") {
    return std::string(
               "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
               "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"") +
           left + "\"/><rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"" + right + "\"/></svg>";
}

struct Bytes {
    std::string s;
    Bytes& u16(std::uint32_t v) {
        s.push_back(static_cast<char>(v & 0xFF)), s.push_back(static_cast<char>((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& i32s(std::initializer_list<std::int32_t> vs) {
        for (auto v : vs) u32(static_cast<std::uint32_t>(v));
        return *this;
    }
};

inline std::string emf_split() {
    Bytes b;
    auto brush = [&](std::uint32_t handle, std::uint32_t bgr) { b.u32(39).u32(24).u32(handle).u32(0).u32(bgr).u32(0); };
    auto select = [&](std::uint32_t handle) { b.u32(37).u32(12).u32(handle); };
    auto rect = [&](int l, int t, int r, int bt) { b.u32(43).u32(24).i32s({l, t, r, bt}); };
    // Header: bounds in device pixels, frame in 0.01 mm (a 1024 px, 320 mm wide device).
    b.u32(1).u32(88).i32s({0, 0, 39, 19}).i32s({0, 0, 1250, 625}).u32(0x464D4520).u32(0x10000);
    b.u32(0).u32(0).u16(3).u16(0).u32(0).u32(0).u32(0).i32s({1024, 768}).i32s({320, 240});
    select(0x80000008);                      // NULL_PEN
    b.u32(30).u32(24).i32s({0, 0, 40, 20});  // INTERSECTCLIPRECT: the converter writes a clip path
    brush(1, 0x0000FF);
    select(1);
    rect(0, 0, 20, 20);
    brush(2, 0xFF0000);
    select(2);
    rect(20, 0, 40, 20);
    b.u32(14).u32(20).u32(0).u32(16).u32(20);
    std::uint32_t total = static_cast<std::uint32_t>(b.s.size()), records = 10;
    for (int i = 0; i < 4; ++i) b.s[48 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) b.s[52 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
    return b.s;
}

inline std::string wmf_split() {
    Bytes rec;
    auto record = [&](std::uint16_t function, std::vector<std::uint16_t> params) {
        rec.u32(static_cast<std::uint32_t>(3 + params.size())).u16(function);
        for (auto p : params) rec.u16(p);
    };
    record(0x020B, {0, 0});                  // SETWINDOWORG y, x
    record(0x020C, {20, 40});                // SETWINDOWEXT height, width
    record(0x02FA, {5, 0, 0, 0, 0});         // CREATEPENINDIRECT PS_NULL -> object 0
    record(0x012D, {0});                     // SELECTOBJECT
    record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CREATEBRUSHINDIRECT red -> object 1
    record(0x012D, {1});
    record(0x041B, {20, 20, 0, 0});          // RECTANGLE bottom, right, top, left
    record(0x01F0, {1});                     // DELETEOBJECT
    record(0x02FC, {0, 0x0000, 0x00FF, 0});  // blue -> object 1
    record(0x012D, {1});
    record(0x041B, {20, 40, 0, 20});
    record(0x0000, {});  // EOF
    Bytes b;
    std::vector<std::uint16_t> placeable = {0xCDD7, 0x9AC6, 0, 0, 0, 40, 20, 96, 0, 0};
    std::uint16_t checksum = 0;
    for (auto w : placeable) b.u16(w), checksum ^= w;
    b.u16(checksum);
    std::uint32_t words = static_cast<std::uint32_t>((18 + rec.s.size()) / 2);
    b.u16(1).u16(9).u16(0x0300).u32(words).u16(2).u32(8).u16(0);
    return b.s + rec.s;
}

}  // namespace samples
