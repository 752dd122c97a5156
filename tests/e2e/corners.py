#!/usr/bin/env python3
"""Names the colour of the four corner marks of a card preview.

Usage: corners.py PNG  ->  prints "TL TR BL BR", e.g. "red green blue yellow".
The marks are found inside the box of everything that is not white (a document scaled onto
the card has white margins), a little in from each of its corners; a colour is named by
which of red, green and blue are strong.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, ctype, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or channels is None or interlace:
        raise ValueError("only 8-bit grey, RGB or RGBA pictures without interlace")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def name(rgb):
    strong = tuple(v > 128 for v in rgb)
    return {
        (True, False, False): "red",
        (False, True, False): "green",
        (False, False, True): "blue",
        (True, True, False): "yellow",
        (True, True, True): "white",
        (False, False, False): "black",
        (False, True, True): "cyan",
        (True, False, True): "magenta",
    }[strong]


def main():
    width, height, channels, rows = read_png(sys.argv[1])


    def pixel(x, y):
        px = rows[y][x * channels:(x + 1) * channels]
        return tuple(px[:3]) if channels >= 3 else (px[0],) * 3

    inked = [(x, y) for y in range(0, height, 2) for x in range(0, width, 2)
             if min(pixel(x, y)) < 200]
    if not inked:
        print("blank")
        return
    left, right = min(x for x, _ in inked), max(x for x, _ in inked)
    top, bottom = min(y for _, y in inked), max(y for _, y in inked)
    dx, dy = (right - left) // 10, (bottom - top) // 10
    print(" ".join(name(pixel(x, y)) for y in (top + dy, bottom - dy)
                   for x in (left + dx, right - dx)))


if __name__ == "__main__":
    main()
