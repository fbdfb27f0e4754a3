/*
 * Compresses raw image samples in memory, one function per filter, each returning the encoded
 * bytes as a string. Flate and run-length take any bytes through a qpdf pipeline; the other three
 * first check the samples against their stated size, then drive libjpeg, openjpeg or libtiff.
 * Those libraries report failure in their own ways, and each encoder frees its library objects
 * before raising an error. The CCITT path has libtiff write a whole TIFF into memory and then
 * takes the coded strip back out.
 */
#include "image_encoders.h"

#include <jpeglib.h>
#include <openjpeg.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "internal.h"

namespace folio {
namespace {

// finish pushes out what the filter still holds and completes the sink; the buffer can't be
// fetched before that.
std::string through(Pipeline& p, Pl_Buffer& sink, const std::string& raw) {
    p.write(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    p.finish();
    auto b = sink.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// Signs are checked first because row_bytes casts to size_t. Rows are padded to whole bytes: 10
// one-bit pixels need (10 + 7) / 8 = 2 bytes. Surplus input is accepted and ignored.
void need_samples(const std::string& raw, const Samples& s) {
    if (s.width <= 0 || s.height <= 0 || raw.size() < s.row_bytes() * size_t(s.height)) raise(kFolioErrBadParameter);
}

// libjpeg reports errors through error_exit, which must not return.
struct JpegError {
    // Must stay the first member: jpeg_fail casts the jpeg_error_mgr pointer back to the whole
    // struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// Lands in the setjmp branch of encode_dct, which must still be on the stack.
void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }

}  // namespace

std::string encode_flate(const std::string& raw) {
    Pl_Buffer sink("flate");
    Pl_Flate f("flate", &sink, Pl_Flate::a_deflate);
    return through(f, sink, raw);
}
std::string encode_run_length(const std::string& raw) {
    Pl_Buffer sink("rl");
    Pl_RunLength f("rl", &sink, Pl_RunLength::a_encode);
    return through(f, sink, raw);
}

int jpeg_quality_for(double qfactor) {
    // Written as a negation so that NaN is caught along with zero and negatives; all become 1,
    // which gives quality 50.
    if (!(qfactor > 0)) qfactor = 1;
    double q = qfactor <= 1 ? (200 - 100 * qfactor) / 2 : 50 / qfactor;
    // Keeps the result in libjpeg's range: a factor of 200 gives 0.25, which rounds to 0 and is
    // raised to 1.
    return std::clamp(int(std::lround(q)), 1, 100);
}

std::string encode_dct(const std::string& raw, const Samples& s, double qfactor) {
    need_samples(raw, s);
    if (s.bpc != 8 || (s.comps != 1 && s.comps != 3 && s.comps != 4)) raise(kFolioErrBadParameter);
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Set before the first libjpeg call that can fail. The zeroed struct lets
    // jpeg_destroy_compress run even if creation itself failed.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        raise(kPDEErrCannotCreate);
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(s.width);
    c.image_height = JDIMENSION(s.height);
    c.input_components = s.comps;
    c.in_color_space = s.comps == 1 ? JCS_GRAYSCALE : s.comps == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, jpeg_quality_for(qfactor), TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t row = s.row_bytes();
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the next
    // row.
    while (c.next_scanline < c.image_height) {
        auto* p = reinterpret_cast<JSAMPLE*>(const_cast<char*>(raw.data() + row * c.next_scanline));
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    // The memory from jpeg_mem_dest belongs to the caller and isn't released by
    // jpeg_destroy_compress, so it is copied here and freed below.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

namespace {

OPJ_SIZE_T opj_write(void* buffer, OPJ_SIZE_T n, void* user) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), n);
    return n;
}
// Fills the skipped range with zeros, so that later writes land at the offsets openjpeg expects.
OPJ_OFF_T opj_skip(OPJ_OFF_T n, void* user) {
    static_cast<std::string*>(user)->append(size_t(n), '\0');
    return n;
}
// The output string only grows at its end, so seeking is refused.
OPJ_BOOL opj_seek(OPJ_OFF_T, void*) { return OPJ_FALSE; }
void opj_quiet(const char*, void*) {}

}  // namespace

std::string encode_jpx(const std::string& raw, const Samples& s, double quality, bool lossless, int tile) {
    need_samples(raw, s);
    if (s.bpc != 8 || s.comps < 1 || s.comps > 4) raise(kFolioErrBadParameter);
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 0;
    if (lossless) {
        // Reversible wavelet, with a rate of 0 meaning that the single layer keeps all the data.
        p.irreversible = 0;
        p.tcp_rates[0] = 0;
        p.cp_disto_alloc = 1;
    } else {
        p.irreversible = 1;
        // A quality of zero or less falls back to 30 dB.
        p.tcp_distoratio[0] = float(quality > 0 ? quality : 30);
        p.cp_fixed_quality = 1;
    }
    int smallest = std::min(s.width, s.height);
    if (tile > 0) {
        p.tile_size_on = OPJ_TRUE;
        p.cp_tdx = p.cp_tdy = tile;
        smallest = std::min(smallest, tile);
    }
    // Each further resolution halves the image, so the count is floor(log2(smallest)) + 1, held to
    // 1..6. A smallest side of 20 gives 4 + 1 = 5, and 100 gives 7, cut to 6. With tiles, the tile
    // size can be the limit.
    p.numresolution = std::clamp(int(std::floor(std::log2(std::max(smallest, 1)))) + 1, 1, 6);
    // The colour transform works on three components, so grey and CMYK go without it.
    p.tcp_mct = s.comps == 3 ? 1 : 0;
    std::vector<opj_image_cmptparm_t> cp(size_t(s.comps));
    for (auto& c : cp) {
        c = opj_image_cmptparm_t{};
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(s.width);
        c.h = OPJ_UINT32(s.height);
        c.prec = 8;
        c.sgnd = 0;
    }
    OPJ_COLOR_SPACE space = s.comps == 1   ? OPJ_CLRSPC_GRAY
                            : s.comps == 3 ? OPJ_CLRSPC_SRGB
                            : s.comps == 4 ? OPJ_CLRSPC_CMYK
                                           : OPJ_CLRSPC_UNSPECIFIED;
    opj_image_t* image = opj_image_create(OPJ_UINT32(s.comps), cp.data(), space);
    if (!image) raise(kFolioErrNoMemory);
    // opj_image_create sets up the components but leaves the extent of the image to the caller.
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(s.width);
    image->y1 = OPJ_UINT32(s.height);
    const auto* in = reinterpret_cast<const uint8_t*>(raw.data());
    const size_t pixels = size_t(s.width) * size_t(s.height);
    // Splits interleaved samples into one plane per component: with 3 components, the second
    // sample of pixel 2 is in[2 * 3 + 1] = in[7].
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < s.comps; ++c) image->comps[c].data[i] = in[i * size_t(s.comps) + size_t(c)];
    std::string out;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_set_error_handler(codec, opj_quiet, nullptr);
    opj_set_warning_handler(codec, opj_quiet, nullptr);
    opj_set_info_handler(codec, opj_quiet, nullptr);
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_write_function(stream, opj_write);
    opj_stream_set_skip_function(stream, opj_skip);
    opj_stream_set_seek_function(stream, opj_seek);
    opj_stream_set_user_data(stream, &out, nullptr);
    // The chain stops at the first step that fails; the cleanup below runs either way, before
    // raise leaves the function.
    bool ok = opj_setup_encoder(codec, &p, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) raise(kPDEErrCannotCreate);
    return out;
}

namespace {

// A TIFF file in memory, for libtiff's client interface.
struct MemoryTiff {
    std::string data;
    toff_t pos = 0;
};
tsize_t tiff_read(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryTiff*>(h);
    // A position at or past the end leaves nothing to read, and the call returns 0.
    size_t left = m->pos < m->data.size() ? m->data.size() - size_t(m->pos) : 0;
    size_t k = std::min(size_t(n), left);
    std::memcpy(buf, m->data.data() + m->pos, k);
    m->pos += k;
    return tsize_t(k);
}
tsize_t tiff_write(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryTiff*>(h);
    // Grows the file when a write runs past its end; a gap left by an earlier seek is filled with
    // zeros.
    if (m->data.size() < m->pos + size_t(n)) m->data.resize(size_t(m->pos) + size_t(n));
    std::memcpy(m->data.data() + m->pos, buf, size_t(n));
    m->pos += toff_t(n);
    return n;
}
// toff_t is unsigned, so a negative offset works by wrap-around in the additions. Moving past the
// end doesn't grow the data.
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryTiff*>(h);
    if (whence == SEEK_SET)
        m->pos = off;
    else if (whence == SEEK_CUR)
        m->pos += off;
    else
        m->pos = m->data.size() + off;
    return m->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<MemoryTiff*>(h)->data.size(); }
// Reporting no mapping makes libtiff use tiff_read instead.
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}
void tiff_quiet(const char*, const char*, va_list) {}

}  // namespace

// Mixed two-dimensional Group 3 (k above 0) is refused, as is anything but one-bit, one-component
// input.
std::string encode_ccitt(const std::string& raw, const Samples& s, int k) {
    need_samples(raw, s);
    if (s.bpc != 1 || s.comps != 1 || k > 0) raise(kFolioErrBadParameter);
    TIFFSetErrorHandler(tiff_quiet);
    TIFFSetWarningHandler(tiff_quiet);
    MemoryTiff m;
    TIFF* t = TIFFClientOpen("ccitt", "w", &m, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                             tiff_unmap);
    if (!t) raise(kPDEErrCannotCreate);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    // One strip for all rows, so that strip 0 read back below is the whole image.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(s.height));
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, k < 0 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
    // No option bits: one-dimensional coding without byte-aligned end-of-line codes.
    if (k == 0) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, 0);
    // The codec codes 0 bits as white; a PDF sample of 1 is white.
    const size_t row = s.row_bytes();
    std::vector<uint8_t> line(row);
    bool ok = true;
    for (int y = 0; y < s.height && ok; ++y) {
        // Inverts into a separate line, as raw is const: 0xF0, four white then four black pixels,
        // goes in as 0x0F.
        for (size_t i = 0; i < row; ++i) line[i] = uint8_t(~uint8_t(raw[size_t(y) * row + i]));
        ok = TIFFWriteScanline(t, line.data(), uint32_t(y), 0) >= 0;
    }
    // Closing flushes the strip and writes the directory; until then the file in m can't be read
    // back.
    TIFFClose(t);
    if (!ok) raise(kPDEErrCannotCreate);
    m.pos = 0;
    TIFF* r = TIFFClientOpen("ccitt", "r", &m, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                             tiff_unmap);
    if (!r) raise(kPDEErrCannotCreate);
    uint64_t* counts = nullptr;
    std::string out;
    // counts points into memory owned by r, so it is used before TIFFClose. A missing count or a
    // failed read leaves out empty, which raises below.
    if (TIFFGetField(r, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
        out.resize(size_t(counts[0]));
        if (TIFFReadRawStrip(r, 0, out.data(), tmsize_t(out.size())) < 0) out.clear();
    }
    TIFFClose(r);
    if (out.empty()) raise(kPDEErrCannotCreate);
    return out;
}

}  // namespace folio
