"""Animated export: scenes_to_gif and scenes_to_apng, checked with Pillow,
the GIF block reader of gif_reader.py and the PNG chunk reader of
png_reader.py."""

import io
import math
import struct
import threading

import numpy as np
import pytest
from PIL import Image

import _corvanth_core as cc
import gif_reader
import png_reader

RED = (220, 30, 30, 255)
BLUE = (30, 60, 200, 255)
NO_FRAMES = "animation needs at least one frame"


def rect(scene, x, y, w, h, color):
    scene.add_path([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], fill_color=color, close=True)


def moving_box(k, width=40, height=30):
    """A few flat colours on whole pixels at scale 1: no anti-aliasing."""
    scene = cc.Scene(width, height)
    rect(scene, 0, 0, width, height, (250, 250, 240, 255))
    rect(scene, 2 + 3 * k, 5, 10, 10, RED)
    rect(scene, 5, 18, 20, 6, BLUE)
    return scene


def pixels_of_png(data, mode="RGB"):
    return np.array(Image.open(io.BytesIO(data)).convert(mode))


def rendered(scene, scale):
    """The frame as to_png renders it (an opaque page), decoded by Pillow."""
    return pixels_of_png(scene.to_png(dpi=72.0 * scale))


def gif_frames(data):
    image = Image.open(io.BytesIO(data))
    frames = []
    for k in range(image.n_frames):
        image.seek(k)
        frames.append((np.array(image.convert("RGB")), image.info.get("duration")))
    return image, frames


def image_scene(rgba):
    """A scene showing an RGBA array pixel for pixel at scale 1."""
    height, width, _ = rgba.shape
    scene = cc.Scene(width, height)
    scene.add_image(rgba.tobytes(), width, height, 0.0, 0.0, float(width), float(height))
    return scene


def color_row(colors):
    """A scene one point high with one whole-pixel rectangle per colour."""
    scene = cc.Scene(len(colors), 1)
    for i, color in enumerate(colors):
        rect(scene, i, 0, 1, 1, color + (255,))
    return scene


# ---- argument handling ---------------------------------------------------------

@pytest.mark.parametrize("call", [
    lambda scenes: cc.scenes_to_gif(scenes, 1.0, 10),
    lambda scenes: cc.scenes_to_apng(scenes, 72.0, 1, 10),
])
def test_an_empty_list_is_refused(call):
    with pytest.raises(ValueError) as error:
        call([])
    assert str(error.value) == NO_FRAMES


def test_arguments_are_converted_before_the_empty_list_is_refused():
    with pytest.raises(TypeError, match="^argument 'scale': "):
        cc.scenes_to_gif([], "big", 10)
    with pytest.raises(OverflowError):
        cc.scenes_to_apng([], 72.0, 1, 65536)


@pytest.mark.parametrize("scenes", [[cc.Scene(10, 10), 3], [None], "scenes", 5])
@pytest.mark.parametrize("call", [
    lambda scenes: cc.scenes_to_gif(scenes, 1.0, 10),
    lambda scenes: cc.scenes_to_apng(scenes, 72.0, 1, 10),
])
def test_items_that_are_not_scenes_are_a_type_error_naming_scenes(call, scenes):
    with pytest.raises(TypeError) as error:
        call(scenes)
    assert str(error.value).startswith("argument 'scenes': ")


@pytest.mark.parametrize("call", [
    lambda d: cc.scenes_to_gif([cc.Scene(4, 4)], 1.0, d),
    lambda d: cc.scenes_to_apng([cc.Scene(4, 4)], 72.0, d, 10),
    lambda d: cc.scenes_to_apng([cc.Scene(4, 4)], 72.0, 1, d),
])
@pytest.mark.parametrize("delay", [65536, -1, 2**64])
def test_delays_are_unsigned_16_bit(call, delay):
    with pytest.raises(OverflowError):
        call(delay)


@pytest.mark.parametrize("delay", [1.0, "10"])
def test_a_delay_is_an_integer(delay):
    with pytest.raises(TypeError, match="^argument 'delay_cs': "):
        cc.scenes_to_gif([cc.Scene(4, 4)], 1.0, delay)


def test_infinite_is_a_bool():
    with pytest.raises(TypeError, match="^argument 'infinite': "):
        cc.scenes_to_gif([cc.Scene(4, 4)], 1.0, 10, 1)
    with pytest.raises(TypeError, match="^argument 'infinite': "):
        cc.scenes_to_apng([cc.Scene(4, 4)], 72.0, 1, 10, infinite=0)


def test_keywords_and_any_sequence_of_scenes_are_taken():
    scenes = (moving_box(0), moving_box(1))
    by_position = cc.scenes_to_gif(list(scenes), 1.0, 10, False)
    assert cc.scenes_to_gif(scenes=scenes, scale=1.0, delay_cs=10, infinite=False) == by_position
    assert cc.scenes_to_apng(scenes, delay_den=10, delay_num=1, dpi=72.0) == \
        cc.scenes_to_apng(list(scenes), 72.0, 1, 10, True)


def test_signatures():
    assert cc.scenes_to_gif.__text_signature__ == "(scenes, scale, delay_cs, infinite=True)"
    assert cc.scenes_to_apng.__text_signature__ == \
        "(scenes, dpi, delay_num, delay_den, infinite=True)"


# ---- GIF -----------------------------------------------------------------------

@pytest.mark.parametrize("infinite", [True, False])
def test_gif_file_structure(infinite):
    data = cc.scenes_to_gif([moving_box(0)] * 3, 1.0, 7, infinite)
    parsed = gif_reader.parse(data)
    assert parsed["version"] == b"GIF89a"
    assert (parsed["width"], parsed["height"]) == (40, 30)
    assert parsed["global_palette"] is None
    assert gif_reader.loop_counts(parsed) == ([0] if infinite else [])
    # Each frame: its graphic control extension, then the image.
    kinds = [(r["kind"], r.get("label")) for r in parsed["records"]]
    frame = [("extension", 0xF9), ("image", None)]
    assert kinds == ([("extension", 0xFF)] if infinite else []) + frame * 3
    # Disposal 1 (left in place), no user input, no transparency, the delay.
    assert gif_reader.graphic_controls(parsed) == [(1, False, False, 7)] * 3
    for image in gif_reader.images(parsed):
        assert (image["left"], image["top"], image["width"], image["height"]) == (0, 0, 40, 30)
        assert not image["interlaced"]
        assert image["palette"] is not None


@pytest.mark.parametrize("infinite", [True, False])
def test_gif_frames_durations_and_loop_through_pillow(infinite):
    scenes = [moving_box(k) for k in range(3)]
    image, frames = gif_frames(cc.scenes_to_gif(scenes, 1.0, 12, infinite))
    assert image.n_frames == 3
    if infinite:
        assert image.info["loop"] == 0
    else:
        assert "loop" not in image.info
    for scene, (pixels, duration) in zip(scenes, frames):
        assert duration == 120
        assert (pixels == rendered(scene, 1.0)).all()


def test_gif_frames_keep_list_order_and_size_follows_scale():
    scenes = [moving_box(k) for k in range(6)]
    image, frames = gif_frames(cc.scenes_to_gif(scenes, 1.5, 3))
    assert image.size == (60, 45)
    for scene, (pixels, _) in zip(scenes, frames):
        assert (pixels == rendered(scene, 1.5)).all()


def test_the_longest_delay_is_kept():
    parsed = gif_reader.parse(cc.scenes_to_gif([moving_box(0)], 1.0, 65535))
    assert gif_reader.graphic_controls(parsed) == [(1, False, False, 65535)]


@pytest.mark.parametrize("scale", [0.0, -2.0, math.nan, math.inf])
def test_an_unusable_scale_renders_at_one_pixel_per_point(scale):
    image, frames = gif_frames(cc.scenes_to_gif([moving_box(1)], scale, 10))
    assert image.size == (40, 30)
    assert (frames[0][0] == rendered(moving_box(1), 1.0)).all()


def padded(palette):
    size = 2
    while size < len(palette):
        size *= 2
    return palette + [palette[-1]] * (size - len(palette))


def distinct_colors(count):
    # Not in sorted order, so that the writer's ordering shows.
    return [((37 * i) % 256, (255 - i) % 256, 9 + 100 * (i // 256)) for i in range(count)]


@pytest.mark.parametrize("count", [1, 2, 3, 5, 17, 255, 256])
def test_few_colours_give_the_exact_sorted_palette(count):
    scene = color_row(distinct_colors(count))
    expected_pixels = rendered(scene, 1.0)
    colors = sorted({tuple(int(v) for v in p) for p in expected_pixels.reshape(-1, 3)})
    assert len(colors) == count  # the scene really has that many
    data = cc.scenes_to_gif([scene], 1.0, 10)
    (image,) = gif_reader.images(gif_reader.parse(data))
    assert image["palette"] == padded(colors)
    _, frames = gif_frames(data)
    assert (frames[0][0] == expected_pixels).all()


def test_an_empty_page_is_one_colour_padded_to_two():
    (image,) = gif_reader.images(gif_reader.parse(cc.scenes_to_gif([cc.Scene(5, 3)], 1.0, 1)))
    assert image["palette"] == [(255, 255, 255), (255, 255, 255)]


def test_each_frame_has_its_own_palette():
    scenes = [color_row([(10, 20, 30), (200, 100, 0)]), color_row([(4, 5, 6), (1, 2, 3)])]
    palettes = [image["palette"]
                for image in gif_reader.images(gif_reader.parse(cc.scenes_to_gif(scenes, 1, 5)))]
    assert palettes == [[(10, 20, 30), (200, 100, 0)], [(1, 2, 3), (4, 5, 6)]]


def nearest_error(palette, pixels):
    """Each pixel's squared distance to its own colour's nearest palette entry."""
    pal = np.array(palette, dtype=np.int64)
    flat = pixels.reshape(-1, 3).astype(np.int64)
    d = ((flat[:, None, :] - pal[None, :, :]) ** 2).sum(axis=2)
    return d.min(axis=1)


def quantised(rgba):
    """(original rendered pixels, decoded GIF pixels, palette, palette indices)."""
    scene = image_scene(rgba)
    original = rendered(scene, 1.0)
    data = cc.scenes_to_gif([scene], 1.0, 10)
    (image,) = gif_reader.images(gif_reader.parse(data))
    decoded = Image.open(io.BytesIO(data))
    assert decoded.mode == "P"
    indices = np.array(decoded)
    return original, np.array(decoded.convert("RGB")), image["palette"], indices


def ramp(width, height):
    """A smooth three-channel ramp with more than 256 colours."""
    x = np.arange(width)
    rgba = np.empty((height, width, 4), np.uint8)
    rgba[..., 0] = x * 255 // (width - 1)
    rgba[..., 1] = 255 - x * 200 // (width - 1)
    rgba[..., 2] = x * x * 255 // (width - 1) ** 2
    rgba[..., 3] = 255
    return rgba


def plane(size=256):
    """Every (red, green) pair once: 65536 colours."""
    u, v = np.meshgrid(np.arange(size), np.arange(size))
    rgba = np.empty((size, size, 4), np.uint8)
    rgba[..., 0], rgba[..., 1], rgba[..., 2], rgba[..., 3] = u, v, 128, 255
    return rgba


# A 256-entry palette spread evenly over the plane (a 16 x 16 grid) is off by
# 4 levels on average in red and green; NeuQuant learning from one pixel in
# ten gets within twice that.
@pytest.mark.parametrize("rgba, limit", [(ramp(600, 40), 1.5), (plane(), 8.0)])
def test_many_colours_are_quantised_to_256_close_to_the_original(rgba, limit):
    original, decoded, palette, _ = quantised(rgba)
    assert len({tuple(p) for p in original.reshape(-1, 3)}) > 256
    assert len(palette) == 256
    error = np.abs(decoded.astype(int) - original.astype(int)).mean(axis=(0, 1))
    assert (error < limit).all(), error


def test_quantised_pixels_take_their_nearest_palette_colour():
    rgba = ramp(300, 20)
    rgba[::3, ::2, 2] = 40  # speckle, so that many colours fall between entries
    original, decoded, palette, indices = quantised(rgba)
    chosen = np.array(palette)[indices].reshape(-1, 3)
    assert (chosen == decoded.reshape(-1, 3)).all()
    got = ((chosen.astype(np.int64) - original.reshape(-1, 3)) ** 2).sum(axis=1)
    assert (got == nearest_error(palette, original)).all()


def test_a_small_marker_on_a_plot_keeps_its_colour():
    """A plot frame is mostly page colour with anti-aliased curves; a small
    saturated marker must still find a palette entry of its own."""
    scene = cc.Scene(400, 300)
    xs = [i / 2 for i in range(801)]
    for k in range(6):
        scene.add_path([(x, 150 + 100 * math.sin(x / (20 + 7 * k))) for x in xs],
                       stroke_color=(31, 119 - 10 * k, 180, 255), stroke_width=1.5)
    rect(scene, 300, 40, 6, 6, (255, 127, 14, 255))
    original = rendered(scene, 1.0)
    assert len({tuple(p) for p in original.reshape(-1, 3)}) > 256
    _, frames = gif_frames(cc.scenes_to_gif([scene], 1.0, 10))
    error = np.abs(frames[0][0].astype(int) - original.astype(int))
    assert error[40:46, 300:306].max() <= 4
    assert error.mean() < 0.5


def test_257_colours_are_quantised():
    scene = color_row(distinct_colors(257))
    data = cc.scenes_to_gif([scene], 1.0, 10)
    (image,) = gif_reader.images(gif_reader.parse(data))
    assert len(image["palette"]) == 256
    _, frames = gif_frames(data)
    # 257 colours cannot all survive in 256 entries.
    assert not (frames[0][0] == rendered(scene, 1.0)).all()


@pytest.mark.parametrize("width, height", [(70000, 10), (10, 65536)])
def test_the_gif_size_limit(width, height):
    with pytest.raises(ValueError) as error:
        cc.scenes_to_gif([cc.Scene(width, height)], 1.0, 10)
    assert str(error.value) == (
        f"a GIF frame can be at most 65535 x 65535 px; this animation is {width} x {height}. "
        "Reduce the figure size or the dpi, or save an APNG (`.png`), which has no such limit.")


def test_the_largest_gif_side_is_written():
    image, _ = gif_frames(cc.scenes_to_gif([cc.Scene(65535, 2)], 1.0, 10))
    assert image.size == (65535, 2)


RASTER_GUARD = ("raster would be 80000 x 60000 px (19.2 GB, limit 4 GB); "
                "reduce the figure size or the dpi")


@pytest.mark.parametrize("call", [
    lambda scenes: cc.scenes_to_gif(scenes, 100.0, 10),
    lambda scenes: cc.scenes_to_apng(scenes, 7200.0, 1, 10),
])
def test_a_frame_over_the_raster_guard_fails_the_whole_call(call):
    scenes = [cc.Scene(8, 6), cc.Scene(800, 600)]
    with pytest.raises(ValueError) as error:
        call(scenes)
    assert str(error.value) == RASTER_GUARD


def test_gif_frames_of_different_sizes():
    with pytest.raises(ValueError) as error:
        cc.scenes_to_gif([cc.Scene(40, 30), cc.Scene(40, 30), cc.Scene(41, 30)], 1.0, 10)
    assert str(error.value) == "every animation frame must be 40 x 30 px, got 41 x 30"


# ---- APNG ----------------------------------------------------------------------

@pytest.mark.parametrize("infinite, plays", [(True, 0), (False, 1)])
def test_apng_chunk_order_and_fields(infinite, plays):
    scenes = [moving_box(k) for k in range(3)]
    data = cc.scenes_to_apng(scenes, 144.0, 3, 40, infinite)
    chunks = png_reader.chunks(data)
    assert [kind for kind, _ in chunks] == [
        "IHDR", "pHYs", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL", "fdAT", "IEND"]
    payload = dict(chunks)
    assert struct.unpack(">II", payload["IHDR"][:8]) == (80, 60)
    assert png_reader.phys(data) == (5669, 5669, 1)  # round(144 / 0.0254)
    assert struct.unpack(">II", payload["acTL"]) == (3, plays)
    controls = [struct.unpack(">IIIIIHHBB", p) for kind, p in chunks if kind == "fcTL"]
    assert controls == [(seq, 80, 60, 0, 0, 3, 40, 0, 0) for seq in (0, 1, 3)]
    sequences = [struct.unpack(">I", p[:4])[0] for kind, p in chunks if kind == "fdAT"]
    assert sequences == [2, 4]


@pytest.mark.parametrize("infinite", [True, False])
def test_apng_frames_through_pillow(infinite):
    scenes = [moving_box(k) for k in range(3)]
    image = Image.open(io.BytesIO(cc.scenes_to_apng(scenes, 72.0, 1, 8, infinite)))
    assert image.format == "PNG" and image.n_frames == 3
    assert image.info["loop"] == (0 if infinite else 1)
    for k, scene in enumerate(scenes):
        image.seek(k)
        assert image.info["duration"] == 125
        assert (np.array(image.convert("RGBA")) ==
                pixels_of_png(scene.to_png(dpi=72.0), "RGBA")).all()


@pytest.mark.parametrize("dpi", [0.0, -5.0, math.nan, math.inf])
def test_apng_with_an_unusable_dpi_renders_and_records_72(dpi):
    data = cc.scenes_to_apng([moving_box(0)], dpi, 1, 10)
    assert png_reader.size(data) == (40, 30)
    assert png_reader.phys(data) == (2835, 2835, 1)


def test_one_apng_frame_is_the_default_image_only():
    data = cc.scenes_to_apng([moving_box(0)], 72.0, 1, 10)
    assert png_reader.chunk_types(data) == ["IHDR", "pHYs", "acTL", "fcTL", "IDAT", "IEND"]


@pytest.mark.parametrize("sizes, message", [
    ([(40, 30), (41, 30)], "every animation frame must be 40 x 30 px, got 41 x 30 at frame 1"),
    ([(40, 30), (40, 30), (39, 30)],
     "every animation frame must be 40 x 30 px, got 39 x 30 at frame 2"),
])
def test_apng_frames_of_different_sizes(sizes, message):
    with pytest.raises(ValueError) as error:
        cc.scenes_to_apng([cc.Scene(w, h) for w, h in sizes], 72.0, 1, 10)
    assert str(error.value) == message


# ---- scene access and threads ----------------------------------------------------

def heavy_scene(seed):
    scene = cc.Scene(200, 150)
    for k in range(20):
        points = [((i * 7 + k * 13 + seed) % 200, (i * 11 + k * 5) % 150) for i in range(400)]
        scene.add_path(points, stroke_color=(k * 9, seed % 256, 90, 255), stroke_width=1 + k % 3)
    return scene


@pytest.mark.parametrize("export", [
    lambda scenes: cc.scenes_to_gif(scenes, 2.0, 5),
    lambda scenes: cc.scenes_to_apng(scenes, 144.0, 1, 20),
])
def test_drawing_on_a_scene_during_the_export_is_refused(export):
    scenes = [heavy_scene(seed) for seed in range(6)]
    target = scenes[3]
    errors = []
    export_errors = []
    # The export might finish before the drawing call comes in; try again then.
    # Without a global interpreter lock the export can also start while
    # add_path holds the scene, and is then refused itself: try again too.
    for _ in range(20):
        done = threading.Event()

        def run_export():
            try:
                export(scenes)
            except RuntimeError as error:
                export_errors.append(str(error))
            finally:
                done.set()

        thread = threading.Thread(target=run_export)
        thread.start()
        while not done.is_set() and not errors:
            try:
                target.add_path([(0, 0), (1, 1)], stroke_color=RED)
            except RuntimeError as error:
                errors.append(str(error))
        thread.join()
        if errors:
            break
    assert errors == ["Already borrowed"]
    assert set(export_errors) <= {"Already mutably borrowed"}


class ExportWhileConverted:
    """A coordinate that, while add_path holds its scene for drawing, tries
    to export that scene."""

    def __init__(self, export):
        self.export = export
        self.error = None

    def __float__(self):
        try:
            self.export()
        except RuntimeError as error:
            self.error = str(error)
        return 1.0


@pytest.mark.parametrize("export", [
    lambda scenes: cc.scenes_to_gif(scenes, 1.0, 5),
    lambda scenes: cc.scenes_to_apng(scenes, 72.0, 1, 20),
])
def test_a_scene_being_drawn_on_refuses_the_export(export):
    free, busy = cc.Scene(10, 10), cc.Scene(10, 10)
    probe = ExportWhileConverted(lambda: export([free, busy]))
    busy.add_path([(0, 0), (probe, 2)], stroke_color=RED)
    assert probe.error == "Already mutably borrowed"
    # Both scenes are free again, the first one included.
    free.add_path([(0, 0), (1, 1)], stroke_color=RED)
    assert export([free, busy])


def test_the_same_scene_may_appear_several_times():
    scene = moving_box(2)
    _, frames = gif_frames(cc.scenes_to_gif([scene, scene, scene], 1.0, 4))
    assert len(frames) == 3


def test_threads_exporting_animations_at_once_match_serial():
    lists = [[heavy_scene(seed + k) for k in range(3)] for seed in range(3)]
    serial = [(cc.scenes_to_gif(s, 1.0, 5), cc.scenes_to_apng(s, 72.0, 1, 5)) for s in lists]
    results = [None] * len(lists)

    def export(i):
        results[i] = (cc.scenes_to_gif(lists[i], 1.0, 5), cc.scenes_to_apng(lists[i], 72.0, 1, 5))

    threads = [threading.Thread(target=export, args=(i,)) for i in range(len(lists))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == serial
