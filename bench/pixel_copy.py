"""The encoding share of a to_png, measured the same way by every benchmark."""

import io

import _corvanth_core as cc


def same_pixels_scene(png):
    """A scene that only copies the pixels of `png` 1:1 at 72 dpi: its to_png
    is the encoding of those pixels plus a plain image copy."""
    from PIL import Image

    image = Image.open(io.BytesIO(png)).convert("RGBA")
    scene = cc.Scene(image.width, image.height)
    scene.add_image(image.tobytes(), image.width, image.height, 0, 0, image.width, image.height)
    return scene
