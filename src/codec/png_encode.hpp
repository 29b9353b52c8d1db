// The PNG and animated PNG writer: RGBA8 with straight alpha in, complete
// files out (IHDR, pHYs, one IDAT per image, IEND).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bytes.hpp"
#include "result.hpp"

namespace corvanth::codec {

// One image: width * height pixels of R, G, B, A, rows without gaps.
struct FrameView {
    const std::uint8_t* pixels = nullptr;
    std::size_t length = 0;  // bytes available at `pixels`
    std::uint32_t width = 0, height = 0;
};

// Rows wider than this would overflow the 32-bit row length.
constexpr std::uint32_t kMaxPngWidth = 0x3FFFFFFF;

// ok when `length` is row_len * height; otherwise "pixel buffer is ..." or,
// with a frame index, "frame {index} is ...".
Status check_frame_len(std::size_t length, std::size_t row_len, std::uint32_t width,
                       std::uint32_t height, std::optional<std::size_t> frame_index);

// A PNG file recording `dpi` in pHYs (the caller has replaced an unusable dpi).
Result<Bytes> encode_png(const FrameView& image, double dpi);

// The same, taking the pixels over: they are freed as soon as the last
// piece is compressed, so the raster and the finished file never coexist.
Result<Bytes> encode_png(Bytes&& pixels, std::uint32_t width, std::uint32_t height, double dpi);

// An animated PNG of equally sized frames sharing one delay of
// delay_num / delay_den seconds; `infinite` loops forever, else plays once.
// The caller passes at least one frame and a usable dpi.
Result<Bytes> encode_apng(const std::vector<FrameView>& frames, double dpi,
                          std::uint16_t delay_num, std::uint16_t delay_den, bool infinite);

// Premultiplied to straight alpha, in place: c / (a / 255) + 0.5 truncated
// and clamped; alpha 255 is left as it is, a transparent pixel becomes 0.
void unpremultiply_rgba(std::uint8_t* pixels, std::size_t length);

}  // namespace corvanth::codec
