#!/usr/bin/env python3
"""Draws the four pictures of the on-screen keyboard's Shift key.

The program loads them by bare file name, so they are copied next to the
executable by the build (cmake/ShiftPictures.cmake). Run this script again
only to change the pictures:

    tools/draw_shift_pictures.py src/prompts/pictures
"""
import struct
import sys
from pathlib import Path

BLACK = (0, 0, 0)


def arrow_pixels(size, colour, down):
    """An arrow with a triangular head and a shaft, on the black of the key."""
    px = [[BLACK] * size for _ in range(size)]
    margin = size // 8
    head_rows = size // 2 - margin
    shaft_half = max(1, size // 8)
    mid = (size - 1) / 2.0
    for row in range(margin, size - margin):
        depth = row - margin
        if depth < head_rows:
            half = (depth + 1) * (size / 2.0 - margin) / head_rows
        else:
            half = shaft_half
        for col in range(size):
            if abs(col - mid) <= half:
                px[row][col] = colour
    if down:
        px.reverse()
    return px


def write_bmp(path, pixels):
    """A plain 24-bit uncompressed Windows bitmap, rows bottom-up."""
    height = len(pixels)
    width = len(pixels[0])
    row_bytes = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        image += line
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(image), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    Path(path).write_bytes(file_header + info_header + image)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    green = (0x30, 0xD0, 0x30)
    light = (0xE8, 0xE8, 0xE8)
    write_bmp(out / "GreenUpArrow.bmp", arrow_pixels(32, green, down=False))
    write_bmp(out / "GreenDownArrow.bmp", arrow_pixels(32, green, down=True))
    write_bmp(out / "SmallUpArrow.bmp", arrow_pixels(16, light, down=False))
    write_bmp(out / "SmallDownArrow.bmp", arrow_pixels(16, light, down=True))


if __name__ == "__main__":
    main()
