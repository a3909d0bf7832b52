#!/usr/bin/env python3
"""Writes app_icon.ico: the brand-blue rounded square with a white "T", at 16, 32, 48 and 256 pixels."""
import struct
import sys

BRAND_BLUE = (0x1A, 0x5C, 0xFF)


def pixel(x, y, n):
    radius = n * 0.22
    cx = min(max(x + 0.5, radius), n - radius)
    cy = min(max(y + 0.5, radius), n - radius)
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > radius ** 2:
        return (0, 0, 0, 0)
    u, v = (x + 0.5) / n, (y + 0.5) / n
    bar = 0.24 <= v <= 0.38 and 0.2 <= u <= 0.8
    stem = 0.24 <= v <= 0.8 and 0.43 <= u <= 0.57
    r, g, b = (255, 255, 255) if bar or stem else BRAND_BLUE
    return (b, g, r, 255)


def image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):
        rows.append(b''.join(struct.pack('BBBB', *pixel(x, y, n)) for x in range(n)))
    mask_row = ((n + 31) // 32) * 4
    return header + b''.join(rows) + b'\0' * (mask_row * n)


def main(path):
    sizes = [16, 32, 48, 256]
    images = [image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'app_icon.ico')
