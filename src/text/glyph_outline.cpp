/*
 * Adapts HarfBuzz's outline draw callbacks to OutlineSink calls. walk_glyph_outline passes a Walk,
 * which holds the sink and the first exception, as the callback data. Each noexcept callback
 * forwards one step to the sink through step. Once HarfBuzz returns, any caught exception is
 * rethrown. PathSink is the sink behind append_glyph_path: it maps font coordinates into scene
 * space and appends them to a PathData.
 */
#include "glyph_outline.hpp"

#include <exception>

namespace corvanth {

namespace {

struct Walk {
    OutlineSink* sink;
    // Stays null until a sink call throws. After that, step skips every remaining callback, so the
    // sink never receives further steps after a failed one.
    std::exception_ptr error;
};

// Each callback runs one sink step unless an earlier one failed; an
// exception is kept for the caller instead of crossing into HarfBuzz.
template <typename Step>
void step(void* data, Step&& call) noexcept {
    auto& walk = *static_cast<Walk*>(data);
    if (walk.error) return;
    try {
        call(*walk.sink);
    } catch (...) {
        // Letting the exception leave a noexcept callback would call std::terminate, so it is
        // stored here and rethrown by walk_glyph_outline.
        walk.error = std::current_exception();
    }
}

void on_move(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) noexcept {
    step(data, [&](OutlineSink& s) { s.move_to(x, y); });
}
void on_line(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) noexcept {
    step(data, [&](OutlineSink& s) { s.line_to(x, y); });
}
void on_quad(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y,
             void*) noexcept {
    step(data, [&](OutlineSink& s) { s.quad_to(cx, cy, x, y); });
}
void on_cubic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
              float c2y, float x, float y, void*) noexcept {
    step(data, [&](OutlineSink& s) { s.cubic_to(c1x, c1y, c2x, c2y, x, y); });
}
void on_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) noexcept {
    step(data, [&](OutlineSink& s) { s.close(); });
}

// Built once and made immutable, so every thread may use it.
hb_draw_funcs_t* draw_funcs() {
    // The function-local static is initialised once, even under concurrent first calls. No
    // per-callback user data is registered; the Walk arrives as the draw data of each
    // hb_font_get_glyph_shape call.
    static hb_draw_funcs_t* const funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, on_move, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, on_line, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, on_quad, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, on_cubic, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, on_close, nullptr, nullptr);
        // After this line the table cannot be changed, which is what lets threads share it.
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

class PathSink final : public OutlineSink {
public:
    PathSink(PathData& path, double origin_x, double origin_y, double k)
        : path_(path), origin_x_(origin_x), origin_y_(origin_y), k_(k) {}

    void move_to(float x, float y) override { path_.move_to(map(x, y)); }
    void line_to(float x, float y) override { path_.line_to(map(x, y)); }
    void quad_to(float cx, float cy, float x, float y) override {
        path_.quad_to(map(cx, cy), map(x, y));
    }
    void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
        path_.cubic_to(map(c1x, c1y), map(c2x, c2y), map(x, y));
    }
    void close() override { path_.close(); }

private:
    // Scales, then flips y. For example, with origin (100, 50) and k 0.01, the point (500, 700)
    // maps to (105, 43).
    Point map(float x, float y) const { return {origin_x_ + k_ * double(x), origin_y_ - k_ * double(y)}; }

    PathData& path_;
    double origin_x_, origin_y_, k_;
};

}  // namespace

void append_glyph_path(PathData& path, hb_font_t* font, hb_codepoint_t glyph, double origin_x,
                       double origin_y, double k) {
    PathSink sink(path, origin_x, origin_y, k);
    walk_glyph_outline(font, glyph, sink);
}

void walk_glyph_outline(hb_font_t* font, hb_codepoint_t glyph, OutlineSink& sink) {
    Walk walk{&sink, nullptr};
    hb_font_get_glyph_shape(font, glyph, draw_funcs(), &walk);
    // Rethrown only after hb_font_get_glyph_shape has returned, so the exception never unwinds
    // through HarfBuzz frames.
    if (walk.error) std::rethrow_exception(walk.error);
}

}  // namespace corvanth
