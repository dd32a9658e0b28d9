#!/usr/bin/python3
"""Times raskraska-bench against OpenCV on the same pictures and prints the ratios.

Usage: compare_opencv.py [path/to/raskraska-bench] [--work DIR] [--repeat N] [--rounds R]
                         [--fills-only] [--cpu]      (--help says more)
Needs python3-opencv and python3-numpy. Makes its own test pictures in the work folder.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np

W, H = 3840, 2160
PALETTE = np.array([(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
                    (128, 0, 128), (0, 128, 128), (128, 128, 128), (192, 192, 192),
                    (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
                    (0, 255, 255), (255, 255, 255)], dtype=np.int32)  # RGB


def make_open(path):
    page = np.full((H, W, 3), 255, np.uint8)
    page[0, :] = page[-1, :] = 0
    page[:, 0] = page[:, -1] = 0
    cv2.imwrite(path, page)


def make_maze(path):
    """A perfect maze of 3-pixel corridors and 1-pixel walls: one connected region."""
    cell = 4
    cw, ch = (W - 1) // cell, (H - 1) // cell
    page = np.zeros((H, W, 3), np.uint8)
    rng = np.random.default_rng(1)
    seen = np.zeros((ch, cw), bool)
    stack = [(0, 0)]
    seen[0, 0] = True
    page[1:cell, 1:cell] = 255
    moves = [(0, 1), (1, 0), (0, -1), (-1, 0)]
    while stack:
        y, x = stack[-1]
        options = [(y + dy, x + dx) for dy, dx in moves
                   if 0 <= y + dy < ch and 0 <= x + dx < cw and not seen[y + dy, x + dx]]
        if not options:
            stack.pop()
            continue
        ny, nx = options[rng.integers(len(options))]
        seen[ny, nx] = True
        y0, x0 = min(y, ny) * cell + 1, min(x, nx) * cell + 1
        y1, x1 = max(y, ny) * cell + cell, max(x, nx) * cell + cell
        page[y0:y1, x0:x1] = 255
        stack.append((ny, nx))
    cv2.imwrite(path, page)


def make_spiral(path):
    """A square spiral corridor 3 pixels wide between 1-pixel walls, from the rim to the centre:
    one region, nearly every row of it a short run."""
    page = np.zeros((H, W, 3), np.uint8)
    page[1:-1, 1:-1] = 255
    x, y, k = 0, 4, 0
    points = [(x, y)]
    while True:
        right, bottom, left, top = W - 5 - 4 * k, H - 5 - 4 * k, 4 + 4 * k, 8 + 4 * k
        if right - left < 8 or bottom - top < 8:
            break
        points += [(right, y), (right, bottom), (left, bottom), (left, top)]
        y = top
        k += 1
    cv2.polylines(page, [np.array(points, np.int32)], False, (0, 0, 0), 1, lineType=cv2.LINE_4)
    cv2.imwrite(path, page)


def make_lattice(path):
    """A mosaic lattice of 1-pixel walls: black at every odd (x, y), so every other row is
    broken into single pixels that join only through the rows between."""
    page = np.full((H, W, 3), 255, np.uint8)
    page[1::2, 1::2] = 0
    cv2.imwrite(path, page)


def make_dithered(path):
    """Random dithering: 35 % of the pixels black. The white ones still reach across the page,
    through a maze of single-pixel runs."""
    rng = np.random.default_rng(5)
    page = np.where(rng.random((H, W))[:, :, None] < 0.35, 0, 255).astype(np.uint8)
    page = np.repeat(page, 3, axis=2)
    cv2.imwrite(path, page)


def largest_white_point(path):
    """A white pixel of the largest 4-connected white region, so both fills cover the same
    big area."""
    page = cv2.imread(path)
    white = np.all(page == 255, axis=2).astype(np.uint8)
    count, labels, stats, _ = cv2.connectedComponentsWithStats(white, connectivity=4)
    best = 1 + int(np.argmax(stats[1:, cv2.CC_STAT_AREA]))
    ys, xs = np.nonzero(labels == best)
    i = len(xs) // 2
    return int(xs[i]), int(ys[i])


def make_noisy(path, seed):
    """A line-art page with one pixel in ten a random colour of the palette (never black): the
    fills stay within the outlines, but the page is far busier to store."""
    make_line_art(path, W, H, seed)
    page = cv2.imread(path)
    rng = np.random.default_rng(seed + 1)
    noise = rng.random((H, W)) < 0.1
    colours = PALETTE[1:][rng.integers(0, 15, (H, W))][:, :, ::-1].astype(np.uint8)
    page[noise] = colours[noise]
    cv2.imwrite(path, page)


def make_line_art(path, w, h, seed):
    """Outlined circles and boxes, no antialiasing, like a colouring page."""
    rng = np.random.default_rng(seed)
    page = np.full((h, w, 3), 255, np.uint8)
    for _ in range(120):
        x, y = int(rng.integers(w)), int(rng.integers(h))
        r = int(rng.integers(20, h // 6))
        if rng.integers(2):
            cv2.circle(page, (x, y), r, (0, 0, 0), 4, lineType=cv2.LINE_8)
        else:
            cv2.rectangle(page, (x, y), (x + r, y + r // 2), (0, 0, 0), 4, lineType=cv2.LINE_8)
    cv2.imwrite(path, page)


def make_photo(path):
    """A 4000 x 3000 JPEG with smooth colour and a drawing on top."""
    y, x = np.mgrid[0:3000, 0:4000]
    photo = np.dstack([(x * 255 // 4000), (y * 255 // 3000), ((x + y) * 255 // 7000)])
    photo = photo.astype(np.uint8)
    cv2.circle(photo, (2000, 1500), 900, (0, 0, 0), 12)
    cv2.imwrite(path, photo, [cv2.IMWRITE_JPEG_QUALITY, 90])


def timed(fn, repeat, prepare=None):
    """Medians of `repeat` runs of fn() by the wall clock and by the time this thread ran on a
    core (OpenCV is held to this thread), in ms. prepare() runs before each, outside the
    timing: fresh copies of the page and masks are made there, as raskraska-bench makes its
    page copy outside its timing."""
    wall, cpu = [], []
    for _ in range(repeat):
        if prepare:
            prepare()
        c0, w0 = time.thread_time(), time.perf_counter()
        fn()
        w1, c1 = time.perf_counter(), time.thread_time()
        wall.append((w1 - w0) * 1000)
        cpu.append((c1 - c0) * 1000)
    return median(wall), median(cpu)


def median(values):
    return sorted(values)[len(values) // 2]


def ours(bench, *args):
    """Our tool's line and its (wall, cpu) medians."""
    out = subprocess.run([bench, *args], check=True, capture_output=True, text=True).stdout
    found = re.search(r"wall ([0-9.]+) ms, cpu ([0-9.]+) ms", out)
    return out.strip(), (float(found.group(1)), float(found.group(2)))


class PageCopy:
    """A page to fill and its (h + 2) x (w + 2) mask, made once; prepare() restores the page and
    clears the mask outside the timing."""

    def __init__(self, page):
        self.page = page
        self.img = page.copy()
        h, w = page.shape[:2]
        self.mask = np.zeros((h + 2, w + 2), np.uint8)
        self.inner = self.mask[1:-1, 1:-1]  # the page's own pixels of the mask, a view

    def prepare(self, frame=0):
        np.copyto(self.img, self.page)
        self.mask.fill(0)
        self.mask[0, :] = self.mask[-1, :] = self.mask[:, 0] = self.mask[:, -1] = frame


def cv_fill_surface(page, at, repeat):
    """The region of the seed's colour: floodFill with a zeroed mask."""
    c = PageCopy(page)
    return timed(lambda: cv2.floodFill(c.img, c.mask, at, (0, 0, 255), (0, 0, 0), (0, 0, 0), 4),
                 repeat, c.prepare)


BLACK = (0, 0, 0)
ANY = (255, 255, 255)


def cv_fill_border(page, at, repeat):
    """Everything up to pure black: the walls found by inRange into the mask (the page is read
    for them on every fill, as our fill reads it), then floodFill over any colour."""
    c = PageCopy(page)

    def run():
        cv2.inRange(c.img, BLACK, BLACK, dst=c.inner)
        cv2.floodFill(c.img, c.mask, at, (0, 0, 255), ANY, ANY, 4 | cv2.FLOODFILL_FIXED_RANGE)
    return timed(run, repeat, lambda: c.prepare(frame=1))


def made_up_texture():
    """The bench's own 150 x 150 texture (BGR), as raskraska-bench --texture makes it."""
    y, x = np.mgrid[0:150, 0:150]
    band = ((x + y) // 15) % 2 == 1
    tex = np.empty((150, 150, 3), np.uint8)
    tex[..., 0] = np.where(band, 60 + x, 200)
    tex[..., 1] = np.where(band, 200, 120)
    tex[..., 2] = np.where(band, 250, 40 + y)
    return tex


def cv_fill_border_texture(page, at, repeat):
    """The region as a mask from floodFill (walls from inRange), picked out of the mask by
    inRange and the texture copied through it with copyTo. The texture is tiled to the page's
    size once, outside the timing."""
    h, w = page.shape[:2]
    tiled = np.tile(made_up_texture(), (h // 150 + 1, w // 150 + 1, 1))[:h, :w].copy()
    c = PageCopy(page)
    region = np.empty((h, w), np.uint8)

    def run():
        cv2.inRange(c.img, BLACK, BLACK, dst=c.inner)  # walls 255
        cv2.floodFill(c.img, c.mask, at, (0, 0, 0), ANY, ANY,
                      4 | cv2.FLOODFILL_FIXED_RANGE | cv2.FLOODFILL_MASK_ONLY | (1 << 8))
        cv2.inRange(c.inner, 1, 1, dst=region)  # the region, marked 1
        cv2.copyTo(tiled, region, c.img)
    return timed(run, repeat, lambda: c.prepare(frame=1))


def cv_mosaic(page, repeat):
    """8 x 8 blocks of their mean: the area resize down to one pixel a block and the nearest
    resize back up, into buffers made once. The page is BGRA, the same bytes as our page."""
    h, w = page.shape[:2]
    small = np.empty(((h + 7) // 8, (w + 7) // 8, 4), np.uint8)
    out = np.empty_like(page)

    def run():
        cv2.resize(page, small.shape[1::-1], dst=small, interpolation=cv2.INTER_AREA)
        cv2.resize(small, (w, h), dst=out, interpolation=cv2.INTER_NEAREST)
    return timed(run, repeat)


def cv_photo(path, repeat):
    """A plain Canny pipeline from the file: decode, area reduction to 1200 pixels on the longer
    side, grey, a Gaussian blur, Canny, lines thickened and turned black on white."""
    kernel = np.ones((3, 3), np.uint8)

    def run():
        photo = cv2.imread(path, cv2.IMREAD_COLOR)
        h, w = photo.shape[:2]
        scale = min(1.0, 1200 / max(h, w))
        small = cv2.resize(photo, (int(w * scale), int(h * scale)), interpolation=cv2.INTER_AREA)
        grey = cv2.cvtColor(small, cv2.COLOR_BGR2GRAY)
        edges = cv2.Canny(cv2.GaussianBlur(grey, (5, 5), 0), 50, 150)
        cv2.bitwise_not(cv2.dilate(edges, kernel))
    return timed(run, repeat)


_NEAREST_LUT = None


def nearest_lut():
    """Every 24-bit colour's nearest palette colour (BGR), made once outside the timing: the
    fastest mapping a user of OpenCV and numpy would reach for is then one gather a pixel."""
    global _NEAREST_LUT
    if _NEAREST_LUT is None:
        lut = np.empty((1 << 24, 3), np.uint8)
        for start in range(0, 1 << 24, 1 << 20):
            c = np.arange(start, start + (1 << 20), dtype=np.int32)
            rgb = np.stack([(c >> 16) & 255, (c >> 8) & 255, c & 255], axis=1)
            best = np.argmin(((rgb[:, None, :] - PALETTE[None, :, :]) ** 2).sum(axis=2), axis=1)
            lut[start:start + (1 << 20)] = PALETTE[best][:, ::-1]
        _NEAREST_LUT = lut
    return _NEAREST_LUT


def cv_load(path, area, repeat):
    aw, ah = area
    lut = nearest_lut()

    def run():
        img = cv2.imread(path, cv2.IMREAD_COLOR)
        h, w = img.shape[:2]
        scale = min((aw - 20) / w, (ah - 20) / h)
        small = cv2.resize(img, (int(w * scale), int(h * scale)), interpolation=cv2.INTER_NEAREST)
        b, g, r = (small[:, :, i].astype(np.int32) for i in range(3))
        page = np.full((ah, aw, 3), 255, np.uint8)
        page[:small.shape[0], :small.shape[1]] = lut[(r << 16) | (g << 8) | b]
    return timed(run, repeat)


def cv_rotate(page, angle, repeat):
    """180 degrees into a buffer made once (ours turns in place); other angles make a new,
    larger picture on both sides."""
    if angle == 180:
        out = np.empty_like(page)
        return timed(lambda: cv2.rotate(page, cv2.ROTATE_180, dst=out), repeat)
    h, w = page.shape[:2]
    m = cv2.getRotationMatrix2D((0, 0), -angle, 1.0)
    corners = np.array([[0, 0, 1], [w, 0, 1], [w, h, 1], [0, h, 1]], float) @ m.T
    lo, hi = corners.min(axis=0), corners.max(axis=0)
    m[:, 2] -= lo
    size = (int(round(hi[0] - lo[0])), int(round(hi[1] - lo[1])))
    return timed(lambda: cv2.warpAffine(page, m, size, flags=cv2.INTER_NEAREST,
                                        borderValue=(255, 255, 255)), repeat)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Times raskraska-bench against OpenCV on pictures it makes in the work "
                    "folder and prints one table: ours and OpenCV's medians by CPU and by the "
                    "wall clock, their ratios, and whether the target ratio is met.")
    parser.add_argument("bench", nargs="?",
                        default=os.path.join(here, "..", "..", "build", "bin", "raskraska-bench"),
                        help="our tool (default: build/bin/raskraska-bench of this checkout)")
    parser.add_argument("--work", default=None,
                        help="folder for the pictures, kept for the next run (default: a new "
                             "temporary folder)")
    parser.add_argument("--repeat", type=int, default=7, help="runs a round, of which the median")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds, ours and OpenCV alternating; the median round counts")
    parser.add_argument("--fills-only", action="store_true", help="only the fills")
    parser.add_argument("--cpu", action="store_true",
                        help="judge the targets by CPU time (default: by the wall clock)")
    a = parser.parse_args()
    work = a.work or tempfile.mkdtemp(prefix="raskraska-bench-")
    os.makedirs(work, exist_ok=True)
    cv2.setNumThreads(1)  # our tool uses one core; compare like with like
    load_before = os.getloadavg()

    files = {n: os.path.join(work, n) for n in
             ("open.png", "maze.png", "spiral.png", "lattice.png", "dithered.png",
              "photo.jpg", "page4k.png", "noisy.png")}
    for name, make in (("open.png", make_open), ("maze.png", make_maze),
                       ("spiral.png", make_spiral), ("lattice.png", make_lattice),
                       ("dithered.png", make_dithered), ("photo.jpg", make_photo)):
        if not os.path.exists(files[name]):
            make(files[name])
    if not os.path.exists(files["page4k.png"]):
        make_line_art(files["page4k.png"], W, H, 3)
    if not os.path.exists(files["noisy.png"]):
        make_noisy(files["noisy.png"], 3)
    r = str(a.repeat)
    rows = []

    def row(name, target, run_ours, run_cv):
        """Ours and OpenCV alternate, round by round, so a busy machine weighs on both alike;
        each side's figures are the medians of its round medians."""
        mine, theirs, label = [], [], ""
        for _ in range(a.rounds):
            text, times = run_ours()
            mine.append(times)
            label = label or text
            theirs.append(run_cv())
        ours_wall, ours_cpu = (median([t[k] for t in mine]) for k in (0, 1))
        cv_wall, cv_cpu = (median([t[k] for t in theirs]) for k in (0, 1))
        rows.append((name(label), ours_cpu, cv_cpu, ours_wall, cv_wall, target))

    def ratio(row_, cpu):
        _, ours_cpu, cv_cpu, ours_wall, cv_wall, _ = row_
        return cv_cpu / ours_cpu if cpu else cv_wall / ours_wall

    fills = [("open", (W // 2, H // 2), 2.0), ("maze", (2, 2), 2.0),
             ("spiral", largest_white_point(files["spiral.png"]), 2.0),
             ("lattice", (0, 0), 2.0),
             ("dithered", largest_white_point(files["dithered.png"]), 2.0)]
    for kind, cv_fn in (("ordinary", cv_fill_surface), ("special", cv_fill_border)):
        for name, at, target in fills:
            path = files[name + ".png"]
            page = cv2.imread(path)
            row(lambda text, kind=kind, name=name: "fill %s %s" % (kind, name), target,
                lambda path=path, at=at, kind=kind: ours(
                    a.bench, "fill", "--image", path, "--at", "%d,%d" % at, "--kind", kind,
                    "--colour", "FF0000", "--repeat", r),
                lambda page=page, at=at, cv_fn=cv_fn: cv_fn(page, at, a.repeat))
    # A texture fill keeps at least the plain special fill's lead, measured in this same run.
    plain = {x[0]: ratio(x, a.cpu) for x in rows if x[0].startswith("fill special")}
    for name, at in (("open", (W // 2, H // 2)), ("maze", (2, 2))):
        path = files[name + ".png"]
        row(lambda text, name=name: "fill textured %s" % name, plain["fill special " + name],
            lambda path=path, at=at: ours(
                a.bench, "fill", "--image", path, "--at", "%d,%d" % at, "--kind", "special",
                "--colour", "FF0000", "--texture", "--repeat", r),
            lambda path=path, at=at: cv_fill_border_texture(cv2.imread(path), at, a.repeat))
    if not a.fills_only:
        for aw, ah in ((1900, 1040), (W, H)):
            row(lambda text, aw=aw, ah=ah: "load 4000x3000 jpeg into %dx%d" % (aw, ah), 2.0,
                lambda aw=aw, ah=ah: ours(a.bench, "load", "--image", files["photo.jpg"],
                                          "--size", "%dx%d" % (aw, ah), "--repeat", r),
                lambda aw=aw, ah=ah: cv_load(files["photo.jpg"], (aw, ah), a.repeat))
        page = cv2.imread(files["page4k.png"])
        for angle, target in ((180, 1.0), (45, 1.5)):
            row(lambda text, angle=angle: "rotate %d 4K" % angle, target,
                lambda angle=angle: ours(a.bench, "rotate", "--image", files["page4k.png"],
                                         "--angle", str(angle), "--repeat", r),
                lambda angle=angle: cv_rotate(page, angle, a.repeat))
        bgra = cv2.cvtColor(page, cv2.COLOR_BGR2BGRA)
        row(lambda text: "mosaic 8x8 4K", 2.0,
            lambda: ours(a.bench, "effects", "--image", files["page4k.png"], "--size",
                         "%dx%d" % (W, H), "--only", "mosaic", "--repeat", r),
            lambda: cv_mosaic(bgra, a.repeat))
        row(lambda text: "photo page from the 4000x3000 jpeg", 1.0,
            lambda: ours(a.bench, "photo", "--image", files["photo.jpg"], "--repeat", r),
            lambda: cv_photo(files["photo.jpg"], a.repeat))

    load_after = os.getloadavg()
    print("load average %.2f %.2f %.2f before, %.2f %.2f %.2f after; medians of %d rounds of %d;"
          " targets judged by %s" % (*load_before, *load_after, a.rounds, a.repeat,
                                     "cpu" if a.cpu else "the wall clock"))
    print("%-36s %9s %9s %7s %9s %9s %7s %7s" % ("case", "ours cpu", "cv cpu", "ratio",
                                               "ours wall", "cv wall", "ratio", "target"))
    for x in rows:
        name, ours_cpu, cv_cpu, ours_wall, cv_wall, target = x
        verdict = "ok" if ratio(x, a.cpu) >= target else "MISSED"
        print("%-36s %9.2f %9.2f %6.2fx %9.2f %9.2f %6.2fx %6.2fx %s" % (
            name, ours_cpu, cv_cpu, ratio(x, True), ours_wall, cv_wall, ratio(x, False), target,
            verdict))
    if not a.fills_only:
        for name in ("page4k.png", "noisy.png"):
            print(name + ": " + ours(a.bench, "history", "--image", files[name],
                                     "--strokes", "40")[0])


if __name__ == "__main__":
    sys.exit(main())
