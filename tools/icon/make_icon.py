#!/usr/bin/env python3
"""Draws the game's icon (the window icon of src/platform/os.cpp: a cyan note falling onto the
lime hit line in a night-blue disc) at the sizes a desktop asks for, smoothed by 8x8
supersampling, into dist/icons/tembral-NxN.png. Run it again after changing the design."""
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
NIGHT = (0x0A, 0x06, 0x18)
LIME = (0xCC, 0xFF, 0x00)


def colour_at(u, v):
    """RGBA of the design at (u, v) in the 32-pixel grid of the window icon (0..32)."""
    dx, dy = (u - 16.0) / 16.0, (v - 16.0) / 16.0
    if dx * dx + dy * dy > 1.0:
        return (0, 0, 0, 0)
    if 22.0 <= v < 25.0:
        return LIME + (255,)
    if 9.0 <= v < 18.0 and 8.0 <= u < 24.0:
        return (0x00, 0xC8 - int(v - 9.0) * 0x11, 0xFF, 255)
    return NIGHT + (255,)


def draw(n, samples=8):
    rows = []
    for y in range(n):
        row = bytearray()
        for x in range(n):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) * 32.0 / n
                    v = (y + (sy + 0.5) / samples) * 32.0 / n
                    r, g, b, a = colour_at(u, v)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3]
            if alpha == 0:
                row += bytes(4)
            else:
                row += bytes((acc[0] // alpha, acc[1] // alpha, acc[2] // alpha, alpha // (samples * samples)))
        rows.append(bytes(row))
    return rows


def write_png(path, n, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = os.path.join(root, "dist", "icons")
    os.makedirs(folder, exist_ok=True)
    for n in SIZES:
        write_png(os.path.join(folder, "tembral-%dx%d.png" % (n, n)), n, draw(n))


if __name__ == "__main__":
    main()
