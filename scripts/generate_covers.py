#!/usr/bin/python3
"""Draws the packaged cover pictures in assets/images/.

Every picture is procedural: gradients and simple shapes, with any randomness
seeded by the file name, so a rerun draws the same scenes.  Nothing is
downloaded or traced from an existing picture.  The output is committed; the
script is run by hand after a scene changes, not by the build:

    scripts/generate_covers.py                 # all pictures
    scripts/generate_covers.py ocean.jpg ...   # only these
    scripts/generate_covers.py --out /tmp/x    # somewhere else

Needs Pillow (Debian package python3-pil).  Scenes are drawn at twice the
final size and scaled down, which smooths every edge without per-shape
antialiasing.
"""

import argparse
import math
import random
import sys
from contextlib import contextmanager
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter

W, H = 1280, 720
SS = 2  # supersampling factor
JPEG_QUALITY = 82


# --------------------------------------------------------------------------
# colours and gradients


def col(c):
    """'#rrggbb', (r, g, b), (r, g, b, a) or a mask level -> what ImageDraw takes."""
    if c is None or isinstance(c, int):
        return c
    if isinstance(c, str):
        h = c.lstrip("#")
        return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), 255)
    if len(c) == 3:
        return (c[0], c[1], c[2], 255)
    return tuple(c)


def with_alpha(c, a):
    r, g, b, _ = col(c)
    return (r, g, b, max(0, min(255, round(a))))


def mix(c1, c2, t):
    c1, c2 = col(c1), col(c2)
    return tuple(round(a + (b - a) * t) for a, b in zip(c1, c2))


def ramp(stops, t):
    """Colour at t in [0, 1] along [(position, colour), ...]."""
    if t <= stops[0][0]:
        return col(stops[0][1])
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, 0 if p1 <= p0 else (t - p0) / (p1 - p0))
    return col(stops[-1][1])


def vgrad(stops, size=(W, H)):
    w, h = size[0] * SS, size[1] * SS
    column = Image.new("RGBA", (1, h))
    column.putdata([ramp(stops, y / (h - 1)) for y in range(h)])
    return column.resize((w, h), Image.NEAREST)


def lgrad(stops, angle_deg):
    """Linear gradient across the whole picture; 0 degrees runs left to right."""
    sw, sh = 160, 90
    a = math.radians(angle_deg)
    dx, dy = math.cos(a), math.sin(a)
    corners = [(x * dx + y * dy) for x in (0, W) for y in (0, H)]
    lo, hi = min(corners), max(corners)
    small = Image.new("RGBA", (sw, sh))
    small.putdata([
        ramp(stops, ((x + 0.5) / sw * W * dx + (y + 0.5) / sh * H * dy - lo) / (hi - lo))
        for y in range(sh) for x in range(sw)
    ])
    return small.resize((W * SS, H * SS), Image.BICUBIC)


def rgrad(cx, cy, r, stops):
    """Radial gradient centred at (cx, cy), reaching the last stop at radius r."""
    sw, sh = 320, 180
    small = Image.new("RGBA", (sw, sh))
    small.putdata([
        ramp(stops, min(1.0, math.hypot((x + 0.5) / sw * W - cx, (y + 0.5) / sh * H - cy) / r))
        for y in range(sh) for x in range(sw)
    ])
    return small.resize((W * SS, H * SS), Image.BICUBIC)


_FALLOFF = {}


def falloff(power):
    """A 128x128 mask that fades from 255 in the middle to 0 at the rim."""
    if power not in _FALLOFF:
        n = 128
        m = Image.new("L", (n, n))
        m.putdata([
            round(255 * max(0.0, 1 - math.hypot(x - n / 2 + 0.5, y - n / 2 + 0.5) / (n / 2)) ** power)
            for y in range(n) for x in range(n)
        ])
        _FALLOFF[power] = m
    return _FALLOFF[power]


# --------------------------------------------------------------------------
# geometry helpers (all in final-picture coordinates)


def ellipse_pts(cx, cy, rx, ry, angle=0.0, n=36):
    ca, sa = math.cos(angle), math.sin(angle)
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def bezier(p0, p1, p2, n=48):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                    u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


def ridge(rng, y, amp, rough=0.55, x0=-20, x1=W + 20, levels=8):
    """A mountain skyline by midpoint displacement: list of (x, y)."""
    n = 2 ** levels
    h = [0.0] * (n + 1)
    h[0] = rng.uniform(-0.5, 0.5) * amp
    h[n] = rng.uniform(-0.5, 0.5) * amp
    step, scale = n, amp
    while step > 1:
        half = step // 2
        for i in range(half, n, step):
            h[i] = (h[i - half] + h[i + half]) / 2 + rng.uniform(-1, 1) * scale
        scale *= rough
        step = half
    return [(x0 + (x1 - x0) * i / n, y + h[i]) for i in range(n + 1)]


def below(line, bottom=H + 10):
    """Closes a skyline into a polygon that reaches down to `bottom`."""
    return line + [(line[-1][0], bottom), (line[0][0], bottom)]


def ridge_y(line, x):
    for (xa, ya), (xb, yb) in zip(line, line[1:]):
        if xa <= x <= xb:
            return ya + (yb - ya) * (x - xa) / (xb - xa)
    return line[-1][1]


# --------------------------------------------------------------------------
# drawing surface


class Pen:
    """ImageDraw in final-picture coordinates on a supersampled layer."""

    def __init__(self, im):
        self.d = ImageDraw.Draw(im)

    @staticmethod
    def _pts(pts):
        return [(x * SS, y * SS) for x, y in pts]

    def polygon(self, pts, fill):
        self.d.polygon(self._pts(pts), fill=col(fill))

    def ellipse(self, cx, cy, rx, ry=None, fill=None, outline=None, width=1):
        ry = rx if ry is None else ry
        self.d.ellipse([(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS, (cy + ry) * SS],
                       fill=col(fill), outline=col(outline), width=max(1, round(width * SS)))

    def rect(self, x0, y0, x1, y1, fill=None, r=0, outline=None, width=1):
        box = [min(x0, x1) * SS, min(y0, y1) * SS, max(x0, x1) * SS, max(y0, y1) * SS]
        w = max(1, round(width * SS))
        if r:
            self.d.rounded_rectangle(box, radius=r * SS, fill=col(fill), outline=col(outline), width=w)
        else:
            self.d.rectangle(box, fill=col(fill), outline=col(outline), width=w)

    def line(self, pts, fill, width=1.0, caps=True):
        w = max(1, round(width * SS))
        self.d.line(self._pts(pts), fill=col(fill), width=w, joint="curve")
        if caps and width >= 2:
            for x, y in (pts[0], pts[-1]):
                self.ellipse(x, y, width / 2, fill=fill)

    def arc(self, cx, cy, rx, ry, start, end, fill, width=1.0):
        self.d.arc([(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS, (cy + ry) * SS],
                   start, end, fill=col(fill), width=max(1, round(width * SS)))


class Canvas:
    def __init__(self, background):
        self.im = background.copy()

    def _put(self, lay, opacity, blur):
        if blur:
            # Blurring straight alpha would drag the transparent black into
            # the colours and leave grey fringes; blur premultiplied instead.
            lay = lay.convert("RGBa").filter(ImageFilter.GaussianBlur(blur * SS)).convert("RGBA")
        if opacity < 1:
            lay.putalpha(lay.getchannel("A").point(lambda v: round(v * opacity)))
        self.im.alpha_composite(lay)

    @contextmanager
    def layer(self, opacity=1.0, blur=0):
        """Shapes drawn opaquely on their own layer, then laid on at `opacity`."""
        lay = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        yield Pen(lay)
        self._put(lay, opacity, blur)

    @contextmanager
    def masked(self, paint, opacity=1.0, blur=0):
        """Shapes drawn as a stencil (fill 255) through which `paint` shows."""
        mask = Image.new("L", self.im.size, 0)
        yield Pen(mask)
        if blur:
            mask = mask.filter(ImageFilter.GaussianBlur(blur * SS))
        if opacity < 1:
            mask = mask.point(lambda v: round(v * opacity))
        src = paint if isinstance(paint, Image.Image) else Image.new("RGBA", self.im.size, col(paint))
        lay = src.copy()
        lay.putalpha(ImageChops.multiply(src.getchannel("A"), mask))
        self.im.alpha_composite(lay)

    def glow(self, cx, cy, r, colour, strength=1.0, power=2.0):
        size = max(2, round(2 * r * SS))
        mask = falloff(power).resize((size, size), Image.BILINEAR)
        if strength < 1:
            mask = mask.point(lambda v: round(v * strength))
        # The empty layer already carries the glow colour, so pasting through
        # the mask only changes alpha and the halo does not darken.
        lay = Image.new("RGBA", self.im.size, with_alpha(colour, 0))
        lay.paste(Image.new("RGBA", (size, size), col(colour)),
                  (round((cx - r) * SS), round((cy - r) * SS)), mask)
        self.im.alpha_composite(lay)

    def overlay(self, image, opacity=1.0, blur=0):
        self._put(image.copy(), opacity, blur)

    def final(self):
        return self.im.resize((W, H), Image.LANCZOS).convert("RGB")


# --------------------------------------------------------------------------
# shared scene parts


def stars(c, rng, count, y_max=H, colour="#ffffff"):
    with c.layer() as p:
        for _ in range(count):
            x, y = rng.uniform(0, W), rng.uniform(0, y_max)
            r = rng.choice((0.5, 0.6, 0.7, 0.9, 1.2))
            p.ellipse(x, y, r, fill=with_alpha(colour, rng.uniform(90, 255)))


def buildings(rng, x0, x1, base, hmin, hmax, wmin, wmax):
    out = []
    x = x0
    while x < x1:
        w = rng.uniform(wmin, wmax)
        out.append((x, base - rng.uniform(hmin, hmax), x + w, base))
        x += w + rng.uniform(-4, 6)
    return out


def globe_grid(p, cx, cy, r, colour, width=1.4):
    p.ellipse(cx, cy, r, outline=colour, width=width * 1.4)
    for lat in (-60, -30, 0, 30, 60):
        y = cy + r * math.sin(math.radians(lat))
        hw = r * math.cos(math.radians(lat))
        p.line([(cx - hw, y), (cx + hw, y)], colour, width, caps=False)
    p.line([(cx, cy - r), (cx, cy + r)], colour, width, caps=False)
    for lon in (30, 60):
        p.ellipse(cx, cy, r * math.sin(math.radians(lon)), r, outline=colour, width=width)


def eave_roof(p, cx, y, w, fill, lift=16, depth=20):
    """A roof with upturned corners, its lower edge at y."""
    half = w / 2
    p.polygon([
        (cx - half - 26, y - lift), (cx - half - 8, y - 2), (cx - half + 10, y + 4),
        (cx + half - 10, y + 4), (cx + half + 8, y - 2), (cx + half + 26, y - lift),
        (cx + half * 0.55, y - depth), (cx - half * 0.55, y - depth),
    ], fill)


def pine(p, x, base, h, fill):
    p.rect(x - h * 0.03, base - h * 0.2, x + h * 0.03, base, fill=fill)
    for i in range(3):
        top = base - h + i * h * 0.22
        bot = base - h * 0.15 - (2 - i) * h * 0.2
        half = h * (0.17 + i * 0.07)
        p.polygon([(x, top), (x + half, bot), (x - half, bot)], fill)


def fish(p, x, y, size, fill, facing=-1):
    p.polygon(ellipse_pts(x, y, size, size * 0.42, n=20), fill)
    tx = x - facing * size * 0.9
    p.polygon([(tx, y), (tx - facing * size * 0.6, y - size * 0.45),
               (tx - facing * size * 0.6, y + size * 0.45)], fill)


# --------------------------------------------------------------------------
# the scenes


def scene_city(rng):
    """Global governance: a city at dawn under a networked globe."""
    c = Canvas(vgrad([(0, "#0a1a45"), (0.42, "#22478c"), (0.68, "#5c7fbe"),
                      (0.84, "#eea67a"), (1, "#f8cc9c")]))
    c.glow(640, 640, 560, "#ffb27a", 0.6)
    stars(c, rng, 60, y_max=260)
    cx, cy, r = 640, 320, 245
    with c.layer(opacity=0.10) as p:
        p.ellipse(cx, cy, r, fill="#ffffff")
    with c.layer(opacity=0.38) as p:
        globe_grid(p, cx, cy, r, "#dce9ff")
    nodes = []
    while len(nodes) < 8:
        x, y = rng.uniform(cx - r, cx + r), rng.uniform(cy - r, cy + r * 0.6)
        if math.hypot(x - cx, y - cy) < r * 0.85:
            nodes.append((x, y))
    links = [(0, 1), (1, 2), (2, 3), (3, 4), (4, 5), (5, 6), (6, 7), (0, 4), (2, 6), (1, 5)]
    for blur, width, opacity in ((6, 6, 0.5), (0, 1.8, 0.9)):
        with c.layer(opacity=opacity, blur=blur) as p:
            for a, b in links:
                (xa, ya), (xb, yb) = nodes[a], nodes[b]
                mid = ((xa + xb) / 2, min(ya, yb) - abs(xa - xb) * 0.35)
                p.line(bezier(nodes[a], mid, nodes[b]), "#ffd39b", width)
    for x, y in nodes:
        c.glow(x, y, 26, "#ffd7a3", 0.8)
        with c.layer() as p:
            p.ellipse(x, y, 4.5, fill="#fff6e6")
    with c.layer(opacity=0.85) as p:
        for x0, y0, x1, y1 in buildings(rng, -20, W + 20, H, 150, 330, 50, 110):
            p.rect(x0, y0, x1, y1, fill="#2c4580")
    front = buildings(rng, -30, W + 30, H, 80, 250, 60, 130)
    with c.layer() as p:
        for x0, y0, x1, y1 in front:
            p.rect(x0, y0, x1, y1, fill="#0e1a3b")
            if rng.random() < 0.25:
                p.rect((x0 + x1) / 2 - 1.5, y0 - 40, (x0 + x1) / 2 + 1.5, y0, fill="#0e1a3b")
    with c.layer() as p:
        for x0, y0, x1, y1 in front:
            for wy in range(int(y0) + 14, H - 10, 18):
                for wx in range(int(x0) + 10, int(x1) - 12, 16):
                    if rng.random() < 0.3:
                        p.rect(wx, wy, wx + 7, wy + 9, fill=rng.choice(("#ffd58a", "#ffe2a8", "#f6c26b")))
    return c


def scene_lake(rng):
    """Climate summit: a clear lake at sunrise with wind turbines on the hills."""
    horizon = 440
    c = Canvas(vgrad([(0, "#6fa6dc"), (0.35, "#b7d3ec"), (0.58, "#fbdcb0"), (0.62, "#f7c596"),
                      (0.63, "#8fb8d6"), (1, "#2f5f85")]))
    c.glow(860, 400, 420, "#ffe3b5", 0.7)
    c.glow(860, 400, 70, "#fff8ea", 1.0, power=0.8)
    mc = Canvas(Image.new("RGBA", c.im.size, (0, 0, 0, 0)))
    layers = [(330, 70, "#a9bfd6"), (370, 55, "#7f9cb9"), (405, 35, "#4f6f8e")]
    lines = []
    for y, amp, colour in layers:
        line = ridge(rng, y, amp)
        lines.append(line)
        with mc.layer() as p:
            p.polygon(line + [(W + 20, horizon + 2), (-20, horizon + 2)], colour)
    with mc.layer() as p:
        line = lines[1]
        for x in (250, 330, 410, 1040, 1120):
            top = ridge_y(line, x) - 2
            hub = (x, top - 70)
            p.line([(x, top), hub], "#eef3f8", 2.2)
            base_angle = rng.uniform(0, 120)
            for k in range(3):
                a = math.radians(base_angle + k * 120)
                p.line([hub, (hub[0] + 34 * math.cos(a), hub[1] + 34 * math.sin(a))], "#f6f9fc", 1.8)
            p.ellipse(hub[0], hub[1], 2.6, fill="#ffffff")
    mountains = mc.im
    c.overlay(mountains)
    reflection = mountains.transpose(Image.FLIP_TOP_BOTTOM)
    shifted = Image.new("RGBA", c.im.size, (0, 0, 0, 0))
    shifted.paste(reflection, (0, (2 * horizon - H) * SS))
    c.overlay(shifted, opacity=0.35, blur=2)
    with c.layer(opacity=0.55, blur=1) as p:
        for i in range(26):
            y = horizon + 14 + i * 11
            half = 12 + i * 5 + rng.uniform(0, 18)
            p.rect(860 - half, y, 860 + half, y + 2.5, fill="#fff2d8")
    with c.layer(opacity=0.25) as p:
        for _ in range(60):
            y = rng.uniform(horizon + 10, H)
            x = rng.uniform(0, W)
            p.rect(x, y, x + rng.uniform(30, 140), y + 1.2, fill="#e6f1fa")
    with c.layer() as p:
        for _ in range(55):
            x = rng.uniform(-10, 330)
            top = rng.uniform(560, 660)
            bend = rng.uniform(-25, 25)
            p.line(bezier((x, H + 5), (x + bend * 0.3, (top + H) / 2), (x + bend, top), 10),
                   rng.choice(("#1e3b2f", "#254634", "#18302a")), rng.uniform(2, 3.5))
    return c


def scene_ai(rng):
    """Artificial intelligence: a glowing neural network over a perspective grid."""
    c = Canvas(rgrad(640, 300, 900, [(0, "#1d2c70"), (0.55, "#0d1642"), (1, "#050920")]))
    vx, vy = 640, 430
    with c.layer(opacity=0.28) as p:
        for i in range(-14, 15):
            p.line([(vx, vy), (vx + i * 120, H + 40)], "#6b5bff", 1.3, caps=False)
        y, step = vy + 6, 6
        while y < H + 10:
            p.line([(0, y), (W, y)], "#6b5bff", 1.3, caps=False)
            step *= 1.35
            y += step
    c.glow(640, 430, 600, "#4a3cff", 0.25)
    columns = [190, 400, 640, 880, 1090]
    counts = [4, 6, 7, 6, 4]
    layers = []
    for x, n in zip(columns, counts):
        span = 56 * (n - 1)
        layers.append([(x + rng.uniform(-12, 12), 290 - span / 2 + k * 56 + rng.uniform(-8, 8)) for k in range(n)])
    edges = []
    for a, b in zip(layers, layers[1:]):
        for pa in a:
            for pb in b:
                if rng.random() < 0.5:
                    edges.append((pa, pb, rng.random()))
    for blur, width, opacity in ((5, 4, 0.55), (0, 1.2, 0.65)):
        with c.layer(opacity=opacity, blur=blur) as p:
            for pa, pb, t in edges:
                p.line([pa, pb], mix("#38d6ff", "#9b7bff", t), width, caps=False)
    for i, layer in enumerate(layers):
        for x, y in layer:
            hue = "#38d6ff" if (i + int(y)) % 3 else "#b69cff"
            c.glow(x, y, 30, hue, 0.7)
            with c.layer() as p:
                p.ellipse(x, y, 7, fill="#eaf6ff")
                p.ellipse(x, y, 10, outline=hue, width=2)
    c.glow(640, 290, 150, "#7fe6ff", 0.35)
    with c.layer(opacity=0.7) as p:
        for _ in range(80):
            p.ellipse(rng.uniform(0, W), rng.uniform(0, 420), rng.uniform(0.6, 1.6), fill="#9fdcff")
    return c


def scene_business(rng):
    """Economic outlook: rising bars and a growth curve on green."""
    c = Canvas(lgrad([(0, "#042a21"), (0.55, "#0a6b4d"), (1, "#12a47a")], 30))
    c.glow(1040, 140, 420, "#7fffd0", 0.25)
    with c.layer(opacity=0.10) as p:
        for x in range(0, W + 1, 80):
            p.line([(x, 0), (x, H)], "#ffffff", 1, caps=False)
        for y in range(0, H + 1, 80):
            p.line([(0, y), (W, y)], "#ffffff", 1, caps=False)
    with c.layer(opacity=0.12) as p:
        globe_grid(p, 1040, 200, 170, "#ffffff", 1.6)
    base = 640
    heights = []
    h = 110
    for i in range(10):
        h += rng.uniform(10, 45)
        heights.append(h)
    xs = [150 + i * 105 for i in range(10)]
    with c.masked(vgrad([(0, "#ffffff"), (1, (255, 255, 255, 60))]), opacity=0.32) as p:
        for x, h in zip(xs, heights):
            p.rect(x - 30, base - h, x + 30, base, fill=255, r=6)
    with c.layer(opacity=0.9) as p:
        for x, h in zip(xs, heights):
            p.rect(x - 30, base - h, x + 30, base - h + 6, fill="#c8ffe8", r=3)
        p.rect(100, base, 1200, base + 3, fill="#c8ffe8")
    pts = [(x, base - h - 60 - i * 8) for i, (x, h) in enumerate(zip(xs, heights))]
    for blur, width, opacity in ((8, 10, 0.6), (0, 4, 1.0)):
        with c.layer(opacity=opacity, blur=blur) as p:
            p.line(pts, "#ffe08a", width)
    tip = pts[-1]
    with c.layer() as p:
        for x, y in pts:
            p.ellipse(x, y, 7, fill="#fff6d6")
        p.polygon([(tip[0] + 38, tip[1] - 26), (tip[0] - 2, tip[1] - 22), (tip[0] + 20, tip[1] + 8)], "#ffe08a")
    c.glow(tip[0], tip[1], 60, "#fff0b0", 0.7)
    with c.layer(opacity=0.35) as p:
        for _ in range(18):
            p.ellipse(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(4, 16), fill="#bfffe6")
    return c


def scene_culture(rng):
    """Cultural heritage: a pagoda and old roofs before modern towers at sunset."""
    c = Canvas(vgrad([(0, "#fde7b8"), (0.35, "#f8bf73"), (0.7, "#e27c3c"), (1, "#8e3a1f")]))
    c.glow(860, 330, 380, "#fff1c9", 0.7)
    with c.layer() as p:
        p.ellipse(860, 330, 105, fill="#fff4da")
    with c.layer(opacity=0.55) as p:
        for x0, y0, x1, y1 in buildings(rng, 560, W + 20, 640, 200, 380, 60, 110):
            p.rect(x0, y0, x1, y1, fill="#c4693a")
    with c.layer(opacity=0.35) as p:
        for x0, y0, x1, y1 in buildings(rng, 560, W + 20, 640, 200, 380, 60, 110):
            for wy in range(int(y0) + 16, 630, 22):
                p.rect(x0 + 8, wy, x1 - 8, wy + 3, fill="#ffd9a8")
    dark = "#4a1d10"
    cx, y = 380, 640
    with c.layer() as p:
        widths = [260, 220, 185, 150, 118]
        for w in widths:
            p.rect(cx - w / 2 + 22, y - 70, cx + w / 2 - 22, y, fill=dark)
            eave_roof(p, cx, y - 70, w, dark, lift=20, depth=26)
            y -= 82
        p.rect(cx - 3, y - 60, cx + 3, y + 20, fill=dark)
        for k in range(4):
            p.ellipse(cx, y - 10 - k * 12, 7 - k, fill=dark)
        for hx, hw in ((720, 190), (930, 240), (1150, 200)):
            p.rect(hx - hw / 2 + 16, 590, hx + hw / 2 - 16, 660, fill="#5a2615")
            eave_roof(p, hx, 590, hw, "#5a2615", lift=14, depth=24)
        p.rect(-10, 650, W + 10, H + 10, fill="#3b160b")
    with c.layer(opacity=0.7) as p:
        for hx in (720, 930, 1150):
            for k in range(-2, 3, 2):
                p.rect(hx + k * 26 - 8, 612, hx + k * 26 + 8, 640, fill="#ffcf7a")
    string = bezier((-20, 70), (330, 190), (700, 60), 40)
    with c.layer() as p:
        p.line(string, "#5a2615", 1.6, caps=False)
    for i in range(3, 40, 6):
        x, y = string[i]
        c.glow(x, y + 34, 38, "#ff7b3d", 0.55)
        with c.layer() as p:
            p.line([(x, y), (x, y + 16)], "#5a2615", 1.4, caps=False)
            p.ellipse(x, y + 34, 17, 20, fill="#d7352b")
            p.rect(x - 9, y + 14, x + 9, y + 18, fill="#f2b134")
            p.rect(x - 9, y + 50, x + 9, y + 54, fill="#f2b134")
            p.line([(x, y + 54), (x, y + 66)], "#f2b134", 1.6)
    with c.layer(opacity=0.6) as p:
        for _ in range(9):
            bx, by, s = rng.uniform(560, 1180), rng.uniform(120, 260), rng.uniform(7, 12)
            p.line([(bx - s, by - s * 0.4), (bx, by), (bx + s, by - s * 0.4)], "#5a2615", 2)
    return c


def scene_sports(rng):
    """Sport: a packed stadium under floodlights, seen over the running track."""
    c = Canvas(vgrad([(0, "#123e7a"), (0.38, "#3f86c9"), (0.5, "#8fc7ea"), (1, "#8fc7ea")]))
    with c.layer() as p:
        p.polygon([(-20, 250), (W / 2, 215), (W + 20, 250), (W + 20, 440), (-20, 440)], "#17345a")
        p.polygon([(-20, 238), (W / 2, 202), (W + 20, 238), (W + 20, 252), (W / 2, 216), (-20, 252)], "#dfe8f2")
    palette = ("#e05b4b", "#f2b134", "#ffffff", "#2e7dff", "#12a594", "#e0507a", "#9ab7d6", "#f5e6c8")
    # A crowd of dots; softened a little, since sharp confetti-like detail is
    # what JPEG spends its bytes on.
    with c.layer(blur=1.0) as p:
        for row in range(10):
            y = 268 + row * 16.5
            for k in range(int(W / 13)):
                x = k * 13 + (row % 2) * 6.5 + rng.uniform(-1.5, 1.5)
                if rng.random() < 0.8:
                    p.ellipse(x, y - 30 * (1 - abs(x - W / 2) / (W / 2)) * (1 - row / 10) + rng.uniform(-1, 1),
                              3.6, fill=mix(rng.choice(palette), "#17345a", 0.4))
    with c.layer() as p:
        p.rect(-20, 430, W + 20, H + 10, fill="#2f9e5b")
        for k in range(8):
            p.rect(-20, 430 + k * 40, W + 20, 450 + k * 40, fill="#33a560")
    cx, cy = 640, 1380
    lanes = 6
    outer_rx, outer_ry, lane = 1500, 900, 28
    with c.layer() as p:
        p.ellipse(cx, cy, outer_rx, outer_ry, fill="#d2573a")
        p.ellipse(cx, cy, outer_rx - lanes * lane * 1.7, outer_ry - lanes * lane, fill="#2f9e5b")
    with c.layer(opacity=0.9) as p:
        for k in range(lanes + 1):
            p.ellipse(cx, cy, outer_rx - k * lane * 1.7, outer_ry - k * lane, outline="#ffffff", width=2)
    with c.layer(opacity=0.9) as p:
        for k in range(lanes):
            ry = outer_ry - k * lane - lane / 2
            p.rect(cx - 3, cy - ry - 8, cx + 3, cy - ry + 8, fill="#ffffff")
    for tx in (120, 1160):
        with c.layer() as p:
            p.rect(tx - 4, 60, tx + 4, 250, fill="#0c1f38")
            p.rect(tx - 46, 40, tx + 46, 80, fill="#0c1f38", r=4)
            for i in range(4):
                for j in range(2):
                    p.rect(tx - 40 + i * 21, 45 + j * 17, tx - 26 + i * 21, 58 + j * 17, fill="#fffbe8")
        c.glow(tx, 60, 230, "#fff6d0", 0.55)
    with c.layer(opacity=0.85) as p:
        for _ in range(40):
            x, y = rng.uniform(0, W), rng.uniform(0, 220)
            a = rng.uniform(0, math.pi)
            p.polygon(ellipse_pts(x, y, 5, 2.2, a, n=6), rng.choice(palette))
    return c


def scene_skyline(rng):
    """City renewal: renovated residential blocks with lifts, trees and a garden."""
    c = Canvas(vgrad([(0, "#b9dcfb"), (0.6, "#f4efe2"), (1, "#fbe9d2")]))
    c.glow(1060, 120, 300, "#fff5dc", 0.8)
    with c.layer(opacity=0.45) as p:
        for x0, y0, x1, y1 in buildings(rng, -20, W + 20, 560, 220, 420, 50, 100):
            p.rect(x0, y0, x1, y1, fill="#b9c9dc")
    pastels = ("#f2c9a0", "#e9a98a", "#cfdbe8", "#f4ddb1", "#c9dcc4", "#ead1c8")
    x = -30
    blocks = []
    while x < W:
        w = rng.uniform(170, 230)
        blocks.append((x, 600 - rng.uniform(260, 360), x + w, 620, rng.choice(pastels)))
        x += w + rng.uniform(20, 40)
    with c.layer() as p:
        for x0, y0, x1, y1, colour in blocks:
            p.rect(x0, y0, x1, y1, fill=colour)
            p.rect(x0 - 6, y0 - 10, x1 + 6, y0 + 2, fill=mix(colour, "#5b4a44", 0.35))
            for wy in range(int(y0) + 26, 590, 38):
                for wx in range(int(x0) + 18, int(x1) - 30, 42):
                    lit = rng.random() < 0.18
                    p.rect(wx, wy, wx + 24, wy + 20, fill="#ffe2a0" if lit else mix(colour, "#4f6b87", 0.45))
                    p.rect(wx - 4, wy + 20, wx + 28, wy + 24, fill=mix(colour, "#ffffff", 0.5))
    with c.layer(opacity=0.75) as p:
        for x0, y0, x1, y1, _ in blocks[1::2]:
            p.rect(x1 - 6, y0 - 22, x1 + 20, y1, fill="#a9d4ee")
            for ly in range(int(y0) - 10, int(y1), 24):
                p.line([(x1 - 6, ly), (x1 + 20, ly)], "#e8f5fd", 1.4, caps=False)
    with c.layer() as p:
        p.rect(-10, 610, W + 10, H + 10, fill="#d8cdbd")
        p.rect(-10, 660, W + 10, H + 10, fill="#9cc48a")
        for tx in range(40, W, 150):
            tx += rng.uniform(-30, 30)
            p.rect(tx - 5, 560, tx + 5, 640, fill="#6b4a33")
            for _ in range(6):
                p.ellipse(tx + rng.uniform(-40, 40), 540 + rng.uniform(-35, 25), rng.uniform(26, 40),
                          fill=rng.choice(("#4f9a5c", "#5fae68", "#3f8a50", "#73bd6f")))
        for _ in range(90):
            fx, fy = rng.uniform(0, W), rng.uniform(672, 715)
            p.ellipse(fx, fy, rng.uniform(2.5, 4.5), fill=rng.choice(("#ffffff", "#f2b134", "#e0507a", "#ff8a5c")))
    with c.layer(opacity=0.5) as p:
        for _ in range(6):
            bx, by, s = rng.uniform(300, 900), rng.uniform(70, 180), rng.uniform(6, 10)
            p.line([(bx - s, by - s * 0.4), (bx, by), (bx + s, by - s * 0.4)], "#4d5b6e", 1.8)
    return c


def scene_ocean(rng):
    """Ocean protection: sunlit water, a turtle, a school of fish and a reef."""
    c = Canvas(vgrad([(0, "#4fd0ea"), (0.3, "#1a86bd"), (0.7, "#0a3f73"), (1, "#05213f")]))
    with c.layer(opacity=0.12, blur=14) as p:
        for k in range(7):
            x = 260 + k * 130 + rng.uniform(-30, 30)
            spread = rng.uniform(60, 140)
            p.polygon([(x - 24, -10), (x + 24, -10), (x + spread + 160, H), (x + spread - 40, H)], "#ffffff")
    c.glow(640, -60, 500, "#d8fbff", 0.5)
    wave = [(x, 26 + 8 * math.sin(x / 60) + 4 * math.sin(x / 23)) for x in range(-10, W + 20, 10)]
    with c.layer(opacity=0.35) as p:
        p.polygon([(-10, -10)] + wave + [(W + 20, -10)], "#e6fbff")
    with c.layer(opacity=0.75) as p:
        centre = (930, 330)
        for k in range(38):
            a = k * 0.55
            rr = 30 + k * 4.5
            x = centre[0] + rr * math.cos(a) * 1.6
            y = centre[1] + rr * math.sin(a) * 0.7
            fish(p, x, y, rng.uniform(9, 13), "#d4f3ff")
    with c.layer() as p:
        tx, ty = 430, 360
        shell = "#2f6d5e"
        for dx, dy, ang in ((-60, -48, -0.7), (-60, 48, 0.7), (58, -40, 0.5), (58, 40, -0.5)):
            size = 62 if dx < 0 else 38
            p.polygon(ellipse_pts(tx + dx, ty + dy, size, 16, ang, n=20), "#3e7f6b")
        p.polygon(ellipse_pts(tx - 112, ty, 26, 19, n=24), "#4b8e78")
        p.polygon(ellipse_pts(tx, ty, 92, 66, n=40), shell)
        for k in range(3):
            for j in range(2):
                p.polygon(ellipse_pts(tx - 44 + k * 44, ty - 20 + j * 40, 22, 16, n=6), "#3f8573")
    with c.layer(opacity=0.6) as p:
        for _ in range(40):
            x, y = rng.uniform(0, W), rng.uniform(100, 640)
            p.ellipse(x, y, rng.uniform(2, 7), outline="#e6fbff", width=1.3)
    with c.layer() as p:
        bed = ridge(rng, 650, 30, levels=6)
        p.polygon(below(bed), "#082a47")
        for _ in range(26):
            x = rng.uniform(0, W)
            base = ridge_y(bed, x) + 10
            hgt = rng.uniform(60, 150)
            sway = rng.uniform(-30, 30)
            p.line(bezier((x, base), (x + sway, base - hgt / 2), (x - sway * 0.5, base - hgt), 20),
                   rng.choice(("#2e8b6e", "#237a5f", "#3aa07e")), rng.uniform(3, 5))
        for rx in (140, 250, 1100, 1190):
            base = ridge_y(bed, rx) + 10
            colour = rng.choice(("#ff7a6b", "#ff9a76", "#f2607a"))
            for _ in range(5):
                a = math.radians(rng.uniform(-150, -30))
                ln = rng.uniform(40, 80)
                mid = (rx + math.cos(a) * ln * 0.5, base + math.sin(a) * ln * 0.5)
                end = (rx + math.cos(a) * ln, base + math.sin(a) * ln)
                p.line([(rx, base), mid, end], colour, 6)
                p.line([mid, (mid[0] + math.cos(a - 0.6) * 26, mid[1] + math.sin(a - 0.6) * 26)], colour, 4)
    return c


def scene_books(rng):
    """Slow reading: a bookshelf in lamplight, an open book and a cup of tea."""
    c = Canvas(vgrad([(0, "#2a1a12"), (1, "#4b2f1f")]))
    c.glow(1010, 90, 640, "#ffbf6b", 0.42)
    palette = ("#8c2f39", "#2f5d62", "#d9a441", "#3b4d7a", "#7a8b5c", "#b5654a", "#e8d8b8", "#5a3d5c", "#c98b5a")
    for shelf_y in (300, 520):
        with c.layer() as p:
            x = 60
            while x < 1220:
                w = rng.uniform(22, 46)
                h = rng.uniform(140, 200)
                colour = rng.choice(palette)
                if rng.random() < 0.08 and x < 1150:
                    lean = h * 0.35
                    p.polygon([(x, shelf_y), (x + w, shelf_y), (x + w + lean, shelf_y - h + 4), (x + lean, shelf_y - h)], colour)
                    x += w + lean + 6
                    continue
                p.rect(x, shelf_y - h, x + w, shelf_y, fill=colour, r=2)
                band = mix(colour, "#fff3dc", 0.45)
                p.rect(x + 3, shelf_y - h + 16, x + w - 3, shelf_y - h + 20, fill=band)
                p.rect(x + 3, shelf_y - 28, x + w - 3, shelf_y - 24, fill=band)
                x += w + rng.uniform(1, 4)
            p.rect(30, shelf_y, 1250, shelf_y + 18, fill="#6e4326")
            p.rect(30, shelf_y + 18, 1250, shelf_y + 24, fill="#3d2415")
    with c.layer(opacity=0.35) as p:
        p.rect(-10, 0, W + 10, H, fill="#1a0f0a")
    with c.layer() as p:
        p.rect(-10, 585, W + 10, H + 10, fill="#6b4227")
        p.rect(-10, 585, W + 10, 592, fill="#8a5a36")
        y = 585
        for w, colour in ((330, "#2f5d62"), (300, "#8c2f39"), (315, "#d9a441")):
            h = 26
            p.rect(120, y - h, 120 + w, y, fill=colour, r=3)
            p.rect(128, y - h + 5, 120 + w - 4, y - 5, fill="#f4ead5")
            y -= h
        bx, by = 700, 560
        left = bezier((bx - 230, by - 10), (bx - 115, by - 40), (bx, by - 10), 20)
        right = bezier((bx, by - 10), (bx + 115, by - 40), (bx + 230, by - 10), 20)
        p.polygon([(bx - 240, by + 16), (bx + 240, by + 16), (bx + 236, by - 6), (bx - 236, by - 6)], "#7a2a2f")
        p.polygon(left + [(bx, by + 10), (bx - 230, by + 8)], "#fbf3e2")
        p.polygon(right + [(bx + 230, by + 8), (bx, by + 10)], "#f6ecd7")
    with c.layer(opacity=0.45) as p:
        for k in range(6):
            y0 = 530 + k * 6
            p.line([(530, y0 + 2), (680, y0 - 2)], "#8c7a66", 1.2, caps=False)
            p.line([(720, y0 - 2), (870, y0 + 2)], "#8c7a66", 1.2, caps=False)
    with c.layer() as p:
        mx, my = 1040, 585
        p.rect(mx - 42, my - 80, mx + 42, my, fill="#efe4d2", r=10)
        p.ellipse(mx + 50, my - 44, 22, 20, outline="#efe4d2", width=8)
        p.rect(mx - 42, my - 80, mx + 42, my - 70, fill="#d8c9b1", r=4)
    with c.layer(opacity=0.4, blur=4) as p:
        for k in range(3):
            x = 1020 + k * 20
            p.line(bezier((x, 490), (x + 24, 440), (x - 6, 390), 20), "#fff6e6", 4)
    c.glow(1010, 90, 220, "#ffe0a8", 0.35)
    return c


def scene_travel(rng):
    """Guilin: karst peaks in layers of mist above a quiet river and a bamboo raft."""
    c = Canvas(vgrad([(0, "#f4efe2"), (0.45, "#dfe9e3"), (0.74, "#c3d8d3"), (1, "#8fb5b0")]))
    c.glow(900, 170, 260, "#fff8e2", 0.8)
    river_top = 560
    layers = [(380, 120, 290, "#bcd1cc"), (440, 95, 230, "#97b8af"), (500, 80, 180, "#6e9889"), (550, 70, 120, "#456f5f")]
    near_line = None
    for i, (base, wmax, hmax, colour) in enumerate(layers):
        # Karst towers: steep, uneven, lopsided humps at irregular spacing.
        peaks = []
        x = rng.uniform(-120, 20)
        while x < W + 140:
            w = rng.uniform(wmax * 0.35, wmax)
            peaks.append((x, w * rng.uniform(0.7, 1.3), w * rng.uniform(0.7, 1.3), rng.uniform(hmax * 0.3, hmax)))
            x += rng.uniform(w * 0.8, w * 2.6)
        line = []
        for px in range(-20, W + 21, 4):
            top = max(h * math.exp(-((px - x0) / (wl if px < x0 else wr)) ** 2 * 2.2) for x0, wl, wr, h in peaks)
            line.append((px, base - top))
        with c.layer() as p:
            p.polygon(line + [(W + 20, river_top + 4), (-20, river_top + 4)], colour)
        if i < len(layers) - 1:
            with c.layer(opacity=0.55, blur=18) as p:
                p.rect(-40, base - 30, W + 40, base + 30, fill="#f3f6f1")
        near_line = line
    with c.layer() as p:
        p.rect(-10, river_top, W + 10, H + 10, fill="#a8c7c1")
    with c.layer(opacity=0.22, blur=3) as p:
        reflected = [(x, 2 * river_top - y) for x, y in near_line]
        p.polygon([(W + 20, river_top), (-20, river_top)] + reflected, "#456f5f")
    with c.layer(opacity=0.45) as p:
        for _ in range(45):
            y = rng.uniform(river_top + 8, H)
            x = rng.uniform(0, W)
            p.rect(x, y, x + rng.uniform(40, 160), y + 1.4, fill="#eef6f3")
    with c.layer() as p:
        rx, ry = 760, 640
        for k in range(7):
            p.rect(rx - 120, ry + k * 3.2 - 8, rx + 120, ry + k * 3.2 - 5, fill="#4a3a22" if k % 2 else "#5e4a2c")
        p.polygon([(rx + 120, ry - 9), (rx + 150, ry - 22), (rx + 150, ry - 17), (rx + 121, ry + 14)], "#4a3a22")
        p.line([(rx + 30, ry - 10), (rx + 30, ry - 62)], "#2a2418", 5)
        p.ellipse(rx + 30, ry - 72, 8, fill="#2a2418")
        p.polygon([(rx + 8, ry - 74), (rx + 52, ry - 74), (rx + 30, ry - 92)], "#c9a45c")
        p.line([(rx + 30, ry - 50), (rx - 70, ry + 40)], "#2a2418", 2.5)
    with c.layer(opacity=0.5) as p:
        for k in range(3):
            p.arc(760, 652, 150 + k * 40, 10 + k * 4, 0, 180, "#f4faf8", 1.4)
    with c.layer() as p:
        bank = ridge(rng, 690, 18, x0=-20, x1=430, levels=5)
        p.polygon(below(bank), "#2f4f3f")
        for _ in range(40):
            x = rng.uniform(-10, 420)
            base = ridge_y(bank, x) + 6
            p.line([(x, base), (x + rng.uniform(-8, 8), base - rng.uniform(20, 50))], "#3f6a52", 2.2)
    return c


def scene_space(rng):
    """Space exploration: a probe heads for the Moon, Earth small behind it."""
    c = Canvas(rgrad(300, 200, 1300, [(0, "#1a2252"), (0.5, "#0a0f2c"), (1, "#02030b")]))
    for cx, cy, r, colour in ((300, 240, 360, "#6b5bff"), (760, 160, 300, "#c04fd8"), (980, 420, 280, "#2e7dff")):
        c.glow(cx, cy, r, colour, 0.22, power=1.5)
    stars(c, rng, 420)
    for _ in range(10):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        c.glow(x, y, 14, "#cfe0ff", 0.8)
        with c.layer(opacity=0.7) as p:
            p.line([(x - 12, y), (x + 12, y)], "#e6efff", 1, caps=False)
            p.line([(x, y - 12), (x, y + 12)], "#e6efff", 1, caps=False)
    ex, ey, er = 210, 170, 46
    c.glow(ex, ey, er * 1.7, "#6fb6ff", 0.45)
    with c.masked(rgrad(ex - 18, ey - 18, er * 1.8, [(0, "#7cc4ff"), (0.5, "#2a73c8"), (1, "#0b2a5c")])) as p:
        p.ellipse(ex, ey, er, fill=255)
    with c.layer(opacity=0.75) as p:
        p.polygon(ellipse_pts(ex - 12, ey - 8, 18, 11, 0.5, n=16), "#5fb36b")
        p.polygon(ellipse_pts(ex + 16, ey + 14, 12, 8, -0.3, n=16), "#5fb36b")
    mx, my, mr = 1060, 860, 520
    c.glow(mx, my, mr * 1.12, "#c9d2ff", 0.35)
    with c.masked(rgrad(mx - 260, my - 360, mr * 1.6, [(0, "#e4e4ea"), (0.6, "#9a9cab"), (1, "#4d4f5e")])) as p:
        p.ellipse(mx, my, mr, fill=255)
    with c.layer(opacity=0.5) as p:
        for _ in range(34):
            a = rng.uniform(math.pi * 1.05, math.pi * 1.95)
            d = rng.uniform(60, mr - 40)
            x, y = mx + d * math.cos(a), my + d * math.sin(a)
            r = rng.uniform(8, 34)
            if math.hypot(x - mx, y - my) + r < mr - 4 and y < H + r:
                p.ellipse(x, y, r, r * 0.8, fill="#6f7181")
                p.ellipse(x + r * 0.15, y + r * 0.12, r * 0.8, r * 0.6, fill="#8a8c9c")
    trail = bezier((-40, 700), (260, 520), (560, 330), 40)
    with c.layer(blur=3) as p:
        for i, (a, b) in enumerate(zip(trail, trail[1:])):
            t = i / len(trail)
            p.line([a, b], with_alpha("#ffcf8a", 40 + 200 * t), 2 + 6 * t, caps=False)
    px, py = 590, 310
    c.glow(px - 30, py + 20, 60, "#ffb35c", 0.8)
    with c.layer() as p:
        ang = -0.55
        body = ellipse_pts(px, py, 34, 16, ang, n=6)
        for side in (-1, 1):
            ox, oy = -math.sin(ang) * side, math.cos(ang) * side
            cx, cy = px + ox * 60, py + oy * 60
            panel = [(cx + dx * math.cos(ang) - dy * math.sin(ang), cy + dx * math.sin(ang) + dy * math.cos(ang))
                     for dx, dy in ((-22, -38), (22, -38), (22, 38), (-22, 38))]
            p.line([(px, py), (cx, cy)], "#c9ced8", 3, caps=False)
            p.polygon(panel, "#2c5fb8")
        p.polygon(body, "#e7e2d2")
        p.ellipse(px + 30 * math.cos(ang), py + 30 * math.sin(ang), 9, fill="#d4a64a")
    with c.layer(opacity=0.6) as p:
        for side in (-1, 1):
            ox, oy = -math.sin(ang) * side, math.cos(ang) * side
            cx, cy = px + ox * 60, py + oy * 60
            for k in (-19, 0, 19):
                p.line([(cx + k * math.cos(ang + math.pi / 2) - 22 * math.cos(ang), cy + k * math.sin(ang + math.pi / 2) - 22 * math.sin(ang)),
                        (cx + k * math.cos(ang + math.pi / 2) + 22 * math.cos(ang), cy + k * math.sin(ang + math.pi / 2) + 22 * math.sin(ang))],
                       "#9cc3ff", 1.2, caps=False)
    return c


def scene_hiking(rng):
    """Hiking: a trail winding through green hills and pines towards the mountains."""
    c = Canvas(vgrad([(0, "#9fd2ec"), (0.45, "#e4f1e8"), (0.6, "#f5efd4"), (1, "#f5efd4")]))
    c.glow(930, 190, 280, "#fff7dc", 0.85)
    layers = [(300, 80, "#a9c3cf"), (370, 60, "#86b09a"), (430, 50, "#5e9676"), (500, 40, "#3d7656"), (570, 30, "#2a5a41")]
    lines = []
    for i, (y, amp, colour) in enumerate(layers):
        line = ridge(rng, y, amp, rough=0.5 if i else 0.6)
        lines.append(line)
        with c.layer() as p:
            p.polygon(below(line), colour)
            if i == 0:
                for (xa, ya), (xb, yb) in zip(line, line[1:]):
                    if ya < y - amp * 0.55:
                        p.polygon([(xa, ya), (xb, yb), (xb, yb + 12), (xa, ya + 12)], "#f4f8fb")
        if i in (2, 3, 4):
            with c.layer() as p:
                x = rng.uniform(0, 40)
                while x < W:
                    h = rng.uniform(30, 55) * (1 + (i - 2) * 0.55)
                    if rng.random() < 0.55:
                        pine(p, x, ridge_y(line, x) + h * 0.25, h, mix(colour, "#0e2a1d", 0.45))
                    x += rng.uniform(12, 34) * (1 + (i - 2) * 0.4)
        if i == 1:
            with c.layer(opacity=0.5, blur=14) as p:
                p.rect(-40, y + 10, W + 40, y + 50, fill="#f6f8f0")
    near = lines[-1]
    path = []
    for k in range(41):
        t = k / 40
        y = 600 + t * (H + 20 - 600)
        x = 640 + 140 * math.sin(t * 3.2 + 0.5) * (0.4 + t)
        w = 10 + 190 * t * t
        path.append((x, y, w))
    with c.layer() as p:
        p.rect(-10, 610, W + 10, H + 10, fill="#2a5a41")
        p.polygon([(x - w / 2, y) for x, y, w in path] + [(x + w / 2, y) for x, y, w in reversed(path)], "#d9c49a")
        for _ in range(90):
            gx, gy = rng.uniform(0, W), rng.uniform(620, H)
            p.line([(gx, gy), (gx + rng.uniform(-5, 5), gy - rng.uniform(8, 20))], "#3f7a55", 2)
    hx, hy, _ = path[8]
    with c.layer() as p:
        p.line([(hx - 5, hy - 2), (hx - 8, hy - 28)], "#243040", 4)
        p.line([(hx + 4, hy - 2), (hx + 2, hy - 28)], "#243040", 4)
        p.rect(hx - 9, hy - 56, hx + 7, hy - 26, fill="#e05b4b", r=4)
        p.rect(hx - 16, hy - 58, hx - 4, hy - 34, fill="#f2b134", r=3)
        p.ellipse(hx, hy - 64, 7, fill="#5a3b22")
        p.line([(hx + 9, hy - 42), (hx + 18, hy)], "#5a3b22", 1.8)
    return c


def scene_interior(rng):
    """Home design: a calm living room with daylight, a sofa, a lamp and plants."""
    floor = 520
    c = Canvas(vgrad([(0, "#f3ebe0"), (floor / H - 0.001, "#e7dac8"), (floor / H, "#c9a173"), (1, "#a87c52")]))
    with c.layer(opacity=0.35) as p:
        for k in range(9):
            y = floor + 10 + k * k * 3.2
            p.line([(0, y), (W, y)], "#8a623d", 1.4, caps=False)
    with c.layer() as p:
        p.rect(110, 100, 470, 455, fill="#fbf8f2", r=4)
    with c.masked(vgrad([(0, "#a9d6f2"), (0.5, "#d9eef8"), (1, "#f3f9fb")])) as p:
        p.rect(126, 116, 454, 440, fill=255)
    with c.layer() as p:
        p.rect(283, 116, 293, 440, fill="#fbf8f2")
        p.rect(126, 272, 454, 282, fill="#fbf8f2")
        p.rect(96, 450, 484, 466, fill="#efe6d8", r=3)
        for k in range(3):
            p.rect(150 + k * 26, 190 + k * 8, 178 + k * 26, 440, fill=mix("#c3dcc4", "#9cc5a6", k / 2))
    with c.layer(opacity=0.33, blur=10) as p:
        p.polygon([(300, floor + 6), (640, floor + 6), (820, H + 10), (380, H + 10)], "#fff4d6")
    c.glow(290, 280, 360, "#fff8e6", 0.35)
    with c.layer() as p:
        p.ellipse(840, 640, 380, 52, fill="#dcbf9f")
        p.ellipse(840, 640, 330, 40, fill="#e4cbae")
        sage = "#7fa392"
        p.rect(560, 330, 1120, 520, fill=mix(sage, "#2f4a40", 0.15), r=40)
        p.rect(540, 430, 1140, 575, fill=sage, r=28)
        p.rect(520, 400, 600, 590, fill=mix(sage, "#2f4a40", 0.1), r=30)
        p.rect(1080, 400, 1160, 590, fill=mix(sage, "#2f4a40", 0.1), r=30)
        for x in (560, 1120):
            p.rect(x - 6, 588, x + 6, 612, fill="#5a4030", r=3)
        p.rect(630, 368, 760, 470, fill="#e9c46a", r=22)
        p.rect(900, 372, 1030, 470, fill="#f4efe6", r=22)
        p.rect(780, 380, 890, 470, fill="#d98a6a", r=22)
    with c.layer() as p:
        p.rect(720, 130, 960, 290, fill="#fbf8f2", r=3)
        p.rect(734, 144, 946, 276, fill="#e7eef0")
        p.ellipse(880, 190, 26, fill="#f2b134")
        p.polygon([(734, 276), (800, 200), (850, 250), (890, 215), (946, 276)], "#7fa392")
    with c.layer() as p:
        lx = 1220
        p.line([(lx, 300), (lx, 600)], "#3d3229", 4)
        p.ellipse(lx, 604, 30, 7, fill="#3d3229")
        p.polygon([(lx - 48, 300), (lx + 48, 300), (lx + 30, 230), (lx - 30, 230)], "#f7e7c6")
    c.glow(1220, 300, 200, "#ffe4a6", 0.45)
    with c.layer() as p:
        px, py = 500, 600
        for _ in range(16):
            ang = rng.uniform(-2.6, -0.5)
            ln = rng.uniform(60, 120)
            cx, cy = px + math.cos(ang) * ln * 0.6, py - 40 + math.sin(ang) * ln * 0.6
            p.polygon(ellipse_pts(cx, cy, ln * 0.45, 13, ang, n=20), rng.choice(("#4f8a5b", "#5f9e69", "#3f7a4f")))
        p.polygon([(px - 42, py - 40), (px + 42, py - 40), (px + 32, py + 30), (px - 32, py + 30)], "#c8734d")
    return c


def scene_meeting(rng):
    """Education: children facing a chalkboard full of drawings, one hand raised."""
    c = Canvas(vgrad([(0, "#f6f0e4"), (1, "#ebdfca")]))
    c.glow(1180, 200, 420, "#fff6dc", 0.7)
    with c.layer() as p:
        p.rect(176, 76, 1104, 414, fill="#8a5a35", r=8)
        p.rect(190, 90, 1090, 400, fill="#2f5a47", r=4)
        p.rect(170, 404, 1110, 420, fill="#9b6a42", r=3)
    chalk = "#f2f4ee"
    with c.layer(opacity=0.85) as p:
        sx, sy = 290, 170
        p.ellipse(sx, sy, 30, outline=chalk, width=3)
        for k in range(8):
            a = k * math.pi / 4
            p.line([(sx + 40 * math.cos(a), sy + 40 * math.sin(a)), (sx + 56 * math.cos(a), sy + 56 * math.sin(a))], chalk, 3)
        p.polygon([(420, 250), (470, 160), (520, 250)], chalk)
        p.polygon([(428, 245), (470, 170), (512, 245)], "#2f5a47")
        p.ellipse(590, 205, 42, outline=chalk, width=3)
        p.rect(660, 165, 740, 245, outline=chalk, width=3)
        p.line([(x, 320 + 26 * math.sin((x - 230) / 30)) for x in range(230, 560, 6)], chalk, 3)
        for k in range(3):
            fx = 660 + k * 70
            p.ellipse(fx, 300, 12, outline=chalk, width=3)
            p.line([(fx, 312), (fx, 350)], chalk, 3)
            p.line([(fx, 350), (fx - 14, 378)], chalk, 3)
            p.line([(fx, 350), (fx + 14, 378)], chalk, 3)
            p.line([(fx - 35, 325), (fx + 35, 325)], chalk, 3)
        hx, hy = 960, 230
        p.line([(hx - 60, hy), (hx, hy - 55), (hx + 60, hy), (hx + 60, hy + 70), (hx - 60, hy + 70), (hx - 60, hy)], chalk, 3)
        p.rect(hx - 14, hy + 30, hx + 14, hy + 70, outline=chalk, width=3)
        star = []
        for k in range(10):
            a = -math.pi / 2 + k * math.pi / 5
            rr = 26 if k % 2 == 0 else 11
            star.append((1010 + rr * math.cos(a), 140 + rr * math.sin(a)))
        p.line(star + [star[0]], "#ffe08a", 3)
        p.line([(880, 330), (880, 380)], "#b8e6a0", 3)
        p.ellipse(866, 330, 14, 8, outline="#b8e6a0", width=3)
        p.ellipse(894, 322, 14, 8, outline="#b8e6a0", width=3)
    with c.layer() as p:
        p.rect(300, 396, 340, 402, fill="#ffffff", r=2)
        p.rect(360, 397, 385, 402, fill="#f2b134", r=2)
    shirts = ("#e05b4b", "#2e7dff", "#f2b134", "#12a594", "#7a5af8", "#e0507a", "#1c8dc9")
    hair = ("#2b1d16", "#3b2a20", "#1a1a1a", "#5a3b22", "#4a2f1f")
    with c.layer() as p:
        p.rect(-10, 600, W + 10, H + 10, fill="#b9875a")
        xs = [110 + k * 178 + rng.uniform(-14, 14) for k in range(7)]
        for k, x in enumerate(xs):
            y = 640 + rng.uniform(-10, 14)
            shirt = shirts[k % len(shirts)]
            if k == 4:
                p.polygon([(x + 28, y - 30), (x + 44, y - 26), (x + 70, y - 170), (x + 56, y - 174)], shirt)
                p.ellipse(x + 64, y - 182, 13, fill="#e8b48f")
            p.rect(x - 70, y - 30, x + 70, y + 120, fill=shirt, r=55)
            colour = rng.choice(hair)
            p.ellipse(x, y - 62, 44, 48, fill=colour)
            if k % 3 == 1:
                p.ellipse(x + 40, y - 86, 16, fill=colour)
    return c


def scene_globe(rng):
    """Global trade: a dotted globe wrapped in routes above a container ship."""
    c = Canvas(rgrad(640, 300, 900, [(0, "#15457c"), (0.6, "#0a2649"), (1, "#05152b")]))
    cx, cy, r = 640, 290, 230
    c.glow(cx, cy, r * 1.35, "#3a8ee8", 0.45)
    with c.masked(rgrad(cx - 90, cy - 100, r * 1.7, [(0, "#3f93dc"), (0.5, "#1b5796"), (1, "#0b2b55")])) as p:
        p.ellipse(cx, cy, r, fill=255)
    blobs = [(cx + rng.uniform(-r * 0.7, r * 0.7), cy + rng.uniform(-r * 0.7, r * 0.6), rng.uniform(50, 110), rng.uniform(35, 80))
             for _ in range(7)]
    with c.layer(opacity=0.7) as p:
        for gy in range(int(cy - r), int(cy + r), 11):
            for gx in range(int(cx - r), int(cx + r), 11):
                if math.hypot(gx - cx, gy - cy) > r - 8:
                    continue
                if any(((gx - bx) / bw) ** 2 + ((gy - by) / bh) ** 2 < 1 for bx, by, bw, bh in blobs):
                    p.ellipse(gx, gy, 2.6, fill="#a8dcff")
    with c.layer(opacity=0.22) as p:
        globe_grid(p, cx, cy, r, "#cfe6ff")
    ports = [(cx - 160, cy - 70), (cx - 60, cy + 120), (cx + 40, cy - 140), (cx + 170, cy + 20), (cx + 90, cy + 150), (cx - 190, cy + 60)]
    routes = [(0, 2), (2, 3), (3, 4), (4, 1), (1, 5), (5, 0), (0, 3), (2, 4)]
    for blur, width, opacity in ((7, 7, 0.55), (0, 2.2, 1.0)):
        with c.layer(opacity=opacity, blur=blur) as p:
            for a, b in routes:
                (xa, ya), (xb, yb) = ports[a], ports[b]
                mx, my = (xa + xb) / 2, (ya + yb) / 2
                dx, dy = mx - cx, my - cy
                d = math.hypot(dx, dy) or 1
                lift = 90 + rng.uniform(0, 50)
                p.line(bezier(ports[a], (mx + dx / d * lift, my + dy / d * lift), ports[b]), "#ffb347", width)
    for x, y in ports:
        c.glow(x, y, 24, "#ffd08a", 0.9)
        with c.layer() as p:
            p.ellipse(x, y, 4.5, fill="#fff3dc")
    with c.layer() as p:
        p.rect(-10, 680, W + 10, H + 10, fill="#06203d")
        p.polygon([(120, 628), (1130, 628), (1200, 610), (1150, 690), (170, 690)], "#12263d")
        p.rect(120, 640, 1160, 648, fill="#c05621")
        colours = ("#e05b4b", "#2e7dff", "#f2b134", "#12a594", "#e8e8e8", "#c05621", "#7a5af8")
        for row in range(3):
            x = 170
            while x < 1020 - row * 40:
                w = 92
                if rng.random() < 0.9 or row == 0:
                    colour = rng.choice(colours)
                    y1 = 628 - row * 30
                    p.rect(x, y1 - 28, x + w, y1, fill=colour)
                    for rx in range(int(x) + 8, int(x + w) - 4, 9):
                        p.line([(rx, y1 - 25), (rx, y1 - 3)], mix(colour, "#000000", 0.25), 1.4, caps=False)
                x += w + 4
        p.rect(1040, 540, 1100, 628, fill="#e8e8e8")
        p.rect(1046, 548, 1094, 560, fill="#1c3350")
        p.rect(1070, 510, 1078, 540, fill="#e8e8e8")
    with c.layer(opacity=0.35) as p:
        for _ in range(30):
            y = rng.uniform(694, H)
            x = rng.uniform(0, W)
            p.rect(x, y, x + rng.uniform(30, 110), y + 1.3, fill="#8fc3f0")
    return c


def scene_train(rng):
    """High-speed rail: a streamlined train on a viaduct at dusk, city behind."""
    c = Canvas(vgrad([(0, "#1c3366"), (0.42, "#5a6fa8"), (0.68, "#f0a35e"), (1, "#f7c98b")]))
    c.glow(300, 420, 420, "#ffd49a", 0.7)
    with c.layer() as p:
        p.ellipse(300, 392, 40, fill="#fff0d2")
    with c.layer(opacity=0.65) as p:
        for x0, y0, x1, y1 in buildings(rng, 500, W + 20, 520, 40, 170, 30, 70):
            p.rect(x0, y0, x1, y1, fill="#47507e")
        p.polygon(below(ridge(rng, 480, 30, x0=-20, x1=560, levels=6), 520), "#47507e")
    deck = 510
    with c.layer() as p:
        p.rect(-10, deck, W + 10, deck + 22, fill="#262b4a")
        for x in range(-40, W + 80, 170):
            p.rect(x - 16, deck + 22, x + 16, H + 10, fill="#262b4a")
            p.arc(x + 85, deck + 82, 70, 60, 180, 360, "#262b4a", 14)
        for x in range(-20, W + 40, 110):
            p.rect(x - 2, deck - 90, x + 2, deck, fill="#2c3252")
            p.rect(x - 2, deck - 90, x + 22, deck - 86, fill="#2c3252")
        p.line([(-10, deck - 84), (W + 10, deck - 84)], "#2c3252", 1.4, caps=False)
    with c.layer(opacity=0.3, blur=20) as p:
        p.rect(-40, 600, W + 40, H + 40, fill="#f7d7a8")
    top, bottom = deck - 66, deck - 4
    nose_start, tip = 1030, 1235
    nose = [(nose_start + (tip - nose_start) * math.sin(t * math.pi / 2),
             top + (bottom - 10 - top) * (1 - math.cos(t * math.pi / 2))) for t in [k / 20 for k in range(21)]]
    shape = [(-20, top + 8), (0, top)] + nose + [(tip - 10, bottom), (-20, bottom)]
    with c.masked(vgrad([(0, "#ffffff"), (0.7, "#ffffff"), (0.71, "#e4ebf4"), (0.75, "#b9c6d8"), (1, "#8b9ab2")])) as p:
        p.polygon(shape, 255)
    with c.layer() as p:
        p.rect(-20, top + 14, nose_start - 20, top + 30, fill="#1d2540", r=6)
        p.polygon([(nose_start - 10, top + 14), (nose_start + 95, top + 18), (nose_start + 120, top + 30), (nose_start - 10, top + 30)], "#1d2540")
        p.polygon([(-20, bottom - 20), (nose_start, bottom - 20), (tip - 30, bottom - 14), (tip - 38, bottom - 9), (nose_start, bottom - 14), (-20, bottom - 14)], "#2e7dff")
        for x in range(220, nose_start, 260):
            p.line([(x, top + 2), (x, bottom)], "#9aa8bd", 1.4, caps=False)
    with c.layer(opacity=0.55) as p:
        for x in range(40, nose_start - 40, 34):
            p.rect(x, top + 18, x + 20, top + 26, fill="#ffe8b0")
    c.glow(tip - 16, bottom - 14, 50, "#fff6dc", 0.9)
    with c.layer(opacity=0.55, blur=1) as p:
        for _ in range(26):
            y = rng.uniform(top - 30, bottom + 8)
            x = rng.uniform(-60, 500)
            p.rect(x, y, x + rng.uniform(80, 260), y + 1.6, fill="#fff4e0")
    return c


def scene_mountains(rng):
    """The splash backdrop: layered blue ranges with snow on the peaks and mist in the valleys."""
    c = Canvas(vgrad([(0, "#cfe3fb"), (0.5, "#eaf3fd"), (1, "#f6f9fe")]))
    c.glow(360, 170, 300, "#ffffff", 0.8)
    layers = [(250, 120, "#9db8dc"), (330, 95, "#7d9fcf"), (410, 80, "#5e86c2"), (500, 60, "#426fb0"),
              (600, 45, "#2c5699")]
    for i, (y, amp, colour) in enumerate(layers):
        line = ridge(rng, y, amp, rough=0.58 if i < 2 else 0.5)
        with c.layer() as p:
            p.polygon(below(line), colour)
            if i < 2:
                # Snow above the snow line, thickest on the peaks and thinning out towards the line.
                snow_line = y - amp * 0.45
                depth = lambda v: max(0.0, snow_line - v) * 0.7
                for (xa, ya), (xb, yb) in zip(line, line[1:]):
                    if min(ya, yb) < snow_line:
                        p.polygon([(xa, ya), (xb, yb), (xb, yb + depth(yb)), (xa, ya + depth(ya))], "#f3f7fd")
        with c.layer(opacity=0.45, blur=18) as p:
            p.rect(-40, y + amp * 0.35, W + 40, y + amp * 0.35 + 46, fill="#f4f8fe")
    return c


def scene_headphones(rng):
    """Listening: studio headphones standing on a desk in soft morning light."""
    desk = 590
    c = Canvas(vgrad([(0, "#f4ebe3"), (desk / H - 0.001, "#eadccf"), (desk / H, "#cfae8e"), (1, "#b48d69")]))
    c.glow(240, 120, 520, "#fff7e8", 0.85)
    with c.layer(opacity=0.18, blur=14) as p:
        p.polygon([(-40, -20), (300, -20), (760, desk), (260, desk)], "#fffaf0")
    cx, cy = 640, 300
    with c.layer(opacity=0.10) as p:
        for k in range(5):
            r = 300 + k * 70
            p.ellipse(cx, cy + 70, r, outline="#b07a55", width=3)
    with c.layer(opacity=0.3) as p:
        p.rect(-10, desk, W + 10, desk + 5, fill="#e8d2bb")
        for k in range(5):
            y = desk + 16 + k * k * 5
            p.line([(0, y), (W, y)], "#9a7352", 1.2, caps=False)
    with c.layer(opacity=0.35, blur=12) as p:
        for x in (378, 902):
            p.ellipse(x, desk + 8, 120, 16, fill="#5a3b25")
        p.ellipse(cx, desk + 10, 300, 10, fill="#5a3b25")

    shell, pad, band = "#353b48", "#23272f", "#2c313c"
    metal, accent = "#b9bfc9", "#d08c5b"
    rx, ry, cups_y = 262, 212, 468
    with c.layer() as p:
        # Yokes first, so the cups sit inside them.
        for x in (cx - rx, cx + rx):
            p.arc(x, cups_y, 98, 140, 200, 340, metal, 8)
            p.rect(x - 6, cy, x + 6, cups_y - 136, fill=metal, r=3)
        arch = [(cx + rx * math.cos(t), cy - ry * math.sin(t))
                for t in (math.pi * i / 60 for i in range(61))]
        p.line(arch, band, 30)
        for x in (cx - rx, cx + rx):
            p.rect(x - 19, cy - 16, x + 19, cy + 18, fill=band, r=8)
        cushion = [(cx + (rx - 24) * math.cos(t), cy + 8 - (ry - 24) * math.sin(t))
                   for t in (math.pi * (0.16 + 0.68 * i / 40) for i in range(41))]
        p.line(cushion, "#4a5263", 24)
        for side in (-1, 1):
            x = cx + side * rx
            p.ellipse(x - side * 40, cups_y, 72, 118, fill=pad)
            p.ellipse(x + side * 6, cups_y, 86, 126, fill=shell)
            p.ellipse(x + side * 10, cups_y, 62, 96, fill="#444b5a")
            p.ellipse(x + side * 10, cups_y, 46, 74, outline=accent, width=5)
            p.ellipse(x + side * 10, cups_y, 9, fill=accent)
    with c.layer(opacity=0.35) as p:
        p.line([(cx + (rx - 4) * math.cos(t), cy - (ry - 4) * math.sin(t))
                for t in (math.pi * (0.35 + 0.25 * i / 20) for i in range(21))], "#8a93a6", 6)
        for side in (-1, 1):
            p.arc(cx + side * rx + side * 6, cups_y, 74, 114, 200, 250, "#8a93a6", 6)
    with c.layer() as p:
        cable = bezier((cx - rx - 6, cups_y + 124), (cx - rx + 20, desk + 70), (cx - 40, desk + 40), 30)
        cable += bezier((cx - 40, desk + 40), (cx + 160, desk + 14), (cx + 300, desk + 60), 30)[1:]
        p.line(cable, "#2c313c", 6)
        p.rect(cx + 292, desk + 52, cx + 330, desk + 70, fill=metal, r=6)

    with c.layer() as p:
        mx, my = 150, desk + 6
        p.rect(mx - 48, my - 96, mx + 48, my, fill="#f3ece2", r=12)
        p.ellipse(mx + 56, my - 52, 24, 22, outline="#f3ece2", width=9)
        p.rect(mx - 48, my - 96, mx + 48, my - 84, fill="#dccfbd", r=5)
        p.rect(mx - 48, my - 46, mx + 48, my - 36, fill=accent)
    with c.layer(opacity=0.45, blur=4) as p:
        for k in range(3):
            x = 130 + k * 20
            p.line(bezier((x, desk - 110), (x + 24, desk - 160), (x - 6, desk - 210), 20), "#c8ad95", 4)
    with c.layer() as p:
        bx = 1130
        y = desk + 4
        for w, colour in ((230, "#7fa392"), (210, "#d98a6a"), (220, "#3b4d7a")):
            h = 24
            p.rect(bx - w / 2, y - h, bx + w / 2, y, fill=colour, r=3)
            p.rect(bx - w / 2 + 8, y - h + 5, bx + w / 2 - 3, y - 5, fill="#f6eee0")
            y -= h
            bx += 6
    return c


def default_cover(rng):
    """The fallback cover: brand blues, soft waves and a folded newspaper."""
    c = Canvas(lgrad([(0, "#cfe0ff"), (0.55, "#7aa6f6"), (1, "#3f74e6")], 35))
    for _ in range(6):
        c.glow(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(120, 260), "#ffffff", 0.18, power=1.5)
    for k, opacity in enumerate((0.14, 0.2, 0.28)):
        base = 520 + k * 60
        with c.layer(opacity=opacity) as p:
            wave = [(x, base + 22 * math.sin(x / (150 - k * 20) + k * 1.7)) for x in range(-10, W + 20, 10)]
            p.polygon(below(wave), "#ffffff")
    cx, cy = 640, 330
    with c.layer(opacity=0.3, blur=16) as p:
        p.rect(cx - 160, cy - 100, cx + 170, cy + 130, fill="#163d9a", r=22)
    with c.layer() as p:
        p.rect(cx - 170, cy - 120, cx + 150, cy + 110, fill="#ffffff", r=20)
        p.rect(cx + 110, cy - 60, cx + 190, cy + 110, fill="#e4edff", r=18)
        p.rect(cx - 140, cy - 92, cx + 10, cy - 8, fill="#c9dafc", r=8)
        for k in range(4):
            p.rect(cx + 32, cy - 90 + k * 22, cx + 120, cy - 80 + k * 22, fill="#9bb7ef", r=5)
        for k in range(3):
            p.rect(cx - 140, cy + 14 + k * 26, cx + 120, cy + 25 + k * 26, fill="#b6caf3", r=5)
    return c


SCENES = {
    "city.jpg": scene_city,
    "lake.jpg": scene_lake,
    "ai.jpg": scene_ai,
    "business.jpg": scene_business,
    "culture.jpg": scene_culture,
    "sports.jpg": scene_sports,
    "skyline.jpg": scene_skyline,
    "ocean.jpg": scene_ocean,
    "books.jpg": scene_books,
    "travel.jpg": scene_travel,
    "space.jpg": scene_space,
    "hiking.jpg": scene_hiking,
    "interior.jpg": scene_interior,
    "meeting.jpg": scene_meeting,
    "globe.jpg": scene_globe,
    "train.jpg": scene_train,
    "mountains.jpg": scene_mountains,
    "headphones.jpg": scene_headphones,
    "default-cover.png": default_cover,
}


def main(argv):
    here = Path(__file__).resolve().parent
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", type=Path, default=here.parent / "assets" / "images")
    ap.add_argument("names", nargs="*", help="pictures to draw (default: all)")
    args = ap.parse_args(argv)
    unknown = [n for n in args.names if n not in SCENES]
    if unknown:
        ap.error("unknown picture(s): " + ", ".join(unknown))
    args.out.mkdir(parents=True, exist_ok=True)
    for name in args.names or SCENES:
        image = SCENES[name](random.Random(name)).final()
        path = args.out / name
        if name.endswith(".png"):
            image.save(path, "PNG", optimize=True)
        else:
            image.save(path, "JPEG", quality=JPEG_QUALITY, optimize=True)
        print(f"{path}  {path.stat().st_size // 1024} KB")


if __name__ == "__main__":
    main(sys.argv[1:])
