#!/usr/bin/env python3
"""Draws the dialogue's speaker pictures: the layers of a head-and-shoulders
portrait as 128 x 128 PNGs under assets/portraits/, and
scenes/portraits.assets.json with a texture and a sprite for each.

The layers are white with soft shading where the person's colour goes (the
backdrop, the clothes, the skin, three hair styles), so one set of pictures
serves everyone: each layer's image takes its colour from the material it
names (a `PortraitLayer` on it), the player's from the outfit materials. The
face (eyes, brows, nose, mouth, cheeks) is drawn in its own colours. Inside
the head, from a little off its outline, the skin layer is pure white, so the
picture shows the skin material's colour itself there.

Run it after changing a shape: python3 tools/portraits.py"""
import math
import os
import struct
import zlib

from asset_file import write_assets

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PNG_DIR = os.path.join(ROOT, 'assets', 'portraits')
OUT = os.path.join(ROOT, 'scenes', 'portraits.assets.json')
N = 128

# The head and the face, in pixels from the top left.
HEAD = (64.0, 58.0, 29.0, 33.0)  # centre x, y, radius x, y
EYES = ((52.0, 59.0), (76.0, 59.0))


def png(path, pixels):
    """pixels: rows (top first) of (r, g, b, a) floats 0..1."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)


def cover(d):
    """Coverage of a pixel whose centre is `d` pixels outside a shape's edge (negative: inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def ellipse(x, y, cx, cy, rx, ry):
    """Signed distance (pixels, about) from the ellipse's outline."""
    k = math.hypot((x - cx) / rx, (y - cy) / ry)
    return (k - 1.0) * min(rx, ry)


def rounded_box(x, y, x0, y0, x1, y1, r):
    qx = max(x0 + r - x, 0.0, x - (x1 - r))
    qy = max(y0 + r - y, 0.0, y - (y1 - r))
    inside = min(max(x - x1, x0 - x, y - y1, y0 - y), 0.0) if (x0 <= x <= x1 and y0 <= y <= y1) else 0.0
    return math.hypot(qx, qy) - r + inside


def layer(fn):
    """A layer from fn(x, y) -> (grey, alpha) at the pixel's centre."""
    rows = []
    for j in range(N):
        row = []
        for i in range(N):
            g, a = fn(i + 0.5, j + 0.5)
            row.append((g, g, g, a))
        rows.append(row)
    return rows


def head_distance(x, y):
    cx, cy, rx, ry = HEAD
    return ellipse(x, y, cx, cy, rx, ry)


def backdrop(x, y):
    d = rounded_box(x, y, 1, 1, N - 1, N - 1, 16)
    glow = 1.0 - 0.35 * min(1.0, math.hypot(x - 64, y - 50) / 90.0)
    edge = 0.7 if d > -3.0 else 1.0  # a darker rim
    return glow * edge, cover(d)


def shoulders(x, y):
    d = min(ellipse(x, y, 64, 134, 54, 40), rounded_box(x, y, 52, 86, 76, 112, 4) + 40.0)
    shade = 1.0 - 0.3 * max(0.0, min(1.0, (abs(x - 64) - 20) / 34.0))
    collar = 0.82 if abs(x - 64) < 12 and y < 104 else 1.0
    return shade * collar, cover(d)


def skin(x, y):
    cx, cy, rx, ry = HEAD
    d = head_distance(x, y)
    ears = min(ellipse(x, y, cx - rx, 62, 6, 8), ellipse(x, y, cx + rx, 62, 6, 8))
    neck = rounded_box(x, y, 53, 80, 75, 104, 6)
    dist = min(d, ears, neck)
    # White inside; the outline's last pixels darken a little, the neck under the chin too.
    shade = 1.0
    if d < 0.0 and d > -4.0:
        shade = 0.86 + 0.14 * (-d / 4.0)
    elif d >= 0.0:
        shade = 0.78 if neck < 0.0 and y < 96 else 0.88
    return shade, cover(dist)


def hair(style):
    cx, cy, rx, ry = HEAD

    def fn(x, y):
        cap = ellipse(x, y, cx, cy - 3, rx + 3, ry + 2)
        top = y - (36.0 + 3.5 * math.sin((x - cx + 8.0) / 9.0))  # the fringe, swept to one side
        if style == 'bald':
            # A ring round the sides above the ears, and a moustache.
            ring = max(cap, -ellipse(x, y, cx, cy, rx - 5, ry - 3), 42.0 - y, y - 68.0)
            d = min(ring, ellipse(x, y, cx, 73.5, 8.0, 2.6))
        else:
            d = max(cap, top)
            burns = max(cap, abs(x - cx) - (rx + 3), (rx - 5) - abs(x - cx), y - 64.0)
            d = min(d, burns)
            if style == 'long':
                drape = min(rounded_box(x, y, cx - rx - 7, 40, cx - rx + 5, 104, 6),
                            rounded_box(x, y, cx + rx - 5, 40, cx + rx + 7, 104, 6))
                d = min(d, drape)
        shine = 1.0 if style == 'bald' else 0.85 + 0.15 * max(0.0, 1.0 - math.hypot(x - (cx - 10), y - 32) / 14.0)
        return shine, cover(d)
    return fn


def face():
    rows = []
    for j in range(N):
        row = []
        for i in range(N):
            x, y = i + 0.5, j + 0.5
            col, a = (0, 0, 0), 0.0

            def over(c, alpha):
                nonlocal col, a
                if alpha <= 0.0:
                    return
                out = alpha + a * (1 - alpha)
                col = tuple((c[k] * alpha + col[k] * a * (1 - alpha)) / out for k in range(3))
                a = out
            for ex, ey in EYES:
                over((0.98, 0.98, 0.98), cover(ellipse(x, y, ex, ey, 5.5, 4.5)))
                over((0.22, 0.14, 0.08), cover(ellipse(x, y, ex + 0.5, ey + 0.5, 3.2, 3.4)))
                over((0.02, 0.02, 0.03), cover(ellipse(x, y, ex + 0.5, ey + 0.5, 1.6, 1.7)))
                over((1, 1, 1), cover(ellipse(x, y, ex + 1.6, ey - 1.2, 0.9, 0.9)))
                # The brow: a short dark arc above the eye.
                brow = abs(math.hypot(x - ex, y - ey - 4) - 12.0) - 1.0
                if y < ey - 4 and abs(x - ex) < 6.5:
                    over((0.18, 0.12, 0.08), 0.85 * cover(brow))
            # Cheeks, the nose's shadow, the smile.
            for bx in (44.0, 84.0):
                over((0.9, 0.35, 0.35), 0.22 * cover(ellipse(x, y, bx, 74, 6, 4)))
            over((0.45, 0.25, 0.2), 0.35 * cover(ellipse(x, y, 65, 70, 3.2, 2.2)))
            smile = abs(math.hypot(x - 64, y - 68) - 12.0) - 1.3
            if y > 75 and abs(x - 64) < 9.5:
                over((0.55, 0.12, 0.12), cover(smile))
            row.append(col + (a,))
        rows.append(row)
    return rows


# The layers, drawn in this order.
LAYERS = [
    ('Backdrop', 'backdrop', lambda: layer(backdrop)),
    ('Shoulders', 'shoulders', lambda: layer(shoulders)),
    ('Skin', 'skin', lambda: layer(skin)),
    ('HairShort', 'hair_short', lambda: layer(hair('short'))),
    ('HairLong', 'hair_long', lambda: layer(hair('long'))),
    ('HairBald', 'hair_bald', lambda: layer(hair('bald'))),
    ('Face', 'face', face),
]


def main():
    os.makedirs(PNG_DIR, exist_ok=True)
    assets = []
    for name, file, make in LAYERS:
        png(os.path.join(PNG_DIR, file + '.png'), make())
        assets.append({'type': 'Texture', 'name': 'Portrait' + name,
                       'fields': {'width': N, 'height': N, 'file': f'portraits/{file}.png'}})
        assets.append({'type': 'Sprite', 'name': 'Portrait' + name, 'fields': {'texture': 'Portrait' + name}})
    write_assets(OUT, assets)


if __name__ == '__main__':
    main()
