#!/usr/bin/env python3
"""Draw the Quarvel application icon and write it to disk.

The icon is a light sheet of paper with a folded top-right corner, one blue
heading line and several grey lines of text, on a transparent background.

Outputs (paths relative to the repository root):
    resources/Quarvel.ico                          sizes 16..256, 32-bit RGBA
    resources/icons/hicolor/<N>x<N>/apps/quarvel.png

Entries below 256 px are stored in the .ico as 32-bit BMP/DIB images with an
AND mask (the most widely understood form); the 256 px entry is PNG.

Only the Python standard library is used.  Shapes are rasterised with signed
distance functions and a one-pixel anti-aliasing ramp.  Geometry is snapped
to whole pixels for every size, so straight edges stay crisp and only the
diagonal fold (and the rounded line ends on large sizes) are anti-aliased.

Usage:  python3 resources/icons/make_icon.py [--out-dir DIR]
"""

import argparse
import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

# Colours (r, g, b) in 0..255.
OUTLINE = (66, 75, 90)
PAGE_TOP = (255, 255, 255)
PAGE_BOTTOM = (234, 239, 246)
FLAP_LIGHT = (246, 248, 251)
FLAP_DARK = (200, 208, 220)
FLAP_SMALL = (186, 195, 209)  # flat flap shade for the crisp sizes
ACCENT = (36, 110, 220)
TEXT_SMALL = (96, 105, 120)   # darker grey keeps 1 px lines visible
TEXT_LARGE = (128, 137, 152)
SHADOW = (20, 30, 50)

# Per-size layout, all values in whole pixels:
#   page      (x0, y0, x1, y1) outer edge of the sheet
#   border    outline width
#   fold      length of the folded corner along each edge
#   pad       horizontal inset of the text from the inner page edge
#   top       vertical inset of the first (blue) line from the inner top edge
#   bottom    minimum space left below the last line
#   head      thickness of the blue heading line
#   line      thickness of a grey text line
#   gap       (minimum) space between lines
#   head_gap  space between the heading and the first grey line
#   round     True: lines get round caps and are spread evenly down to
#             the bottom margin; False: plain rectangles at a fixed pitch
#   shadow    drop shadow (offset, blur) or None
#   crisp     True: no anti-aliasing (cleaner diagonal fold at tiny sizes)
LAYOUTS = {
    16: dict(page=(2, 0, 14, 16), border=1, fold=5, pad=1, top=2, bottom=1,
             head=2, line=1, gap=1, head_gap=2, round=False, shadow=None,
             crisp=True),
    24: dict(page=(3, 1, 21, 23), border=1, fold=7, pad=2, top=3, bottom=2,
             head=2, line=1, gap=2, head_gap=2, round=False, shadow=None,
             crisp=True),
    32: dict(page=(4, 1, 28, 31), border=1, fold=9, pad=3, top=4, bottom=3,
             head=3, line=2, gap=2, head_gap=3, round=False, shadow=None,
             crisp=False),
    48: dict(page=(7, 2, 41, 45), border=2, fold=13, pad=4, top=4, bottom=4,
             head=4, line=2, gap=3, head_gap=4, round=False, shadow=(1, 2),
             crisp=False),
    64: dict(page=(9, 3, 55, 60), border=2, fold=17, pad=6, top=6, bottom=6,
             head=5, line=3, gap=4, head_gap=5, round=True, shadow=(1, 3),
             crisp=False),
    128: dict(page=(19, 6, 109, 119), border=4, fold=34, pad=12, top=11,
              bottom=11, head=9, line=5, gap=7, head_gap=9, round=True,
              shadow=(3, 5), crisp=False),
    256: dict(page=(38, 12, 218, 238), border=7, fold=68, pad=24, top=22,
              bottom=22, head=18, line=10, gap=14, head_gap=18, round=True,
              shadow=(5, 10), crisp=False),
}

# Relative lengths of successive grey lines (fraction of the text width);
# the pattern repeats and the last line drawn is always shortened.
LINE_LENGTHS = (1.0, 0.86, 1.0, 0.93, 0.72, 1.0, 0.9, 0.8, 1.0, 0.88)
LAST_LINE = 0.55


# --------------------------------------------------------------------------
# Geometry helpers (signed distance: negative inside, positive outside)
# --------------------------------------------------------------------------

def _seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    ex, ey = px - (ax + t * dx), py - (ay + t * dy)
    return math.hypot(ex, ey)


class ConvexPolygon:
    """Convex polygon with vertices in clockwise order on screen (y down)."""

    def __init__(self, pts):
        self.pts = list(pts)
        self.edges = []
        n = len(self.pts)
        for i in range(n):
            ax, ay = self.pts[i]
            bx, by = self.pts[(i + 1) % n]
            length = math.hypot(bx - ax, by - ay)
            # Outward normal for clockwise order with y pointing down.
            nx, ny = (by - ay) / length, -(bx - ax) / length
            self.edges.append((ax, ay, bx, by, nx, ny))
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        self.bbox = (min(xs), min(ys), max(xs), max(ys))

    def sdf(self, px, py):
        inside = -1e9
        for ax, ay, bx, by, nx, ny in self.edges:
            d = (px - ax) * nx + (py - ay) * ny
            if d > inside:
                inside = d
        if inside <= 0.0:
            return inside
        return min(_seg_dist(px, py, e[0], e[1], e[2], e[3])
                   for e in self.edges)

    def inset(self, d, diagonal=None):
        """Polygon shrunk by d along every edge normal (convex only).
        Slanted edges move by `diagonal` instead when it is given."""
        lines = []
        for ax, ay, bx, by, nx, ny in self.edges:
            dd = d
            if diagonal is not None and abs(nx) > 1e-9 and abs(ny) > 1e-9:
                dd = diagonal
            lines.append((ax - nx * dd, ay - ny * dd, bx - ax, by - ay))
        out = []
        n = len(lines)
        for i in range(n):
            x1, y1, dx1, dy1 = lines[i - 1]
            x2, y2, dx2, dy2 = lines[i]
            den = dx1 * dy2 - dy1 * dx2
            t = ((x2 - x1) * dy2 - (y2 - y1) * dx2) / den
            out.append((x1 + t * dx1, y1 + t * dy1))
        return ConvexPolygon(out)


class RoundRect:
    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.cx, self.cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        self.hw, self.hh = (x1 - x0) / 2.0, (y1 - y0) / 2.0
        self.r = min(radius, self.hw, self.hh)
        self.bbox = (x0, y0, x1, y1)

    def sdf(self, px, py):
        qx = abs(px - self.cx) - self.hw + self.r
        qy = abs(py - self.cy) - self.hh + self.r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - self.r


# --------------------------------------------------------------------------
# Canvas with straight-alpha float pixels and "source over" compositing
# --------------------------------------------------------------------------

class Canvas:
    def __init__(self, size, crisp=False):
        self.size = size
        self.crisp = crisp  # no anti-aliasing: pixel centre inside or not
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def _blend(self, i, rgb, a):
        if a <= 0.0:
            return
        p = self.px[i]
        da = p[3]
        oa = a + da * (1.0 - a)
        for k in range(3):
            p[k] = (rgb[k] / 255.0 * a + p[k] * da * (1.0 - a)) / oa
        p[3] = oa

    def fill(self, shape, colour, alpha=1.0, spread=1.0, grow=0.0):
        """Fill a shape.  colour is an (r, g, b) tuple or a callable
        (x, y) -> (r, g, b).  spread > 1 widens the edge ramp (soft edge);
        grow enlarges the shape by that many pixels."""
        s = self.size
        margin = spread + grow + 1.0
        bx0, by0, bx1, by1 = shape.bbox
        xa = max(0, int(math.floor(bx0 - margin)))
        xb = min(s, int(math.ceil(bx1 + margin)))
        ya = max(0, int(math.floor(by0 - margin)))
        yb = min(s, int(math.ceil(by1 + margin)))
        for y in range(ya, yb):
            cy = y + 0.5
            for x in range(xa, xb):
                cx = x + 0.5
                d = shape.sdf(cx, cy) - grow
                if self.crisp and spread <= 1.0:
                    cov = 1.0 if d < 0.0 else 0.0
                else:
                    cov = 0.5 - d / spread
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                rgb = colour(cx, cy) if callable(colour) else colour
                self._blend(y * s + x, rgb, cov * alpha)

    def rgba_rows(self):
        """Rows of 8-bit RGBA, top row first."""
        s = self.size
        rows = []
        for y in range(s):
            row = bytearray()
            for x in range(s):
                r, g, b, a = self.px[y * s + x]
                a8 = int(round(a * 255.0))
                if a8 == 0:
                    row += b"\0\0\0\0"
                else:
                    row += bytes((int(round(r * 255.0)), int(round(g * 255.0)),
                                  int(round(b * 255.0)), a8))
            rows.append(bytes(row))
        return rows


def _lerp(c0, c1, t):
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    return tuple(c0[k] + (c1[k] - c0[k]) * t for k in range(3))


# --------------------------------------------------------------------------
# The icon itself
# --------------------------------------------------------------------------

def draw_icon(size):
    lay = LAYOUTS[size]
    x0, y0, x1, y1 = lay["page"]
    b, f = lay["border"], lay["fold"]
    c = Canvas(size, crisp=lay["crisp"])

    # Sheet outline: rectangle with the top-right corner cut off.
    page = ConvexPolygon([(x0, y0), (x1 - f, y0), (x1, y0 + f),
                          (x1, y1), (x0, y1)])
    # Without anti-aliasing a slanted outline of width b would come out as
    # a ragged 2 px staircase; b / sqrt(2) gives a clean 1 px diagonal.
    diag = b / math.sqrt(2.0) if lay["crisp"] else None
    inner = page.inset(b, diag)

    if lay["shadow"]:
        off, blur = lay["shadow"]
        shadow = ConvexPolygon([(px, py + off) for px, py in page.pts])
        c.fill(shadow, SHADOW, alpha=0.30, spread=2.0 * blur, grow=0.0)

    c.fill(page, OUTLINE)
    c.fill(inner, lambda _x, y: _lerp(PAGE_TOP, PAGE_BOTTOM,
                                      (y - y0) / float(y1 - y0)))

    # Folded-over corner flap: light at its tip, darker towards the crease.
    flap = ConvexPolygon([(x1 - f, y0), (x1, y0 + f), (x1 - f, y0 + f)])
    c.fill(flap, OUTLINE)
    if lay["crisp"]:
        # Tiny sizes: no outline along the flap's straight edges, just a
        # flat shade against the white page (an outline would fill it up).
        c.fill(flap.inset(0.0, diag), FLAP_SMALL)
    else:
        c.fill(flap.inset(b), lambda x, y: _lerp(
            FLAP_LIGHT, FLAP_DARK,
            ((x - (x1 - f)) + ((y0 + f) - y)) / float(f) * 0.9))

    # Lines of text.
    ix0, iy0, ix1, iy1 = x0 + b, y0 + b, x1 - b, y1 - b
    tx0, tx1 = ix0 + lay["pad"], ix1 - lay["pad"]
    width = tx1 - tx0
    rounded = lay["round"]

    def bar(ya, thickness, length, colour):
        r = thickness / 2.0 if rounded else 0.0
        c.fill(RoundRect(tx0, ya, tx0 + length, ya + thickness, r), colour)

    # Blue heading: stays left of the folded corner.
    y = iy0 + lay["top"]
    head_len = (x1 - f - b) - lay["pad"] - tx0
    bar(y, lay["head"], head_len, ACCENT)
    y += lay["head"] + lay["head_gap"]

    grey = TEXT_SMALL if size <= 32 else TEXT_LARGE
    step = lay["line"] + lay["gap"]
    fold_bottom = y0 + f + b  # lines above this must avoid the flap
    limit = iy1 - lay["bottom"]
    avail = limit - y
    count = max(1, (avail + lay["gap"]) // step)
    if rounded and count > 1:
        pitch = (avail - lay["line"]) / float(count - 1)
    else:
        pitch = step
    for i in range(count):
        ly = y + int(round(i * pitch))
        if i == count - 1 and count > 1:
            frac = LAST_LINE
        else:
            frac = LINE_LENGTHS[i % len(LINE_LENGTHS)]
        length = width * frac
        if ly < fold_bottom + lay["gap"]:
            length = min(length, head_len)
        bar(ly, lay["line"], max(1, int(round(length))), grey)
    return c


# --------------------------------------------------------------------------
# File writers
# --------------------------------------------------------------------------

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _png_filter(row, prev, bpp=4):
    """Pick the PNG row filter with the smallest sum of absolute values."""
    best = None
    n = len(row)
    for ftype in range(5):
        out = bytearray(n)
        for i in range(n):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 0:
                pred = 0
            elif ftype == 1:
                pred = a
            elif ftype == 2:
                pred = b
            elif ftype == 3:
                pred = (a + b) // 2
            else:
                pred = _paeth(a, b, c)
            out[i] = (row[i] - pred) & 0xFF
        score = sum(v if v < 128 else 256 - v for v in out)
        if best is None or score < best[0]:
            best = (score, ftype, bytes(out))
    return best[1], best[2]


def png_bytes(size, rows):
    def chunk(tag, data):
        body = tag + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))
    raw = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        ftype, data = _png_filter(row, prev)
        raw.append(ftype)
        raw += data
        prev = row
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def dib_bytes(size, rows):
    """32-bit BGRA DIB (bottom-up) followed by a 1-bit AND mask."""
    mask_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for r in reversed(rows):
        for x in range(size):
            red, green, blue, alpha = r[4 * x:4 * x + 4]
            xor += bytes((blue, green, red, alpha))
        bits = bytearray(mask_stride)
        for x in range(size):
            if r[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def ico_bytes(images):
    """images: list of (size, data); data is a DIB or a PNG stream.

    The directory lists the images in the given order, but PNG image data
    is stored in the file before the DIB data: GdkPixbuf's ICO loader
    (2.42) skips PNG entries and decodes garbage from the chosen DIB when
    a PNG entry's data lies after it."""
    out = struct.pack("<HHH", 0, 1, len(images))
    data_order = sorted(range(len(images)),
                        key=lambda i: 0 if images[i][1][:4] == b"\x89PNG"
                        else 1)
    offsets = {}
    offset = 6 + 16 * len(images)
    for i in data_order:
        offsets[i] = offset
        offset += len(images[i][1])
    for i, (size, data) in enumerate(images):
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32,
                           len(data), offsets[i])
    return out + b"".join(images[i][1] for i in data_order)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.dirname(here)  # resources/
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out-dir", default=default_out,
                    help="resources directory to write into (default: %s)"
                    % default_out)
    args = ap.parse_args()

    images = []
    for size in SIZES:
        rows = draw_icon(size).rgba_rows()
        png = png_bytes(size, rows)
        d = os.path.join(args.out_dir, "icons", "hicolor",
                         "%dx%d" % (size, size), "apps")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "quarvel.png"), "wb") as fh:
            fh.write(png)
        images.append((size, png if size >= 256 else dib_bytes(size, rows)))

    ico_path = os.path.join(args.out_dir, "Quarvel.ico")
    with open(ico_path, "wb") as fh:
        fh.write(ico_bytes(images))
    print("wrote %s and %d PNG files" % (ico_path, len(SIZES)))


if __name__ == "__main__":
    main()
