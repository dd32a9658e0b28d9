#!/usr/bin/python3
"""Times raskraska-bench against OpenCV on the same pictures and prints the ratios.

Usage: compare_opencv.py [path/to/raskraska-bench] [--work DIR] [--repeat N] [--rounds R]
                         [--sizes 1080p,4K,8K] [--only REGEX] [--fills-only] [--cpu]
                         [--pin CORES] [--threads N] [--photos DIR]      (--help says more)
Needs python3-opencv and python3-numpy, and mate-backgrounds for the photographs. Makes its own
test pictures in the work folder.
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

SIZES = {"1080p": (1920, 1080), "4K": (3840, 2160), "8K": (7680, 4320)}
PALETTE = np.array([(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
                    (128, 0, 128), (0, 128, 128), (128, 128, 128), (192, 192, 192),
                    (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
                    (0, 255, 255), (255, 255, 255)], dtype=np.int32)  # RGB
# Photographs Debian ships (package mate-backgrounds): a ladybird among flowers and leaves, a
# stormy plain, a flower close up; and fine grass on a dune, the hardest here (most of it edges).
PHOTO_DIR = "/usr/share/backgrounds/mate/nature"
PHOTOS = ("LadyBird.jpg", "Storm.jpg", "FreshFlower.jpg", "Dune.jpg")


def make_open(path, W, H):
    page = np.full((H, W, 3), 255, np.uint8)
    page[0, :] = page[-1, :] = 0
    page[:, 0] = page[:, -1] = 0
    cv2.imwrite(path, page)


def make_maze(path, W, H):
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


def make_spiral(path, W, H):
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


def make_lattice(path, W, H):
    """A mosaic lattice of 1-pixel walls: black at every odd (x, y), so every other row is
    broken into single pixels that join only through the rows between."""
    page = np.full((H, W, 3), 255, np.uint8)
    page[1::2, 1::2] = 0
    cv2.imwrite(path, page)


def make_dithered(path, W, H):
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


def make_noisy(path, W, H, seed=3):
    """A line-art page with one pixel in ten a random colour of the palette (never black): the
    fills stay within the outlines, but the page is far busier to store."""
    make_line_art(path, W, H, seed)
    page = cv2.imread(path)
    rng = np.random.default_rng(seed + 1)
    noise = rng.random((H, W)) < 0.1
    colours = PALETTE[1:][rng.integers(0, 15, (H, W))][:, :, ::-1].astype(np.uint8)
    page[noise] = colours[noise]
    cv2.imwrite(path, page)


def make_line_art(path, w, h, seed=3):
    """Outlined circles and boxes, no antialiasing, like a colouring page."""
    rng = np.random.default_rng(seed)
    page = np.full((h, w, 3), 255, np.uint8)
    for _ in range(120):
        x, y = int(rng.integers(w)), int(rng.integers(h))
        r = int(rng.integers(20 * h // 2160, h // 6))
        line = max(2, 4 * h // 2160)
        if rng.integers(2):
            cv2.circle(page, (x, y), r, (0, 0, 0), line, lineType=cv2.LINE_8)
        else:
            cv2.rectangle(page, (x, y), (x + r, y + r // 2), (0, 0, 0), line,
                          lineType=cv2.LINE_8)
    cv2.imwrite(path, page)


def make_photo(path, W=4000, H=3000):
    """A 4000 x 3000 JPEG with smooth colour and a drawing on top."""
    y, x = np.mgrid[0:H, 0:W]
    photo = np.dstack([(x * 255 // W), (y * 255 // H), ((x + y) * 255 // (W + H))])
    photo = photo.astype(np.uint8)
    cv2.circle(photo, (2000, 1500), 900, (0, 0, 0), 12)
    cv2.imwrite(path, photo, [cv2.IMWRITE_JPEG_QUALITY, 90])


def small_white_point(path):
    """A white pixel of a closed area of 5,000 to 50,000 pixels (the middle one of those), for a
    fill that covers little of a large page."""
    white = np.all(cv2.imread(path) == 255, axis=2).astype(np.uint8)
    count, labels, stats, _ = cv2.connectedComponentsWithStats(white, connectivity=4)
    areas = stats[1:, cv2.CC_STAT_AREA]
    small = [i + 1 for i in np.argsort(areas) if 5000 <= areas[i] <= 50000]
    best = small[len(small) // 2]
    ys, xs = np.nonzero(labels == best)
    return int(xs[len(xs) // 2]), int(ys[len(ys) // 2])


def timed(fn, repeat, prepare=None):
    """Medians of `repeat` runs of fn() by the wall clock and by the CPU time of every thread of
    this process (OpenCV's too), in ms, and fn()'s last result. prepare() runs before each,
    outside the timing: the page and its mask are restored there, as raskraska-bench copies its
    page in outside its timing."""
    wall, cpu, result = [], [], None
    for _ in range(repeat):
        if prepare:
            prepare()
        c0, w0 = time.process_time(), time.perf_counter()
        result = fn()
        w1, c1 = time.perf_counter(), time.process_time()
        wall.append((w1 - w0) * 1000)
        cpu.append((c1 - c0) * 1000)
    return median(wall), median(cpu), result


def median(values):
    return sorted(values)[len(values) // 2]


def ours(bench, *args):
    """Our tool's output and its (wall, cpu) medians."""
    out = subprocess.run([bench, *args], check=True, capture_output=True, text=True).stdout
    found = re.search(r"wall ([0-9.]+) ms, cpu ([0-9.]+) ms", out)
    return out.strip(), (float(found.group(1)), float(found.group(2)))


BLACK = (0, 0, 0)
ANY = (255, 255, 255)
RED = (0, 0, 255)  # BGR: ours paints FF0000


class PageCopy:
    """A page to fill and its (h + 2) x (w + 2) mask, made once. The border style's mask holds
    the pure-black walls where the page has other colours than black and white (found by
    inRange here, outside the timing); on a black and white page the region up to black is the
    seed's white region, which floodFill finds without one. prepare() restores the page and the
    mask outside the timing."""

    def __init__(self, page, walls):
        self.page = page
        self.img = page.copy()
        h, w = page.shape[:2]
        self.mask = np.zeros((h + 2, w + 2), np.uint8)
        self.inner = self.mask[1:-1, 1:-1]  # the page's own pixels of the mask, a view
        if walls:
            cv2.inRange(page, BLACK, BLACK, dst=self.inner)
            self.mask[0, :] = self.mask[-1, :] = self.mask[:, 0] = self.mask[:, -1] = 1
        self.prepared = self.mask.copy()

    def prepare(self):
        np.copyto(self.img, self.page)
        np.copyto(self.mask, self.prepared)


def black_and_white(page):
    return bool(np.all((page == 0) | (page == 255)) and
                np.all(page.min(axis=2) == page.max(axis=2)))


def cv_fill(page, at, kind, repeat):
    """Ordinary: the region of the seed's colour, floodFill with a zeroed mask. Special: the
    region up to pure black; on a black and white page that is the seed's region, the same
    floodFill; else floodFill over any colour (FLOODFILL_FIXED_RANGE, differences of 255)
    within the walls of the prepared mask."""
    walls = kind == "special" and not black_and_white(page)
    c = PageCopy(page, walls)
    if walls:
        run = lambda: cv2.floodFill(c.img, c.mask, at, RED, ANY, ANY,
                                    4 | cv2.FLOODFILL_FIXED_RANGE)
    else:
        run = lambda: cv2.floodFill(c.img, c.mask, at, RED, BLACK, BLACK, 4)
    wall, cpu, _ = timed(run, repeat, c.prepare)
    return wall, cpu, c.img


def made_up_texture():
    """The bench's own 150 x 150 texture (BGR), as raskraska-bench --texture makes it."""
    y, x = np.mgrid[0:150, 0:150]
    band = ((x + y) // 15) % 2 == 1
    tex = np.empty((150, 150, 3), np.uint8)
    tex[..., 0] = np.where(band, 60 + x, 200)
    tex[..., 1] = np.where(band, 200, 120)
    tex[..., 2] = np.where(band, 250, 40 + y)
    return tex


def cv_fill_texture(page, at, repeat):
    """The region (a black and white page's white region) as a mask from floodFill, and the
    texture copied through it with copyTo. The texture is tiled to the page's size once,
    outside the timing."""
    h, w = page.shape[:2]
    tiled = np.tile(made_up_texture(), (h // 150 + 1, w // 150 + 1, 1))[:h, :w].copy()
    c = PageCopy(page, False)

    def run():
        cv2.floodFill(c.img, c.mask, at, BLACK, BLACK, BLACK,
                      4 | cv2.FLOODFILL_MASK_ONLY | (1 << 8))
        cv2.copyTo(tiled, c.inner, c.img)
    wall, cpu, _ = timed(run, repeat, c.prepare)
    return wall, cpu, c.img


def cv_mosaic(page, repeat):
    """8 x 8 blocks of their mean: the area resize down to one pixel a block and the nearest
    resize back up, into buffers made once. The page is BGRA, the same bytes as our page."""
    h, w = page.shape[:2]
    small = np.empty(((h + 7) // 8, (w + 7) // 8, 4), np.uint8)
    out = np.empty_like(page)

    def run():
        cv2.resize(page, small.shape[1::-1], dst=small, interpolation=cv2.INTER_AREA)
        cv2.resize(small, (w, h), dst=out, interpolation=cv2.INTER_NEAREST)
        return out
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
        return cv2.bitwise_not(cv2.dilate(edges, kernel))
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
        return page
    return timed(run, repeat)


def cv_rotate(page, angle, repeat):
    """180 degrees into a buffer made once (ours turns in place); 90 into a new picture, as
    ours makes one; other angles make a new, larger picture on both sides."""
    if angle == 180:
        out = np.empty_like(page)
        return timed(lambda: cv2.rotate(page, cv2.ROTATE_180, dst=out), repeat)
    if angle == 90:
        return timed(lambda: cv2.rotate(page, cv2.ROTATE_90_CLOCKWISE), repeat)
    h, w = page.shape[:2]
    m = cv2.getRotationMatrix2D((0, 0), -angle, 1.0)
    corners = np.array([[0, 0, 1], [w, 0, 1], [w, h, 1], [0, h, 1]], float) @ m.T
    lo, hi = corners.min(axis=0), corners.max(axis=0)
    m[:, 2] -= lo
    size = (int(round(hi[0] - lo[0])), int(round(hi[1] - lo[1])))
    return timed(lambda: cv2.warpAffine(page, m, size, flags=cv2.INTER_NEAREST,
                                        borderValue=(255, 255, 255)), repeat)


def differing(a, b):
    """How the two sides' results differ: "same" for the same pixels, else the share of pixels
    that differ (or the two sizes)."""
    if a is None or b is None:
        return "-"
    sizes = ""
    if a.shape[:2] != b.shape[:2]:  # the turned corners rounded otherwise: the common part
        sizes = "%dx%d / %dx%d, " % (a.shape[1], a.shape[0], b.shape[1], b.shape[0])
        h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
        a, b = a[:h, :w], b[:h, :w]
    a, b = a[:, :, :3] if a.ndim == 3 else a, b[:, :, :3] if b.ndim == 3 else b
    if a.ndim != b.ndim:
        a = a if a.ndim == 2 else a[:, :, 0]
        b = b if b.ndim == 2 else b[:, :, 0]
    diff = np.any(a != b, axis=2) if a.ndim == 3 else a != b
    n = int(np.count_nonzero(diff))
    return sizes + ("same" if n == 0 else "%.3f%% differ" % (100.0 * n / diff.size))


def ink(page):
    """The share of a page's pixels that are black, of a page of black lines on white."""
    grey = page if page.ndim == 2 else page[:, :, 0]
    return "%.1f%% black" % (100.0 * np.count_nonzero(grey < 128) / grey.size)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Times raskraska-bench against OpenCV on pictures it makes in the work "
                    "folder and prints one table: ours and OpenCV's medians by CPU (every "
                    "thread of each process) and by the wall clock, their ratios, whether the "
                    "target ratio is met, and whether both made the same picture.")
    parser.add_argument("bench", nargs="?",
                        default=os.path.join(here, "..", "..", "build", "bin", "raskraska-bench"),
                        help="our tool (default: build/bin/raskraska-bench of this checkout)")
    parser.add_argument("--work", default=None,
                        help="folder for the pictures, kept for the next run (default: a new "
                             "temporary folder)")
    parser.add_argument("--repeat", type=int, default=7, help="runs a round, of which the median")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds, ours and OpenCV alternating; the median round counts")
    parser.add_argument("--sizes", default="1080p,4K,8K",
                        help="page sizes of the fills and turns, of " + ", ".join(SIZES))
    parser.add_argument("--only", default=None,
                        help="only the cases whose name holds this regular expression")
    parser.add_argument("--fills-only", action="store_true", help="only the fills")
    parser.add_argument("--cpu", action="store_true",
                        help="judge the targets by CPU time (default: by the wall clock)")
    parser.add_argument("--pin", default=None,
                        help="cores for both sides, as for taskset: '2,3' or '2-3' (this "
                             "process and our tool, which inherits them)")
    parser.add_argument("--threads", type=int, default=1,
                        help="OpenCV's threads on both sides (cv::setNumThreads; default 1)")
    parser.add_argument("--photos", default=PHOTO_DIR,
                        help="folder of the photographs " + ", ".join(PHOTOS))
    a = parser.parse_args()
    if a.pin:
        cores = set()
        for part in a.pin.split(","):
            lo, _, hi = part.partition("-")
            cores.update(range(int(lo), int(hi or lo) + 1))
        os.sched_setaffinity(0, cores)
    work = a.work or tempfile.mkdtemp(prefix="raskraska-bench-")
    os.makedirs(work, exist_ok=True)
    cv2.setNumThreads(a.threads)
    load_before = os.getloadavg()
    sizes = [s for s in a.sizes.split(",") if s]
    r = str(a.repeat)
    common = ["--repeat", r, "--threads", str(a.threads)]
    rows = []

    def picture(name, make, *size):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            make(path, *size)
        return path

    def row(name, target, run_ours, run_cv, check=None):
        """Ours and OpenCV alternate, round by round, so a busy machine weighs on both alike;
        each side's figures are the medians of its round medians. check(ours' text, OpenCV's
        result) after the first round tells whether both made the same."""
        if a.only and not re.search(a.only, name):
            return
        mine, theirs, verdict, extra = [], [], "-", ""
        for i in range(a.rounds):
            text, times = run_ours(i == 0)
            mine.append(times)
            wall, cpu, result = run_cv()
            theirs.append((wall, cpu))
            if i == 0:
                passes = re.search(r"the fill is ([0-9.]+) passes", text)
                extra = passes.group(1) if passes else ""
                if check:
                    verdict = check(text, result)
        ours_wall, ours_cpu = (median([t[k] for t in mine]) for k in (0, 1))
        cv_wall, cv_cpu = (median([t[k] for t in theirs]) for k in (0, 1))
        rows.append((name, ours_cpu, cv_cpu, ours_wall, cv_wall, target, extra, verdict))
        print("  %s: done" % name, file=sys.stderr, flush=True)

    out_png = os.path.join(work, "ours-out.png")

    def same_as_ours(_, theirs):
        return differing(cv2.imread(out_png, cv2.IMREAD_UNCHANGED), theirs)

    def bench(first, *args):
        """Our tool; the first round writes its picture for the check."""
        return ours(a.bench, *args, *common, *(["--out", out_png] if first else []))

    for size in sizes:
        W, H = SIZES[size]
        pages = {name: picture("%s-%s.png" % (name, size), make, W, H) for name, make in
                 (("open", make_open), ("maze", make_maze), ("spiral", make_spiral),
                  ("lattice", make_lattice), ("dithered", make_dithered),
                  ("drawing", make_line_art), ("noisy", make_noisy))}
        fills = [("open", (W // 2, H // 2)), ("maze", (2, 2)),
                 ("spiral", largest_white_point(pages["spiral"])), ("lattice", (0, 0)),
                 ("dithered", largest_white_point(pages["dithered"])),
                 ("drawing", largest_white_point(pages["drawing"])),
                 ("noisy", largest_white_point(pages["drawing"]))]
        cases = [(kind, page, at) for kind in ("ordinary", "special") for page, at in fills
                 if not (kind == "ordinary" and page == "noisy")]
        cases.append(("special", "drawing, small area", small_white_point(pages["drawing"])))
        for kind, name, at in cases:
            path = pages[name.split(",")[0]]
            page = cv2.imread(path)
            row("fill %s %s %s" % (kind, name, size), 2.0,
                lambda first, path=path, at=at, kind=kind: bench(
                    first, "fill", "--image", path, "--at", "%d,%d" % at, "--kind", kind,
                    "--colour", "FF0000", "--passes"),
                lambda page=page, at=at, kind=kind: cv_fill(page, at, kind, a.repeat),
                same_as_ours)
        for name, at in fills[:2]:
            page = cv2.imread(pages[name])
            row("fill textured %s %s" % (name, size), 2.0,
                lambda first, path=pages[name], at=at: bench(
                    first, "fill", "--image", path, "--at", "%d,%d" % at, "--kind", "special",
                    "--colour", "FF0000", "--texture"),
                lambda page=page, at=at: cv_fill_texture(page, at, a.repeat), same_as_ours)
        if a.fills_only:
            continue
        page = cv2.imread(pages["drawing"])
        for angle, target in ((180, 1.0), (90, 1.0), (45, 1.5)):
            row("rotate %d %s" % (angle, size), target,
                lambda first, angle=angle: bench(first, "rotate", "--image", pages["drawing"],
                                                 "--angle", str(angle)),
                lambda angle=angle: cv_rotate(page, angle, a.repeat), same_as_ours)

    if not a.fills_only:
        photo = picture("photo.jpg", make_photo)
        for aw, ah in ((1900, 1040), (3840, 2160)):
            row("load 4000x3000 jpeg into %dx%d" % (aw, ah), 2.0,
                lambda first, aw=aw, ah=ah: bench(first, "load", "--image", photo,
                                                  "--size", "%dx%d" % (aw, ah)),
                lambda aw=aw, ah=ah: cv_load(photo, (aw, ah), a.repeat), same_as_ours)
        drawing = picture("drawing-4K.png", make_line_art, *SIZES["4K"])
        bgra = cv2.cvtColor(cv2.imread(drawing), cv2.COLOR_BGR2BGRA)
        row("mosaic 8x8 4K", 2.0,
            lambda first: bench(first, "effects", "--image", drawing, "--size", "3840x2160",
                                "--only", "mosaic"),
            lambda: cv_mosaic(bgra, a.repeat))
        photos = [("made-up 4000x3000", photo)]
        for name in PHOTOS:
            path = os.path.join(a.photos, name)
            if not os.path.exists(path):
                print("no photograph %s (Debian package mate-backgrounds)" % path,
                      file=sys.stderr)
                continue
            original = cv2.imread(path)
            photos.append(("%s %dx%d" % (name, original.shape[1], original.shape[0]), path))
            if name == PHOTOS[0]:  # the same photograph larger, as a camera takes it
                for size in ("4K", "8K"):
                    W, H = SIZES[size]
                    big = os.path.join(work, "%s-%s.jpg" % (name[:-4], size))
                    if not os.path.exists(big):
                        cv2.imwrite(big, cv2.resize(original, (W, W * 10 // 16),
                                                    interpolation=cv2.INTER_CUBIC),
                                    [cv2.IMWRITE_JPEG_QUALITY, 92])
                    photos.append(("%s at %dx%d" % (name, W, W * 10 // 16), big))
        for label, path in photos:
            row("photo page, %s" % label, 1.2,
                lambda first, path=path: bench(first, "photo", "--image", path),
                lambda path=path: cv_photo(path, a.repeat),
                lambda _, theirs: "%s / %s" % (ink(cv2.imread(out_png)), ink(theirs)))

    def ratio(row_, cpu):
        _, ours_cpu, cv_cpu, ours_wall, cv_wall = row_[:5]
        return cv_cpu / ours_cpu if cpu else cv_wall / ours_wall

    load_after = os.getloadavg()
    print("load average %.2f %.2f %.2f before, %.2f %.2f %.2f after; medians of %d rounds of %d;"
          " cores %s; OpenCV threads %d on both sides; targets judged by %s" % (
              *load_before, *load_after, a.rounds, a.repeat,
              ",".join(map(str, sorted(os.sched_getaffinity(0)))), a.threads,
              "cpu" if a.cpu else "the wall clock"))
    print("%-40s %9s %9s %7s %9s %9s %7s %7s %6s  %s" % (
        "case", "ours cpu", "cv cpu", "ratio", "ours wall", "cv wall", "ratio", "target",
        "passes", "result"))
    for x in rows:
        name, ours_cpu, cv_cpu, ours_wall, cv_wall, target, extra, verdict = x
        met = "ok" if ratio(x, a.cpu) >= target else "MISSED"
        print("%-40s %9.2f %9.2f %6.2fx %9.2f %9.2f %6.2fx %5.2fx %-2s %6s  %s" % (
            name, ours_cpu, cv_cpu, ratio(x, True), ours_wall, cv_wall, ratio(x, False), target,
            met, extra, verdict))
    if not a.fills_only and not a.only:
        for name in ("drawing-4K.png", "noisy-4K.png"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                print(name + ": " + ours(a.bench, "history", "--image", path,
                                         "--strokes", "40")[0])


if __name__ == "__main__":
    sys.exit(main())
