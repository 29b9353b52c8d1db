/*
 * Renders a list of scenes as animation frames and encodes them as a GIF or an APNG. Both entry
 * points render every frame in parallel through render_frames, which reports the first failure in
 * list order. The GIF path then checks frame sizes, indexes each frame's colours in parallel and
 * encodes. The APNG path hands the pixels straight to its encoder together with the dpi.
 */
#include "animation.hpp"

#include <atomic>
#include <cmath>
#include <optional>
#include <string>

#include "gif_encode.hpp"
#include "indexed_frame.hpp"
#include "parallel.hpp"
#include "png_encode.hpp"
#include "render_pixmap.hpp"

namespace corvanth::raster {

namespace {

constexpr char kNoFrames[] = "animation needs at least one frame";

std::string size_text(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Every scene rendered opaque as its own task (each may split into bands on
// the same pool); frames in list order. Once a frame has failed the frames
// not yet started are skipped: the call fails anyway.
Result<std::vector<Pixmap>> render_frames(const std::vector<const Scene*>& scenes, double scale) {
    // One slot per scene, so parallel tasks never write to the same place; a slot stays empty when
    // its task was skipped.
    std::vector<std::optional<Result<Pixmap>>> rendered(scenes.size());
    std::atomic<bool> failed{false};
    parallel::for_each_index(scenes.size(), [&](std::size_t k) {
        // Relaxed ordering is enough here, because the flag carries no data and only lets tasks
        // skip work.
        if (failed.load(std::memory_order_relaxed)) return;
        rendered[k] = render_pixmap(*scenes[k], false, scale);
        if (!*rendered[k]) failed.store(true, std::memory_order_relaxed);
    });
    for (const auto& frame : rendered)
        if (frame && !*frame) return make_error(frame->error());
    std::vector<Pixmap> frames;
    frames.reserve(scenes.size());
    // Every slot is filled at this point: a task is skipped only after some frame has failed, and
    // that failure already returned above.
    for (auto& frame : rendered) frames.push_back(std::move(**frame));
    return frames;
}

Status check_gif_frames(const std::vector<Pixmap>& frames) {
    // frames[0] exists because render_gif rejects an empty scene list before rendering.
    const std::uint32_t w = frames[0].width, h = frames[0].height;
    const std::uint32_t limit = codec::kMaxGifSide;
    if (w > limit || h > limit)
        return make_error("a GIF frame can be at most " + size_text(limit, limit) +
                          " px; this animation is " + size_text(w, h) +
                          ". Reduce the figure size or the dpi, or save an APNG (`.png`), which "
                          "has no such limit.");
    for (const Pixmap& frame : frames)
        if (frame.width != w || frame.height != h)
            return make_error("every animation frame must be " + size_text(w, h) + " px, got " +
                              size_text(frame.width, frame.height));
    return ok_status();
}

}  // namespace

Result<Bytes> render_gif(const std::vector<const Scene*>& scenes, double scale,
                         std::uint16_t delay_cs, bool infinite) {
    if (scenes.empty()) return make_error(kNoFrames);
    Result<std::vector<Pixmap>> frames = render_frames(scenes, scale);
    if (!frames) return make_error(frames.error());
    // GIF frames have a side limit and must all match the first frame's size; the APNG path makes
    // neither check here.
    if (Status s = check_gif_frames(*frames); !s) return make_error(s.error());

    // Each frame converted as its own task; its pixels are freed once indexed.
    std::vector<codec::IndexedFrame> indexed(frames->size());
    parallel::for_each_index(frames->size(), [&](std::size_t k) {
        Pixmap& frame = (*frames)[k];
        indexed[k] =
            codec::index_frame(frame.pixels.data(), frame.width, frame.height, kGifQuantiserSpeed);
        // Swapping with an empty buffer releases the capacity as well as the contents, so
        // full-colour pixels are dropped while other frames are still being indexed.
        Bytes().swap(frame.pixels);
    });
    return codec::encode_gif(indexed, delay_cs, infinite);
}

Result<Bytes> render_apng(const std::vector<const Scene*>& scenes, double dpi,
                          std::uint16_t delay_num, std::uint16_t delay_den, bool infinite) {
    if (scenes.empty()) return make_error(kNoFrames);
    // A dpi that is not finite and above 0 falls back to 72, which is a scale of 1; likewise 144
    // dpi renders at scale 2.
    if (!(std::isfinite(dpi) && dpi > 0.0)) dpi = 72.0;
    Result<std::vector<Pixmap>> frames = render_frames(scenes, dpi / 72.0);
    if (!frames) return make_error(frames.error());
    // Opaque frames: premultiplied bytes are the straight ones.
    std::vector<codec::FrameView> views;
    views.reserve(frames->size());
    for (const Pixmap& frame : *frames)
        views.push_back({frame.pixels.data(), frame.pixels.size(), frame.width, frame.height});
    return codec::encode_apng(views, dpi, delay_num, delay_den, infinite);
}

}  // namespace corvanth::raster
