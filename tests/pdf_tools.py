"""Reading PDF documents back with independent tools: qpdf's structural
check, pypdf's object model, poppler's pdftotext, pdftoppm and pdfinfo,
MuPDF's mutool and Ghostscript."""

import contextlib
import io
import logging
import os
import subprocess
import tempfile

import numpy as np
import pypdf
from PIL import Image


def _run(args, data, output=True):
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)  # a sanitizer runtime preloaded for our module is not theirs
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "doc.pdf")
        with open(path, "wb") as f:
            f.write(data)
        extra = [os.path.join(tmp, "out")] if output else []
        result = subprocess.run([*args, path, *extra], capture_output=True, env=env)
        outputs = sorted(p for p in os.listdir(tmp) if p.startswith("out"))
        produced = [open(os.path.join(tmp, p), "rb").read() for p in outputs]
    return result, produced


def qpdf_check(data):
    result, _ = _run(["qpdf", "--check"], data, output=False)
    text = result.stdout.decode() + result.stderr.decode()
    assert result.returncode == 0, text
    assert "No syntax or stream encoding errors found" in text, text
    assert "WARNING" not in text.upper(), text


@contextlib.contextmanager
def _pypdf_silent():
    """Fails when pypdf logs a warning (it reports what it repairs or skips
    through its logger even in strict mode)."""
    records = []
    handler = logging.Handler(logging.WARNING)
    handler.emit = records.append
    logger = logging.getLogger("pypdf")
    logger.addHandler(handler)
    try:
        yield
    finally:
        logger.removeHandler(handler)
    assert not records, [r.getMessage() for r in records]


def read(data):
    """The document after qpdf's check, as a pypdf reader (strict parsing)."""
    assert data.startswith(b"%PDF-1.7\n")
    qpdf_check(data)
    with _pypdf_silent():
        reader = pypdf.PdfReader(io.BytesIO(data), strict=True)
        assert len(reader.pages) == 1
    return reader


def pypdf_text(data):
    """pypdf's extraction in strict mode, without a logged warning."""
    with _pypdf_silent():
        return pypdf.PdfReader(io.BytesIO(data), strict=True).pages[0].extract_text()


def _mutool(args, data):
    """mutool with the document as its last argument; it must print nothing
    (-N: no colour management, whose absence from the build it would note)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "doc.pdf")
        with open(path, "wb") as f:
            f.write(data)
        out = os.path.join(tmp, "out")
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)  # a sanitizer runtime preloaded for our module is not theirs
        result = subprocess.run(["mutool", *[out if a == "{out}" else a for a in args], path],
                                capture_output=True, env=env)
        assert result.returncode == 0 and result.stderr == b"", result.stderr
        assert result.stdout == b"", result.stdout
        return open(out, "rb").read() if os.path.exists(out) else b""


def mutool_text(data):
    """MuPDF's extraction of the whole page, ligature characters kept as
    written, one line per line of text (MuPDF separates blocks with a blank
    line)."""
    out = _mutool(["convert", "-F", "text", "-O",
                   "preserve-ligatures,preserve-whitespace,mediabox-clip=no", "-o", "{out}"], data)
    return "\n".join(line for line in out.decode("utf-8").split("\n") if line)


def render_mupdf(data, dpi):
    """MuPDF's rendering at dpi as float RGB (on white); it must print nothing."""
    png = _mutool(["draw", "-N", "-q", "-r", str(dpi), "-c", "rgb", "-F", "png", "-o", "{out}"],
                  data)
    return np.asarray(Image.open(io.BytesIO(png)).convert("RGB")).astype(float)


def ghostscript_check(data):
    """Ghostscript interprets the page without a message."""
    result, _ = _run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage"],
                     data, output=False)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout == b"" and result.stderr == b"", result.stdout + result.stderr


def all_texts(data):
    """The text as poppler, MuPDF and pypdf (strict) extract it."""
    return {"pdftotext": text(data), "mutool": mutool_text(data), "pypdf": pypdf_text(data)}


def text(data):
    """pdftotext's extraction (UTF-8), trailing form feed removed."""
    result, produced = _run(["pdftotext", "-enc", "UTF-8"], data)
    assert result.returncode == 0 and result.stderr == b"", result.stderr
    (out,) = produced
    return out.decode("utf-8").rstrip("\f").rstrip("\n")


def render(data, dpi):
    """pdftoppm's rendering at dpi as float RGB; it must print nothing."""
    result, produced = _run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile"], data)
    assert result.returncode == 0, result.stderr
    assert result.stderr == b"", result.stderr
    (png,) = produced
    return np.asarray(Image.open(io.BytesIO(png)).convert("RGB")).astype(float)


READERS = {"pdftoppm": render, "mutool": render_mupdf}


def structure_report(data):
    """pdfinfo -struct's output and messages, as one text."""
    result, _ = _run(["pdfinfo", "-struct"], data, output=False)
    assert result.returncode == 0, result.stderr
    return result.stdout.decode() + result.stderr.decode()


def check(data, dpi=36):
    """Every check a document must pass: qpdf, pypdf, and pdftoppm, MuPDF
    and Ghostscript draw it, all without a warning. Returns the pypdf reader."""
    reader = read(data)
    render(data, dpi)
    render_mupdf(data, dpi)
    ghostscript_check(data)
    return reader


def content(reader):
    """The page's decoded content stream as text."""
    return reader.pages[0].get_contents().get_data().decode("latin-1")


def resources(reader):
    return reader.pages[0]["/Resources"]


def xobjects(reader, subtype):
    found = []
    xo = resources(reader).get("/XObject", {})
    for name, ref in xo.items():
        obj = ref.get_object()
        if obj["/Subtype"] == subtype:
            found.append((name, obj))
    return found


def fonts(reader):
    """(Type 0 font, CID font, descriptor, font file stream) of every font."""
    found = []
    for _, ref in resources(reader).get("/Font", {}).items():
        type0 = ref.get_object()
        cid = type0["/DescendantFonts"][0].get_object()
        descriptor = cid["/FontDescriptor"].get_object()
        key = "/FontFile2" if "/FontFile2" in descriptor else "/FontFile3"
        found.append((type0, cid, descriptor, descriptor[key].get_object()))
    return found


def widths(cid_font):
    """The /W array as {glyph id: width}."""
    w = list(cid_font["/W"])
    out = {}
    i = 0
    while i < len(w):
        first = int(w[i])
        if isinstance(w[i + 1], list) or hasattr(w[i + 1], "__iter__"):
            for k, value in enumerate(w[i + 1]):
                out[first + k] = float(value)
            i += 2
        else:
            last, value = int(w[i + 1]), float(w[i + 2])
            for g in range(first, last + 1):
                out[g] = value
            i += 3
    return out
