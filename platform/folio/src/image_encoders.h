// Encoders for the image filters of ISO 32000 7.4: the samples of an image
// in, the bytes its filter decodes out.
#pragma once

#include <string>

namespace folio {

struct Samples {
    int width = 0, height = 0, comps = 1, bpc = 8;
    size_t row_bytes() const { return (size_t(width) * size_t(comps) * size_t(bpc) + 7) / 8; }
};

std::string encode_flate(const std::string& raw);
std::string encode_run_length(const std::string& raw);

// DCT (libjpeg). The QFactor of a DCT parameter dictionary scales the
// quantisation tables as libjpeg's scale factor does, in percent: QFactor
// q gives a scale of 100 q, so libjpeg's quality is (200 - 100 q) / 2 for
// q up to 1 and 50 / q above (0.15 -> 92, 0.4 -> 80, 0.76 -> 62, 1.3 -> 38,
// 2.4 -> 21). 8-bit grey, RGB or CMYK samples.
std::string encode_dct(const std::string& raw, const Samples& s, double qfactor);

// JPEG 2000 codestream (openjpeg). quality is the PSNR-like layer quality
// in dB of openjpeg's fixed-quality mode (higher is better); lossless
// ignores it. tile, when above 0, cuts the image into square tiles.
std::string encode_jpx(const std::string& raw, const Samples& s, double quality, bool lossless, int tile);

// CCITT Group 4 (k < 0) or Group 3 one-dimensional (k = 0) of 1-bit
// samples in which 0 is black (BlackIs1 false), through libtiff's codec.
std::string encode_ccitt(const std::string& raw, const Samples& s, int k);

}  // namespace folio
