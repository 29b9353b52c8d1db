#include "colormapped.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "checked_size.hpp"
#include "drawing.hpp"
#include "huge_pages.hpp"
#include "scale_block.hpp"
#include "vector_clones.hpp"

namespace corvanth {

ColorMapper ColorMapper::make(std::string_view norm_name, double vmin, double vmax) {
    ColorMapper mapper;
    mapper.norm = ScaleFn::parse(norm_name);
    mapper.lo = mapper.norm(vmin);
    const double hi = mapper.norm(vmax);
    mapper.span = mapper.lo < hi ? hi - mapper.lo : 1.0;
    return mapper;
}

namespace {

// Pixels are coloured a block at a time into buffers that stay in the
// first-level cache, then appended to the image's buffers, which are thus
// written once each (never filled first and overwritten).
constexpr std::size_t kPixelBlock = 512;

// Colours `count` scaled values: the LUT entry of each normalised value, or
// transparent black with a NaN field value where the value is NaN or
// infinite. Written without branches, so the loop vectorises.
CORVANTH_VECTOR_CLONES
void colour_block(const double* __restrict scaled, std::size_t count, double lo, double span,
                  const std::uint32_t* __restrict lut, std::uint32_t* __restrict rgba,
                  float* __restrict field) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr double kLargest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < count; ++i) {
        const double s = scaled[i];
        const bool finite = std::fabs(s) <= kLargest;  // false for NaN
        const float t = normalise(s, lo, span);
        // A mask, not a select: a select would leave the table read to one
        // side of a branch.
        rgba[i] = lut[lut_index(t)] & (0u - std::uint32_t(finite));
        field[i] = finite ? t : kNaN;
    }
}

// The source values of output pixels [first, first + count) in output order
// (rows top to bottom, columns left to right), through origin_upper and
// flip_x; the count may span several rows.
void gather_source(std::span<const double> values, const ColormappedImage& image,
                   std::size_t first, std::size_t count, double* out) {
    const std::size_t width = image.width, height = image.height;
    while (count > 0) {
        const std::size_t r = first / width, c = first % width;
        const std::size_t run = std::min(count, width - c);
        const std::size_t source_row = image.origin_upper ? r : height - 1 - r;
        const double* row = values.data() + source_row * width;
        if (image.flip_x) {
            const double* source = row + (width - 1 - c);
            for (std::size_t k = 0; k < run; ++k) out[k] = *(source - k);
        } else {
            std::copy(row + c, row + c + run, out);
        }
        out += run;
        first += run;
        count -= run;
    }
}

}  // namespace

Result<ImageNode> build_colormapped_image(std::span<const double> values, const Bytes& lut,
                                          const ColormappedImage& image, const ImageRect& rect) {
    // Values at least as many as the pixels also bound the pixel bytes
    // (4 per pixel, where a value takes 8).
    const std::optional<std::size_t> pixels = checked_mul(image.width, image.height);
    if (!pixels || values.size() < *pixels)
        return make_error("argument 'values': expected at least width * height = " +
                          (pixels ? std::to_string(*pixels)
                                  : std::to_string(image.width) + " x " +
                                        std::to_string(image.height)) +
                          " values, got " + std::to_string(values.size()));
    const std::size_t count = *pixels;
    if (lut.size() < kLutBytes)
        return make_error("argument 'lut': expected a lookup table of at least " +
                          std::to_string(kLutBytes) + " bytes, got " + std::to_string(lut.size()));

    const ColorMapper mapper = ColorMapper::make(image.norm, image.vmin, image.vmax);
    std::uint32_t lut_entries[kLutEntries];
    std::memcpy(lut_entries, lut.data(), kLutBytes);

    Bytes rgba;
    Floats field;
    rgba.reserve(count * 4);
    field.reserve(count);
    advise_huge_pages(rgba.data(), count * 4);
    advise_huge_pages(field.data(), count * sizeof(float));

    // Data already in output order with a linear norm is read in place.
    const bool in_place = image.origin_upper && !image.flip_x &&
                          mapper.norm.kind == ScaleFn::Kind::Linear;
    double scaled[kPixelBlock];
    std::uint32_t block_rgba[kPixelBlock];
    float block_field[kPixelBlock];
    for (std::size_t first = 0; first < count; first += kPixelBlock) {
        const std::size_t n = std::min<std::size_t>(kPixelBlock, count - first);
        const double* source = values.data() + first;
        if (!in_place) {
            if (image.origin_upper && !image.flip_x) {
                scale_block(mapper.norm, source, scaled, n);
            } else {
                gather_source(values, image, first, n, scaled);
                scale_block(mapper.norm, scaled, scaled, n);
            }
            source = scaled;
        }
        colour_block(source, n, mapper.lo, mapper.span, lut_entries, block_rgba, block_field);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(block_rgba);
        rgba.insert(rgba.end(), bytes, bytes + n * 4);
        field.insert(field.end(), block_field, block_field + n);
    }

    ImageData data;
    data.rgba = share(std::move(rgba));
    data.width = image.width;
    data.height = image.height;
    // Only the table itself is kept: resampling recolours from exactly 1024 bytes.
    data.field = ImageField{share(std::move(field)),
                            share(Bytes(lut.begin(), lut.begin() + kLutBytes))};
    return place_image(std::move(data), rect.x, rect.y, rect.w, rect.h);
}

}  // namespace corvanth
