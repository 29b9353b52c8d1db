"""An independent reader of the PNG files the module writes: chunks with
their CRCs checked by zlib, the zlib stream, and the filters undone by a
small reference implementation of the format."""

import struct
import zlib

SIGNATURE = bytes([137, 80, 78, 71, 13, 10, 26, 10])


def chunks(data):
    """[(type, payload)] after checking the signature and every CRC."""
    assert data[:8] == SIGNATURE
    out = []
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        payload = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + payload), f"bad CRC on {kind!r}"
        out.append((kind.decode("ascii"), payload))
        pos += 12 + length
    assert pos == len(data)
    return out


def chunk_types(data):
    return [kind for kind, _ in chunks(data)]


def only(data, kind):
    found = [payload for k, payload in chunks(data) if k == kind]
    assert len(found) == 1
    return found[0]


def size(data):
    width, height = struct.unpack(">II", only(data, "IHDR")[:8])
    return width, height


def phys(data):
    return struct.unpack(">IIB", only(data, "pHYs"))


def filtered_rows(data):
    """The decompressed IDAT stream, checked against its zlib framing."""
    z = only(data, "IDAT")
    assert z[:2] == b"\x78\x9c"
    raw = zlib.decompressobj(-15)
    filtered = raw.decompress(z[2:-4])
    assert raw.eof and raw.unused_data == b""
    (adler,) = struct.unpack(">I", z[-4:])
    assert adler == zlib.adler32(filtered)
    return filtered


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def apply_filter(kind, cur, prev):
    out = bytearray(len(cur))
    for i, x in enumerate(cur):
        a = cur[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out[i] = (x - predictor) & 0xFF
    return bytes(out)


def cost(row):
    return sum(v if v < 128 else 256 - v for v in row)


def reference_filtering(pixels, width, height):
    """Filtered rows as the adaptive rule chooses them, for straight RGBA bytes."""
    row_len = width * 4
    prev = bytes(row_len)
    out = bytearray()
    for y in range(height):
        cur = pixels[y * row_len:(y + 1) * row_len]
        best = None
        for kind in range(5):
            row = apply_filter(kind, cur, prev)
            if best is None or cost(row) < best[0]:
                best = (cost(row), kind, row)
        out.append(best[1])
        out += best[2]
        prev = cur
    return bytes(out)
