"""Scene.to_png: the exact bytes of the PNG writer, read back independently."""

import io
import math
import struct
import zlib

import pytest
from PIL import Image

import _corvanth_core as cc
import png_reader as png

IEND = bytes.fromhex("0000000049454e44ae426082")


def decode(data):
    image = Image.open(io.BytesIO(data))
    image.load()
    return image


def test_one_pixel_white_file_is_exact():
    data = cc.Scene(0, 0).to_png(200.0)
    assert png.chunk_types(data) == ["IHDR", "pHYs", "IDAT", "IEND"]
    assert png.only(data, "IHDR") == bytes.fromhex("00000001 00000001 08 06 00 00 00")
    assert png.only(data, "pHYs") == bytes.fromhex("00001EC2 00001EC2 01")
    assert data.endswith(IEND)
    # One row: filter None (every filter costs 4; ties go to the lowest), white.
    assert png.filtered_rows(data) == b"\x00\xff\xff\xff\xff"


@pytest.mark.parametrize(
    "dpi, ppm, side",
    [(200.0, 7874, 278), (72.0, 2835, 100), (300.0, 11811, 417), (0.0, 2835, 100),
     (-5.0, 2835, 100), (math.nan, 2835, 100), (math.inf, 2835, 100)],
)
def test_dpi_sets_size_and_phys(dpi, ppm, side):
    data = cc.Scene(100, 10).to_png(dpi)
    assert png.phys(data) == (ppm, ppm, 1)
    assert png.size(data)[0] == side
    assert decode(data).size == png.size(data)


def test_default_dpi_is_200():
    data = cc.Scene(36, 36).to_png()
    assert png.size(data) == (100, 100)
    assert png.phys(data) == (7874, 7874, 1)


def varied_scene():
    """Content whose rows favour different filters: gradients, edges, flat runs."""
    scene = cc.Scene(60, 40)
    ramp = bytearray()
    for y in range(16):
        for x in range(16):
            ramp += bytes([x * 16, y * 16, (x * y) % 256, 255 - x * 8])
    scene.add_image(bytes(ramp), 16, 16, 2, 2, 16, 16)
    scene.add_path([(20, 5), (58, 38), (25, 35)], fill_color=(30, 144, 255, 200), close=True,
                   stroke_color=(200, 20, 20, 255), stroke_width=1.5)
    scene.add_path([(0, 20), (60, 20)], stroke_color=(0, 0, 0, 255), stroke_width=1)
    return scene


@pytest.mark.parametrize("transparent", [False, True])
def test_filter_choice_matches_reference(transparent):
    data = varied_scene().to_png(72.0, transparent)
    width, height = png.size(data)
    pixels = decode(data).tobytes()
    filtered = png.filtered_rows(data)
    assert filtered == png.reference_filtering(pixels, width, height)
    # The content really exercises the choice.
    assert len(set(filtered[y * (width * 4 + 1)] for y in range(height))) >= 3


def test_all_zero_rows_choose_filter_none():
    data = cc.Scene(30, 4).to_png(72.0, True)
    assert png.filtered_rows(data) == bytes(4 * (30 * 4 + 1))


@pytest.mark.parametrize("width, height, pieces", [(18, 3591, 1), (120, 545, 2)])
def test_piece_split_around_256_kib(width, height, pieces):
    scene = cc.Scene(width, height)
    scene.add_path([(0, 0), (width, height)], stroke_color=(10, 20, 30, 255), stroke_width=3)
    data = scene.to_png(72.0)
    filtered = png.filtered_rows(data)
    assert len(filtered) == height * (width * 4 + 1)
    assert len(filtered) in (262143, 262145)
    blocks = png.deflate_blocks(png.only(data, "IDAT")[2:-4])
    # Only the last block is final; each piece but the last ends in a sync
    # flush, an empty stored block, right after its 262144 filtered bytes.
    assert [final for final, *_ in blocks] == [0] * (len(blocks) - 1) + [1]
    flushes = [produced for final, kind, stored, produced in blocks if kind == 0 and stored == 0]
    assert flushes == [262144] * (pieces - 1)
    assert blocks[-1][3] == len(filtered)


@pytest.mark.parametrize("transparent", [False, True])
@pytest.mark.parametrize("width, height", [(700, 300), (70000, 2), (9, 40)])
def test_idat_is_exactly_the_piecewise_stream(width, height, transparent):
    # Rows of 2801 and 280001 bytes: pieces end inside rows, and rows are
    # longer than pieces; varied content so the pieces compress differently.
    scene = cc.Scene(width, height)
    scene.add_path([(0, 0), (width, height), (0, height)], fill_color=(30, 144, 255, 180),
                   close=True)
    scene.add_path([(0, height / 2), (width, height / 3)], stroke_color=(200, 20, 20, 120),
                   stroke_width=2.5)
    data = scene.to_png(72.0, transparent)
    filtered = png.filtered_rows(data)
    assert len(filtered) == height * (width * 4 + 1)
    stream = png.only(data, "IDAT")
    assert stream[:2] == b"\x78\x9c"
    assert stream[-4:] == struct.pack(">I", zlib.adler32(filtered))
    # Only the last block is final; every 256 KiB of filtered bytes ends in
    # a sync flush, whatever deflate made the blocks between them.
    blocks = png.deflate_blocks(stream[2:-4])
    assert [final for final, *_ in blocks] == [0] * (len(blocks) - 1) + [1]
    flushes = [produced for final, kind, stored, produced in blocks
               if kind == 0 and stored == 0 and not final]
    pieces = max(1, -(-len(filtered) // 262144))
    assert flushes == [262144 * k for k in range(1, pieces)]
    assert blocks[-1][3] == len(filtered)


def test_transparent_output_is_unpremultiplied():
    scene = cc.Scene(20, 10)
    scene.add_path([(0, 0), (10, 0), (10, 10), (0, 10)], fill_color=(128, 0, 0, 128), close=True)
    pixels = decode(scene.to_png(72.0, transparent=True))
    # Premultiplied (64, 0, 0, 128) is written back as (128, 0, 0, 128).
    assert pixels.getpixel((5, 5)) == (128, 0, 0, 128)
    assert pixels.getpixel((15, 5)) == (0, 0, 0, 0)
    opaque = decode(scene.to_png(72.0))
    # Half-transparent dark red over white: 64 + 255 * 127 / 255 and 127.
    r, g, b, a = opaque.getpixel((5, 5))
    assert a == 255 and abs(r - 191) <= 1 and abs(g - 127) <= 1 and abs(b - 127) <= 1
    assert opaque.getpixel((15, 5)) == (255, 255, 255, 255)


@pytest.mark.parametrize(
    "page, dpi, message",
    [((800, 600), 7200.0,
      "raster would be 80000 x 60000 px (19.2 GB, limit 4 GB); reduce the figure size or the dpi"),
     ((40000, 40000), 72.0,
      "raster would be 40000 x 40000 px (6.4 GB, limit 4 GB); reduce the figure size or the dpi"),
     ((6e8, 0), 72.0, "cannot allocate a 600000000 x 1 px raster")],
)
def test_raster_guard_messages(page, dpi, message):
    with pytest.raises(ValueError) as info:
        cc.Scene(*page).to_png(dpi)
    assert str(info.value) == message


def test_huge_dpi_is_refused_not_crashed():
    with pytest.raises(ValueError, match="^raster would be 4294967295 x 4294967295 px"):
        cc.Scene(100, 100).to_png(1e300)


@pytest.mark.parametrize(
    "kwargs, kind, text",
    [({"dpi": "200"}, TypeError, "argument 'dpi': "), ({"transparent": 1}, TypeError,
                                                        "argument 'transparent': "),
     ({"dpi": 10**400}, OverflowError, "")],
)
def test_argument_errors(kwargs, kind, text):
    with pytest.raises(kind) as info:
        cc.Scene(10, 10).to_png(**kwargs)
    assert str(info.value).startswith(text)


def test_signature_text():
    assert cc.Scene.to_png.__text_signature__ == "($self, dpi=200.0, transparent=False)"
