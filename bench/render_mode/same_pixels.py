#!/usr/bin/env python3
"""Checks that two builds of tavnor draw the same pixels: renders the start page and the
benchmark's pages (make_pages.py) with both, decodes the two PNG files of each page and
compares the pixels byte for byte (the files themselves may differ: filters, chunking).

Usage: bench/render_mode/same_pixels.py OLD_TAVNOR NEW_TAVNOR [--folder DIR] [PAGE.html...]
Exit status 0 when every page matches, 1 otherwise.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def decode_png(path):
    """(width, height, RGBA bytes) of an 8-bit RGBA, non-interlaced PNG, checking CRCs."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, header = 8, bytearray(), None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError(f"{path}: not 8-bit RGBA")
    raw, stride = zlib.decompress(bytes(idat)), width * 4
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(4, stride):
                row[i] = (row[i] + row[i - 4]) & 255
        elif kind == 2:
            row = bytearray((r + p) & 255 for r, p in zip(row, previous))
        elif kind in (3, 4):
            for i in range(stride):
                a = row[i - 4] if i >= 4 else 0
                b, c = previous[i], previous[i - 4] if i >= 4 else 0
                row[i] = (row[i] + ((a + b) >> 1 if kind == 3 else paeth(a, b, c))) & 255
        elif kind != 0:
            raise ValueError(f"{path}: filter {kind}")
        out += row
        previous = row
    return width, height, bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("pages", nargs="*")
    parser.add_argument("--folder", default=os.path.join("build", "bench-pages"))
    args = parser.parse_args()
    pages = args.pages
    if not pages:
        subprocess.run([sys.executable, os.path.join(HERE, "make_pages.py"), args.folder], check=True,
                       stdout=subprocess.DEVNULL)
        pages = [None] + [os.path.join(args.folder, name) for name in
                          ("small.html", "article.html", "cards.html", "images.html")]
    failed = False
    with tempfile.TemporaryDirectory() as out:
        for page in pages:
            pictures = []
            for n, program in enumerate((args.old, args.new)):
                picture = os.path.join(out, f"{n}.png")
                subprocess.run([program, "--render", picture] + ([page] if page else []), check=True)
                pictures.append(decode_png(picture))
            same = pictures[0] == pictures[1]
            failed |= not same
            print(f"{'same pixels' if same else 'DIFFERENT'}: {page or 'start page'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
