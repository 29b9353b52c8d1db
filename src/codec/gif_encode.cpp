/*
 * Writes indexed frames as an animated GIF89a through giflib, whose output callback appends to a
 * Bytes buffer through a Sink. encode_gif checks the frames, opens the encoder, then writes the
 * screen descriptor, the optional looping extension and each frame in that order, and closes the
 * file to emit the trailer. Every giflib call goes through step, which turns a failed call or a
 * remembered sink failure into an error carrying giflib's reason. A failed open for memory and a
 * null colour map become std::bad_alloc.
 */
#include "gif_encode.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace corvanth::codec {

namespace {

// Where giflib writes. Some giflib calls do not check their writes, so a
// failed write is remembered here and every step checks it too.
struct Sink {
    Bytes* out = nullptr;
    bool failed = false;
};

// giflib's output callback: C code above it, so nothing may escape.
int write_to_sink(GifFileType* gif, const GifByteType* data, int length) noexcept {
    auto* sink = static_cast<Sink*>(gif->UserData);
    // Once a write has failed, later writes are refused as well, so the output never continues
    // past the lost bytes.
    if (sink->failed || length < 0) return 0;
    try {
        sink->out->insert(sink->out->end(), data, data + length);
        return length;
    } catch (...) {
        // An exception from insert is recorded here instead of thrown through giflib's C frames.
        sink->failed = true;
        return 0;
    }
}

struct CloseGif {
    void operator()(GifFileType* gif) const {
        int error = 0;
        // The close error is discarded: the deleter only closes on early error paths, where an
        // error is already being returned.
        EGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, CloseGif>;

struct FreeColorMap {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::string gif_error(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error " + std::to_string(code);
}

// ok, or `what` followed by giflib's reason.
Status step(bool ok, const GifFileType* gif, const Sink& sink, const char* what) {
    if (ok && !sink.failed) return ok_status();
    // When giflib recorded no code, the failure came from the sink, so it is reported as a write
    // failure.
    const int code = gif->Error != 0 ? gif->Error : E_GIF_ERR_WRITE_FAILED;
    return make_error(std::string(what) + gif_error(code));
}

Status write_screen(GifFileType* gif, const Sink& sink, const IndexedFrame& first) {
    // The file carries GIF89a extensions; giflib writes GIF87a unless told.
    EGifSetGifVersion(gif, true);
    // No global palette: every frame brings its own.
    const bool ok = EGifPutScreenDesc(gif, int(first.width), int(first.height), 8, 0,
                                      nullptr) == GIF_OK;
    return step(ok, gif, sink, "GIF screen write failed: ");
}

// The NETSCAPE2.0 application extension with loop count 0 (forever).
Status write_looping(GifFileType* gif, const Sink& sink) {
    static const GifByteType kApplication[11] = {'N', 'E', 'T', 'S', 'C', 'A',
                                                 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[3] = {1, 0, 0};
    const bool ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                    EGifPutExtensionBlock(gif, 11, kApplication) == GIF_OK &&
                    EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_OK &&
                    EGifPutExtensionTrailer(gif) == GIF_OK;
    return step(ok, gif, sink, "GIF repeat write failed: ");
}

Status write_frame(GifFileType* gif, const Sink& sink, const IndexedFrame& frame,
                   std::uint16_t delay_cs, Bytes& row) {
    constexpr const char* kWhat = "GIF frame write failed: ";
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay_cs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (Status s = step(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) ==
                            GIF_OK,
                        gif, sink, kWhat);
        !s)
        return s;

    std::vector<GifColorType> colours;
    // The palette is padded to a power of two, at least 2 entries, the sizes giflib's colour maps
    // take.
    for (const Rgb& c : padded_palette(frame.palette)) colours.push_back({c.r, c.g, c.b});
    const std::unique_ptr<ColorMapObject, FreeColorMap> map(
        GifMakeMapObject(int(colours.size()), colours.data()));
    // A null map is treated as running out of memory.
    if (!map) throw std::bad_alloc();
    const int w = int(frame.width), h = int(frame.height);
    if (Status s = step(EGifPutImageDesc(gif, 0, 0, w, h, false, map.get()) == GIF_OK, gif, sink,
                        kWhat);
        !s)
        return s;
    // giflib masks the row it is given in place, so it gets a copy.
    row.resize(frame.width);
    for (int y = 0; y < h; ++y) {
        // Row y starts y * width indices into the frame.
        const std::uint8_t* src = frame.indices.data() + std::size_t(y) * frame.width;
        std::copy(src, src + frame.width, row.begin());
        if (Status s = step(EGifPutLine(gif, row.data(), w) == GIF_OK, gif, sink, kWhat); !s)
            return s;
    }
    return ok_status();
}

// Broken invariants of the caller, not user errors.
void check_frames(const std::vector<IndexedFrame>& frames) {
    if (frames.empty()) throw std::invalid_argument("GIF writer given no frames");
    const IndexedFrame& first = frames[0];
    if (first.width == 0 || first.height == 0 || first.width > kMaxGifSide ||
        first.height > kMaxGifSide)
        throw std::invalid_argument("GIF writer given an unwritable frame size");
    for (const IndexedFrame& frame : frames) {
        // All frames must match frame 0's size, hold exactly width * height indices and carry a
        // palette of 1 to kMaxPaletteColors entries.
        if (frame.width != first.width || frame.height != first.height ||
            frame.indices.size() != std::size_t(frame.width) * frame.height ||
            frame.palette.empty() || frame.palette.size() > kMaxPaletteColors)
            throw std::invalid_argument("GIF writer given an inconsistent frame");
    }
}

}  // namespace

std::vector<Rgb> padded_palette(const std::vector<Rgb>& palette) {
    // Example: 5 colours give size 8 (2, 4, 8), padded with three copies of the fifth; 1 colour
    // gives 2; an empty palette gives two default Rgb values.
    std::size_t size = 2;
    while (size < palette.size()) size *= 2;
    std::vector<Rgb> out = palette;
    out.resize(size, palette.empty() ? Rgb{} : palette.back());
    return out;
}

Result<Bytes> encode_gif(const std::vector<IndexedFrame>& frames, std::uint16_t delay_cs,
                         bool infinite) {
    check_frames(frames);
    // The reserve is 1024 bytes plus, per frame, a quarter of its pixel count and 800; a 100 x 100
    // frame adds 3300. It only sizes the first allocation.
    std::size_t estimate = 1024;
    for (const IndexedFrame& frame : frames) estimate += frame.indices.size() / 4 + 800;
    Bytes out;
    out.reserve(estimate);
    Sink sink{&out};

    int open_error = 0;
    // From here the handle closes the file on every early return.
    GifHandle gif(EGifOpen(&sink, write_to_sink, &open_error));
    if (!gif) {
        // Running out of memory is thrown as std::bad_alloc; any other open failure is reported
        // under the screen-write message.
        if (open_error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
        return make_error("GIF screen write failed: " + gif_error(open_error));
    }
    if (Status s = write_screen(gif.get(), sink, frames[0]); !s) return make_error(s.error());
    if (infinite)
        if (Status s = write_looping(gif.get(), sink); !s) return make_error(s.error());
    Bytes row;
    for (const IndexedFrame& frame : frames)
        if (Status s = write_frame(gif.get(), sink, frame, delay_cs, row); !s)
            return make_error(s.error());

    // Closing writes the trailer byte.
    int close_error = 0;
    // The handle is released first so its deleter cannot close the file a second time.
    const bool closed = EGifCloseFile(gif.release(), &close_error) == GIF_OK;
    // sink.failed is checked as well because the trailer write can fail without the close
    // reporting it.
    if (!closed || sink.failed)
        return make_error("GIF trailer write failed: " +
                          gif_error(close_error != 0 ? close_error : E_GIF_ERR_WRITE_FAILED));
    return out;
}

}  // namespace corvanth::codec
