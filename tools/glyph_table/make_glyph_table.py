#!/usr/bin/env python3
"""Writes the table of generated glyph strokes that the glyph tests and the glyph benchmark read.

Each stroke (lines, circles, spirals wound both ways and painted outward and inward, five-pointed stars in
both painting orders, scribbles, an L) is made near the origin and again around (1000, 1000). The strokes
are scored here by a second, separate implementation of the six glyphs in double precision, written from
their description and not from the game's code; a stroke whose winner changes when its points are moved
by a ten-thousandth of a unit, or whose deciding values lie close to a threshold, is left out as
borderline.

Output lines, one stroke each, fields separated by '|':
  name | winner | export=value,... | x0 y0 x1 y1 ...
Run:  python3 tools/glyph_table/make_glyph_table.py > tests/skills/data/glyph_table.txt
"""
import math
import random
import struct


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


# ---------------------------------------------------------------- the six glyphs, double precision

def mean(pts):
    n = len(pts)
    return (sum(p[0] for p in pts) / n, sum(p[1] for p in pts) / n)


def fit_line(pts):
    mx, my = mean(pts)
    a = sum((p[0] - mx) ** 2 for p in pts)
    c = sum((p[1] - my) ** 2 for p in pts)
    b = sum((p[0] - mx) * (p[1] - my) for p in pts)
    if a + c == 0:
        return float('nan')
    return ((a + c) + math.sqrt((a - c) ** 2 + 4 * b * b)) / (2 * (a + c))


def circle(pts, near):
    n = len(pts)
    if n < 15:
        return -1.0, {}
    cx, cy = mean(pts)
    d2 = [(p[0] - cx) ** 2 + (p[1] - cy) ** 2 for p in pts]
    f = sum(d2) / n
    if f < 0.25:
        return -1.0, {}
    var = sum(d * d for d in d2) / n - f * f
    g = math.sqrt(max(var, 0.0))
    near(f, 0.25)
    near(g, 45)
    near(1.4 * g, f)
    if g > 45 or 1.4 * g > f:
        return -1.0, {}
    q = 1.0 if g == 0 else min(1.0, (f / (1.4 * g) - 1) * 0.5)
    if g != 0:
        near((f / (1.4 * g) - 1) * 0.5, 1.0)
    return 4 * q, {'x': cx, 'y': cy, 'rad': math.sqrt(f), 'quality': q}


def fail(pts, near):
    return 0.01, {'x_start': pts[0][0], 'y_start': pts[0][1], 'x_end': pts[-1][0], 'y_end': pts[-1][1],
                  'size': len(pts)}


def line(pts, near):
    if len(pts) < 10:
        return 0.0, {}
    q = fit_line(pts)
    near(q, 0.96)
    if not q >= 0.96:
        return -1.0, {}
    return 1.5 * q ** 4, {'x1': pts[0][0], 'y1': pts[0][1], 'x2': pts[-1][0], 'y2': pts[-1][1], 'quality': q}


def scribble(pts, near):
    n = len(pts)
    if n < 30:
        return -1.0, {}
    cx, cy = mean(pts)
    m = sum(math.hypot(p[0] - cx, p[1] - cy) for p in pts) / n
    near(m, 0.5)
    if m < 0.5:
        return -1.0, {}
    r = 2 * m
    outside = 0
    for p in pts:
        d2 = (p[0] - cx) ** 2 + (p[1] - cy) ** 2
        near(d2, r * r)
        outside += d2 > r * r
    near(outside / n, 0.2)
    if outside / n > 0.2:
        return -1.0, {}
    w = 2 * r / 8
    cells = set()
    for p in pts:
        u, v = (p[0] - cx) / w, (p[1] - cy) / w
        i, j = int(math.trunc(u)) + 4, int(math.trunc(v)) + 4
        if 0 <= i <= 7 and 0 <= j <= 7:
            cells.add(i + 8 * j)
    if len(cells) in (14, 15):
        # One point on a cell's edge could change the count: such a stroke is borderline.
        for p in pts:
            for v in ((p[0] - cx) / w, (p[1] - cy) / w):
                near(v - round(v), 0.0, absolute=True)
    if len(cells) / 64 < 0.225:
        return -1.0, {}
    return 0.5, {'x': cx, 'y': cy, 'rad': r, 'density': (n - outside) / (r * r * math.pi), 'cells': len(cells)}


def angle(x, y):
    length = math.hypot(x, y) or 1.0
    s = math.asin(max(-1, min(1, x / length)))
    c = math.acos(max(-1, min(1, -y / length)))
    if s > 0:
        return c
    return 2 * math.pi - c if c >= math.pi / 2 else s + 2 * math.pi


def scan_rays(q, near):
    turns = radius = 0.0
    rays = 16
    for k in range(rays):
        ex, ey = math.cos(0.4 * k), -math.sin(0.4 * k)
        hits, far = 0, 0.0
        for i in range(len(q) - 1):
            sx, sy = q[i + 1][0] - q[i][0], q[i + 1][1] - q[i][1]
            # Where the segment's line meets the ray's line, by plain geometry.
            den = ex * sy - ey * sx
            if den == 0:
                continue
            # q_i + u s = t e
            u = (ey * q[i][0] - ex * q[i][1]) / den
            t = (sy * q[i][0] - sx * q[i][1]) / den
            if i > 0:
                near(u, 0.0, absolute=True)
                near(u, 1.0, absolute=True)
            if u < 0 or u > 1 or t < 0:
                continue
            if far > t:
                return None
            far = t
            hits += 1
        turns += hits / rays
        radius += far / rays
    near(turns, 1.95)
    if turns < 1.95:
        return None
    return radius, turns


def spiral(pts, near):
    n = len(pts)
    if n < 50:
        return -1.0, {}
    s = [((pts[3 * j][0] + pts[3 * j + 1][0] + pts[3 * j + 2][0]) / 3,
          (pts[3 * j][1] + pts[3 * j + 1][1] + pts[3 * j + 2][1]) / 3) for j in range(n // 3)]
    m = len(s)
    for inward in (0, 1):
        seq = s if inward == 0 else s[::-1]
        o = seq[0]
        q = [(p[0] - o[0], p[1] - o[1]) for p in seq]
        got = scan_rays(q, near)
        if got:
            break
    else:
        return -1.0, {}
    a = angle(q[1][0], q[1][1])
    balance = 0
    for j in range(2, m):
        b = angle(q[j][0], q[j][1])
        balance += 1 if b > a else -1
        a = b
    inner, outer = seq[0], seq[-1]
    return 2.0, {'x_in': inner[0], 'y_in': inner[1], 'x_out': outer[0], 'y_out': outer[1], 'rad': got[0],
                 'turns': got[1], 'inward': inward, 'left_handed': 1 if balance < 0 else 0}


def find_corners(p, threshold, most, near):
    n = len(p)
    if n < 14:
        return None
    out, run = [], []

    def unit(x, y):
        length = math.hypot(x, y)
        return (0.0, 1.0) if length == 0 else (x / length, y / length)

    for i in range(n):
        a = unit(p[i][0] - p[(i - 7) % n][0], p[i][1] - p[(i - 7) % n][1])
        b = unit(p[(i + 7) % n][0] - p[i][0], p[(i + 7) % n][1] - p[i][1])
        dot = a[0] * b[0] + a[1] * b[1]
        near(dot, threshold, absolute=True)
        if dot >= threshold:
            if run:
                out.append(run[len(run) // 2])
                run = []
            if most > 0 and len(out) > most:
                return None
        else:
            run.append(i)
    return out


def crossing(a, da, b, db):
    den = da[0] * db[1] - da[1] * db[0]
    if den == 0:
        return None, False
    # a + t da = b + s db
    t = ((b[0] - a[0]) * db[1] - (b[1] - a[1]) * db[0]) / den
    s = ((b[0] - a[0]) * da[1] - (b[1] - a[1]) * da[0]) / den
    if s < 0 or s > 1:
        return None, False
    return (a[0] + t * da[0], a[1] + t * da[1]), 0 < t < 1


def star(pts, near):
    n = len(pts)
    if n < 31:
        return -1.0, {}
    gap = (pts[0][0] - pts[-1][0]) ** 2 + (pts[0][1] - pts[-1][1]) ** 2
    near(gap, 4.0)
    if gap > 4:
        return -1.0, {}
    c = find_corners(pts, 0.0, 5, near)
    if c is None or len(c) < 5:
        return -1.0, {}
    for k in range(5):
        i, piece = c[k], []
        while i != c[(k + 1) % 5]:
            piece.append(pts[i])
            i = (i + 1) % n
        q = fit_line(piece) if len(piece) >= 2 else float('nan')
        near(q, 0.95)
        if not q >= 0.95:
            return -1.0, {}
    P = [pts[i] for i in c]
    sx = sy = 0.0
    for a, b, d, e in ((0, 1, 3, 4), (0, 1, 2, 3), (1, 2, 3, 4), (1, 2, 0, 4), (2, 3, 0, 4)):
        da = (P[b][0] - P[a][0], P[b][1] - P[a][1])
        db = (P[e][0] - P[d][0], P[e][1] - P[d][1])
        point, ok = crossing(P[a], da, P[d], db)
        if not ok:
            return 0.0, {}
        sx += point[0]
        sy += point[1]
    corners = [v for p in P for v in p]
    return 1.0, {'x': sx / 5, 'y': sy / 5, 'corners': corners}


GLYPHS = [('circle', circle), ('fail', fail), ('line', line), ('scribble', scribble), ('spiral', spiral),
          ('star', star)]


class Borderline(Exception):
    pass


def judge(pts, strict):
    def near(value, limit, absolute=False):
        if not strict:
            return
        margin = 1e-4 if absolute else 1e-4 * max(1.0, abs(limit))
        if abs(value - limit) < margin:
            raise Borderline()

    best, winner, exports = 0.0, None, None
    for name, glyph in GLYPHS:
        score, ex = glyph(pts, near)
        if score > best:
            best, winner, exports = score, name, ex
    return winner, best, exports


# ---------------------------------------------------------------- strokes

def resample(path, spacing=0.5):
    """Points spaced evenly along a polyline, as a painting hand lays them."""
    out = [path[0]]
    left = 0.0
    for (ax, ay), (bx, by) in zip(path, path[1:]):
        seg = math.hypot(bx - ax, by - ay)
        t = spacing - left
        while t <= seg:
            out.append((ax + (bx - ax) * t / seg, ay + (by - ay) * t / seg))
            t += spacing
        left = seg - (t - spacing)
    return out


def strokes(rng):
    made = []
    for k, (length, ang) in enumerate([(8, 0.3), (12, 1.2), (6, 2.5), (20, 4.0), (5.5, 5.5)]):
        path = [(math.cos(ang) * length * t / 50 + rng.uniform(-0.02, 0.02),
                 math.sin(ang) * length * t / 50 + rng.uniform(-0.02, 0.02)) for t in range(51)]
        made.append(('line_%d' % k, resample(path)))
    for k, (r, noise) in enumerate([(3, 0.05), (5, 0.1), (2.5, 0.02), (7, 0.2)]):
        path = [(r * math.cos(a) + rng.uniform(-noise, noise), r * math.sin(a) + rng.uniform(-noise, noise))
                for a in (2 * math.pi * i / 120 for i in range(121))]
        made.append(('circle_%d' % k, resample(path)))
    for k, (turns, growth, hand, reverse) in enumerate([(3, 1.0, 1, False), (3, 1.0, -1, False), (3.5, 0.8, 1, True),
                                                       (3.5, 0.8, -1, True), (4, 0.6, 1, False)]):
        path = []
        for i in range(400):
            a = 2 * math.pi * turns * i / 399
            r = 0.3 + growth * a / (2 * math.pi) * 2
            path.append((r * math.cos(hand * a), r * math.sin(hand * a)))
        if reverse:
            path.reverse()
        made.append(('spiral_%d' % k, resample(path, 0.25)))
    for k, (r, order, turn) in enumerate([(6, 2, 0.1), (6, 3, 0.1), (8, 2, 1.0), (8, 3, 2.0)]):
        corners = [(r * math.sin(turn + 2 * math.pi * i / 5), -r * math.cos(turn + 2 * math.pi * i / 5)) for i in range(5)]
        path = [corners[(order * i) % 5] for i in range(6)]
        made.append(('star_%d' % k, resample(path, 0.4)))
    for k in range(4):
        path, x, y = [], 0.0, 0.0
        for i in range(300):
            x = max(-3, min(3, x + rng.uniform(-1.2, 1.2)))
            y = max(-3, min(3, y + rng.uniform(-1.2, 1.2)))
            path.append((x, y))
        made.append(('scribble_%d' % k, resample(path)))
    made.append(('l_shape', resample([(0, 10), (0, 0), (8, 0)])))
    return made


def scribble_cells(pts):
    """The number of grid cells a scribble marks, or None when it fails before counting them."""
    n = len(pts)
    cx, cy = mean(pts)
    m = sum(math.hypot(p[0] - cx, p[1] - cy) for p in pts) / n
    r = 2 * m
    if m < 0.5 or sum(((p[0] - cx) ** 2 + (p[1] - cy) ** 2) > r * r for p in pts) / n > 0.2:
        return None
    w = 2 * r / 8
    cells = set()
    for p in pts:
        i, j = int(math.trunc((p[0] - cx) / w)) + 4, int(math.trunc((p[1] - cy) / w)) + 4
        if 0 <= i <= 7 and 0 <= j <= 7:
            cells.add(i + 8 * j)
    return len(cells)


def cluster_strokes():
    """Scribbles of small clusters that mark exactly 14 and exactly 15 grid cells: one cell short of a
    scribble, and just enough."""
    rng = random.Random(3)
    found = {}
    while len(found) < 2:
        pts = []
        for _ in range(rng.randint(3, 6)):
            cx, cy = rng.uniform(-3, 3), rng.uniform(-3, 3)
            for i in range(rng.randint(6, 12)):
                pts.append((f32(cx + rng.gauss(0, 0.15)), f32(cy + rng.gauss(0, 0.15))))
        if len(pts) < 30:
            continue
        cells = scribble_cells(pts)
        if cells in (14, 15) and cells not in found:
            try:
                judge(pts, True)
            except Borderline:
                continue
            found[cells] = pts
    return [('scribble_cells%d' % cells, pts) for cells, pts in sorted(found.items())]


def main():
    rng = random.Random(7)
    rows = []
    for name, pts in strokes(rng) + cluster_strokes():
        for tag, (ox, oy) in (('origin', (0.0, 0.0)), ('far', (1000.0, 1000.0))):
            moved = [(f32(x + ox), f32(y + oy)) for x, y in pts]
            try:
                winner, _, exports = judge(moved, True)
                for trial in range(4):
                    jitter = [(x + rng.uniform(-1e-4, 1e-4), y + rng.uniform(-1e-4, 1e-4)) for x, y in moved]
                    if judge(jitter, False)[0] != winner:
                        raise Borderline()
            except Borderline:
                continue
            fields = []
            for key, value in exports.items():
                if key == 'cells':
                    continue
                if isinstance(value, list):
                    fields.append('%s=%s' % (key, ' '.join(repr(v) for v in value)))
                else:
                    fields.append('%s=%r' % (key, value))
            rows.append('%s_%s|%s|%s|%s' % (name, tag, winner, ','.join(fields),
                                            ' '.join('%r %r' % p for p in moved)))
    print('\n'.join(rows))


if __name__ == '__main__':
    main()
