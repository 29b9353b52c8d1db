/*
 * Owns cairo objects through RAII. Canvas pairs an ARGB32 image surface, either wrapping
 * caller-owned rows or allocated transparent, with a cairo_t. CoverageMask holds an A8 surface.
 * Each factory checks the size against kMaxSurfaceSide and checks cairo's status, returning
 * nullopt on failure so that no caller sees an errored object. Moves hand the handles across so
 * that each is destroyed exactly once.
 */
#include "canvas.hpp"

#include <utility>

namespace corvanth::raster {

namespace {

bool usable_size(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

}  // namespace

Canvas::Canvas(cairo_surface_t* surface, int width, int height)
    : surface_(surface), cr_(cairo_create(surface)), width_(width), height_(height) {}

std::optional<Canvas> Canvas::over(std::uint8_t* data, int width, int height,
                                   std::ptrdiff_t stride) {
    // cairo takes an int stride, and each row needs 4 bytes per pixel; for example, width 100
    // needs a stride of at least 400.
    if (!usable_size(width, height) || stride > 0x7FFFFFFF || stride < std::ptrdiff_t(width) * 4)
        return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, width, height, static_cast<int>(stride));
    // A failed create still returns a surface object, which must be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    Canvas canvas(surface, width, height);
    // Returning here destroys the local canvas, which releases both the surface and the failed
    // context.
    if (cairo_status(canvas.cr_) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return canvas;
}

std::optional<Canvas> Canvas::transparent(int width, int height) {
    if (!usable_size(width, height)) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    Canvas canvas(surface, width, height);
    if (cairo_status(canvas.cr_) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return canvas;
}

// Nulling the source's handles makes its destructor a no-op.
Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)),
      width_(other.width_),
      height_(other.height_) {}

// Swapping hands this object's old handles to `other`, whose destructor releases them.
Canvas& Canvas::operator=(Canvas&& other) noexcept {
    std::swap(surface_, other.surface_);
    std::swap(cr_, other.cr_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    return *this;
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) {
        // Flushing first pushes any pending drawing into the pixel rows before the surface goes.
        cairo_surface_flush(surface_);
        cairo_surface_destroy(surface_);
    }
}

PixelView Canvas::begin_direct() {
    cairo_surface_flush(surface_);
    return {cairo_image_surface_get_data(surface_), width_, height_,
            cairo_image_surface_get_stride(surface_)};
}

// Marking the surface dirty makes cairo drop anything it cached about the old pixels.
void Canvas::end_direct() { cairo_surface_mark_dirty(surface_); }

void Canvas::recover() {
    if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return;
    // The new context starts in cairo's default state, so any transform or clip set on the old one
    // is gone.
    cairo_destroy(cr_);
    cr_ = cairo_create(surface_);
}

std::optional<CoverageMask> CoverageMask::create(int width, int height) {
    if (!usable_size(width, height)) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    return CoverageMask(surface, width, height);
}

CoverageMask::CoverageMask(CoverageMask&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      width_(other.width_),
      height_(other.height_) {}

CoverageMask& CoverageMask::operator=(CoverageMask&& other) noexcept {
    std::swap(surface_, other.surface_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    return *this;
}

CoverageMask::~CoverageMask() {
    if (surface_) cairo_surface_destroy(surface_);
}

MaskView CoverageMask::view() const {
    cairo_surface_flush(surface_);
    return {cairo_image_surface_get_data(surface_), width_, height_,
            cairo_image_surface_get_stride(surface_)};
}

std::uint8_t* CoverageMask::data() {
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

// The stride can exceed the width because cairo pads rows for alignment.
std::ptrdiff_t CoverageMask::stride() const { return cairo_image_surface_get_stride(surface_); }

}  // namespace corvanth::raster
