"""An independent reader of the GIF block structure (header, screen,
extensions, image descriptors with their local palettes, trailer), written
from the GIF89a format. Pixels are left to Pillow."""

import struct


def sub_blocks(data, pos):
    """(concatenated payload, [block lengths], position after the terminator)."""
    payload, lengths = bytearray(), []
    while True:
        n = data[pos]
        pos += 1
        if n == 0:
            return bytes(payload), lengths, pos
        payload += data[pos:pos + n]
        lengths.append(n)
        pos += n


def palette(data, pos, flags):
    """(list of (r, g, b), position after it) for a colour table whose flag is set."""
    if not flags & 0x80:
        return None, pos
    count = 2 << (flags & 7)
    table = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(count)]
    return table, pos + 3 * count


def parse(data):
    """{'version', 'width', 'height', 'global_palette', 'records'}; each record
    a dict with 'kind' ('extension' or 'image')."""
    version = data[:6]
    width, height, flags, _background, _aspect = struct.unpack("<HHBBB", data[6:13])
    global_palette, pos = palette(data, 13, flags)
    records = []
    while True:
        introducer = data[pos]
        if introducer == 0x3B:
            assert pos + 1 == len(data), "bytes after the trailer"
            break
        if introducer == 0x21:
            label = data[pos + 1]
            payload, lengths, pos = sub_blocks(data, pos + 2)
            records.append({"kind": "extension", "label": label, "payload": payload,
                            "lengths": lengths})
        elif introducer == 0x2C:
            left, top, w, h, image_flags = struct.unpack("<HHHHB", data[pos + 1:pos + 10])
            local, pos = palette(data, pos + 10, image_flags)
            min_code_size = data[pos]
            _lzw, _, pos = sub_blocks(data, pos + 1)
            records.append({"kind": "image", "left": left, "top": top, "width": w, "height": h,
                            "interlaced": bool(image_flags & 0x40), "palette": local,
                            "min_code_size": min_code_size})
        else:
            raise AssertionError(f"unknown block 0x{introducer:02x} at {pos}")
    return {"version": version, "width": width, "height": height,
            "global_palette": global_palette, "records": records}


def graphic_controls(parsed):
    """[(disposal, user input, transparent flag, delay)] of the graphic control extensions."""
    out = []
    for record in parsed["records"]:
        if record["kind"] == "extension" and record["label"] == 0xF9:
            flags, delay, _index = struct.unpack("<BHB", record["payload"])
            out.append(((flags >> 2) & 7, bool(flags & 2), bool(flags & 1), delay))
    return out


def loop_counts(parsed):
    """Loop counts of the NETSCAPE2.0 application extensions."""
    out = []
    for record in parsed["records"]:
        if record["kind"] == "extension" and record["label"] == 0xFF:
            assert record["lengths"][0] == 11
            assert record["payload"][:11] == b"NETSCAPE2.0"
            sub = record["payload"][11:]
            assert sub[0] == 1
            out.append(struct.unpack("<H", sub[1:3])[0])
    return out


def images(parsed):
    return [record for record in parsed["records"] if record["kind"] == "image"]
