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


UNIT_PX = {"": 1.0, "px": 1.0, "pt": 96 / 72, "pc": 16.0, "mm": 96 / 25.4, "cm": 96 / 2.54, "in": 96.0}
ROOT_TAG = re.compile(r"<(?:svg:)?svg\b[^>]*>")
ATTRIBUTE = re.compile(r"""([\w:.-]+)\s*=\s*("[^"]*"|'[^']*')""")


def _length_px(value):
    m = re.fullmatch(r"\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)\s*([a-z%]*)\s*", value or "")
    if not m or m.group(2) not in UNIT_PX:
        return None
    return float(m.group(1)) * UNIT_PX[m.group(2)]


def canvas(svg_text):
    """The drawing's own canvas in user units, (x, y, w, h), or None if it cannot be told.

    It is the viewBox, or without one the width and height (user units are then CSS pixels).
    rsvg-convert clips everything outside it, and drawings made in old Inkscape often reach
    past their page: a pig's ear, a car's rear.
    """
    m = ROOT_TAG.search(svg_text)
    if not m:
        return None
    attrs = {k: v[1:-1] for k, v in ATTRIBUTE.findall(m.group(0))}
    if "viewBox" in attrs:
        try:
            x, y, w, h = (float(v) for v in re.split(r"[\s,]+", attrs["viewBox"].strip()))
        except ValueError:
            return None
        return (x, y, w, h) if w > 0 and h > 0 else None
    w, h = _length_px(attrs.get("width")), _length_px(attrs.get("height"))
    return (0.0, 0.0, w, h) if w and h and w > 0 and h > 0 else None


def with_view(svg_text, view, size):
    """The SVG with its root showing the user-space rectangle `view` at `size` = (w, h) pixels."""
    m = ROOT_TAG.search(svg_text)
    tag = m.group(0)
    closing = "/>" if tag.endswith("/>") else ">"
    kept = [(k, v) for k, v in ATTRIBUTE.findall(tag)
            if k not in ("viewBox", "width", "height", "preserveAspectRatio")]
    name = tag[1:].split()[0].rstrip("/>")
    parts = ["<" + name] + ["%s=%s" % (k, v) for k, v in kept]
    parts += ['viewBox="%.6g %.6g %.6g %.6g"' % view, 'width="%d"' % size[0], 'height="%d"' % size[1],
              'preserveAspectRatio="none"']
    return svg_text[:m.start()] + " ".join(parts) + closing + svg_text[m.end():]


def touches_border(alpha, threshold=8):
    """True if any visible pixel lies on the image's outermost row or column: the renderer cut
    the drawing there."""
    a = alpha > threshold
    return bool(a[0].any() or a[-1].any() or a[:, 0].any() or a[:, -1].any())


def _rsvg(svg_bytes, args=()):
    png = subprocess.run(["rsvg-convert", *args, "-f", "png"], input=svg_bytes, check=True,
                         capture_output=True).stdout
    img = cv2.imdecode(np.frombuffer(png, np.uint8), cv2.IMREAD_UNCHANGED)
    if img.ndim == 2:
        img = cv2.cvtColor(img, cv2.COLOR_GRAY2BGRA)
    elif img.shape[2] == 3:
        img = cv2.cvtColor(img, cv2.COLOR_BGR2BGRA)
    return img


def _view_size(view, box):
    scale = box / max(view[2], view[3])
    return max(1, round(view[2] * scale)), max(1, round(view[3] * scale))


def drawing_extent(alpha, inside, threshold=8):
    """Bounding box (x0, y0, x1, y1) of the drawing in a probe render, or None if it is empty.

    `inside` is the drawing's own canvas in the probe, (x0, y0, x1, y1). Parts reaching out of
    it belong to the drawing; shapes lying wholly outside are scraps the author parked beside
    the page and are left out.
    """
    ink = cv2.dilate((alpha > threshold).astype(np.uint8), np.ones((5, 5), np.uint8))
    n, labels, stats, _ = cv2.connectedComponentsWithStats(ink, connectivity=8)
    if n < 2:
        return None
    x0, y0, x1, y1 = inside
    keep = []
    for i in range(1, n):
        l, t, w, h = stats[i, :4]
        if l < x1 and l + w > x0 and t < y1 and t + h > y0:
            keep.append(i)
    keep = keep or list(range(1, n))
    boxes = stats[keep, :4]
    return (int(boxes[:, 0].min()), int(boxes[:, 1].min()),
            int((boxes[:, 0] + boxes[:, 2]).max()), int((boxes[:, 1] + boxes[:, 3]).max()))


def render(svg_path, box=2400, probe=1200):
    """Renders the whole drawing into a box x box square (aspect kept), cropped to the ink.

    Returns (BGRA image, cut): `cut` is True when the drawing still meets the edge of what was
    rendered, i.e. part of it is missing. The drawing is first rendered small on a canvas three
    times its own to find where its ink really lies, then rendered large over just that area.
    """
    text = open(svg_path, "rb").read().decode("utf-8", "replace")
    view = canvas(text)
    if view is None:
        img = _rsvg(text.encode("utf-8"), ["-w", str(box), "-h", str(box), "--keep-aspect-ratio"])
    else:
        x, y, w, h = view
        pad = max(w, h)
        wide = (x - pad, y - pad, w + 2 * pad, h + 2 * pad)
        size = _view_size(wide, probe)
        small = _rsvg(with_view(text, wide, size).encode("utf-8"))
        per_px = wide[2] / size[0]
        inside = ((x - wide[0]) / per_px, (y - wide[1]) / per_px,
                  (x + w - wide[0]) / per_px, (y + h - wide[1]) / per_px)
        extent = drawing_extent(small[:, :, 3], inside)
        if extent is None:
            raise ValueError("empty drawing")
        ex0, ey0, ex1, ey1 = extent
        slack = 3 + 0.01 * max(ex1 - ex0, ey1 - ey0)  # probe pixels: rounding and antialiasing
        tight = (wide[0] + (ex0 - slack) * per_px, wide[1] + (ey0 - slack) * per_px,
                 (ex1 - ex0 + 2 * slack) * per_px, (ey1 - ey0 + 2 * slack) * per_px)
        img = _rsvg(with_view(text, tight, _view_size(tight, box)).encode("utf-8"))
    cut = touches_border(img[:, :, 3])
    ys, xs = np.nonzero(img[:, :, 3] > 8)
    if len(xs) == 0:
        raise ValueError("empty drawing")
    return img[ys.min():ys.max() + 1, xs.min():xs.max() + 1], cut


def placement(w, h, orientation=None, view=None):
    """Where a w x h drawing goes on the page: (page w, page h, scale, x offset, y offset).

    `view` (x0, y0, x1, y1), a part of the drawing, is what gets centred inside the margins;
    by default the whole drawing.
    """
    vx0, vy0, vx1, vy1 = view or (0, 0, w, h)
    vw, vh = max(1, vx1 - vx0), max(1, vy1 - vy0)
    if orientation is None:
        orientation = "L" if vw >= vh else "P"
    pw, ph = LANDSCAPE if orientation == "L" else PORTRAIT
    scale = min((pw - 2 * MARGIN) / vw, (ph - 2 * MARGIN) / vh)
    return pw, ph, scale, round((pw - vw * scale) / 2 - vx0 * scale), round((ph - vh * scale) / 2 - vy0 * scale)


def fit(img, orientation=None, view=None):
    """Scales the cropped drawing into a landscape or portrait page; returns (bgr on white, alpha)."""
    h, w = img.shape[:2]
    pw, ph, scale, x0, y0 = placement(w, h, orientation, view)
    nw, nh = max(1, round(w * scale)), max(1, round(h * scale))
    # Premultiply before the area resize so transparent pixels do not bleed their colour in.
    alpha = img[:, :, 3:4].astype(np.float32) / 255
    pre = np.concatenate([img[:, :, :3] * alpha, alpha * 255], axis=2)
    small = cv2.resize(pre, (nw, nh), interpolation=cv2.INTER_AREA)
    a = small[:, :, 3:4] / 255
    bgr = small[:, :, :3] + 255 * (1 - a)
    page_bgr = np.full((ph, pw, 3), 255, np.float32)
    page_a = np.zeros((ph, pw), np.float32)
    # Paste with clipping: with a view, parts outside it (a faint shadow) may fall off the page.
    sx0, sy0 = max(0, -x0), max(0, -y0)
    dx0, dy0 = max(0, x0), max(0, y0)
    cw, ch = min(nw - sx0, pw - dx0), min(nh - sy0, ph - dy0)
    page_bgr[dy0:dy0 + ch, dx0:dx0 + cw] = bgr[sy0:sy0 + ch, sx0:sx0 + cw]
    page_a[dy0:dy0 + ch, dx0:dx0 + cw] = a[sy0:sy0 + ch, sx0:sx0 + cw, 0]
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


def clean(black, speck=80, dot=24, sliver=2.5, stray=60):
    """Merges white specks and slivers into the outline and drops stray black dots.

    A sliver is a region no wider than about 2 * `sliver` px anywhere, such as the gap between
    the two edges of a thin coloured outline: nothing a child could fill. A dot is dropped if
    it is smaller than `dot` px, or smaller than `stray` px and loose on the paper outside the
    drawing (a fleck of the scan that would pull the drawing off centre).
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
    n, labels, _ = white_regions(page)
    inner = (page == 255) & ~np.isin(labels, list(background_labels(labels)))
    held = np.zeros(nb, bool)  # dots that border an area inside the drawing
    held[np.unique(blabels[(cv2.dilate(inner.astype(np.uint8), np.ones((3, 3), np.uint8)) > 0) & (page == 0)])] = True
    area = bstats[:, cv2.CC_STAT_AREA]
    tiny = (area < dot) | ((area < stray) & ~held)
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


def edge_margin(page):
    """Paper between the drawing and the nearest page edge, in px (0: an outline touches it)."""
    box = ink_box(page == 0)
    if box is None:
        return min(page.shape)
    h, w = page.shape
    return min(box[0], box[1], w - box[2], h - box[3])


def check(page):
    """Measures how well a page colours: leak share, region counts, outline width, margin."""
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
        "margin": edge_margin(page),
    }


def problems(stats, max_regions=160, max_small=30, max_leak=0.02, max_ink=0.35, min_margin=MARGIN // 2):
    """Why a page is rejected; an empty list means it passes.

    stats may carry "cut" (from make_page): the conversion lost part of the drawing.
    """
    out = []
    if stats.get("cut"):
        out.append("cut off: the drawing reaches past what was rendered")
    if stats["margin"] < min_margin:
        out.append("outline %d px from the page edge" % stats["margin"])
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


SIGNATURE = 64  # side of the square two silhouettes are compared in
LINES = 128     # and two outlines: finer, the inner lines are what tells drawings apart


def _square(mask, box, side):
    """The box of a mask, centred in a square (aspect kept) and area-scaled to side x side."""
    x0, y0, x1, y1 = box
    crop = mask[y0:y1, x0:x1].astype(np.float32)
    n = max(crop.shape)
    sq = np.zeros((n, n), np.float32)
    oy, ox = (n - crop.shape[0]) // 2, (n - crop.shape[1]) // 2
    sq[oy:oy + crop.shape[0], ox:ox + crop.shape[1]] = crop
    return cv2.resize(sq, (side, side), interpolation=cv2.INTER_AREA)


def signature(page):
    """What two pages are compared by: (silhouette, outline, distance to the outline), each
    aligned to the drawing's bounding box and scaled into a fixed square, so that the same
    drawing at another size, place or page orientation gives the same signature."""
    black = page == 0
    box = ink_box(black) or (0, 0, page.shape[1], page.shape[0])
    sil = _square(silhouette(page), box, SIGNATURE) > 0.5
    lines = _square(black, box, LINES) > 0.05
    dist = cv2.distanceTransform((~lines).astype(np.uint8), cv2.DIST_L2, 3)
    return sil, lines, dist


def _likeness(a, b, near=2.0):
    sil_a, lines_a, dist_a = a
    sil_b, lines_b, dist_b = b
    union = int((sil_a | sil_b).sum())
    overlap = (sil_a & sil_b).sum() / union if union else 1.0
    if not lines_a.any() or not lines_b.any():
        return float(overlap), 0.0
    # The share of each drawing's lines that run within `near` cells of the other's lines;
    # the lower of the two, so a busy drawing does not match a plain one by covering it.
    match = min((dist_b[lines_a] <= near).mean(), (dist_a[lines_b] <= near).mean())
    return float(overlap), float(match)


def likeness(a, b):
    """(silhouette overlap, shared lines), both 0..1, of two signatures, for the better of b
    as it is and b mirrored: a flipped copy is still a copy."""
    flipped = tuple(np.ascontiguousarray(m[:, ::-1]) for m in b)
    return max(_likeness(a, b), _likeness(a, flipped), key=sum)


def look_alike(a, b, overlap=0.85, lines=0.75):
    """Two pages a child would take for the same picture: the same outer shape and most of the
    same lines (one drawing with a detail added, the same pose in another hand)."""
    o, m = likeness(a, b)
    return o >= overlap and m >= lines


def clearly_differ(a, b, overlap=0.5):
    """Two pages of one subject that still make different pictures: their outer shapes share
    less than half their area (a sitting cat and a sleeping one), whatever the details inside
    (three round balls do not differ)."""
    return likeness(a, b)[0] < overlap


def repeats(pages, max_per_subject=2):
    """Pages that repeat an earlier one, as {name: reason}; the first of a kind stays.

    pages: (name, subject, signature) in pack order. A page is a repeat if it looks like any
    earlier page, or shows an earlier page's subject without clearly differing from it, or
    would be the third of its subject: four planes that each differ are still four planes.
    """
    kept, out = [], {}
    for name, subject, sig in pages:
        same = [(n, s) for n, subj, s in kept if subj == subject]
        twin = next((n for n, _, s in kept if look_alike(sig, s)), None)
        close = next((n for n, s in same if not clearly_differ(sig, s)), None)
        if twin:
            out[name] = "looks like %s" % twin
        elif close:
            out[name] = "another %s, too like %s" % (subject, close)
        elif len(same) >= max_per_subject:
            out[name] = "%s already on %s" % (subject, ", ".join(n for n, _ in same))
        else:
            kept.append((name, subject, sig))
    return out


def ink_box(mask):
    """(x0, y0, x1, y1) of the True pixels, x1 and y1 exclusive; None for an empty mask."""
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return None
    return int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1


def make_page(svg_path, mode="colour", orientation=None, dark=70, edge=60, light=170, grow=None,
              speck=80, big=0.01, box=2400):
    """Converts one drawing; returns (page, cut), `cut` telling that the drawing lost a part."""
    img, cut = render(svg_path, box)
    h, w = img.shape[:2]
    bgr, alpha = fit(img, orientation)
    black = line_art(bgr, alpha, mode, dark=dark, edge=edge, light=light, big=big)
    # The rendered drawing may be wider than its outlines (a soft shadow, a white backdrop):
    # centre and scale what will be drawn, not what was rendered.
    lines = ink_box(black)
    if lines is not None:
        _, _, scale, x0, y0 = placement(w, h, orientation)
        view = ((lines[0] - x0) / scale, (lines[1] - y0) / scale, (lines[2] - x0) / scale, (lines[3] - y0) / scale)
        if max(view[0], view[1], w - view[2], h - view[3]) > 0.02 * max(w, h):
            bgr, alpha = fit(img, orientation, view)
            black = line_art(bgr, alpha, mode, dark=dark, edge=edge, light=light, big=big)
    black = thicken(black, grow=grow)
    return clean(black, speck=speck), cut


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
