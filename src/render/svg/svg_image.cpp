/*
 * Writes an image node as an <image> element. The placement box comes from the node's corners; the
 * pixels are resampled only when embedded_size picks a size other than the source's, then encoded
 * as PNG and inlined as base64.
 */
#include "svg_image.hpp"

#include <algorithm>
#include <cmath>

#include "base64.hpp"
#include "nan_minmax.hpp"
#include "png_plain.hpp"
#include "svg_number.hpp"

namespace corvanth::svg {

void append_image_element(std::string& out, const ImageNode& node, const Affine& transform,
                          double dpi) {
    const ImageData& source = node.image;
    if (!source.has_pixels()) return;

    // The box corner is each axis's smaller coordinate and the sides are absolute differences, so
    // reversed corners give the same box.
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
    // A failed encoding returns before anything is appended or reserved, leaving out unchanged.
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
