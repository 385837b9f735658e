#!/usr/bin/env python3
"""Writes the game's mesh art: game/meshes/ostrel_main.txt and the mesh files it lists.

One command, no arguments, Python 3 standard library only; the output is the same byte for
byte on every run. Coordinates are mesh units (instances are scaled by 10, notes by 5,
particles by 0.35), y up. Every triangle is written counter-clockwise and every colour with
an alpha of at most 0x7F (the game reads colours as signed 32-bit numbers).

    python3 tools/meshgen/meshgen.py [OUTPUT_DIR]     (default: game/meshes)
"""
import math
import os
import sys

TYPE_COUNT = 89

# The index lists these files in this order; each holds a run of consecutive type numbers.
FILES = [
    ("ostrel_field.txt", 0, 24),
    ("ostrel_particles.txt", 25, 49),
    ("ostrel_stage.txt", 50, 62),
    ("ostrel_menus.txt", 63, 88),
]


# ---------------------------------------------------------------- colours
def rgb(hex6, alpha=0x7F):
    return (min(alpha, 0x7F) << 24) | (hex6 & 0xFFFFFF)


def mix(c0, c1, t):
    """Blends two ARGB colours channel by channel (t = 0 gives c0)."""
    out = 0
    for shift in (24, 16, 8, 0):
        a = (c0 >> shift) & 0xFF
        b = (c1 >> shift) & 0xFF
        out |= int(round(a + (b - a) * t)) << shift
    return out


def with_alpha(c, alpha):
    return (min(alpha, 0x7F) << 24) | (c & 0xFFFFFF)


BLACK = rgb(0x000000)
WHITE = rgb(0xFFFFFF)
LIME = rgb(0xCCFF00)
CYAN = rgb(0x00E5FF)
MAGENTA = rgb(0xFF2BD6)
PINK = rgb(0xFF5C9A)
GOLD = rgb(0xFFC83D)
VIOLET = rgb(0x8A5CFF)
ORANGE = rgb(0xFF8A3D)
RED = rgb(0xFF3A3A)
NIGHT = rgb(0x0A0A1E)


# ---------------------------------------------------------------- meshes
class Mesh:
    def __init__(self):
        self.tris = []

    def tri(self, a, b, c):
        """a, b, c are (x, y, colour); written counter-clockwise, degenerate ones dropped."""
        a, b, c = [(round(p[0], 4), round(p[1], 4), p[2]) for p in (a, b, c)]
        area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])
        if abs(area) < 1e-9:
            return
        if area < 0:
            b, c = c, b
        self.tris.append((a, b, c))

    def quad(self, p0, p1, p2, p3):
        """Four corners in order around the quad."""
        self.tri(p0, p1, p2)
        self.tri(p0, p2, p3)

    def rect(self, x0, y0, x1, y1, bl, br=None, tr=None, tl=None):
        br = bl if br is None else br
        tr = br if tr is None else tr
        tl = bl if tl is None else tl
        self.quad((x0, y0, bl), (x1, y0, br), (x1, y1, tr), (x0, y1, tl))

    def vgrad(self, x0, y0, x1, y1, bottom, top):
        self.rect(x0, y0, x1, y1, bottom, bottom, top, top)

    def hgrad(self, x0, y0, x1, y1, left, right):
        self.rect(x0, y0, x1, y1, left, right, right, left)

    def fan(self, cx, cy, points, centre, rim):
        """A convex fan round (cx, cy); points are (x, y) or (x, y, colour)."""
        n = len(points)
        for k in range(n):
            p = points[k]
            q = points[(k + 1) % n]
            cp = p[2] if len(p) > 2 else rim
            cq = q[2] if len(q) > 2 else rim
            self.tri((cx, cy, centre), (p[0], p[1], cp), (q[0], q[1], cq))

    def disc(self, cx, cy, r, centre, rim, segments=24, ry=None):
        ry = r if ry is None else ry
        pts = [(cx + r * math.cos(2 * math.pi * k / segments), cy + ry * math.sin(2 * math.pi * k / segments))
               for k in range(segments)]
        self.fan(cx, cy, pts, centre, rim)

    def ring(self, cx, cy, r0, r1, inner, outer, segments=24, a0=0.0, a1=2 * math.pi):
        for k in range(segments):
            t0 = a0 + (a1 - a0) * k / segments
            t1 = a0 + (a1 - a0) * (k + 1) / segments
            p = [(cx + r * math.cos(t), cy + r * math.sin(t)) for r, t in ((r0, t0), (r1, t0), (r1, t1), (r0, t1))]
            self.quad((p[0][0], p[0][1], inner), (p[1][0], p[1][1], outer), (p[2][0], p[2][1], outer),
                      (p[3][0], p[3][1], inner))

    def frame(self, x0, y0, x1, y1, w, c_left, c_right=None):
        """A hollow rectangle of line width w, shaded from left to right."""
        c_right = c_left if c_right is None else c_right
        span = x1 - x0

        def at(x):
            return mix(c_left, c_right, (x - x0) / span)

        self.hgrad(x0, y0, x1, y0 + w, c_left, c_right)
        self.hgrad(x0, y1 - w, x1, y1, c_left, c_right)
        self.rect(x0, y0 + w, x0 + w, y1 - w, at(x0), at(x0 + w))
        self.rect(x1 - w, y0 + w, x1, y1 - w, at(x1 - w), at(x1))

    def diamond(self, cx, cy, rx, ry, centre, rim):
        self.fan(cx, cy, [(cx + rx, cy), (cx, cy + ry), (cx - rx, cy), (cx, cy - ry)], centre, rim)

    def poly(self, points, colour):
        """A convex polygon in one colour."""
        cx = sum(p[0] for p in points) / len(points)
        cy = sum(p[1] for p in points) / len(points)
        self.fan(cx, cy, points, colour, colour)

    def mapped(self, fn):
        out = Mesh()
        for tri in self.tris:
            out.tri(*[(fn(p[0], p[1]) + (p[2],)) for p in tri])
        return out


# ---------------------------------------------------------------- the play field
def note():
    # Notes are turned a quarter turn counter-clockwise: built lying wide on screen
    # (X across, Y up) and stored as mesh (x, y) = (Y, -X). Scale 5: 12 x 3 world units.
    m = Mesh()
    w, h, tip = 1.2, 0.3, 1.36
    edge_top, edge_bottom = rgb(0x19D7FF), rgb(0x0650C8)
    m.fan(0, 0, [(w, -h, edge_bottom), (tip, 0, rgb(0x1090E8)), (w, h, edge_top), (-w, h, edge_top),
                 (-tip, 0, rgb(0x1090E8)), (-w, -h, edge_bottom)], rgb(0x30A8FF), rgb(0x30A8FF))
    m.vgrad(-1.0, 0.02, 1.0, 0.18, rgb(0xB8F4FF), WHITE)      # glossy core
    m.vgrad(-1.0, -0.2, 1.0, -0.12, rgb(0x0A3A9A), rgb(0x1678E0))  # under-shade
    return m.mapped(lambda x, y: (y, -x))


# The key boxes frame their lane's letter. The game prints each letter a little right of its
# lane's middle (its centre 2.5 to 4.3 world units right, 3.4 on average, at world y -49 over
# every level), so the boxes reach from the lane's left side to 8 right of its middle, 12 wide
# and 5.2 tall round y -49: at least 2.3 clear right of every letter and 4.9 left of it, and
# still under the lane's beam and notes.
KEY_BOX_X = 0.2     # mesh units right of the lane
KEY_BOX_HALF = 0.6  # half the width


def lane_marker():
    # Placed at (lane x, -49).
    m = Mesh()
    x0, x1 = KEY_BOX_X - KEY_BOX_HALF, KEY_BOX_X + KEY_BOX_HALF
    m.vgrad(x0 + 0.02, -0.24, x1 - 0.02, 0.24, rgb(0x0C0C22), rgb(0x1C1C40))
    m.frame(x0, -0.26, x1, 0.26, 0.04, rgb(0x5A4AD8), rgb(0x3A8AE8))
    m.hgrad(x0 + 0.1, 0.14, x1 - 0.1, 0.17, rgb(0x2A2A60), rgb(0x2A2A60))
    return m


def key_marker(base, light):
    # Placed at (lane x, -50) while the lane's key is held: it covers the lane marker, its
    # light band kept above the letter (world y -47.8 to -50.2).
    m = Mesh()
    x0, x1 = KEY_BOX_X - KEY_BOX_HALF - 0.02, KEY_BOX_X + KEY_BOX_HALF + 0.02
    y0, y1 = -0.18, 0.38
    m.vgrad(x0, y0, x1, y1, base, light)
    m.vgrad(x0 + 0.1, 0.3, x1 - 0.1, 0.34, light, WHITE)
    m.frame(x0, y0, x1, y1, 0.035, WHITE)
    return m


def lane_beam():
    # A dark tall column over a held lane, brightest at the keys and gone into the night at
    # the top, with faint edges: it lights the lane without hiding the notes.
    m = Mesh()
    y0, y1 = -5.0, 5.6
    bottom, top = rgb(0x163A5E), rgb(0x04060E)
    m.vgrad(-0.5, y0, 0.5, y1, bottom, top)
    m.vgrad(-0.55, y0, -0.5, y1, rgb(0x3A8AC0), rgb(0x06101C))
    m.vgrad(0.5, y0, 0.55, y1, rgb(0x3A8AC0), rgb(0x06101C))
    return m


def perfect_line(half):
    m = Mesh()
    glow = rgb(0x2A3A00)
    m.vgrad(-half, 0.03, half, 0.13, rgb(0x6A8A00), BLACK)
    m.vgrad(-half, -0.13, half, -0.03, BLACK, rgb(0x6A8A00))
    m.rect(-half, -0.03, half, 0.03, LIME, LIME, rgb(0xF0FFB0), rgb(0xF0FFB0))
    m.fan(-half, 0, [(-half, -0.13), (-half - 0.25, 0), (-half, 0.13)], LIME, glow)
    m.fan(half, 0, [(half, 0.13), (half + 0.25, 0), (half, -0.13)], LIME, glow)
    return m


def guideline():
    m = Mesh()
    m.vgrad(-0.025, -4.5, 0.025, 5.5, rgb(0x4A4A8A), rgb(0x14142A))
    return m


def decoration():
    # A slim neon pylon beside the lanes, placed at y 24: top cap at 57, foot at -44. Dim,
    # so that it frames the lanes without competing with the notes.
    m = Mesh()
    m.vgrad(-0.04, -6.8, 0.04, 3.2, rgb(0x1A7AA0), rgb(0x5A2A9A))
    m.vgrad(-0.1, -6.8, -0.04, 3.2, rgb(0x06202C), rgb(0x140A24))
    m.vgrad(0.04, -6.8, 0.1, 3.2, rgb(0x06202C), rgb(0x140A24))
    m.diamond(0, 3.25, 0.24, 0.24, rgb(0xC8A0F0), rgb(0x5A2A9A))
    for k in range(4):
        y = 1.4 - 2.1 * k
        m.diamond(0, y, 0.14, 0.14, rgb(0x9AD8F0), mix(rgb(0x5A2A9A), rgb(0x1A7AA0), k / 3))
    return m


def health_bar():
    m = Mesh()
    stops = [(-4.5, RED), (-1.5, ORANGE), (1.0, rgb(0xFFE03A)), (4.5, rgb(0x4AF06A))]
    for (xa, ca), (xb, cb) in zip(stops, stops[1:]):
        m.rect(xa, -0.18, xb, 0.18, mix(ca, BLACK, 0.45), mix(cb, BLACK, 0.45), cb, ca)
    m.hgrad(-4.4, 0.08, 4.4, 0.13, rgb(0xFFD0C0), rgb(0xD0FFD8))
    return m


def health_cover():
    # The gauge's unlit track, drawn opaque: at x 90 its left edge meets the bar's right end,
    # at x -0.5 it hides the whole bar. Dark rails keep it from reading as a hole in the stage.
    m = Mesh()
    m.vgrad(-4.5, -0.26, 9.5, 0.26, rgb(0x06060E), rgb(0x12122A))
    m.rect(-4.5, 0.19, 9.5, 0.21, rgb(0x2A2458))
    m.rect(-4.5, -0.21, 9.5, -0.19, rgb(0x1C1A40))
    m.hgrad(-4.5, -0.26, -4.44, 0.26, rgb(0x5A8ACA), rgb(0x12122A))
    return m


def pause_panel():
    m = Mesh()
    m.vgrad(-5.4, -2.9, 5.4, 3.5, rgb(0x0A0A22), rgb(0x1E1248))
    m.frame(-5.4, -2.9, 5.4, 3.5, 0.06, MAGENTA, CYAN)
    m.frame(-5.25, -2.75, 5.25, 3.35, 0.02, rgb(0x5A1A6A), rgb(0x0A5A6A))
    return m


def pause_cursor():
    m = Mesh()
    mid, side = rgb(0x6A2A9A), rgb(0x24104A)
    # Wide enough for the longest entry, "Return to Level Selection", and centred a little
    # right of the panel, where the left-aligned entries have their middles.
    m.hgrad(-3.4, -0.3, 0.0, 0.3, side, mid)
    m.hgrad(0.0, -0.3, 3.4, 0.3, mid, side)
    m.fan(-3.65, 0, [(-3.9, 0.2), (-3.9, -0.2), (-3.55, 0)], LIME, rgb(0x6A8A00))
    m.fan(3.65, 0, [(3.9, -0.2), (3.9, 0.2), (3.55, 0)], LIME, rgb(0x6A8A00))
    return m.mapped(lambda x, y: (x + 0.25, y))


def page_panel(bottom=-3.7, top=3.4):
    # Tall enough for the instructions' last line ("Enter to begin tutorial", text y 45 to 47),
    # and narrow enough to leave the zone labels at text x 70 outside.
    m = Mesh()
    m.vgrad(-5.4, bottom, 5.4, top, rgb(0x08081C), rgb(0x141438))
    m.frame(-5.4, bottom, 5.4, top, 0.06, CYAN, VIOLET)
    return m


def page_panel_short():
    # The same panel 30 world units tall for the tutorial's pages of a few lines (the
    # announcement, the complete page, the lose page), placed over the middle of each page's
    # text; the tall one stays for the instructions.
    return page_panel(-1.5, 1.5)


def zone_marker():
    # Frames the tutorial's hit zone (y -29 to -48) without covering the perfect line.
    m = Mesh()
    top, bottom, half = 0.0, -1.9, 4.7
    x = -half
    while x < half:
        m.hgrad(x, top - 0.03, min(x + 0.3, half), top + 0.03, rgb(0x2A8AC0), rgb(0x2A8AC0))
        m.hgrad(x, bottom - 0.03, min(x + 0.3, half), bottom + 0.03, rgb(0x8AB000), rgb(0x8AB000))
        x += 0.5
    for s in (-1, 1):
        xs = s * 4.9
        m.vgrad(xs - 0.03, bottom, xs + 0.03, top, rgb(0x8AB000), rgb(0x2A8AC0))
        m.hgrad(min(xs, xs + s * 0.5), -0.58, max(xs, xs + s * 0.5), -0.52, rgb(0x2A8AC0), rgb(0x2A8AC0))
        m.hgrad(min(xs, xs + s * 0.5), -1.47, max(xs, xs + s * 0.5), -1.41, rgb(0x8AB000), rgb(0x8AB000))
    return m


def score_divider():
    m = Mesh()
    m.vgrad(-0.04, -3.2, 0.04, 0.0, CYAN, LIME)
    m.vgrad(-0.04, 0.0, 0.04, 3.2, LIME, CYAN)
    for y in (-3.2, 0.0, 3.2):
        m.diamond(0, y, 0.22, 0.22, WHITE, LIME)
    return m


def plain():
    m = Mesh()
    m.diamond(0, 0, 0.2, 0.2, rgb(0x6A6A8A), rgb(0x2A2A3A))
    return m


# ---------------------------------------------------------------- backgrounds
def star(m, x, y, r, colour):
    m.fan(x, y, [(x + r, y), (x + r * 0.25, y + r * 0.25), (x, y + r), (x - r * 0.25, y + r * 0.25),
                 (x - r, y), (x - r * 0.25, y - r * 0.25), (x, y - r), (x + r * 0.25, y - r * 0.25)],
          colour, with_alpha(colour, 0))


def sky(m, x0, x1, y0, y1, stops):
    """Horizontal bands shaded between colour stops [(y, colour)...] from y0 to y1."""
    for (ya, ca), (yb, cb) in zip(stops, stops[1:]):
        m.vgrad(x0, ya, x1, yb, ca, cb)


def background_level1(ox):
    # Warm night over a city: indigo sky sinking to rose, a pale moon, a skyline with lit
    # windows. Mesh origin sits at world (ox, 9); the picture spans the whole screen.
    m = Mesh()
    x0, x1 = -8.0 - ox, 8.0 - ox
    y0, y1 = -6.9, 5.1
    sky(m, x0, x1, y0, y1, [(y0, rgb(0x5A1A48, 0x70)), (-3.0, rgb(0x3A1450, 0x68)), (0.5, rgb(0x1A0C3A, 0x60)),
                            (y1, rgb(0x080418, 0x58))])
    mx, my = -6.4, 3.0
    m.ring(mx, my, 0.95, 1.6, rgb(0xFFD0E8, 0x30), rgb(0xFFD0E8, 0x00), 32)
    m.disc(mx, my, 0.95, rgb(0xFFF4F8, 0x7F), rgb(0xF0C8E0, 0x7F), 32)
    m.disc(mx + 0.35, my + 0.2, 0.75, rgb(0xE8B8D8, 0x60), rgb(0xF0C8E0, 0x40), 24)
    for (sx, sy, r) in ((3.4, 4.2, 0.18), (5.6, 2.6, 0.14), (1.2, 3.6, 0.12), (-2.4, 4.4, 0.15), (6.4, 4.5, 0.12)):
        star(m, sx - ox, sy, r, rgb(0xFFF0FA, 0x7F))
    # Skyline: regular blocks of varied height, a few windows each.
    heights = [1.6, 2.6, 1.9, 3.3, 2.2, 1.4, 2.9, 2.0, 3.6, 1.7, 2.4, 1.5, 3.0, 2.1, 1.8, 2.7]
    width = (x1 - x0) / len(heights)
    for k, h in enumerate(heights):
        bx0 = x0 + k * width
        bx1 = bx0 + width * 0.92
        top = y0 + h
        m.vgrad(bx0, y0, bx1, top, rgb(0x0A0414, 0x7F), rgb(0x2A0E3A, 0x7F))
        m.hgrad(bx0, top - 0.04, bx1, top, rgb(0xFF5C9A, 0x50), rgb(0xFF5C9A, 0x20))
        rows = int(h / 0.55)
        for r in range(rows):
            for c in range(2):
                if (k * 3 + r * 5 + c) % 4 == 0:
                    wx = bx0 + 0.15 + c * (width * 0.45)
                    wy = y0 + 0.3 + r * 0.55
                    m.rect(wx, wy, wx + 0.14, wy + 0.2, rgb(0xFFC070, 0x7F))
    return m


def background_level2():
    # Dance floor under a striped neon sun: a perspective grid below the horizon.
    m = Mesh()
    x0, x1, y0, y1 = -8.0, 8.0, -6.9, 5.1
    horizon = -2.2
    sky(m, x0, x1, horizon, y1, [(horizon, rgb(0x4A1060, 0x68)), (1.5, rgb(0x1A0A48, 0x60)), (y1, rgb(0x06041A, 0x58))])
    m.vgrad(x0, y0, x1, horizon, rgb(0x04041A, 0x70), rgb(0x180A40, 0x60))
    # The sun: horizontal slices with widening gaps towards the horizon.
    cx, cy, r = 0.0, 1.2, 2.6
    y = cy - r * 0.62
    slices = []
    k = 0
    while y < cy + r:
        gap = max(0.0, 0.12 - 0.03 * k) if y < cy else 0.0
        slices.append((y, min(y + 0.34, cy + r), gap))
        y += 0.34
        k += 1
    for ya, yb, gap in slices:
        yb2 = yb - gap
        if yb2 <= ya:
            continue
        wa = math.sqrt(max(0.0, r * r - (ya - cy) ** 2))
        wb = math.sqrt(max(0.0, r * r - (yb2 - cy) ** 2))
        ta = (ya - (cy - r)) / (2 * r)
        tb = (yb2 - (cy - r)) / (2 * r)
        ca = mix(rgb(0xFF2B8A, 0x60), rgb(0xFFC83D, 0x60), ta)
        cb = mix(rgb(0xFF2B8A, 0x60), rgb(0xFFC83D, 0x60), tb)
        m.quad((cx - wa, ya, ca), (cx + wa, ya, ca), (cx + wb, yb2, cb), (cx - wb, yb2, cb))
    # Horizon glow and grid.
    m.vgrad(x0, horizon - 0.05, x1, horizon + 0.05, rgb(0xFF2BD6, 0x7F), rgb(0xFF2BD6, 0x7F))
    for k in range(-8, 9):
        xb = k * 1.6
        xt = k * 0.35
        m.quad((xb - 0.03, y0, rgb(0x00E5FF, 0x70)), (xb + 0.03, y0, rgb(0x00E5FF, 0x70)),
               (xt + 0.01, horizon, rgb(0x00E5FF, 0x10)), (xt - 0.01, horizon, rgb(0x00E5FF, 0x10)))
    yy = horizon
    step = 0.28
    while yy > y0:
        t = (horizon - yy) / (horizon - y0)
        m.hgrad(x0, yy - 0.02 - 0.02 * t, x1, yy, rgb(0x00E5FF, int(0x18 + 0x50 * t)), rgb(0x00E5FF, int(0x18 + 0x50 * t)))
        yy -= step
        step *= 1.35
    for (sx, sy, rr) in ((-6.2, 4.2, 0.15), (-3.8, 3.4, 0.12), (4.4, 4.0, 0.16), (6.6, 2.8, 0.12), (2.8, 4.6, 0.1)):
        star(m, sx, sy, rr, rgb(0xE0F8FF, 0x7F))
    return m


def background_level3():
    # Starlit concert shell: gold arcs rising behind the strings, a deep teal sky.
    m = Mesh()
    x0, x1, y0, y1 = -8.0, 8.0, -6.9, 5.1
    sky(m, x0, x1, y0, y1, [(y0, rgb(0x0A2A2A, 0x70)), (-2.0, rgb(0x08203A, 0x64)), (y1, rgb(0x040818, 0x58))])
    for k in range(5):
        r0 = 3.0 + k * 1.15
        m.ring(0, y0, r0, r0 + 0.14, rgb(0xFFC83D, 0x60 - k * 8), rgb(0xFF8A3D, 0x20), 40, 0.0, math.pi)
    m.vgrad(x0, y0, x1, y0 + 0.5, rgb(0x3A2A0A, 0x7F), rgb(0x1A140A, 0x60))
    for (sx, sy, rr) in ((-6.8, 4.4, 0.16), (-5.0, 2.4, 0.12), (-2.6, 4.0, 0.14), (0.6, 4.7, 0.1), (2.9, 3.2, 0.13),
                         (5.2, 4.5, 0.16), (6.9, 2.2, 0.12), (-7.2, 0.8, 0.1), (7.3, 0.4, 0.1)):
        star(m, sx, sy, rr, rgb(0xFFF4D0, 0x7F))
    return m


# ---------------------------------------------------------------- particles
PARTICLE_ROWS = [
    [0xFFF0C0, 0xFFE060, 0xFFA030, 0xFF5A1A, 0xB0200A],   # ember
    [0xD0FAFF, 0x80F0FF, 0x30C8FF, 0x2A6AFF, 0x3A1AB0],   # ice
    [0xF0FFC0, 0xE0FF60, 0xB0F000, 0x30E060, 0x108A50],   # lime
    [0xFFD0F4, 0xFF90E0, 0xFF3AC8, 0xB01AE0, 0x5A10A0],   # magenta
    [0xD0FFF0, 0x90FFE0, 0x3DFFC8, 0x3DA0FF, 0x8A3AFF],   # aurora
]


def particle(colour, stage):
    # A sparkle: a soft hexagonal core and four rays that shorten as the particle ages.
    # Particles are added to the screen at alpha/255, so the rim and the ray tips fade out.
    m = Mesh()
    c = rgb(colour)
    core = 1.9
    hexagon = [(core * math.cos(math.pi * k / 3), core * math.sin(math.pi * k / 3)) for k in range(6)]
    m.fan(0, 0, hexagon, c, with_alpha(c, 0x18))
    ray = 4.4 - 0.45 * stage
    for k in range(4):
        a = math.pi * k / 2
        ca, sa = math.cos(a), math.sin(a)
        w = 0.45
        m.tri((ca * ray, sa * ray, with_alpha(c, 0)), (-sa * w, ca * w, c), (sa * w, -ca * w, c))
    return m


# ---------------------------------------------------------------- menus
LINE_COLOURS = [ORANGE, rgb(0x30C8FF), LIME, MAGENTA, rgb(0x3DFFC8), RED]


def emblem(m, kind, cx, cy, s, c):
    light = mix(c, WHITE, 0.5)
    if kind == 0:  # start: a play arrow
        m.fan(cx, cy, [(cx - 0.6 * s, cy - 0.8 * s), (cx + 0.9 * s, cy), (cx - 0.6 * s, cy + 0.8 * s)], light, c)
    elif kind == 1:  # tutorial: an open book
        m.quad((cx - 1.0 * s, cy - 0.6 * s, c), (cx - 0.05 * s, cy - 0.8 * s, c), (cx - 0.05 * s, cy + 0.6 * s, light),
               (cx - 1.0 * s, cy + 0.8 * s, light))
        m.quad((cx + 0.05 * s, cy - 0.8 * s, c), (cx + 1.0 * s, cy - 0.6 * s, c), (cx + 1.0 * s, cy + 0.8 * s, light),
               (cx + 0.05 * s, cy + 0.6 * s, light))
    elif kind == 2:  # options: a gear
        m.ring(cx, cy, 0.35 * s, 0.7 * s, light, c, 16)
        for k in range(8):
            a = math.pi * k / 4
            ca, sa = math.cos(a), math.sin(a)
            px, py = -sa * 0.16 * s, ca * 0.16 * s
            r0, r1 = 0.65 * s, 0.95 * s
            m.quad((cx + ca * r0 - px, cy + sa * r0 - py, c), (cx + ca * r1 - px, cy + sa * r1 - py, c),
                   (cx + ca * r1 + px, cy + sa * r1 + py, c), (cx + ca * r0 + px, cy + sa * r0 + py, c))
    elif kind == 3:  # highscore: a crown
        m.rect(cx - 0.9 * s, cy - 0.7 * s, cx + 0.9 * s, cy - 0.2 * s, c, c, light, light)
        for k in range(3):
            x = cx + (k - 1) * 0.75 * s
            m.tri((x - 0.3 * s, cy - 0.2 * s, light), (x + 0.3 * s, cy - 0.2 * s, light), (x, cy + 0.8 * s, WHITE))
    elif kind == 4:  # credits: a star
        pts = []
        for k in range(10):
            a = math.pi / 2 + math.pi * k / 5
            r = (0.95 if k % 2 == 0 else 0.4) * s
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        m.fan(cx, cy, pts, light, c)
    else:  # exit: a door with an arrow
        m.frame(cx - 0.6 * s, cy - 0.9 * s, cx + 0.2 * s, cy + 0.9 * s, 0.15 * s, c)
        m.rect(cx - 0.1 * s, cy - 0.1 * s, cx + 0.6 * s, cy + 0.1 * s, light)
        m.tri((cx + 0.5 * s, cy - 0.35 * s, light), (cx + 1.0 * s, cy, WHITE), (cx + 0.5 * s, cy + 0.35 * s, light))


def footer(colour, kind, ox):
    # A glow along the bottom edge in the line's colour, with its emblem at the left.
    # Placed at (ox, -60): spans the whole width, 7.5 world units high.
    m = Mesh()
    x0, x1 = -8.0 - ox, 8.0 - ox
    m.vgrad(x0, 0.0, x1, 0.55, mix(colour, BLACK, 0.7), BLACK)
    m.hgrad(x0, 0.06, 0.0 - ox, 0.1, mix(colour, BLACK, 0.8), colour)
    m.hgrad(0.0 - ox, 0.06, x1, 0.1, colour, mix(colour, BLACK, 0.8))
    if kind is not None:
        emblem(m, kind, x0 + 0.7, 0.38, 0.22, colour)
        emblem(m, kind, x1 - 0.7, 0.38, 0.22, colour)
    return m


def highlight(centre, half, colour):
    # Brackets round a menu line of text (6 world units tall), leaving the text itself clear.
    m = Mesh()
    light = mix(colour, WHITE, 0.45)
    h, w, arm = 0.35, 0.06, 0.22
    for s in (-1, 1):
        x = centre + s * half
        xo = x + s * w
        m.vgrad(min(x, xo), -h, max(x, xo), h, colour, light)
        xa = x - s * arm
        m.hgrad(min(x, xa), h - w, max(x, xa), h, light, light)
        m.hgrad(min(x, xa), -h, max(x, xa), -h + w, colour, colour)
        tip = x + s * 0.22
        back = x + s * 0.52
        m.tri((back, 0.14, colour), (tip, 0.0, WHITE), (back, -0.14, colour))
    return m


def select_arrow(colour):
    m = Mesh()
    light = mix(colour, WHITE, 0.5)
    m.fan(-0.7, 0, [(-0.95, 0.3), (-0.95, -0.3), (-0.45, 0)], light, colour)
    m.fan(-1.05, 0, [(-1.25, 0.22), (-1.25, -0.22), (-0.9, 0)], colour, mix(colour, BLACK, 0.5))
    return m


def select_frame(x0, y0, x1, y1, colour):
    m = Mesh()
    m.frame(x0, y0, x1, y1, 0.05, colour, mix(colour, BLACK, 0.75))
    m.diamond(x0, y0, 0.12, 0.12, WHITE, colour)
    m.diamond(x0, y1, 0.12, 0.12, WHITE, colour)
    return m


def select_footer(colour):
    # Bottom glow with a row of equaliser bars at both ends (heights follow a smooth wave).
    m = footer(colour, None, 0.0)
    for side in (-1, 1):
        for k in range(8):
            h = 0.12 + 0.18 * (0.5 + 0.5 * math.sin(k * 0.9 + (0.0 if side < 0 else 1.7)))
            x = side * (7.6 - k * 0.22)
            m.vgrad(x - 0.08, 0.12, x + 0.08, 0.12 + h, colour, mix(colour, WHITE, 0.5))
    return m


def quit_box():
    # Placed at (0, 3). The question comes to rest from x -56 to 65, so the box reaches a
    # little further right than left to keep it inside.
    m = Mesh()
    x0, x1 = -6.5, 7.3
    m.frame(x0, -1.5, x1, 1.15, 0.07, MAGENTA, CYAN)
    m.frame(x0 + 0.15, -1.35, x1 - 0.15, 1.0, 0.02, rgb(0x6A1A5A), rgb(0x0A5A6A))
    for (x, y) in ((x0, -1.5), (x1, -1.5), (x0, 1.15), (x1, 1.15)):
        m.diamond(x, y, 0.2, 0.2, WHITE, MAGENTA if x < 0 else CYAN)
    return m


def quit_cursor():
    # Placed at (-23, -5) under "No" (x -23.6 .. -13.6) and at (23, -5) under "Yes"
    # (20.2 .. 34.0): an underline that spans either word and an arrow clear of both.
    m = Mesh()
    m.hgrad(-0.32, -0.42, 1.15, -0.35, LIME, rgb(0x3A5A00))
    m.fan(-0.55, -0.05, [(-0.72, 0.12), (-0.72, -0.22), (-0.45, -0.05)], WHITE, LIME)
    return m


# ---------------------------------------------------------------- the 89 types
def build_types():
    t = {}
    t[2] = background_level2()
    t[3] = background_level3()
    t[4] = note()
    t[5] = health_bar()
    t[6] = health_cover()
    t[12] = pause_panel()
    t[13] = pause_cursor()
    t[14] = score_divider()
    t[17] = guideline()
    t[20] = zone_marker()
    for row, colours in enumerate(PARTICLE_ROWS):
        for stage, c in enumerate(colours):
            t[25 + 5 * row + stage] = particle(c, stage)
    t[50] = key_marker(rgb(0xC88A00), rgb(0xFFE07A))   # level 3: gold
    t[51] = key_marker(rgb(0xC81A6A), rgb(0xFF9AC8))   # level 1: rose
    t[52] = key_marker(rgb(0x0A7AC8), rgb(0x8AEEFF))   # level 2 and tutorial: cyan
    t[53] = page_panel()
    t[54] = lane_marker()
    t[55] = page_panel_short()
    t[57] = perfect_line(3.2)   # four lanes
    t[58] = perfect_line(2.2)   # three lanes
    t[59] = perfect_line(4.7)   # six lanes
    t[60] = lane_beam()
    t[61] = decoration()
    t[62] = background_level1(1.1)
    # Main menu: footers and highlights per line (Start, Tutorial, Options, Highscore,
    # Credits, Exit). Every highlight is one width, the menu column's, measured in the game at
    # 800x600 and 1920x1080: the widest menu line ("Highscore") runs from x -17.3 to 21.2, and
    # the Options and Credits highlights also frame the options lines (widest -19.7 .. 21.2)
    # and the credits page's "Return to Main Menu" (-15.7 .. 25.3).
    footers = {0: 63, 1: 64, 2: 65, 3: 66, 4: 83, 5: 67}
    highlights = {0: 68, 1: 69, 2: 70, 3: 71, 4: 84, 5: 72}
    for line in range(6):
        t[footers[line]] = footer(LINE_COLOURS[line], line, 1.1)
        t[highlights[line]] = highlight(0.3, 2.55, LINE_COLOURS[line])
    # Level selection: arrows at x -48, frames at x -43 (line 3's at (-4, -38)), footers.
    t[73] = select_arrow(PINK)
    t[80] = select_arrow(CYAN)
    t[78] = select_arrow(GOLD)
    t[74] = select_frame(-0.7, -0.45, 11.3, 0.45, PINK)
    t[81] = select_frame(-0.7, -0.45, 11.3, 0.45, CYAN)
    t[79] = select_frame(-0.7, -0.6, 11.3, 0.6, GOLD)
    t[86] = select_frame(-2.0, -0.36, 3.0, 0.3, LIME)
    t[75] = select_footer(PINK)
    t[77] = select_footer(CYAN)
    t[76] = select_footer(GOLD)
    t[87] = quit_box()
    t[88] = quit_cursor()
    for k in range(TYPE_COUNT):
        if k not in t:
            t[k] = plain()
    return t


# ---------------------------------------------------------------- writing
def num(v):
    s = "%.4f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def block(type_number, mesh):
    lines = [str(type_number), str(len(mesh.tris))]
    for tri in mesh.tris:
        for (x, y, c) in tri:
            assert (c >> 24) <= 0x7F, "colour alpha above 0x7F in type %d" % type_number
            lines += [num(x), num(y), "%08X" % c]
    return "\n".join(lines) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "game", "meshes")
    os.makedirs(out_dir, exist_ok=True)
    types = build_types()
    for name, first, last in FILES:
        # One blank separator line between blocks; the file's last line feed ends the last
        # block (nothing may follow it).
        text = "\n".join(block(k, types[k]) for k in range(first, last + 1))
        with open(os.path.join(out_dir, name), "w", newline="\n") as f:
            f.write(text)
    # No line feed after the last path: an empty last line would be read as a file name.
    with open(os.path.join(out_dir, "ostrel_main.txt"), "w", newline="\n") as f:
        f.write("\n".join("./meshes/" + name for name, _, _ in FILES))
    total = sum(len(m.tris) for m in types.values())
    print("wrote %d object types (%d triangles) to %s" % (TYPE_COUNT, total, out_dir))


if __name__ == "__main__":
    main()
