/*
 * Edits a PNG in memory: edit_png decodes the whole file to 8-bit RGBA, runs one edit in place on
 * the Picture, then encodes to a temporary file and renames it over the target. The input is fully
 * read before anything is written.
 */
#include "greyscale_png.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lumora {

Edit edit_for_action(int action) {
    switch (action) {
        case 2:
            return Edit::remove_background;
        case 3:
            return Edit::crop;
        default:
            return Edit::greyscale;
    }
}

namespace {

// rgba holds width * height * 4 bytes, row after row without padding; an edit that changes the
// size must update all three.
struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgba;
};

// Luma with the ITU-R BT.709 weights, the primaries of sRGB.
png_byte luma(const png_byte* p) { return png_byte((2126 * p[0] + 7152 * p[1] + 722 * p[2]) / 10000); }

// The weights add up to 10000, so white stays 255, while pure red gives 2126 * 255 / 10000 = 54.
// Alpha is kept.
void greyscale(Picture& pic) {
    for (size_t i = 0; i + 3 < pic.rgba.size(); i += 4) {
        png_byte y = luma(&pic.rgba[i]);
        pic.rgba[i] = pic.rgba[i + 1] = pic.rgba[i + 2] = y;
    }
}

// Near-white pixels become transparent: the usual background of a slide picture.
void remove_background(Picture& pic) {
    // The test is strict: 241, 241, 241 is cleared and 240, 240, 240 stays. Only alpha changes.
    for (size_t i = 0; i + 3 < pic.rgba.size(); i += 4)
        if (pic.rgba[i] > 240 && pic.rgba[i + 1] > 240 && pic.rgba[i + 2] > 240) pic.rgba[i + 3] = 0;
}

// A tenth off each side, at least one pixel kept.
void crop(Picture& pic) {
    // Integer division: 105 x 9 gives dx 10 and dy 0, so 85 x 9 remains.
    png_uint_32 dx = pic.width / 10, dy = pic.height / 10;
    png_uint_32 w = pic.width - 2 * dx, h = pic.height - 2 * dy;
    if (w == 0 || h == 0) return;
    std::vector<png_byte> out(size_t(w) * h * 4);
    for (png_uint_32 y = 0; y < h; ++y)
        std::copy_n(&pic.rgba[(size_t(y + dy) * pic.width + dx) * 4], size_t(w) * 4, &out[size_t(y) * w * 4]);
    // Set only after the copy, whose source offsets use the old width.
    pic.width = w;
    pic.height = h;
    pic.rgba.swap(out);
}

}  // namespace

bool edit_png(const std::string& in, const std::string& out, Edit edit, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, in.c_str())) {
        if (error) *error = in + " is not a readable PNG picture (" + image.message + ")";
        return false;
    }
    // Set between the two read calls, so that libpng converts any PNG colour type to four bytes a
    // pixel and PNG_IMAGE_SIZE matches.
    image.format = PNG_FORMAT_RGBA;
    Picture pic;
    pic.width = image.width;
    pic.height = image.height;
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) {
        if (error) *error = in + " could not be decoded (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    switch (edit) {
        case Edit::greyscale:
            greyscale(pic);
            break;
        case Edit::remove_background:
            remove_background(pic);
            break;
        case Edit::crop:
            crop(pic);
            break;
    }
    png_image result{};
    result.version = PNG_IMAGE_VERSION;
    // Taken from pic, not image, because crop may have shrunk it.
    result.width = pic.width;
    result.height = pic.height;
    result.format = PNG_FORMAT_RGBA;
    // Beside the target, so the rename stays within one file system; the process id keeps
    // concurrent runs apart.
    std::string temp = out + ".part" + std::to_string(getpid());
    if (!png_image_write_to_file(&result, temp.c_str(), 0, pic.rgba.data(), 0, nullptr)) {
        if (error) *error = "cannot write " + temp + " (" + result.message + ")";
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        if (error) *error = "cannot replace " + out;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace lumora
