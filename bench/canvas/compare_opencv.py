#!/usr/bin/python3
"""Times raskraska-bench against OpenCV on the same pictures and prints the ratios.

Usage: compare_opencv.py [path/to/raskraska-bench] [--work DIR] [--repeat N] [--rounds R]
                         [--fills-only] [--cpu]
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


# Wall-clock time, or with --cpu the time this thread ran on a core (OpenCV is held to this
# thread): on a machine shared with other work the wall clock also counts the waits for a core.
CLOCK = time.perf_counter


def median_ms(fn, repeat):
    times = []
    for _ in range(repeat):
        t = CLOCK()
        fn()
        times.append((CLOCK() - t) * 1000)
    return sorted(times)[len(times) // 2]


def ours(bench, *args):
    out = subprocess.run([bench, *args], check=True, capture_output=True, text=True).stdout
    return out.strip()


def ms_of(text):
    if CLOCK is time.thread_time:
        return float(re.search(r"cpu ([0-9.]+) ms", text).group(1))
    return float(re.search(r"([0-9.]+) ms", text).group(1))


def cv_fill_surface(page, at, repeat):
    def run():
        img = page.copy()
        mask = np.zeros((page.shape[0] + 2, page.shape[1] + 2), np.uint8)
        cv2.floodFill(img, mask, at, (0, 0, 255), (0, 0, 0), (0, 0, 0), 4)
    return median_ms(run, repeat)


def cv_fill_border(page, at, repeat):
    def run():
        img = page.copy()
        # The wall mask has to be built from the page on every fill.
        walls = np.all(img == 0, axis=2).astype(np.uint8)
        mask = np.pad(walls, 1, constant_values=1)
        cv2.floodFill(img, mask, at, (0, 0, 255), (255, 255, 255), (255, 255, 255),
                      4 | cv2.FLOODFILL_FIXED_RANGE)
    return median_ms(run, repeat)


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
    """The region as a mask from floodFill, then the texture copied through it. The texture is
    tiled to the page's size once, outside the timing."""
    h, w = page.shape[:2]
    tiled = np.tile(made_up_texture(), (h // 150 + 1, w // 150 + 1, 1))[:h, :w]

    def run():
        img = page.copy()
        walls = np.all(img == 0, axis=2).astype(np.uint8)
        mask = np.pad(walls, 1, constant_values=1)
        cv2.floodFill(img, mask, at, (0, 0, 0), (255, 255, 255), (255, 255, 255),
                      4 | cv2.FLOODFILL_FIXED_RANGE | cv2.FLOODFILL_MASK_ONLY | (255 << 8))
        np.copyto(img, tiled, where=(mask[1:-1, 1:-1] == 255)[..., None])
    return median_ms(run, repeat)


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
    return median_ms(run, repeat)


def cv_rotate(page, angle, repeat):
    if angle == 180:
        return median_ms(lambda: cv2.rotate(page, cv2.ROTATE_180), repeat)
    h, w = page.shape[:2]
    m = cv2.getRotationMatrix2D((0, 0), -angle, 1.0)
    corners = np.array([[0, 0, 1], [w, 0, 1], [w, h, 1], [0, h, 1]], float) @ m.T
    lo, hi = corners.min(axis=0), corners.max(axis=0)
    m[:, 2] -= lo
    size = (int(round(hi[0] - lo[0])), int(round(hi[1] - lo[1])))
    return median_ms(lambda: cv2.warpAffine(page, m, size, flags=cv2.INTER_NEAREST,
                                            borderValue=(255, 255, 255)), repeat)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("bench", nargs="?",
                        default=os.path.join(here, "..", "..", "build", "bin", "raskraska-bench"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--fills-only", action="store_true")
    parser.add_argument("--cpu", action="store_true")
    a = parser.parse_args()
    if a.cpu:
        global CLOCK
        CLOCK = time.thread_time
    work = a.work or tempfile.mkdtemp(prefix="raskraska-bench-")
    os.makedirs(work, exist_ok=True)
    cv2.setNumThreads(1)  # our tool uses one core; compare like with like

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
        each side's figure is the median of its round medians."""
        mine, theirs, label = [], [], ""
        for _ in range(a.rounds):
            text = run_ours()
            mine.append(ms_of(text))
            label = label or text
            theirs.append(run_cv())
        our_ms, cv_ms = sorted(mine)[len(mine) // 2], sorted(theirs)[len(theirs) // 2]
        rows.append((name(label), our_ms, cv_ms, cv_ms / our_ms, target))

    fills = [("open", (W // 2, H // 2), 2.0), ("maze", (2, 2), 2.0),
             ("spiral", largest_white_point(files["spiral.png"]), 2.0),
             ("lattice", (0, 0), 2.0),
             ("dithered", largest_white_point(files["dithered.png"]), 2.0)]
    for kind, cv_fn in (("ordinary", cv_fill_surface), ("special", cv_fill_border)):
        for name, at, target in fills:
            path = files[name + ".png"]
            page = cv2.imread(path)
            row(lambda text, kind=kind, name=name: "fill %s %s (%s)" % (
                    kind, name, text.split(", ")[-1]), target,
                lambda path=path, at=at, kind=kind: ours(
                    a.bench, "fill", "--image", path, "--at", "%d,%d" % at, "--kind", kind,
                    "--colour", "FF0000", "--repeat", r),
                lambda page=page, at=at, cv_fn=cv_fn: cv_fn(page, at, a.repeat))
    # A texture fill keeps at least the plain special fill's lead, measured in this same run.
    plain = {name: ratio for name, _, _, ratio, _ in rows if name.startswith("fill special")}
    for name, at in (("open", (W // 2, H // 2)), ("maze", (2, 2))):
        path = files[name + ".png"]
        target = next(v for k, v in plain.items() if k.startswith("fill special " + name + " "))
        row(lambda text, name=name: "fill textured %s (%s)" % (name, text.split(", ")[-1]), target,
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

    print("%-44s %10s %10s %8s %8s" % ("case", "ours ms", "opencv ms", "ratio", "target"))
    for name, o, c, ratio, target in rows:
        flag = "ok" if ratio >= target else "MISSED"
        print("%-44s %10.2f %10.2f %7.2fx %6.1fx %s" % (name, o, c, ratio, target, flag))
    if not a.fills_only:
        for name in ("page4k.png", "noisy.png"):
            print(name + ": " + ours(a.bench, "history", "--image", files[name],
                                     "--strokes", "40"))


if __name__ == "__main__":
    sys.exit(main())
