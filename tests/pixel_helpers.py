"""Reading exported pixels back for tests, and racing a drawing call
against an export."""

import io
import threading

import numpy as np
from PIL import Image


def pixels(scene, dpi=72.0, transparent=False):
    """The scene's PNG export decoded by Pillow, as an int array of RGBA."""
    image = Image.open(io.BytesIO(scene.to_png(dpi, transparent)))
    assert image.mode == "RGBA"
    return np.asarray(image).astype(int)


def covered(px, color):
    """Boolean image of the pixels that are exactly `color`."""
    return np.all(px == np.array(color), axis=-1)


def box_mask(shape, x0, y0, x1, y1):
    m = np.zeros(shape[:2], bool)
    m[y0:y1, x0:x1] = True
    return m


def refusals_during_export(make_scene, export, draw, attempts=10):
    """Draws on a scene while another thread exports it, until one drawing
    call is refused; returns the refusal messages of the first attempt that
    saw one. On a busy machine an export may finish before this thread runs
    again, so a few attempts are allowed."""
    errors = []
    for _ in range(attempts):
        scene = make_scene()
        done = threading.Event()

        def run():
            export(scene)
            done.set()

        thread = threading.Thread(target=run)
        thread.start()
        while not done.is_set():
            try:
                draw(scene)
            except RuntimeError as error:
                errors.append(str(error))
                break
        thread.join()
        if errors:
            break
    return errors
