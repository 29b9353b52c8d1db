#include "svg_image.hpp"

#include <algorithm>
#include <cmath>

#include "base64.hpp"
#include "nan_minmax.hpp"
#include "png_plain.hpp"
#include "svg_number.hpp"

namespace corvanth::svg {

namespace {

// One side's target length in pixels: fewer pixels than the source when the
// resolution needs fewer, the source's own when it has at least one pixel
// per point, else brought up to the resolution.
double target_length(double pixel_length, double page_length, std::uint32_t source) {
    if (pixel_length < source) return pixel_length;
    if (page_length <= source || source < 2) return source;
    return pixel_length;
}

}  // namespace

std::optional<PixelSize> embedded_size(std::uint32_t source_w, std::uint32_t source_h, double w,
                                       double h, const Affine& t, double dpi) {
    const PageLengths page = page_lengths(w, h, t);
    const double resolution = embedding_dpi(dpi);
    return round_embedded_size(source_w, source_h,
                               target_length(page.width * resolution / 72.0, page.width, source_w),
                               target_length(page.height * resolution / 72.0, page.height, source_h));
}

void append_image_element(std::string& out, const ImageNode& node, const Affine& transform,
                          double dpi) {
    const ImageData& source = node.image;
    if (!source.has_pixels()) return;

    const double x = nan_tolerant_min(node.x0, node.x1);
    const double y = nan_tolerant_min(node.y0, node.y1);
    const double w = std::fabs(node.x1 - node.x0);
    const double h = std::fabs(node.y1 - node.y0);

    std::optional<ImageData> resampled;
    if (std::optional<PixelSize> size =
            embedded_size(source.width, source.height, w, h, transform, dpi);
        size && *size != PixelSize{source.width, source.height})
        resampled = source.resampled_to(size->width, size->height);
    const ImageData& image = resampled ? *resampled : source;

    Result<Bytes> png = codec::encode_png_plain(
        {image.rgba->data(), image.rgba->size(), image.width, image.height});
    if (!png) return;

    out.reserve(out.size() + codec::base64_length(png->size()) + 160);
    out += "<image x=\"";
    append_f3(out, x);
    out += "\" y=\"";
    append_f3(out, y);
    out += "\" width=\"";
    append_f3(out, w);
    out += "\" height=\"";
    append_f3(out, h);
    out += "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,";
    codec::append_base64(out, png->data(), png->size());
    out += "\"/>\n";
}

}  // namespace corvanth::svg
