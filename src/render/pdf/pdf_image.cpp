#include "pdf_image.hpp"


namespace corvanth::pdf {

namespace {

// Fewer pixels when the resolution needs fewer; more when the image is
// magnified past one point per pixel and has at least two pixels on the
// axis; else the source's own.
double target_length(double pixel_length, double page_length, std::uint32_t source) {
    if (source > pixel_length) return pixel_length;
    if (page_length > source && source >= 2) return pixel_length;
    return source;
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

}  // namespace corvanth::pdf
