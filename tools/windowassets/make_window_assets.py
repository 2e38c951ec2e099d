#!/usr/bin/env python3
"""Draws the small pictures of the phone-screen popups into
resources/Window-assets/. Standard library only; run it again after changing
a colour and commit the PNGs."""

import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', header))
        out.write(chunk(b'IDAT', zlib.compress(bytes(rows), 9)))
        out.write(chunk(b'IEND', b''))


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def menu_bar(x, y):
    # A dark bar lit from the top, as the phone draws its soft-key row.
    return blend((86, 86, 92, 255), (12, 12, 16, 255), y / 23)


def coverage(distance):
    """Anti-aliased coverage of a pixel at `distance` from a 1 px edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def close_button(disc, cross):
    def pixel(x, y):
        cx, cy = x + 0.5 - 10, y + 0.5 - 10
        inside = coverage(math.hypot(cx, cy) - 9.5)
        on_cross = coverage(min(abs(cx - cy), abs(cx + cy)) / math.sqrt(2) - 1.0)
        on_cross *= coverage(max(abs(cx), abs(cy)) - 5.0)
        colour = blend(disc, cross, on_cross)
        return colour[:3] + (round(255 * inside),)
    return pixel


def upload_logo(x, y):
    # A page with an arrow pointing up out of it.
    page = 20 <= x < 80 and 30 <= y < 92
    arrow_head = y >= 8 and y < 40 and abs(x + 0.5 - 50) <= (y - 8) * 0.9
    arrow_shaft = 40 <= y < 70 and 42 <= x < 58
    if arrow_head or arrow_shaft:
        return (44, 150, 60, 255)
    if page:
        edge = x in (20, 79) or y in (30, 91)
        return (120, 120, 120, 255) if edge else (236, 236, 236, 255)
    return (0, 0, 0, 0)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'Window-assets')
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, 'menu_bar_background.png'), 240, 24, menu_bar)
    write_png(os.path.join(folder, 'Close_Normal.png'), 20, 20, close_button((150, 150, 150), (255, 255, 255)))
    write_png(os.path.join(folder, 'Close_Hover.png'), 20, 20, close_button((200, 60, 50), (255, 255, 255)))
    write_png(os.path.join(folder, 'Close_Clicked.png'), 20, 20, close_button((120, 30, 25), (220, 220, 220)))
    write_png(os.path.join(folder, 'file_upload.png'), 100, 100, upload_logo)


if __name__ == '__main__':
    main()
