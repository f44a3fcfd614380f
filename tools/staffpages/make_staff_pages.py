#!/usr/bin/env python3
"""Draws the desktop host's demo staff pages: plain greyscale PNG pictures of
staves with bar lines and note heads, laid out from a fixed seed, so every run
writes the same bytes. Only the standard library is used.

    tools/staffpages/make_staff_pages.py host/catalogue/pu/7 3
"""

import struct
import sys
import zlib
from pathlib import Path

WIDTH = 720
HEIGHT = 960
MARGIN = 48
LINE_GAP = 12          # between the five lines of a staff
SYSTEM_GAP = 150       # from one staff's top line to the next
FIRST_STAFF_TOP = 150
BARS_PER_STAFF = 4
NOTES_PER_BAR = 4


class Page:
    def __init__(self):
        self.rows = [bytearray([255]) * WIDTH for _ in range(HEIGHT)]

    def dot(self, x, y, shade=0):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.rows[y][x] = shade

    def hline(self, x0, x1, y, shade=0):
        for x in range(x0, x1):
            self.dot(x, y, shade)

    def vline(self, x, y0, y1, shade=0):
        for y in range(y0, y1):
            self.dot(x, y, shade)

    def note_head(self, cx, cy):
        # A filled ellipse, 7 by 5 half-axes, slightly tilted by skewing rows.
        for dy in range(-5, 6):
            for dx in range(-7, 8):
                if (dx * dx) / 49 + (dy * dy) / 25 <= 1.0:
                    self.dot(cx + dx - dy // 3, cy + dy)

    def png(self):
        raw = b"".join(b"\x00" + bytes(row) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 0, 0, 0, 0)  # 8-bit greyscale
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def lcg(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state


def draw_page(number):
    page = Page()
    rand = lcg(number * 7919)
    # A band at the top of the first page stands for the title.
    if number == 1:
        for y in range(60, 84):
            page.hline(WIDTH // 2 - 140, WIDTH // 2 + 140, y, 96)
    # The page number at the foot: one short bar per page.
    for k in range(number):
        page.vline(WIDTH // 2 - 10 * number + 20 * k + 10, HEIGHT - 50, HEIGHT - 34)
    top = FIRST_STAFF_TOP
    while top + 4 * LINE_GAP < HEIGHT - 80:
        for line in range(5):
            page.hline(MARGIN, WIDTH - MARGIN, top + line * LINE_GAP)
        bar_width = (WIDTH - 2 * MARGIN) // BARS_PER_STAFF
        for bar in range(BARS_PER_STAFF + 1):
            page.vline(MARGIN + bar * bar_width, top, top + 4 * LINE_GAP + 1)
        for bar in range(BARS_PER_STAFF):
            for n in range(NOTES_PER_BAR):
                step = next(rand) % 11  # line or space, bottom line = 0
                cx = MARGIN + bar * bar_width + (n + 1) * bar_width // (NOTES_PER_BAR + 1)
                cy = top + 4 * LINE_GAP - step * LINE_GAP // 2
                page.note_head(cx, cy)
                # The stem: up from the lower notes, down from the higher ones.
                if step < 5:
                    page.vline(cx + 6, cy - 36, cy)
                else:
                    page.vline(cx - 7, cy, cy + 36)
        top += SYSTEM_GAP
    return page.png()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_staff_pages.py <folder> <page count>")
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for number in range(1, int(sys.argv[2]) + 1):
        (folder / f"page{number}.png").write_bytes(draw_page(number))


if __name__ == "__main__":
    main()
