// RAII holders of cairo objects: a drawing context on an ARGB32 surface (a
// view of the page's rows or a group layer of its own) and a coverage mask.
#pragma once

#include <cairo.h>

#include <optional>

#include "pixels.hpp"

namespace corvanth::raster {

// cairo's image surfaces are at most this many pixels a side.
constexpr int kMaxSurfaceSide = 32767;

class Canvas {
public:
    // Draws into rows that the caller owns (ARGB32, `stride` bytes apart).
    static std::optional<Canvas> over(std::uint8_t* data, int width, int height,
                                      std::ptrdiff_t stride);
    // A transparent surface of its own.
    static std::optional<Canvas> transparent(int width, int height);

    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    ~Canvas();

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Direct pixel access between cairo operations: begin flushes cairo's
    // pending work, end tells cairo the pixels changed.
    PixelView begin_direct();
    void end_direct();

    // cairo's errors are sticky: after a failed operation the context is
    // replaced so that later nodes still draw.
    void recover();

private:
    Canvas(cairo_surface_t* surface, int width, int height);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0, height_ = 0;
};

// A coverage mask the size of a canvas, one byte per pixel, created all 0.
class CoverageMask {
public:
    static std::optional<CoverageMask> create(int width, int height);

    CoverageMask(CoverageMask&& other) noexcept;
    CoverageMask& operator=(CoverageMask&& other) noexcept;
    CoverageMask(const CoverageMask&) = delete;
    ~CoverageMask();

    cairo_surface_t* surface() const { return surface_; }
    MaskView view() const;
    std::uint8_t* data();
    std::ptrdiff_t stride() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    CoverageMask(cairo_surface_t* surface, int width, int height)
        : surface_(surface), width_(width), height_(height) {}
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace corvanth::raster
