#!/usr/bin/env python3
"""Writes the pages of the render-mode benchmark into a folder (default: build/bench-pages).

small.html    a 487-byte page: a heading, two paragraphs and a link
article.html  a 200 KB article: headings, paragraphs, a list and a table
cards.html    1,000 cards in a grid, each a title, a line of text and a button
images.html   20 PNG images (made here, 320 x 200 each) in a page of captions

The content is fixed (no randomness), so every run measures the same pages.
"""
import os
import struct
import sys
import zlib

WORDS = ("render layout style paint frame pixel border margin inline block table "
         "column header footer section paragraph anchor image button window cursor "
         "scroll font glyph line word space letter number answer network request").split()


def words(seed, count):
    return " ".join(WORDS[(seed * 7 + i * 13 + (i * i) % 11) % len(WORDS)] for i in range(count))


def small_page():
    head = "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Small page</title></head>\n<body>\n"
    body = ("<h1>A small page</h1>\n<p>This page has a heading, two short paragraphs and one "
            "<a href=\"https://example.org/\">link</a>, like the simplest pages on the web.</p>\n"
            "<p>It is here to show the fixed cost of a render: starting the program, laying out "
            "a few lines and writing the picture.</p>\n")
    tail = "</body>\n</html>\n"
    page = head + body + tail
    pad = 487 - len(page.encode())
    assert pad >= 0, len(page)
    return head + body + "<!--" + "-" * (pad - 7) + "-->" + tail if pad >= 7 else page


def article_page():
    parts = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>An article</title>\n"
             "<style>body{font-family:sans-serif;margin:24px 64px;line-height:1.4}"
             "h2{border-bottom:1px solid #ccc}table{border-collapse:collapse}"
             "td,th{border:1px solid #999;padding:2px 6px}</style></head>\n<body>\n<h1>An article</h1>\n"]
    size = sum(len(p) for p in parts)
    section = 0
    while size < 200_000:
        section += 1
        chunk = [f"<h2>Section {section}: {words(section, 4)}</h2>\n"]
        for p in range(4):
            chunk.append(f"<p>{words(section * 5 + p, 60)} <a href=\"#s{section}\">{words(p, 2)}</a> "
                         f"<b>{words(p + 3, 3)}</b> {words(section + p, 40)}.</p>\n")
        chunk.append("<ul>" + "".join(f"<li>{words(section + i, 8)}</li>" for i in range(5)) + "</ul>\n")
        chunk.append("<table><tr><th>name</th><th>value</th><th>note</th></tr>" +
                     "".join(f"<tr><td>{words(i, 1)}</td><td>{section * 100 + i}</td><td>{words(i + section, 5)}</td></tr>"
                             for i in range(4)) + "</table>\n")
        text = "".join(chunk)
        parts.append(text)
        size += len(text)
    parts.append("</body>\n</html>\n")
    return "".join(parts)


def cards_page():
    parts = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Cards</title>\n"
             "<style>body{font-family:sans-serif;margin:16px;background:#f4f4f8}"
             ".grid{display:grid;grid-template-columns:repeat(5,1fr);gap:12px}"
             ".card{background:#fff;border:1px solid #ddd;border-radius:8px;padding:10px}"
             ".card h3{margin:0 0 4px;font-size:15px}.card p{margin:0 0 8px;font-size:13px;color:#555}"
             ".card button{padding:4px 10px}</style></head>\n<body>\n<h1>1,000 cards</h1>\n<div class=\"grid\">\n"]
    for i in range(1000):
        parts.append(f"<div class=\"card\"><h3>Card {i + 1}</h3><p>{words(i, 9)}</p><button>Open</button></div>\n")
    parts.append("</div>\n</body>\n</html>\n")
    return "".join(parts)


def png_bytes(width, height, seed):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 255) // width, (y * 255) // height, (seed * 37 + (x ^ y)) & 255))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")


def images_page(folder):
    parts = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Images</title>\n"
             "<style>body{font-family:sans-serif;margin:16px}figure{display:inline-block;margin:8px}</style>"
             "</head>\n<body>\n<h1>Twenty pictures</h1>\n"]
    for i in range(20):
        name = f"picture-{i + 1:02}.png"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png_bytes(320, 200, i))
        parts.append(f"<figure><img src=\"{name}\" width=\"320\" height=\"200\" alt=\"picture {i + 1}\">"
                     f"<figcaption>Picture {i + 1}: {words(i, 4)}</figcaption></figure>\n")
    parts.append("</body>\n</html>\n")
    return "".join(parts)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "bench-pages")
    os.makedirs(folder, exist_ok=True)
    pages = {"small.html": small_page(), "article.html": article_page(), "cards.html": cards_page(),
             "images.html": images_page(folder)}
    for name, text in pages.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    print(folder)


if __name__ == "__main__":
    main()
