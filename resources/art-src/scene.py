#!/usr/bin/env python3
# Vesk scene artwork: one master drawing of the whole scene (a room, a bouncy
# castle that sags level by level, a clown drumming on a kit on it, two
# microphone stands, a blower with a dial, a lamp and a hose), cut into the
# scene's pictures.
#
# Every element is drawn in design coordinates of the 560 x 420 canvas; each
# picture's SVG uses the picture's layout rectangle (read from
# resources/art.json) as its viewBox, so the pictures line up with each other
# exactly when they are drawn into their rectangles.
#
#     python3 resources/art-src/scene.py [OUTDIR]
#
# writes <stem>.svg for every picture of resources/pictures.txt into OUTDIR
# (default: resources/art-src/svg). scripts/render-art turns them into PNGs.
import json
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
LAYOUT = json.loads((ROOT / "resources" / "art.json").read_text(encoding="utf-8"))["layout"]

# ---------------------------------------------------------------- palette --
INK = "#1f1d1b"
PANEL = "#2a2724"
LINE = "#4a453f"
CREAM = "#f2e9dc"
DIM = "#9a918a"
ACCENT = "#ff7a3d"
ACCENT_DARK = "#8a4a2a"
GREEN = "#7ed07e"
AMBER = "#ffc857"

WALL = "#3a342e"
WALL_DARK = "#312b26"
WALL_LIGHT = "#443d36"
SKIRT = "#4e4237"
FLOOR = "#6a4a33"
FLOOR_DARK = "#573c29"
FLOOR_LIGHT = "#7a573d"

RED = "#e8483b"
RED_DARK = "#b8342b"
RED_LIGHT = "#ff8b73"
YEL = "#ffc857"
YEL_DARK = "#e09a2c"
YEL_LIGHT = "#fff0b8"
BLUE = "#3f86d6"
BLUE_DARK = "#2c63a8"
BLUE_LIGHT = "#86bdf2"
GRN = "#7ed07e"
GRN_DARK = "#55a85a"
GRN_LIGHT = "#b4ecb0"

SUIT = "#8a5cc7"
SUIT_DARK = "#6a3fa3"
SUIT_LIGHT = "#b48ee6"
SKIN = "#fbf3e6"
SKIN_DARK = "#e8d8c2"
CHEEK = "#ff9d8a"
HAIR = "#ff7a3d"
HAIR_DARK = "#d0542a"
HAIR_LIGHT = "#ffb07a"
SHOE = "#e8483b"
SHOE_DARK = "#b8342b"

SHELL = "#1f9d94"
SHELL_DARK = "#137068"
SHELL_LIGHT = "#5fd3c8"
HEAD_SKIN = "#f2e9dc"
CHROME = "#c9ced3"
CHROME_DARK = "#8d959c"
BRASS = "#f2b640"
BRASS_DARK = "#c2862a"
BRASS_LIGHT = "#ffe29a"

STEEL = "#4a4f55"
STEEL_DARK = "#2e3236"
STEEL_LIGHT = "#8a939b"

BLOWER = "#4f8a8b"
BLOWER_DARK = "#3a6869"
BLOWER_LIGHT = "#7fb6b5"
HOSE = "#8a9aa8"
HOSE_DARK = "#5f6e7b"
HOSE_LIGHT = "#c3d0db"

SWEAT = "#9fd8ff"
SWEAT_DARK = "#4a9ad6"

LEVELS = (0, 20, 35, 50, 75, 100)
SAG = {0: 0.0, 20: 0.14, 35: 0.27, 50: 0.45, 75: 0.7, 100: 1.0}

# ------------------------------------------------------------ geometry --


def lerp(a, b, t):
    return a + (b - a) * t


def num(v):
    s = f"{v:.2f}"
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pt(p):
    return f"{num(p[0])},{num(p[1])}"


def catmull(points, steps=10, closed=False):
    """Smooth polyline through the given points (Catmull-Rom)."""
    pts = list(points)
    if len(pts) < 3:
        return pts
    if closed:
        ext = [pts[-1]] + pts + [pts[0], pts[1]]
        rng = range(1, len(pts) + 1)
    else:
        ext = [pts[0]] + pts + [pts[-1]]
        rng = range(1, len(pts))
    out = []
    for i in rng:
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    if not closed:
        out.append(pts[-1])
    return out


def bez(p0, p1, p2, p3, steps=24):
    out = []
    for k in range(steps + 1):
        t = k / steps
        a = (1 - t) ** 3
        b = 3 * (1 - t) ** 2 * t
        c = 3 * (1 - t) * t * t
        d = t ** 3
        out.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
                    a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return out


def poly_d(pts, closed=False):
    if not pts:
        return ""
    d = "M" + pt(pts[0]) + "L" + " ".join(pt(p) for p in pts[1:])
    return d + ("Z" if closed else "")


def tangents(pts):
    out = []
    n = len(pts)
    for i in range(n):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1.0
        out.append((dx / ln, dy / ln))
    return out


def offset(pts, dist, light=(-0.6, -0.8)):
    """Offset a polyline sideways by dist toward the light (top left)."""
    tg = tangents(pts)
    normals = [(-t[1], t[0]) for t in tg]
    s = sum(n[0] * light[0] + n[1] * light[1] for n in normals)
    sign = 1.0 if s >= 0 else -1.0
    return [(p[0] + sign * n[0] * dist, p[1] + sign * n[1] * dist) for p, n in zip(pts, normals)]


def length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def at_length(pts, s):
    """Point and tangent at arc length s."""
    acc = 0.0
    for a, b in zip(pts, pts[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if acc + seg >= s and seg > 0:
            t = (s - acc) / seg
            return (lerp(a[0], b[0], t), lerp(a[1], b[1], t)), ((b[0] - a[0]) / seg, (b[1] - a[1]) / seg)
        acc += seg
    a, b = pts[-2], pts[-1]
    seg = math.hypot(b[0] - a[0], b[1] - a[1]) or 1.0
    return b, ((b[0] - a[0]) / seg, (b[1] - a[1]) / seg)


def rot(p, c, deg):
    r = math.radians(deg)
    x, y = p[0] - c[0], p[1] - c[1]
    return (c[0] + x * math.cos(r) - y * math.sin(r), c[1] + x * math.sin(r) + y * math.cos(r))


# -------------------------------------------------------------- SVG bits --


def stroke(d, colour, width, extra=""):
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{num(width)}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>')


def fill(d, colour, outline=None, ow=1.6, extra=""):
    s = f' stroke="{outline}" stroke-width="{num(ow)}" stroke-linejoin="round"' if outline else ""
    return f'<path d="{d}" fill="{colour}"{s}{extra}/>'


def ellipse(cx, cy, rx, ry, colour, outline=None, ow=1.4, extra=""):
    s = f' stroke="{outline}" stroke-width="{num(ow)}"' if outline else ""
    return f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}" fill="{colour}"{s}{extra}/>'


def circle(cx, cy, r, colour, outline=None, ow=1.4, extra=""):
    return ellipse(cx, cy, r, r, colour, outline, ow, extra)


def group(items, extra=""):
    return f"<g{extra}>" + "".join(items) + "</g>"


def tube(pts, w, base, shade, light, ow=1.6, seams=0, seam_w=1.1, hl=True, outline=INK):
    """An inflated tube along a polyline: dark outline, shaded body,
    lit band and a highlight streak, optional seams across it."""
    d = poly_d(pts)
    out = [stroke(d, outline, w + 2 * ow), stroke(d, shade, w)]
    out.append(stroke(poly_d(offset(pts, w * 0.12)), base, w * 0.64))
    if hl and len(pts) > 6:
        k = max(1, len(pts) // 6)
        streak = offset(pts[k:-k], w * 0.27)
        out.append(stroke(poly_d(streak), light, max(0.8, w * 0.13)))
    if seams:
        total = length(pts)
        for i in range(1, seams + 1):
            p, t = at_length(pts, total * i / (seams + 1))
            n = (-t[1], t[0])
            a = (p[0] + n[0] * w * 0.5, p[1] + n[1] * w * 0.5)
            b = (p[0] - n[0] * w * 0.5, p[1] - n[1] * w * 0.5)
            c = (p[0] - t[0] * w * 0.22, p[1] - t[1] * w * 0.22)
            out.append(stroke(f"M{pt(a)}Q{pt(c)} {pt(b)}", shade, seam_w))
    return "".join(out)


# =================================================================== ROOM ==


def room_backdrop():
    out = [f'<rect x="0" y="0" width="560" height="420" fill="{WALL}"/>']
    # wall panelling
    for x in range(0, 561, 56):
        out.append(f'<rect x="{x - 1}" y="0" width="2" height="296" fill="{WALL_DARK}"/>')
        out.append(f'<rect x="{x + 1}" y="0" width="1" height="296" fill="{WALL_LIGHT}"/>')
    # a soft pool of light behind the castle
    for i, (rx, ry, a) in enumerate(((260, 170, 0.05), (210, 140, 0.05), (160, 110, 0.05))):
        out.append(ellipse(282, 170, rx, ry, CREAM, extra=f' opacity="{a}"'))
    # skirting and floor
    out.append(f'<rect x="0" y="290" width="560" height="12" fill="{SKIRT}"/>')
    out.append(f'<rect x="0" y="289" width="560" height="2" fill="{INK}" opacity="0.5"/>')
    out.append(f'<rect x="0" y="302" width="560" height="118" fill="{FLOOR}"/>')
    out.append(f'<rect x="0" y="302" width="560" height="2" fill="{INK}" opacity="0.45"/>')
    # floor boards converging on a point above the castle
    vx, vy = 282, 120
    for i in range(-14, 15):
        x0 = 282 + i * 24
        # line from y=302 toward the viewer
        t0 = (302 - vy)
        x_bottom = vx + (x0 - vx) * (420 - vy) / t0
        out.append(stroke(f"M{num(x0)},302L{num(x_bottom)},420", FLOOR_DARK, 1.2))
    for y, a in ((322, 0.35), (348, 0.3), (380, 0.25)):
        out.append(f'<rect x="0" y="{y}" width="560" height="1.2" fill="{FLOOR_DARK}" opacity="{a * 2}"/>')
    # bottom-right corner gets a darker vignette so the badge sits quietly
    out.append(ellipse(532, 392, 60, 44, INK, extra=' opacity="0.12"'))
    return "".join(out)


def castle_geometry(level):
    s = SAG[level]
    g = {}
    g["s"] = s
    g["yb"] = 236 + 4 * s          # back edge of the jumping floor
    g["yf"] = 290 + 3 * s          # front edge of the jumping floor
    g["base"] = 344
    return g


def floor_poly(g):
    yb, yf = g["yb"], g["yf"]
    return [(150, yb), (414, yb), (450, yf), (114, yf)]


def lip_top(level):
    """Top edge of the floor's front fold at a sagging level (left to right)."""
    s = SAG[level]
    depth = {50: 0.0, 75: 1.0, 100: 2.0}[level]
    k = depth
    pts = [(142, 282), (150, 262 - 2 * k), (167, 251.5 - 2 * k), (186, 259 - k),
           (214, 270 - 2 * k), (246, 266 - 4 * k), (283, 264 - 5 * k), (320, 266 - 4 * k),
           (352, 270 - 2 * k), (376, 259 - k), (394, 251.5 - 2 * k), (411, 262 - 2 * k), (421, 282)]
    return catmull(pts, 8)


def castle_back(g):
    """Back towers and back wall of the castle."""
    s = g["s"]
    yb = g["yb"]
    out = []
    # back towers: tubes whose tops bend outward as the air goes
    for side in (-1, 1):
        bx = 282 + side * 132
        turn = 6 + 110 * s ** 1.8
        pts = bent_tube_path((bx, yb + 6), 196 - 40 * s, 0.45, turn, side)
        out.append(tube(pts, 36 - 6 * s, RED, RED_DARK, RED_LIGHT, seams=3))
        out.append(cone(pts[-1], pts, 46 - 6 * s, 34 - 8 * s, side * (6 + 60 * s * s)))
    # back wall
    x0, x1 = 152, 412
    sag = 14 + 70 * s

    def top(x):
        u = (x - x0) / (x1 - x0)
        return 96 + 58 * s + sag * math.sin(math.pi * u) ** 1.2 * s + 3 * s * math.sin(u * 9)

    xs = [x0 + (x1 - x0) * i / 40 for i in range(41)]
    edge = [(x, top(x)) for x in xs]
    body = edge + [(x1, yb + 2), (x0, yb + 2)]
    out.append(fill(poly_d(body, True), BLUE, INK, 1.8))
    # vertical seams of the wall, wrinkling as it sags
    for i in range(1, 8):
        x = x0 + (x1 - x0) * i / 8
        wob = 4 * s * (1 if i % 2 else -1)
        out.append(stroke(f"M{num(x)},{num(top(x) + 6)}Q{num(x + wob)},{num((top(x) + yb) / 2)} {num(x)},{num(yb)}",
                          BLUE_DARK, 1.4))
    # shading band at the wall's foot
    out.append(fill(poly_d([(x0 + 1, yb - 16), (x1 - 1, yb - 16), (x1 - 1, yb + 1), (x0 + 1, yb + 1)], True),
                    BLUE_DARK, extra=' opacity="0.55"'))
    # wrinkles when soft
    if s > 0.3:
        for i, x in enumerate((190, 236, 330, 376)):
            y = top(x) + 20 + 10 * (i % 2)
            out.append(stroke(f"M{num(x - 10)},{num(y)}q10,{num(-6 * s)} 20,0", BLUE_DARK, 1.3))
    # top tube with merlons
    merlons = []
    for i in range(9):
        x = x0 + 6 + (x1 - x0 - 12) * i / 8
        y = top(x)
        tilt = (x - 282) / 130 * 40 * s + (12 * s if i % 2 else -12 * s)
        a = (x, y)
        b = rot((x, y - 15 + 6 * s), a, tilt)
        merlons.append(tube([a, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), b], 15, YEL, YEL_DARK, YEL_LIGHT, ow=1.5))
    out.extend(merlons)
    out.append(tube(edge, 12, YEL, YEL_DARK, YEL_LIGHT, ow=1.5))
    return "".join(out)


def cone(top, pts, width, height, droop):
    """Roof cone on a tower top, following the tower's direction, drooping."""
    _, t = at_length(pts, length(pts))
    ux, uy = t
    n = (-uy, ux)
    bl = (top[0] + n[0] * width / 2, top[1] + n[1] * width / 2)
    br = (top[0] - n[0] * width / 2, top[1] - n[1] * width / 2)
    tip0 = (top[0] + ux * height, top[1] + uy * height)
    tip = rot(tip0, top, droop)
    mid = ((top[0] + tip0[0]) / 2, (top[1] + tip0[1]) / 2)
    midd = rot(mid, top, droop * 0.45)
    c1 = (midd[0] + n[0] * width * 0.28, midd[1] + n[1] * width * 0.28)
    c2 = (midd[0] - n[0] * width * 0.28, midd[1] - n[1] * width * 0.28)
    d = f"M{pt(bl)}Q{pt(c1)} {pt(tip)}Q{pt(c2)} {pt(br)}Z"
    out = [fill(d, YEL, INK, 1.7)]
    # a lit stripe down the cone
    c3 = (midd[0] + n[0] * width * 0.12, midd[1] + n[1] * width * 0.12)
    out.append(stroke(f"M{pt((top[0] + n[0] * width * 0.22, top[1] + n[1] * width * 0.22))}Q{pt(c3)} {pt(tip)}",
                      YEL_LIGHT, 2.2))
    # a red band at the cone's foot
    out.append(tube([bl, (top[0] - ux * 1.5, top[1] - uy * 1.5), br], 8, RED, RED_DARK, RED_LIGHT, ow=1.4, hl=False))
    out.append(circle(tip[0], tip[1], 4.5, RED, INK, 1.4))
    out.append(circle(tip[0] - 1.3, tip[1] - 1.3, 1.4, RED_LIGHT))
    return "".join(out)


def castle_floor(g, level):
    s = g["s"]
    out = []
    poly = floor_poly(g)
    out.append(fill(poly_d(poly, True), GRN, INK, 1.8))
    # stitched panels of the jumping floor
    yb, yf = g["yb"], g["yf"]
    for i in range(1, 6):
        u = i / 6
        xb = lerp(150, 414, u)
        xf = lerp(114, 450, u)
        out.append(stroke(f"M{num(xb)},{num(yb + 1)}L{num(xf)},{num(yf - 1)}", GRN_DARK, 1.1, ' opacity="0.8"'))
    ym = lerp(yb, yf, 0.45)
    out.append(stroke(f"M{num(lerp(150, 114, 0.45))},{num(ym)}L{num(lerp(414, 450, 0.45))},{num(ym)}",
                      GRN_DARK, 1.1, ' opacity="0.8"'))
    # sheen near the front edge
    out.append(stroke(f"M{num(126)},{num(yf - 4)}L{num(438)},{num(yf - 4)}", GRN_LIGHT, 2, ' opacity="0.7"'))
    # the floor gives under the weight
    if s > 0:
        out.append(ellipse(283, 262, 52 + 40 * s, 9 + 9 * s, GRN_DARK, extra=f' opacity="{num(0.25 + 0.5 * s)}"'))
        for fx in (167.5, 394.1):
            out.append(ellipse(fx, 251.5, 12 + 12 * s, 3 + 3 * s, GRN_DARK, extra=f' opacity="{num(0.2 + 0.5 * s)}"'))
    if level in (50, 75, 100):
        edge = lip_top(level)
        # dimples: darker floor behind the fold
        out.append(stroke(poly_d(offset(edge, -3.0, light=(0, 1))), GRN_DARK, 4, ' opacity="0.6"'))
        # creases running away from the clown
        k = s
        for (ax, ay, bx, by) in ((230, 262, 196, 276), (336, 262, 370, 276), (250, 258, 236, 248),
                                 (316, 258, 330, 248), (205, 258, 180, 266), (360, 258, 385, 266)):
            out.append(stroke(f"M{num(ax)},{num(ay)}Q{num((ax + bx) / 2)},{num((ay + by) / 2 - 3 * k)} "
                              f"{num(bx)},{num(by)}", GRN_DARK, 1.3))
    return "".join(out)


def lip_shapes(level):
    """The front fold of the floor: drawn by the room and again by the lip picture."""
    edge = lip_top(level)
    out = []
    region = edge + [(421, 283), (142, 283)]
    out.append(fill(poly_d(region, True), GRN))
    out.append(stroke(poly_d(edge), INK, 1.8))
    out.append(stroke(poly_d(offset(edge[2:-2], 2.2, light=(0, 1))), GRN_LIGHT, 2.2))
    return "".join(out)


def castle_front(g, level):
    s = g["s"]
    yf = g["yf"]
    base = g["base"]
    out = []
    # front skirt of the base
    skirt = [(112, yf - 2), (452, yf - 2), (456, base), (108, base)]
    out.append(fill(poly_d(skirt, True), BLUE, INK, 1.8))
    for i in range(1, 12):
        x = lerp(112, 452, i / 12)
        out.append(stroke(f"M{num(x)},{num(yf + 16)}L{num(x + (x - 282) * 0.02)},{num(base - 2)}", BLUE_DARK, 1.2))
    out.append(fill(poly_d([(109, base - 8), (455, base - 8), (456, base), (108, base)], True), BLUE_DARK))
    # front bolster
    by = yf + 10 + 4 * s
    bw = 26 - 8 * s
    bol = catmull([(126, by + 2 * s), (200, by + 3 * s), (282, by + 5 * s), (364, by + 3 * s), (438, by + 2 * s)], 10)
    out.append(tube(bol, bw, ACCENT, "#d95a22", "#ffb48a", seams=9))
    return "".join(out)


def bent_tube_path(base, length_total, straight, turn_deg, side, steps=40):
    """Centreline that rises from base, straight for a fraction of its length,
    then turns by turn_deg toward side (+1 right, -1 left)."""
    pts = [base]
    heading = 0.0
    x, y = base
    dl = length_total / steps
    bend_steps = steps * (1 - straight)
    for i in range(steps):
        if i >= steps * straight:
            heading += side * turn_deg / bend_steps
        r = math.radians(heading)
        x += dl * math.sin(r)
        y -= dl * math.cos(r)
        pts.append((x, y))
    return pts


def front_post(g, side):
    """One front corner post with its cone, wilting as the air goes."""
    s = g["s"]
    bx = 282 + side * 162
    w = 42 - 9 * s
    if s < 0.99:
        # softening: the post leans out, away from the stands
        turn = 50 * s ** 1.5
        bend_to = side
    else:
        # flat out: it flops over inward, in front of the stands (the lip picture)
        turn = 154
        bend_to = -side
    pts = bent_tube_path((bx, 342), 212 - 26 * s, 0.34 - 0.06 * s, turn, bend_to)
    out = [tube(pts, w, RED, RED_DARK, RED_LIGHT, ow=1.9, seams=4)]
    # yellow band near the foot
    ring_c, ring_t = at_length(pts, 30)
    n = (-ring_t[1], ring_t[0])
    a = (ring_c[0] + n[0] * w / 2, ring_c[1] + n[1] * w / 2)
    b = (ring_c[0] - n[0] * w / 2, ring_c[1] - n[1] * w / 2)
    out.append(tube([a, (ring_c[0] + ring_t[0] * 3, ring_c[1] + ring_t[1] * 3), b], 9, YEL, YEL_DARK, YEL_LIGHT,
                    ow=1.4, hl=False))
    droop = bend_to * (4 + 70 * s * s)
    out.append(cone(pts[-1], pts, 52 - 10 * s, 38 - 10 * s, droop))
    return "".join(out)


def inlet(g, detached):
    """Air inlet sleeve on the front-left post where the hose plugs in."""
    out = []
    c = (131, 334)
    if detached:
        out.append(ellipse(c[0], c[1] + 1, 7, 5, RED_DARK, INK, 1.4))
        out.append(ellipse(c[0] + 0.5, c[1] + 1.5, 4, 2.6, INK))
    else:
        out.append(ellipse(c[0], c[1], 7, 6, RED_DARK, INK, 1.4))
    return "".join(out)


# ------------------------------------------------------------- blower ----
DIAL_C = (LAYOUT["dialCentre"][0], LAYOUT["dialCentre"][1])
LAMP_C = (LAYOUT["lampCentre"][0], LAYOUT["lampCentre"][1])
DIAL_POSE = LAYOUT["dialAngle"][0]


def dial_angle(v):
    return (v - 35) * 2.2 + DIAL_POSE


def blower_body():
    out = []
    # shadow
    out.append(ellipse(40, 409, 42, 6, INK, extra=' opacity="0.35"'))
    # feet
    for x in (14, 60):
        out.append(f'<rect x="{x - 6}" y="400" width="12" height="9" rx="2" fill="{STEEL_DARK}" stroke="{INK}" '
                   f'stroke-width="1.4"/>')
    # outlet pipe on top
    out.append(f'<rect x="47" y="281" width="18" height="20" rx="3" fill="{STEEL}" stroke="{INK}" stroke-width="1.6"/>')
    out.append(f'<rect x="50" y="283" width="4" height="16" fill="{STEEL_LIGHT}"/>')
    out.append(f'<rect x="45" y="279" width="22" height="7" rx="2.5" fill="{STEEL_LIGHT}" stroke="{INK}" '
               f'stroke-width="1.6"/>')
    # body
    out.append(f'<rect x="4" y="294" width="71" height="110" rx="11" fill="{BLOWER}" stroke="{INK}" '
               f'stroke-width="1.9"/>')
    out.append(f'<rect x="8" y="298" width="8" height="100" rx="4" fill="{BLOWER_LIGHT}" opacity="0.6"/>')
    out.append(f'<rect x="64" y="300" width="7" height="98" rx="3.5" fill="{BLOWER_DARK}"/>')
    # face plate with the lamp and dial
    out.append(f'<rect x="9" y="303" width="55" height="80" rx="7" fill="{PANEL}" stroke="{INK}" '
               f'stroke-width="1.4"/>')
    for (x, y) in ((13, 307), (60, 307), (13, 379), (60, 379)):
        out.append(circle(x, y, 1.4, DIM))
    # dial scale: a dot at every level stop, ticks between
    cx, cy = DIAL_C
    for v in range(0, 101, 5):
        a = math.radians(dial_angle(v))
        big = v in LEVELS
        r0 = 24.5 if big else 25.0
        r1 = 27.5 if big else 26.8
        p0 = (cx + r0 * math.sin(a), cy - r0 * math.cos(a))
        p1 = (cx + r1 * math.sin(a), cy - r1 * math.cos(a))
        if big:
            out.append(circle((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2, 1.6, CREAM))
        else:
            out.append(stroke(f"M{pt(p0)}L{pt(p1)}", DIM, 0.9))
    # dial socket
    out.append(circle(cx, cy, 22.5, INK))
    # lamp (unlit)
    lx, ly = LAMP_C
    out.append(circle(lx, ly, 8.2, STEEL, INK, 1.5))
    out.append(circle(lx, ly, 5.6, "#6b4a1e", INK, 1.0))
    out.append(circle(lx - 1.6, ly - 1.8, 1.6, "#a07a3a"))
    # vents at the bottom
    for y in (388, 393.5):
        out.append(f'<rect x="14" y="{y}" width="45" height="3" rx="1.5" fill="{BLOWER_DARK}" stroke="{INK}" '
                   f'stroke-width="0.9"/>')
    return "".join(out)


HOSE_ATTACHED = [(56, 288), (59, 279), (70, 275), (88, 280), (99, 312), (108, 346), (120, 351), (129, 338)]
HOSE_DETACHED = [(56, 288), (59, 279), (68, 275), (82, 284), (88, 320), (94, 372), (112, 392), (140, 394)]


def hose_path(points):
    return catmull(points, 10)


def hose_room(detached):
    pts = hose_path(HOSE_DETACHED if detached else HOSE_ATTACHED)
    out = [tube(pts, 10, HOSE, HOSE_DARK, HOSE_LIGHT, ow=1.5, seams=16, seam_w=0.9)]
    if detached:
        end = pts[-1]
        out.append(ellipse(end[0] + 1, end[1], 3, 6, INK, STEEL_DARK, 1.2))
    return "".join(out)


def hose_full():
    """The hose swollen with air (drawn over the room's hose)."""
    pts = hose_path(HOSE_ATTACHED)
    out = [tube(pts, 15, "#a8b8c6", HOSE_DARK, "#eef4fa", ow=1.6, seams=11, seam_w=1.0)]
    # rushing-air dashes along it
    total = length(pts)
    for f0 in (0.18, 0.45, 0.72):
        p0, t = at_length(pts, total * f0)
        p1, _ = at_length(pts, total * (f0 + 0.08))
        out.append(stroke(f"M{pt(p0)}L{pt(p1)}", "#ffffff", 2.0))
    return "".join(out)


# ---------------------------------------------------------- mic stands ----
FOOT_L = (LAYOUT["micFootL"][0], LAYOUT["micFootL"][1])
FOOT_R = (LAYOUT["micFootR"][0], LAYOUT["micFootR"][1])
MIRROR_X = FOOT_L[0] + FOOT_R[0]


def mic_stand_left():
    fx, fy = FOOT_L
    out = []
    hub = (fx, fy - 15)
    # tripod legs
    for end in ((fx - 16, fy - 1.2), (fx + 16, fy - 1.2), (fx + 3, fy - 0.6)):
        out.append(stroke(f"M{pt(hub)}L{pt(end)}", INK, 4.4))
        out.append(stroke(f"M{pt(hub)}L{pt(end)}", STEEL, 2.0))
    out.append(circle(fx - 16, fy - 1.2, 1.7, INK))
    out.append(circle(fx + 16, fy - 1.2, 1.7, INK))
    out.append(circle(fx + 3, fy - 0.6, 1.7, INK))
    # pole
    top = (fx, 132)
    out.append(stroke(f"M{pt(hub)}L{pt(top)}", INK, 5.0))
    out.append(stroke(f"M{pt(hub)}L{pt(top)}", STEEL, 2.6))
    out.append(stroke(f"M{num(fx - 0.6)},{num(hub[1] - 4)}L{num(fx - 0.6)},{num(top[1] + 26)}", STEEL_LIGHT, 0.9))
    out.append(f'<rect x="{num(fx - 3.5)}" y="{num(hub[1] - 3)}" width="7" height="6" rx="1.5" fill="{STEEL_DARK}" '
               f'stroke="{INK}" stroke-width="1.2"/>')
    out.append(f'<rect x="{num(fx - 3)}" y="190" width="6" height="5" rx="1.5" fill="{STEEL_DARK}" '
               f'stroke="{INK}" stroke-width="1.2"/>')
    # boom arm with counterweight, reaching toward the clown
    a = (fx - 20, 146)
    b = (200, 107)
    out.append(stroke(f"M{pt(a)}L{pt(b)}", INK, 4.6))
    out.append(stroke(f"M{pt(a)}L{pt(b)}", STEEL, 2.2))
    out.append(circle(a[0], a[1], 5.2, STEEL_DARK, INK, 1.4))
    out.append(circle(a[0] - 1.5, a[1] - 1.5, 1.5, STEEL_LIGHT))
    out.append(circle(top[0], top[1], 3.6, STEEL_DARK, INK, 1.3))
    # clip and microphone, a pencil condenser pointing down at the kit
    mic_a = (193, 96)
    mic_b = (217.5, 113)
    out.append(circle(200, 107, 3.2, STEEL_DARK, INK, 1.2))
    out.append(stroke(f"M{pt(mic_a)}L{pt(mic_b)}", INK, 10.6))
    out.append(stroke(f"M{pt(mic_a)}L{pt(mic_b)}", CHROME, 8))
    out.append(stroke(f"M{pt((194.5, 94.5))}L{pt((211, 106.5))}", "#eef2f5", 2))
    grille_a = (211.5, 108.9)
    out.append(stroke(f"M{pt(grille_a)}L{pt(mic_b)}", INK, 10.6))
    out.append(stroke(f"M{pt(grille_a)}L{pt(mic_b)}", STEEL_DARK, 8))
    for k in range(3):
        p = (lerp(grille_a[0], mic_b[0], 0.2 + k * 0.3), lerp(grille_a[1], mic_b[1], 0.2 + k * 0.3))
        out.append(stroke(f"M{num(p[0] + 2.3)},{num(p[1] - 3.3)}L{num(p[0] - 2.3)},{num(p[1] + 3.3)}", STEEL_LIGHT,
                          0.8))
    return "".join(out)


def mic_shake_left():
    out = []
    c = (205, 104)
    for r, a0, a1 in ((14, 150, 250), (20, 160, 235), (14, -30, 70), (20, -15, 60)):
        p0 = (c[0] + r * math.cos(math.radians(a0)), c[1] + r * math.sin(math.radians(a0)))
        p1 = (c[0] + r * math.cos(math.radians(a1)), c[1] + r * math.sin(math.radians(a1)))
        d = f"M{pt(p0)}A{num(r)},{num(r)} 0 0 1 {pt(p1)}"
        out.append(stroke(d, INK, 4.2))
        out.append(stroke(d, CREAM, 2.2))
    return "".join(out)


def mirrored(content):
    return f'<g transform="translate({num(MIRROR_X)},0) scale(-1,1)">{content}</g>'


# ------------------------------------------------------------- ripples ----
def ripples():
    out = []
    cx, cy = 282.5, 267
    for rx, ry, w, a in ((178, 30, 3.2, 0.9), (128, 21.5, 3.0, 0.85), (80, 13.5, 2.6, 0.8)):
        out.append(ellipse(cx, cy, rx, ry, "none", GRN_DARK, w + 2.2, f' opacity="{a * 0.6}"'))
        out.append(ellipse(cx, cy - 0.6, rx, ry, "none", "#f4fff0", w, f' opacity="{a}"'))
    return "".join(out)


# ================================================================ CLOWN ==
HIP = (LAYOUT["hip"][0], LAYOUT["hip"][1])
HEAD_C = (LAYOUT["headCentre"][0], LAYOUT["headCentre"][1])
KIT_C = (283, 250.5)


def polka(pts_clip_id, spots):
    return "".join(circle(x, y, r, YEL, extra=f' clip-path="url(#{pts_clip_id})"') for x, y, r in spots)


def kick_leg():
    out = []
    hx, hy = HIP
    knee = (235, 222)
    ankle = (245, 258)
    # baggy trouser leg
    thigh = catmull([(hx + 8, hy - 4), (hx - 4, hy + 12), knee], 8)
    shin = catmull([knee, (239, 240), ankle], 8)
    out.append(tube(thigh, 22, SUIT, SUIT_DARK, SUIT_LIGHT, ow=1.6))
    out.append(tube(shin, 18, SUIT, SUIT_DARK, SUIT_LIGHT, ow=1.6))
    out.append(circle(knee[0] + 2, knee[1] - 2, 2.6, YEL))
    out.append(circle(hx - 2, hy + 8, 2.6, YEL))
    out.append(circle(241, 246, 2.4, YEL))
    # trouser cuff
    out.append(ellipse(245, 256, 10.5, 4.5, CREAM, INK, 1.4))
    # big shoe on the pedal (its toe tucks under the bass drum)
    out.append(ellipse(260, 266.2, 23, 6.8, SHOE, INK, 1.7))
    out.append(ellipse(254, 263.8, 11, 2.2, "#ff9c8f"))
    return "".join(out)


def body():
    out = []
    # far leg with its shoe out to the right
    knee = (344, 222)
    thigh = catmull([(318, 200), (334, 206), knee], 8)
    shin = catmull([knee, (345, 238), (341, 254)], 8)
    out.append(tube(shin, 18, SUIT, SUIT_DARK, SUIT_LIGHT, ow=1.6))
    out.append(tube(thigh, 22, SUIT, SUIT_DARK, SUIT_LIGHT, ow=1.6))
    out.append(circle(346, 222, 2.6, YEL))
    out.append(circle(342, 243, 2.4, YEL))
    out.append(ellipse(341, 254, 10.5, 4.5, CREAM, INK, 1.4))
    out.append(ellipse(339, 260.5, 16.5, 5.6, SHOE, INK, 1.7))
    out.append(ellipse(334, 258.5, 7.5, 1.8, "#ff9c8f"))
    # torso: a round belly in a baggy suit
    d = ("M258,178 C248,190 250,222 262,232 C276,240 304,240 318,232 C330,222 332,190 322,178 "
         "C310,170 270,170 258,178 Z")
    out.append(f'<clipPath id="torso"><path d="{d}"/></clipPath>')
    out.append(fill(d, SUIT, INK, 1.8))
    out.append(f'<path d="M306,176 C326,184 330,214 316,232 C324,230 334,214 328,188 Z" fill="{SUIT_DARK}" '
               f'clip-path="url(#torso)"/>')
    out.append(f'<path d="M266,184 C258,196 258,214 264,224" fill="none" stroke="{SUIT_LIGHT}" stroke-width="3" '
               f'stroke-linecap="round"/>')
    out.append(polka("torso", ((268, 200, 3), (312, 196, 3), (282, 222, 3), (300, 212, 2.6), (272, 184, 2.4),
                               (306, 226, 2.6))))
    # pompom buttons
    for y in (190, 206, 222):
        out.append(circle(290, y, 3.6, RED, INK, 1.2))
    # ruff collar
    ruff = []
    n = 9
    for i in range(n + 1):
        a = math.pi * (1.0 + i / n)
        ruff.append((290 + 34 * math.cos(a) * 1.0, 178 + 7 * math.sin(a) + 4))
    scallop = "M256,180 "
    for i in range(8):
        x0 = 256 + i * 8.5
        scallop += f"Q{num(x0 + 4.25)},{num(190 + (2 if i % 2 else 0))} {num(x0 + 8.5)},180 "
    scallop += "Q290,166 256,180 Z"
    out.append(fill(scallop, "#ffffff", INK, 1.5))
    out.append(stroke("M262,181 Q290,172 318,181", SKIN_DARK, 1.2))
    return "".join(out)


def face_base(level):
    """Hair, hat and face disc of the head; shared by the heads and overlays."""
    out = []
    s = SAG[level]
    frazzle = level == 100
    # hair puffs
    for side in (-1, 1):
        cx = 290 + side * 28
        puffs = [(cx, 130, 11.5), (cx + side * 3, 143, 11.5), (cx, 156, 10.5), (cx - side * 6, 122, 9)]
        if frazzle:
            puffs = [(cx + side * 1, 127, 12), (cx + side * 2, 142, 12), (cx + side * 1, 157, 11),
                     (cx - side * 6, 118, 10), (cx + side * 1, 168, 6)]
        for x, y, r in puffs:
            out.append(circle(x, y, r + 1.7, INK))
        for x, y, r in puffs:
            out.append(circle(x, y, r, HAIR))
        for x, y, r in puffs:
            out.append(circle(x - 2.5, y - 2.5, r * 0.45, HAIR_LIGHT, extra=' opacity="0.8"'))
    # face
    out.append(ellipse(290, 145, 26.5, 27.5, SKIN, INK, 1.9))
    out.append(f'<path d="M300,120 C318,128 318,160 300,170 C312,160 314,132 300,120 Z" fill="{SKIN_DARK}"/>')
    # cheeks
    flush = {0: 0.45, 20: 0.55, 35: 0.6, 50: 0.75, 75: 0.95, 100: 1.0}[level]
    out.append(ellipse(274, 156, 5.5, 4, CHEEK, extra=f' opacity="{flush}"'))
    out.append(ellipse(306, 156, 5.5, 4, CHEEK, extra=f' opacity="{flush}"'))
    if level >= 75:
        out.append(ellipse(290, 126, 16, 6, "#ff8a7a", extra=f' opacity="{0.35 if level == 75 else 0.55}"'))
    # hat
    tilt = {0: -8, 20: -6, 35: -4, 50: 2, 75: 10, 100: 22}[level]
    hat = f"M281,121 L{num(291)},{num(107.5)} L299,121 Q290,124 281,121 Z"
    pom = rot((291, 107.5), (290, 121), tilt)
    out.append(f'<g transform="rotate({tilt} 290 121)">'
               + fill(hat, YEL, INK, 1.5)
               + stroke("M285,116 L295,117", RED, 2.2)
               + "</g>")
    out.append(circle(pom[0], pom[1], 3.8, RED, INK, 1.3))
    return "".join(out)


def eyes_open(level):
    out = []
    if level == 100:
        # dizzy spirals
        for ex in (282.5, 297.5):
            out.append(ellipse(ex, 142, 5.5, 6, "#ffffff", INK, 1.3))
            out.append(stroke(f"M{ex},{142}m-0.5,0 a1.2,1.2 0 1 1 1.5,1.2 a2.6,2.6 0 1 1 -3.6,-2.8 "
                              f"a3.9,3.9 0 1 1 5.4,4.4", INK, 1.1))
        return "".join(out)
    if level == 0:
        # relaxed, heavy-lidded
        for ex in (282.5, 297.5):
            out.append(ellipse(ex, 143, 4.3, 4.6, "#ffffff", INK, 1.2))
            out.append(circle(ex + 0.4, 144.2, 2.2, INK))
            out.append(f'<path d="M{ex - 5},{141.5} Q{ex},{137.2} {ex + 5},{141.5} L{ex + 5},{143} '
                       f'Q{ex},{141} {ex - 5},{143} Z" fill="{SKIN}" stroke="{INK}" stroke-width="1.1"/>')
        return "".join(out)
    size = {20: (4.4, 5.2, 2.3), 35: (4.5, 5.4, 2.4), 50: (4.6, 5.3, 2.1), 75: (5.4, 6.2, 1.5)}[level]
    rx, ry, pr = size
    for ex in (282.5, 297.5):
        out.append(ellipse(ex, 142, rx, ry, "#ffffff", INK, 1.2))
        dx = 0.6 if level != 75 else 0
        out.append(circle(ex + dx, 142.8, pr, INK))
        out.append(circle(ex + dx - 0.8, 141.8, 0.7, "#ffffff"))
    return "".join(out)


def brows(level):
    out = []
    shapes = {
        0: ((276, 132.5, 287, 132), (293, 132, 304, 132.5), -1.0),
        20: ((276, 133, 287, 131), (293, 131, 304, 133), -1.5),
        35: ((276, 132, 287, 130), (293, 130, 304, 132), -2.0),
        50: ((276, 131, 287, 134), (293, 134, 304, 131), -0.5),
        75: ((276, 131, 287, 127), (293, 127, 304, 131), -2.0),
        100: ((276, 129, 287, 126), (293, 126, 304, 129), -2.5),
    }[level]
    for (x0, y0, x1, y1) in shapes[:2]:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2 + shapes[2]
        out.append(stroke(f"M{num(x0)},{num(y0)}Q{num(cx)},{num(cy)} {num(x1)},{num(y1)}", INK, 2.0))
    return "".join(out)


def nose():
    return circle(290, 151.5, 6.3, RED, INK, 1.5) + circle(287.8, 149.4, 2, "#ff9c8f")


def mouth(level):
    out = []
    if level == 0:
        out.append(fill("M279,160 Q290,167 301,160 Q290,164 279,160 Z", "#ffffff", INK, 1.0))
        out.append(stroke("M278,160 Q290,168 302,160", INK, 1.8))
    elif level == 20:
        out.append(fill("M276,159 Q290,171 304,159 Q290,163 276,159 Z", RED, INK, 1.6))
    elif level == 35:
        out.append(fill("M274,158 Q290,176 306,158 Q290,163 274,158 Z", RED_DARK, INK, 1.7))
        out.append(fill("M280,166 Q290,172 300,166 Q290,164 280,166 Z", "#ff8f8f"))
        out.append(fill("M276,159 Q290,164 304,159 L303,161 Q290,166 277,161 Z", "#ffffff"))
    elif level == 50:
        # a determined grit
        out.append(f'<rect x="277" y="159" width="26" height="9" rx="4" fill="#ffffff" stroke="{INK}" '
                   f'stroke-width="1.6"/>')
        out.append(stroke("M278,163.5 L302,163.5", INK, 1.0))
        for x in (283.5, 290, 296.5):
            out.append(stroke(f"M{x},159.5 L{x},167.5", INK, 0.9))
    elif level == 75:
        out.append(ellipse(290, 164, 7, 6.2, RED_DARK, INK, 1.7))
        out.append(ellipse(290, 166.5, 4, 2.4, "#ff8f8f"))
    else:
        out.append(fill("M276,158 Q283,154 290,158 Q297,154 304,158 Q304,173 290,173 Q276,173 276,158 Z",
                        RED_DARK, INK, 1.7))
        out.append(stroke("M279,160 l3,2 l3,-2 l3,2 l3,-2 l3,2 l3,-2 l3,2", "#ffffff", 1.3))
        out.append(ellipse(290, 169.5, 6, 2.2, "#ff8f8f"))
    return "".join(out)


def head(level):
    out = [face_base(level), brows(level), eyes_open(level), nose(), mouth(level)]
    if level == 75:
        out.append(drop(318, 128, 3.2))
    if level == 100:
        out.append(drop(264, 130, 3.2))
        out.append(drop(318, 126, 3.6))
    return "".join(out)


def drop(x, y, r, rotate=0):
    d = (f"M{num(x)},{num(y - r * 2.1)} C{num(x + r * 0.4)},{num(y - r * 1.1)} {num(x + r)},{num(y - r * 0.4)} "
         f"{num(x + r)},{num(y + r * 0.2)} A{num(r)},{num(r)} 0 0 1 {num(x - r)},{num(y + r * 0.2)} "
         f"C{num(x - r)},{num(y - r * 0.4)} {num(x - r * 0.4)},{num(y - r * 1.1)} {num(x)},{num(y - r * 2.1)} Z")
    out = fill(d, SWEAT, INK, 1.2) + circle(x - r * 0.35, y - r * 0.1, r * 0.3, "#ffffff")
    if rotate:
        return f'<g transform="rotate({num(rotate)} {num(x)} {num(y)})">{out}</g>'
    return out


def blink():
    """Closed lids over both eyes of the level-35 face."""
    out = []
    for ex in (282.5, 297.5):
        out.append(ellipse(ex, 142.5, 5.3, 6.6, SKIN))
        out.append(stroke(f"M{ex - 5},{142} Q{ex},{146.5} {ex + 5},{142}", INK, 1.8))
        out.append(stroke(f"M{ex - 4},{146} l-1.5,1.6 M{ex + 4},{146} l1.5,1.6", INK, 1.0))
    return "".join(out)


def wince():
    out = []
    # the face disc again, squeezed
    out.append(ellipse(290, 145, 26.5, 27.5, SKIN, INK, 1.9))
    out.append(f'<path d="M300,120 C318,128 318,160 300,170 C312,160 314,132 300,120 Z" fill="{SKIN_DARK}"/>')
    out.append(ellipse(274, 156, 5.5, 4, CHEEK, extra=' opacity="0.8"'))
    out.append(ellipse(306, 156, 5.5, 4, CHEEK, extra=' opacity="0.8"'))
    # squeezed eyes > <
    out.append(stroke("M277,138 L286,142.5 L277,147", INK, 2.2))
    out.append(stroke("M303,138 L294,142.5 L303,147", INK, 2.2))
    out.append(stroke("M276,133 Q281,128 287,133.5", INK, 2.0))
    out.append(stroke("M293,133.5 Q299,128 304,133", INK, 2.0))
    out.append(nose())
    # gritted teeth
    out.append(f'<path d="M275,160 Q290,156 305,160 Q306,168 290,168.5 Q274,168 275,160 Z" fill="#ffffff" '
               f'stroke="{INK}" stroke-width="1.6"/>')
    out.append(stroke("M276,164 Q290,162 304,164", INK, 1.0))
    for x in (281, 285.5, 290, 294.5, 299):
        out.append(stroke(f"M{x},158.5 L{x},168", INK, 0.9))
    # stress marks beside the head
    for side in (-1, 1):
        bx = 290 + side * 29
        for k, (dy, ln) in enumerate(((-20, 7), (-10, 9), (0, 7))):
            a = (bx, 128 + dy + 12)
            b = (bx + side * ln, 128 + dy + 12 - 4 + k * 4)
            out.append(stroke(f"M{pt(a)}L{pt(b)}", INK, 3.6))
            out.append(stroke(f"M{pt(a)}L{pt(b)}", AMBER, 1.8))
    return "".join(out)


def sweat():
    out = []
    for x, y, r, a in ((236, 118, 4.2, -35), (226, 140, 3.6, -60), (240, 160, 3.0, -80),
                       (344, 116, 4.2, 35), (354, 138, 3.6, 60), (342, 160, 3.0, 80),
                       (262, 109, 2.8, -15), (318, 107, 2.8, 15)):
        out.append(drop(x, y, r, a))
    return "".join(out)


# ---------------------------------------------------------------- arms --
SHOULDER_L = (262, 186)
SHOULDER_R = (318, 186)

POSES = {
    # (elbow, hand, stick tip) for the left arm (screen left) and the right arm
    "armsHit": (((238, 202), (250, 196), (269, 207)), ((342, 202), (330, 196), (308, 208))),
    "armsTomMid": (((236, 198), (246, 184), (264, 168)), ((344, 198), (334, 184), (316, 168))),
    "armsTomUp": (((232, 192), (238, 170), (246, 134)), ((348, 192), (342, 170), (334, 134))),
    "armsCymbalHit": (((238, 202), (250, 196), (268, 205)), ((348, 186), (331, 166), (300, 189.5))),
    "armsCymbalMid": (((238, 202), (250, 196), (268, 205)), ((348, 190), (344, 168), (326, 142))),
    "armsSilence": (((244, 206), (237, 203), (226, 208)), ((336, 206), (343, 203), (354, 208))),
}


def arm(shoulder, elbow, hand, tip):
    out = []
    # stick first so the glove holds it
    d = f"M{pt(hand)}L{pt(tip)}"
    back = (hand[0] - (tip[0] - hand[0]) * 0.18, hand[1] - (tip[1] - hand[1]) * 0.18)
    d = f"M{pt(back)}L{pt(tip)}"
    out.append(stroke(d, INK, 4.6))
    out.append(stroke(d, "#e7c48a", 2.4))
    out.append(circle(tip[0], tip[1], 1.9, "#f3dcae", INK, 1.0))
    upper = catmull([shoulder, ((shoulder[0] + elbow[0]) / 2, (shoulder[1] + elbow[1]) / 2 + 1), elbow], 6)
    fore = catmull([elbow, ((elbow[0] + hand[0]) / 2, (elbow[1] + hand[1]) / 2), hand], 6)
    out.append(tube(upper, 12, SUIT, SUIT_DARK, SUIT_LIGHT, ow=1.5, hl=False))
    out.append(tube(fore, 10.5, SUIT, SUIT_DARK, SUIT_LIGHT, ow=1.5, hl=False))
    out.append(circle(elbow[0], elbow[1], 2.2, YEL))
    # ruffled cuff and glove
    t = (hand[0] - elbow[0], hand[1] - elbow[1])
    ln = math.hypot(*t) or 1
    cuff = (hand[0] - t[0] / ln * 4.5, hand[1] - t[1] / ln * 4.5)
    out.append(circle(cuff[0], cuff[1], 5.4, "#ffffff", INK, 1.3))
    out.append(circle(hand[0], hand[1], 5.2, "#ffffff", INK, 1.5))
    out.append(circle(hand[0] - 1.4, hand[1] - 1.5, 1.5, "#f0ece6"))
    # re-draw the stick over the glove as the fingers close round it
    fwd = (hand[0] + (tip[0] - hand[0]) * 0.25, hand[1] + (tip[1] - hand[1]) * 0.25)
    out.append(stroke(f"M{pt(hand)}L{pt(fwd)}", INK, 4.6))
    out.append(stroke(f"M{pt(hand)}L{pt(fwd)}", "#e7c48a", 2.4))
    out.append(circle(hand[0], hand[1], 3.4, "#ffffff", INK, 1.2))
    # shoulder puff
    out.append(circle(shoulder[0], shoulder[1], 7.5, SUIT, INK, 1.5))
    out.append(circle(shoulder[0] - 2, shoulder[1] - 2, 2.4, SUIT_LIGHT))
    return "".join(out)


def arms(pose):
    l, r = POSES[pose]
    return arm(SHOULDER_L, *l) + arm(SHOULDER_R, *r)


# ----------------------------------------------------------------- kit --
TOM_L = (265, 209.5, 14.5)   # centre x, top-head y, radius
TOM_R = (304.5, 210.5, 16)


def kit():
    out = []
    cx, cy = KIT_C
    # cymbal stand rod and tom holders
    out.append(stroke(f"M{num(cx)},204.5 L{num(cx)},{num(cy - 20)}", INK, 4.2))
    out.append(stroke(f"M{num(cx)},204.5 L{num(cx)},{num(cy - 20)}", CHROME, 2.0))
    for tx in (TOM_L[0], TOM_R[0]):
        out.append(stroke(f"M{num(cx)},{num(cy - 20)} L{num(tx)},222", INK, 4.0))
        out.append(stroke(f"M{num(cx)},{num(cy - 20)} L{num(tx)},222", CHROME, 1.8))
    # spurs
    for sx in (-1, 1):
        a = (cx + sx * 15, cy + 15)
        b = (cx + sx * 28, 273)
        out.append(stroke(f"M{pt(a)}L{pt(b)}", INK, 3.8))
        out.append(stroke(f"M{pt(a)}L{pt(b)}", CHROME, 1.7))
    # bass drum seen from the front: shell rim, hoop, head
    out.append(circle(cx, cy, 23, SHELL, INK, 1.9))
    out.append(circle(cx, cy, 19.5, SHELL_DARK))
    out.append(circle(cx, cy, 17.5, HEAD_SKIN, INK, 1.3))
    out.append(ellipse(cx - 5, cy - 6, 7, 4.5, "#ffffff", extra=' opacity="0.7"'))
    out.append(circle(cx, cy, 12.5, "none", SKIN_DARK, 1.2))
    for k in range(8):
        a = k * math.pi / 4 + math.pi / 8
        out.append(circle(cx + 21.3 * math.cos(a), cy + 21.3 * math.sin(a), 1.3, CHROME, INK, 0.6))
    out.append(stroke(f"M{num(cx - 16)},{num(cy - 15)} A22,22 0 0 1 {num(cx + 8)},{num(cy - 21)}",
                      SHELL_LIGHT, 1.6))
    return "".join(out)


def tom(c):
    x, y, r = c
    ry = r * 0.3
    h = 15
    out = []
    body = (f"M{num(x - r)},{num(y)} L{num(x - r)},{num(y + h)} A{num(r)},{num(ry)} 0 0 0 {num(x + r)},{num(y + h)} "
            f"L{num(x + r)},{num(y)} Z")
    out.append(fill(body, SHELL, INK, 1.7))
    out.append(f'<path d="M{num(x + r * 0.45)},{num(y + 2)} L{num(x + r * 0.45)},{num(y + h + ry * 0.9)} '
               f'A{num(r)},{num(ry)} 0 0 0 {num(x + r)},{num(y + h)} L{num(x + r)},{num(y)} Z" fill="{SHELL_DARK}"/>')
    out.append(stroke(f"M{num(x - r * 0.6)},{num(y + 3)} L{num(x - r * 0.6)},{num(y + h)}", SHELL_LIGHT, 1.8))
    # bottom hoop
    out.append(stroke(f"M{num(x - r)},{num(y + h - 1)} A{num(r)},{num(ry)} 0 0 0 {num(x + r)},{num(y + h - 1)}",
                      CHROME, 1.5))
    # lugs
    for lx in (x - r * 0.55, x + r * 0.1, x + r * 0.72):
        out.append(f'<rect x="{num(lx - 1.2)}" y="{num(y + 5)}" width="2.4" height="5" rx="1" fill="{CHROME}" '
                   f'stroke="{INK}" stroke-width="0.6"/>')
    # top hoop and head
    out.append(ellipse(x, y, r, ry, CHROME, INK, 1.6))
    out.append(ellipse(x, y + 0.2, r - 2, ry - 1.1, HEAD_SKIN))
    out.append(ellipse(x - r * 0.3, y - 0.4, r * 0.35, ry * 0.35, "#ffffff"))
    return "".join(out)


CYM_C = (283.5, 194.5)


def cymbal(tilt):
    cx, cy = CYM_C
    out = []
    # rod under the bell (does not swing)
    out.append(stroke(f"M{num(cx)},{num(cy + 1)} L{num(cx)},204.8", INK, 3.6))
    out.append(stroke(f"M{num(cx)},{num(cy + 1)} L{num(cx)},205.2", CHROME, 1.6))
    g = []
    g.append(ellipse(cx, cy, 21.5, 5.2, BRASS, INK, 1.6))
    g.append(ellipse(cx, cy + 1.2, 19, 3.4, BRASS_DARK, extra=' opacity="0.55"'))
    g.append(ellipse(cx, cy - 0.3, 16, 3.1, "none", BRASS_LIGHT, 0.9))
    g.append(ellipse(cx, cy - 0.3, 10, 2.0, "none", BRASS_DARK, 0.8))
    g.append(ellipse(cx, cy - 2.2, 5.2, 3.0, BRASS, INK, 1.3))
    g.append(ellipse(cx - 1.4, cy - 3.0, 2.0, 0.9, BRASS_LIGHT))
    g.append(circle(cx, cy - 4.6, 1.5, CHROME, INK, 0.8))
    g.append(stroke(f"M{num(cx - 17)},{num(cy - 1.6)} Q{num(cx - 12)},{num(cy - 3.4)} {num(cx - 5)},{num(cy - 3.6)}",
                    "#fff6d6", 1.4))
    out.append(f'<g transform="rotate({num(tilt)} {num(cx)} {num(cy)})">' + "".join(g) + "</g>")
    return "".join(out)


def kick_boom():
    cx, cy = KIT_C
    out = []
    out.append(circle(cx, cy, 17.5, AMBER, extra=' opacity="0.55"'))
    star = []
    n = 10
    for i in range(2 * n):
        a = math.pi * i / n - math.pi / 2
        r = 22.5 if i % 2 == 0 else 12
        star.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    out.append(fill(poly_d(star, True), AMBER, INK, 1.6))
    inner = []
    for i in range(2 * n):
        a = math.pi * i / n - math.pi / 2 + 0.15
        r = 14.5 if i % 2 == 0 else 8
        inner.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    out.append(fill(poly_d(inner, True), "#fff3c4"))
    out.append(circle(cx, cy, 4.5, "#ffffff"))
    return "".join(out)


def flash():
    """A bright burst on the right tom's head."""
    x, y = 305.5, 206.5
    out = []
    for r_out, r_in, colour, outline, n, phase in ((11.6, 4.6, AMBER, INK, 8, 0.0), (7.4, 3.0, "#fff3c4", None, 8, 0.2)):
        star = []
        for i in range(2 * n):
            a = math.pi * i / n + phase
            r = r_out if i % 2 == 0 else r_in
            star.append((x + r * math.cos(a), y + r * 0.5 * math.sin(a)))
        out.append(fill(poly_d(star, True), colour, outline, 1.1) if outline else fill(poly_d(star, True), colour))
    out.append(ellipse(x, y, 3.2, 1.7, "#ffffff"))
    return "".join(out)


# -------------------------------------------------------------- lamp ----
def lamp_lit():
    lx, ly = LAMP_C
    out = ['<defs><radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">'
           f'<stop offset="0" stop-color="{AMBER}" stop-opacity="0.85"/>'
           f'<stop offset="0.25" stop-color="{AMBER}" stop-opacity="0.45"/>'
           f'<stop offset="0.6" stop-color="{ACCENT}" stop-opacity="0.14"/>'
           f'<stop offset="1" stop-color="{ACCENT}" stop-opacity="0"/>'
           '</radialGradient></defs>']
    out.append(circle(lx, ly, 38.5, "url(#glow)"))
    out.append(circle(lx, ly, 5.6, AMBER, INK, 1.0))
    out.append(circle(lx, ly, 3.6, "#fff3c4"))
    out.append(circle(lx - 1.6, ly - 1.8, 1.4, "#ffffff"))
    return "".join(out)


def dial():
    cx, cy = DIAL_C
    out = []
    # knurled rim
    teeth = []
    n = 28
    for i in range(2 * n):
        a = math.pi * i / n
        r = 21.6 if i % 2 == 0 else 20.4
        teeth.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    out.append(fill(poly_d(teeth, True), ACCENT_DARK, INK, 1.5))
    out.append(circle(cx, cy, 17.5, ACCENT, INK, 1.5))
    out.append(f'<path d="M{num(cx - 12)},{num(cy + 10)} A15.5,15.5 0 0 1 {num(cx + 10)},{num(cy - 12)}" fill="none" '
               f'stroke="#ffb48a" stroke-width="2.4" stroke-linecap="round"/>')
    out.append(circle(cx, cy, 11, "#f08a50"))
    out.append(circle(cx, cy, 11, "none", "#d9642c", 1.0))
    # pointer at the pose of the layout's dial angle
    a = math.radians(DIAL_POSE)
    p0 = (cx + 5 * math.sin(a), cy - 5 * math.cos(a))
    p1 = (cx + 19 * math.sin(a), cy - 19 * math.cos(a))
    out.append(stroke(f"M{pt(p0)}L{pt(p1)}", INK, 5.2))
    out.append(stroke(f"M{pt(p0)}L{pt(p1)}", CREAM, 2.8))
    return "".join(out)


def cloud(parts, tone="#eef4f8"):
    out = []
    for x, y, r in parts:
        out.append(circle(x, y, r + 1.6, INK))
    for x, y, r in parts:
        out.append(circle(x, y, r, tone))
    for x, y, r in parts:
        out.append(circle(x + r * 0.18, y + r * 0.28, r * 0.62, "#d3e0ea"))
    for x, y, r in parts:
        out.append(circle(x - r * 0.32, y - r * 0.36, r * 0.26, "#ffffff"))
    return "".join(out)


def puff():
    """Air bursting out of the blower: clouds at its outlet and vents."""
    out = []
    out.append(cloud([(30, 282, 11), (16, 288, 8.5), (44, 276, 8), (24, 274, 7)]))
    out.append(cloud([(80, 384, 9.5), (84, 397, 8), (70, 401, 7.5)]))
    out.append(cloud([(9, 400, 7.5), (22, 403, 5.5)]))
    for (a, b) in (((7, 270), (0, 268)), ((52, 270), (62, 267)), ((90, 372), (92, 378)), ((4, 392), (0, 388)),
                   ((40, 408), (48, 409))):
        out.append(stroke(f"M{pt(a)}L{pt(b)}", INK, 3.4))
        out.append(stroke(f"M{pt(a)}L{pt(b)}", "#ffffff", 1.5))
    return "".join(out)


def logo():
    out = []
    cx, cy = 532, 392
    out.append(circle(cx, cy, 20.5, INK, CREAM, 1.8))
    out.append(circle(cx, cy, 16.5, PANEL, LINE, 1.0))
    # a small knob mark
    out.append(circle(cx, cy, 9, ACCENT, INK, 1.2))
    a = math.radians(-30)
    out.append(stroke(f"M{num(cx + 2 * math.sin(a))},{num(cy - 2 * math.cos(a))}L{num(cx + 8 * math.sin(a))},"
                      f"{num(cy - 8 * math.cos(a))}", CREAM, 2.2))
    for v in range(7):
        b = math.radians(-120 + v * 40)
        p0 = (cx + 12 * math.sin(b), cy - 12 * math.cos(b))
        out.append(circle(p0[0], p0[1], 1.1, AMBER if v < 4 else DIM))
    return "".join(out)


# ============================================================== pictures ==


def room(level):
    g = castle_geometry(level)
    detached = level >= 75
    out = [room_backdrop()]
    # castle shadow on the room floor
    out.append(ellipse(282, 346, 196, 12, INK, extra=' opacity="0.35"'))
    out.append(castle_back(g))
    out.append(castle_floor(g, level))
    out.append(castle_front(g, level))
    if level in (50, 75, 100):
        out.append(lip_shapes(level))
    out.append(front_post(g, -1))
    out.append(front_post(g, 1))
    out.append(inlet(g, detached))
    out.append(blower_body())
    out.append(hose_room(detached))
    return "".join(out)


def lip(level):
    g = castle_geometry(level)
    out = [lip_shapes(level)]
    if level == 100:
        # the front posts have flopped over the stands
        out.append(front_post(g, -1))
        out.append(front_post(g, 1))
    return "".join(out)


# Each picture's drawing; resources/pictures.txt says which pictures there are.
DRAWINGS = {
    "armsCymbalHit": lambda: arms("armsCymbalHit"),
    "armsCymbalMid": lambda: arms("armsCymbalMid"),
    "armsHit": lambda: arms("armsHit"),
    "armsSilence": lambda: arms("armsSilence"),
    "armsTomMid": lambda: arms("armsTomMid"),
    "armsTomUp": lambda: arms("armsTomUp"),
    "blink": blink,
    "body": body,
    "cymbal": lambda: cymbal(0),
    "cymbalL": lambda: cymbal(-13),
    "cymbalR": lambda: cymbal(13),
    "dial": dial,
    "flash": flash,
    "head0": lambda: head(0),
    "head20": lambda: head(20),
    "head35": lambda: head(35),
    "head50": lambda: head(50),
    "head75": lambda: head(75),
    "head100": lambda: head(100),
    "hose": hose_full,
    "kickBoom": kick_boom,
    "kickLeg": kick_leg,
    "kit": kit,
    "lampLit": lamp_lit,
    "lip50": lambda: lip(50),
    "lip75": lambda: lip(75),
    "lip100": lambda: lip(100),
    "micL": mic_stand_left,
    "micR": lambda: mirrored(mic_stand_left()),
    "micShakeL": mic_shake_left,
    "micShakeR": lambda: mirrored(mic_shake_left()),
    "panel": lambda: room(35),
    "puff": puff,
    "ripples": ripples,
    "room0": lambda: room(0),
    "room20": lambda: room(20),
    "room50": lambda: room(50),
    "room75": lambda: room(75),
    "room100": lambda: room(100),
    "sweat": sweat,
    "tomL": lambda: tom(TOM_L),
    "tomR": lambda: tom(TOM_R),
    "wince": wince,
    "logo": logo,
}


def read_pictures():
    """(stem, layout rectangle) of every picture, from resources/pictures.txt."""
    rows = []
    for line in (ROOT / "resources" / "pictures.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            rows.append((fields[0], fields[1]))
    return rows


def stems():
    """Stem -> (layout rectangle, drawing), in the order of the picture list."""
    pictures = read_pictures()
    listed = {stem for stem, _ in pictures}
    if listed != set(DRAWINGS):
        raise SystemExit(f"scene.py: pictures.txt lists {sorted(listed - set(DRAWINGS))} without a drawing; "
                         f"drawings {sorted(set(DRAWINGS) - listed)} are not listed")
    return {stem: (key, DRAWINGS[stem]) for stem, key in pictures}


STEMS = stems()


def svg_for(stem, margin=0):
    key, draw = STEMS[stem]
    x, y, w, h = LAYOUT[key]
    x, y, w, h = x - margin, y - margin, w + 2 * margin, h + 2 * margin
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(w)}" height="{num(h)}" '
            f'viewBox="{num(x)} {num(y)} {num(w)} {num(h)}">' + draw() + "</svg>\n")


def main():
    out_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "svg"
    margin = float(sys.argv[2]) if len(sys.argv) > 2 else 0
    out_dir.mkdir(parents=True, exist_ok=True)
    for stem in STEMS:
        (out_dir / f"{stem}.svg").write_text(svg_for(stem, margin), encoding="utf-8")


if __name__ == "__main__":
    main()
