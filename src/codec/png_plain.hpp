// A PNG file with nothing but the image: IHDR, one IDAT and IEND (no pHYs or
// any other chunk), for images embedded in documents that set their own
// size. Everything runs on the calling thread.
#pragma once

#include "bytes.hpp"
#include "png_encode.hpp"
#include "result.hpp"

namespace corvanth::codec {

// RGBA8 with straight alpha, bit depth 8, no interlacing, the adaptive
// per-row filter choice and deflate level 6. Fails when the buffer length is
// not width * height * 4 or a row is too wide for the format.
Result<Bytes> encode_png_plain(const FrameView& image);

}  // namespace corvanth::codec
