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


# ---- deflate block structure ------------------------------------------------
# A small inflater that records where each block ends, to see the sync
# flushes (empty stored blocks) and the final block of a raw deflate stream.

LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83,
               99, 115, 131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DIST_EXTRA = [0, 0, 0, 0] + [n for n in range(1, 14) for _ in (0, 1)]
CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]


class Bits:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def read(self, n):
        value = 0
        for i in range(n):
            value |= ((self.data[self.pos >> 3] >> (self.pos & 7)) & 1) << i
            self.pos += 1
        return value

    def align(self):
        self.pos = (self.pos + 7) & ~7


def canonical(lengths):
    """{(length, code): symbol} for a canonical Huffman code."""
    table, code = {}, 0
    for length in range(1, 16):
        for symbol, n in enumerate(lengths):
            if n == length:
                table[(length, code)] = symbol
                code += 1
        code <<= 1
    return table


def decode(bits, table):
    code = 0
    for length in range(1, 16):
        code = (code << 1) | bits.read(1)
        if (length, code) in table:
            return table[(length, code)]
    raise ValueError("bad Huffman code")


FIXED = (canonical([8] * 144 + [9] * 112 + [7] * 24 + [8] * 8), canonical([5] * 30))


def dynamic_tables(bits):
    hlit, hdist, hclen = bits.read(5) + 257, bits.read(5) + 1, bits.read(4) + 4
    order_lengths = [0] * 19
    for i in range(hclen):
        order_lengths[CODE_LENGTH_ORDER[i]] = bits.read(3)
    code_table = canonical(order_lengths)
    lengths = []
    while len(lengths) < hlit + hdist:
        symbol = decode(bits, code_table)
        if symbol < 16:
            lengths.append(symbol)
        elif symbol == 16:
            lengths += [lengths[-1]] * (3 + bits.read(2))
        elif symbol == 17:
            lengths += [0] * (3 + bits.read(3))
        else:
            lengths += [0] * (11 + bits.read(7))
    return canonical(lengths[:hlit]), canonical(lengths[hlit:])


def deflate_blocks(raw):
    """[(final, kind, stored length or None, output bytes so far)] per block."""
    bits, produced, blocks = Bits(raw), 0, []
    while True:
        final, kind = bits.read(1), bits.read(2)
        stored = None
        if kind == 0:
            bits.align()
            stored = bits.read(16)
            assert bits.read(16) == stored ^ 0xFFFF
            bits.pos += 8 * stored
            produced += stored
        else:
            literals, distances = FIXED if kind == 1 else dynamic_tables(bits)
            while True:
                symbol = decode(bits, literals)
                if symbol < 256:
                    produced += 1
                elif symbol == 256:
                    break
                else:
                    k = symbol - 257
                    produced += LENGTH_BASE[k] + bits.read(LENGTH_EXTRA[k])
                    bits.read(DIST_EXTRA[decode(bits, distances)])
        blocks.append((final, kind, stored, produced))
        if final:
            assert (bits.pos + 7) // 8 == len(raw)
            return blocks
