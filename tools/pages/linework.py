"""Turns one SVG drawing into a black-and-white colouring page and checks that it colours well.

A page is a uint8 array: 0 is an outline (pure black), 255 is paper. The program's fill stops
only at pure black and spreads 4-connected, so every check here uses 4-connected white regions.
"""

import html
import re
import subprocess

import cv2
import numpy as np

LANDSCAPE = (1000, 750)
PORTRAIT = (750, 1000)
MARGIN = 40  # paper left around the drawing, in page pixels


def render(svg_path, box=2400):
    """Renders the SVG into a box x box square (aspect kept) and returns BGRA, cropped to the ink."""
    png = subprocess.run(
        ["rsvg-convert", "-w", str(box), "-h", str(box), "--keep-aspect-ratio", "-f", "png", svg_path],
        check=True, capture_output=True).stdout
    img = cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_UNCHANGED)
    if img.ndim == 2:
        img = cv2.cvtColor(img, cv2.COLOR_GRAY2BGRA)
    elif img.shape[2] == 3:
        img = cv2.cvtColor(img, cv2.COLOR_BGR2BGRA)
    ys, xs = np.nonzero(img[:, :, 3] > 8)
    if len(xs) == 0:
        raise ValueError("empty drawing")
    return img[ys.min():ys.max() + 1, xs.min():xs.max() + 1]


def fit(img, orientation=None):
    """Scales the cropped drawing into a landscape or portrait page; returns (bgr on white, alpha)."""
    h, w = img.shape[:2]
    if orientation is None:
        orientation = "L" if w >= h else "P"
    pw, ph = LANDSCAPE if orientation == "L" else PORTRAIT
    scale = min((pw - 2 * MARGIN) / w, (ph - 2 * MARGIN) / h)
    nw, nh = max(1, round(w * scale)), max(1, round(h * scale))
    # Premultiply before the area resize so transparent pixels do not bleed their colour in.
    alpha = img[:, :, 3:4].astype(np.float32) / 255
    pre = np.concatenate([img[:, :, :3] * alpha, alpha * 255], axis=2)
    small = cv2.resize(pre, (nw, nh), interpolation=cv2.INTER_AREA)
    a = small[:, :, 3:4] / 255
    bgr = small[:, :, :3] + 255 * (1 - a)
    page_bgr = np.full((ph, pw, 3), 255, np.float32)
    page_a = np.zeros((ph, pw), np.float32)
    x0, y0 = (pw - nw) // 2, (ph - nh) // 2
    page_bgr[y0:y0 + nh, x0:x0 + nw] = bgr
    page_a[y0:y0 + nh, x0:x0 + nw] = a[:, :, 0]
    return page_bgr.astype(np.uint8), (page_a * 255).astype(np.uint8)


def _disk(d):
    return cv2.getStructuringElement(cv2.MORPH_ELLIPSE, (d, d))


def line_art(bgr, alpha, mode, dark=70, edge=60, light=170, big=0.01):
    """Returns the black mask (True = outline).

    mode "bw": the drawing is line art already; everything darker than `light` is outline.
    mode "colour": near-black fills stay black, other colours become paper, and every boundary
    between different colours (and the drawing's silhouette) becomes an outline. A dark fill
    larger than `big` of the page is a body to colour in, not an outline: it becomes paper too.
    """
    gray = cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)
    if mode == "bw":
        return gray < light
    black = (bgr.max(axis=2) < dark) & (alpha > 128)
    # Wide dark blobs (a black cat's body) become paper inside their own outline; thick
    # outlines are thinner than the opening disk and stay.
    body = cv2.morphologyEx(black.astype(np.uint8), cv2.MORPH_OPEN, _disk(25))
    n, labels, stats, _ = cv2.connectedComponentsWithStats(body, connectivity=8)
    large = stats[:, cv2.CC_STAT_AREA] > big * black.size
    large[0] = False
    body = large[labels].astype(np.uint8)
    black &= ~body.astype(bool)
    black |= cv2.morphologyEx(body, cv2.MORPH_GRADIENT, np.ones((3, 3), np.uint8)) > 0
    k = np.ones((3, 3), np.uint8)
    grad = cv2.morphologyEx(bgr, cv2.MORPH_GRADIENT, k).max(axis=2)
    black |= grad > edge
    black |= cv2.morphologyEx(alpha, cv2.MORPH_GRADIENT, k) > 100
    return black


def stroke_width(black):
    """Typical outline width in pixels: twice the area over the perimeter."""
    area = int(black.sum())
    if area == 0:
        return 0.0
    edge = black & ~cv2.erode(black.astype(np.uint8), np.ones((3, 3), np.uint8)).astype(bool)
    return 2.0 * area / max(1, int(edge.sum()))


def thicken(black, min_width=3.5, grow=None):
    """Grows thin outlines so they survive nearest-pixel downscaling of the page."""
    if grow is None:
        w = stroke_width(black)
        grow = 0 if w >= min_width else (1 if w >= min_width - 2 else 2)
    if grow > 0:
        black = cv2.dilate(black.astype(np.uint8), _disk(2 * grow + 1)).astype(bool)
    # Lines a 3 x 3 square does not fit into anywhere are grown on their own, so no part of an
    # outline stays thinner than 3 px while thick ones keep their weight.
    mask = black.astype(np.uint8)
    square = np.ones((3, 3), np.uint8)
    thin = mask & ~cv2.morphologyEx(mask, cv2.MORPH_OPEN, square) & 1
    return black | cv2.dilate(thin, square).astype(bool)


def white_regions(page):
    """4-connected white regions: (count, labels, areas); label 0 is black."""
    n, labels, stats, _ = cv2.connectedComponentsWithStats((page == 255).astype(np.uint8), connectivity=4)
    return n, labels, stats[:, cv2.CC_STAT_AREA]


def background_labels(labels):
    edge = np.concatenate([labels[0], labels[-1], labels[:, 0], labels[:, -1]])
    return set(int(v) for v in np.unique(edge) if v != 0)


def clean(black, speck=80, dot=24, sliver=2.5):
    """Merges white specks and slivers into the outline and drops stray black dots.

    A sliver is a region no wider than about 2 * `sliver` px anywhere, such as the gap between
    the two edges of a thin coloured outline: nothing a child could fill.
    """
    page = np.where(black, 0, 255).astype(np.uint8)
    n, labels, areas = white_regions(page)
    dist = cv2.distanceTransform(page, cv2.DIST_L2, 3)
    widest = np.zeros(n, np.float32)
    np.maximum.at(widest, labels.ravel(), dist.ravel())
    small = np.zeros(n, bool)
    small[1:] = (areas[1:] < speck) | (widest[1:] < sliver)
    for b in background_labels(labels):
        small[b] = False
    page[small[labels]] = 0
    nb, blabels, bstats, _ = cv2.connectedComponentsWithStats((page == 0).astype(np.uint8), connectivity=8)
    tiny = bstats[:, cv2.CC_STAT_AREA] < dot
    tiny[0] = False
    page[tiny[blabels]] = 255
    return page


def silhouette(page, close=15):
    """The drawing's outer shape: the outline with gaps up to `close` px bridged, holes filled."""
    ink = cv2.morphologyEx((page == 0).astype(np.uint8), cv2.MORPH_CLOSE, _disk(close))
    h, w = ink.shape
    flood = ink.copy()
    mask = np.zeros((h + 2, w + 2), np.uint8)
    cv2.floodFill(flood, mask, (0, 0), 1)
    return (ink > 0) | (flood == 0)


def check(page):
    """Measures how well a page colours: leak share, region counts, outline width."""
    n, labels, areas = white_regions(page)
    bg = background_labels(labels)
    inside = cv2.erode(silhouette(page).astype(np.uint8), _disk(9)).astype(bool)
    bg_mask = np.isin(labels, list(bg)) if bg else np.zeros_like(inside)
    leak = float((bg_mask & inside).sum()) / max(1, int(inside.sum()))
    inner = [a for i, a in enumerate(areas) if i != 0 and i not in bg]
    return {
        "regions": len(inner),
        "small": sum(1 for a in inner if a < 400),
        "leak": leak,
        "width": stroke_width(page == 0),
        "ink": float((page == 0).mean()),
        "backgrounds": len(bg),
    }


def problems(stats, max_regions=160, max_small=30, max_leak=0.02, max_ink=0.35):
    """Why a page is rejected; an empty list means it passes."""
    out = []
    if stats["leak"] > max_leak:
        out.append("leaks: background reaches %.0f%% of the inside" % (100 * stats["leak"]))
    if stats["regions"] < 1:
        out.append("nothing to colour")
    if stats["regions"] > max_regions:
        out.append("%d regions" % stats["regions"])
    if stats["small"] > max_small:
        out.append("%d tiny regions" % stats["small"])
    if stats["width"] < 3.0:
        out.append("outlines %.1f px" % stats["width"])
    if stats["ink"] > max_ink:
        out.append("%.0f%% black" % (100 * stats["ink"]))
    return out


def make_page(svg_path, mode="colour", orientation=None, dark=70, edge=60, light=170, grow=None,
              speck=80, big=0.01, box=2400):
    img = render(svg_path, box)
    bgr, alpha = fit(img, orientation)
    black = line_art(bgr, alpha, mode, dark=dark, edge=edge, light=light, big=big)
    black = thicken(black, grow=grow)
    return clean(black, speck=speck)


def preview(page):
    """A colour view for judging by eye: background blue, regions in pastels, tiny ones red."""
    n, labels, areas = white_regions(page)
    rng = np.random.default_rng(7)
    lut = rng.integers(170, 250, size=(n, 3)).astype(np.uint8)
    lut[0] = 0
    for b in background_labels(labels):
        lut[b] = (255, 225, 200)
    lut[(areas < 400) & (np.arange(n) > 0)] = (40, 40, 255)
    return lut[labels]


def metadata(svg_path):
    """(title, creator) from the drawing's Dublin Core metadata."""
    text = open(svg_path, "rb").read().decode("utf-8", "replace")

    def first(pattern):
        m = re.search(pattern, text, re.S)
        return html.unescape(html.unescape(re.sub(r"\s+", " ", m.group(1)).strip())) if m else ""

    title = first(r"<dc:title>(.*?)</dc:title>")
    creator = first(r"<dc:creator>.*?<dc:title>(.*?)</dc:title>")
    return title, creator
