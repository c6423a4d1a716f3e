#!/usr/bin/env python3
"""Writes the marker pictures of the presentation pages: ptrouge.gif (the
16x16 red marker shown on the point nearest the mouse), trans.gif (a
transparent pixel, stretched over a zone without picture) and trans.png (the
veil's pale pixel, stretched over the picture while a pop-up is open); and
those of the exercise pages: cursor.gif (the handle above a movable text or
media object) and schatten.png / schatten2.png (the shades of the page's
buttons, at rest and under the mouse).

Run once when a picture should change; the outputs are committed beside this
folder. Standard library only, so it runs on any machine."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)


def lzw_gif(indices, min_code_size):
    """LZW-compresses colour indices into GIF image data sub-blocks."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    code_size = min_code_size + 1
    bits = 0
    nbits = 0
    out = bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += code_size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    prefix = ()
    for index in indices:
        candidate = prefix + (index,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            code_size = min_code_size + 1
        prefix = (index,)
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def write_gif(path, width, height, palette, indices, transparent):
    """A GIF89a with a 4-colour global table and one transparent index."""
    assert len(palette) == 4
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0x80 | 0x01, 0, 0)
    for r, g, b in palette:
        data += bytes([r, g, b])
    # Graphic control extension: transparency on, no delay.
    data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, transparent, 0])
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    data += lzw_gif(indices, 2)
    data += b"\x3b"
    with open(path, "wb") as f:
        f.write(data)


def write_png(path, width, height, rgba):
    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(rgba)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_png_rows(path, width, rows):
    """A PNG whose row y is rows[y] (r, g, b, a) across the whole width."""
    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = bytearray()
    for rgba in rows:
        raw.append(0)
        raw += bytes(rgba) * width
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def shade(top, bottom, height=22):
    """A vertical gradient from top to bottom colour."""
    rows = []
    for y in range(height):
        t = y / (height - 1)
        rows.append(tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    return rows


def move_handle():
    """A dark four-way arrow on transparent ground, 16x16."""
    arrow = [
        ".......#........",
        "......###.......",
        ".....#####......",
        ".......#........",
        "..#....#....#...",
        ".##....#....##..",
        "###############.",
        ".##....#....##..",
        "..#....#....#...",
        ".......#........",
        ".....#####......",
        "......###.......",
        ".......#........",
        "................",
        "................",
        "................",
    ]
    return [1 if c == "#" else 0 for row in arrow for c in row]


def marker():
    """A red disc with a dark rim and a light centre dot, centred in 16x16."""
    indices = []
    for y in range(16):
        for x in range(16):
            d2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d2 <= 1.6 ** 2:
                indices.append(3)  # light centre
            elif d2 <= 5.2 ** 2:
                indices.append(1)  # red
            elif d2 <= 6.9 ** 2:
                indices.append(2)  # dark rim
            else:
                indices.append(0)  # transparent
    return indices


if __name__ == "__main__":
    write_gif(os.path.join(OUT, "ptrouge.gif"), 16, 16,
              [(255, 255, 255), (230, 0, 0), (120, 0, 0), (255, 200, 200)], marker(), 0)
    write_gif(os.path.join(OUT, "trans.gif"), 1, 1,
              [(255, 255, 255), (0, 0, 0), (0, 0, 0), (0, 0, 0)], [0], 0)
    write_png(os.path.join(OUT, "trans.png"), 8, 8, (255, 255, 255, 160))
    write_gif(os.path.join(OUT, "cursor.gif"), 16, 16,
              [(255, 255, 255), (60, 40, 40), (0, 0, 0), (0, 0, 0)], move_handle(), 0)
    write_png_rows(os.path.join(OUT, "schatten.png"), 4, shade((250, 250, 250), (200, 200, 205)))
    write_png_rows(os.path.join(OUT, "schatten2.png"), 4, shade((220, 80, 80), (150, 20, 20)))
