/*
 * Renders the scene at dpi / 72 times its size, unpremultiplies the pixels only for transparent
 * output, and encodes them as PNG with the dpi recorded.
 */
#include "export_png.hpp"

#include <cmath>

#include "png_encode.hpp"
#include "render_pixmap.hpp"

namespace corvanth::raster {

Result<Bytes> scene_to_png(const Scene& scene, double dpi, bool transparent) {
    if (!(std::isfinite(dpi) && dpi > 0.0)) dpi = 72.0;
    // For example, 144 dpi renders at scale 2.
    Result<Pixmap> pixmap = render_pixmap(scene, transparent, dpi / 72.0);
    if (!pixmap) return make_error(pixmap.error());
    // An opaque page is the same premultiplied or not.
    if (transparent) codec::unpremultiply_rgba(pixmap->pixels.data(), pixmap->pixels.size());
    return codec::encode_png(std::move(pixmap->pixels), pixmap->width, pixmap->height, dpi);
}

}  // namespace corvanth::raster
