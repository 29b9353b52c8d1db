#include "colormapped.hpp"

#include <cstring>
#include <limits>
#include <string>

#include "drawing.hpp"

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

// Colours every output pixel; `scale` is the norm resolved to its kind so
// the per-pixel loop carries no branch on it.
template <typename Scale>
void colour_pixels(std::span<const double> values, const std::uint8_t* lut,
                   const ColorMapper& mapper, Scale scale, const ColormappedImage& image,
                   std::uint8_t* rgba, float* field) {
    const std::size_t width = image.width, height = image.height;
    for (std::size_t r = 0; r < height; ++r) {
        const std::size_t source_row = image.origin_upper ? r : height - 1 - r;
        // Output column c reads source column c, or width - 1 - c mirrored.
        const double* source = values.data() + source_row * width;
        const std::ptrdiff_t step = image.flip_x ? -1 : 1;
        if (image.flip_x) source += width - 1;
        std::uint8_t* pixel = rgba + r * width * 4;
        float* out = field + r * width;
        for (std::size_t c = 0; c < width; ++c) {
            const double s = scale(source[std::ptrdiff_t(c) * step]);
            if (!std::isfinite(s)) continue;  // missing: transparent, NaN field
            const float t = mapper.normalised(s);
            out[c] = t;
            std::memcpy(pixel + c * 4, lut + lut_index(t) * 4, 4);
        }
    }
}

}  // namespace

Result<ImageNode> build_colormapped_image(std::span<const double> values, const Bytes& lut,
                                          const ColormappedImage& image, const ImageRect& rect) {
    // Both sizes are 32-bit, so the product cannot overflow 64 bits.
    const std::uint64_t count = std::uint64_t(image.width) * image.height;
    if (values.size() < count)
        return make_error("argument 'values': expected at least width * height = " +
                          std::to_string(count) + " values, got " +
                          std::to_string(values.size()));
    if (lut.size() < kLutBytes)
        return make_error("argument 'lut': expected a lookup table of at least " +
                          std::to_string(kLutBytes) + " bytes, got " + std::to_string(lut.size()));

    const ColorMapper mapper = ColorMapper::make(image.norm, image.vmin, image.vmax);
    Bytes rgba(count * 4, 0);
    Floats field(count, std::numeric_limits<float>::quiet_NaN());
    mapper.norm.visit([&](auto scale) {
        colour_pixels(values, lut.data(), mapper, scale, image, rgba.data(), field.data());
    });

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
