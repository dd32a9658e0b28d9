#!/usr/bin/python3
"""Builds the sample page packs from the chosen openclipart drawings.

    make_pages.py [--pak-tool PATH] [--work DIR] [--out DIR] [--only NAME] [--sheet PREFIX]

Reads pages.tsv (pack, page name, subject, drawing, options), converts each drawing into a
1000 x 750 or 750 x 1000 black-and-white page, rejects pages that would colour badly (leaking
outlines, speckles, thin lines, a drawing cut off or touching the page edge) and pages that
repeat another (a look-alike drawing, or a subject shown before in a drawing not clearly
different, or a third time), writes credits.tsv and one .pak per pack. With --pak-tool the
packs are made by raskraska-pak; without it by the small writer below (the same record layout,
pages as 1-bit BMP files).
"""

import argparse
import collections
import os
import struct
import subprocess
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import linework  # noqa: E402

SVG_ROOT = "/usr/share/openclipart/svg"
PACK_SIZE = (25, 30)
OPTION_TYPES = {"mode": str, "orientation": str, "dark": int, "edge": int, "light": int, "grow": int,
                "speck": int, "big": float}


def read_list(path):
    """Rows of pages.tsv as (pack, name, subject, svg, options); '#' starts a comment."""
    rows = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 4 or not all(fields[:4]):
            sys.exit("%s:%d: expected pack, name, subject, drawing" % (path, number))
        options = {}
        for item in filter(None, (fields[4] if len(fields) > 4 else "").split(",")):
            key, value = item.split("=")
            options[key.strip()] = OPTION_TYPES[key.strip()](value.strip())
        rows.append((fields[0], fields[1], fields[2].strip().lower(), fields[3], options))
    names = collections.Counter(row[1] for row in rows)
    duplicates = [name for name, count in names.items() if count > 1]
    if duplicates:
        sys.exit("page names used twice: " + ", ".join(duplicates))
    return rows


def bmp_1bit(page):
    """A page (0 black, 255 white) as a 1-bit Windows bitmap with a black-and-white palette."""
    h, w = page.shape
    bits = np.packbits(page[::-1] == 255, axis=1)  # bottom-up rows, white = palette entry 1
    stride = (w + 31) // 32 * 4
    rows = np.zeros((h, stride), np.uint8)
    rows[:, :bits.shape[1]] = bits
    pixels = rows.tobytes()
    offset = 14 + 40 + 8
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(pixels), 3780, 3780, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    return header + info + palette + pixels


def write_pack(path, pages):
    """pages: list of (file name, bytes). Records: u16 name length, cp1251 name, u32 size, data."""
    with open(path + ".tmp", "wb") as f:
        for name, data in pages:
            encoded = name.encode("cp1251")
            f.write(struct.pack("<H", len(encoded)) + encoded + struct.pack("<I", len(data)) + data)
    os.replace(path + ".tmp", path)


def read_pack(path):
    """The records of a pack as (name, bytes); raises on a truncated record."""
    with open(path, "rb") as f:
        data = f.read()
    pos, out = 0, []
    while pos < len(data):
        if pos + 2 > len(data):
            raise ValueError("%s: record header runs past the end" % path)
        (length,) = struct.unpack_from("<H", data, pos)
        start = pos + 6 + length
        if start > len(data):
            raise ValueError("%s: record header runs past the end" % path)
        name = data[pos + 2:pos + 2 + length].decode("cp1251")
        (size,) = struct.unpack_from("<I", data, pos + 2 + length)
        if start + size > len(data):
            raise ValueError("%s: record %s runs past the end" % (path, name))
        out.append((name, data[start:start + size]))
        pos = start + size
    return out


def verify_pack(path, expected):
    """Reads a written pack back: same page names in order, every page decodes to the same pixels."""
    records = read_pack(path)
    names = [name for name, _ in records]
    if names != [name + ".bmp" for name in expected]:
        raise ValueError("%s holds %s" % (path, names))
    for name, data in records:
        img = cv2.imdecode(np.frombuffer(data, np.uint8), cv2.IMREAD_GRAYSCALE)
        if img is None or not np.array_equal(img, expected[name[:-4]]):
            raise ValueError("%s: page %s differs from its source" % (path, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", default=os.path.join(HERE, "pages.tsv"))
    parser.add_argument("--svg-root", default=SVG_ROOT)
    parser.add_argument("--work", default="/tmp/raskraska-pages")
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "resources", "pak"))
    parser.add_argument("--pak-tool", help="raskraska-pak program; the built-in writer if missing")
    parser.add_argument("--only", help="make just this page (no packs), to try options")
    parser.add_argument("--sheet", help="also write a contact sheet per pack, to 'PREFIX pack.png'")
    args = parser.parse_args()

    rows = read_list(args.list)
    if args.only:
        rows = [r for r in rows if r[1] == args.only]
    os.makedirs(args.work, exist_ok=True)
    good = []
    rejected = 0
    for pack, name, subject, svg, options in rows:
        source = os.path.join(args.svg_root, svg)
        page, cut = linework.make_page(source, **options)
        stats = linework.check(page)
        stats["cut"] = cut
        bad = linework.problems(stats)
        print("%-24s %-22s regions %3d small %2d leak %4.1f%% width %4.1f margin %3d %s" % (
            pack, name, stats["regions"], stats["small"], 100 * stats["leak"], stats["width"],
            stats["margin"], "REJECTED: " + "; ".join(bad) if bad else ""))
        if bad:
            rejected += 1
            continue
        good.append((pack, name, subject, svg, page))

    # Repeats across all packs: the first page of a kind stays, later ones go.
    again = linework.repeats([(name, subject, linework.signature(page)) for _, name, subject, _, page in good])
    for pack, name, _, _, _ in good:
        if name in again:
            print("%-24s %-22s REJECTED: %s" % (pack, name, again[name]))
    rejected += len(again)
    packs = collections.OrderedDict()
    credits = []
    for pack, name, subject, svg, page in good:
        if name in again:
            continue
        cv2.imwrite(os.path.join(args.work, name + ".png"), page)
        packs.setdefault(pack, collections.OrderedDict())[name] = page
        title, creator = linework.metadata(os.path.join(args.svg_root, svg))
        credits.append((pack, name, svg, title, creator or "unknown"))

    if args.sheet:
        # One sheet per pack, each page framed so that a drawing touching the edge shows.
        stem = args.sheet[:-4] if args.sheet.lower().endswith(".png") else args.sheet
        for pack, pages in packs.items():
            tiles = []
            for name in pages:
                tiles += ["-label", name, os.path.join(args.work, name + ".png")]
            subprocess.run(["montage", *tiles, "-tile", "6x", "-geometry", "320x320+6+6", "-bordercolor", "#8080ff",
                            "-border", "2", "-pointsize", "18", "%s %s.png" % (stem, pack)], check=True)
    if args.only:
        return 1 if rejected else 0
    for pack, pages in packs.items():
        if not PACK_SIZE[0] <= len(pages) <= PACK_SIZE[1]:
            print("%s: %d pages, wanted %d to %d" % (pack, len(pages), *PACK_SIZE))
            rejected += 1

    os.makedirs(args.out, exist_ok=True)
    for pack, pages in packs.items():
        path = os.path.join(args.out, pack + ".pak")
        if args.pak_tool:
            files = [os.path.join(args.work, name + ".png") for name in pages]
            subprocess.run([args.pak_tool, "create", path, *files], check=True)
        else:
            write_pack(path, [(name + ".bmp", bmp_1bit(page)) for name, page in pages.items()])
        verify_pack(path, pages)
        print("%s: %d pages, %d KB" % (path, len(pages), os.path.getsize(path) // 1024))
    with open(os.path.join(HERE, "credits.tsv"), "w", encoding="utf-8") as f:
        f.write("pack\tpage\tdrawing\ttitle\tauthor\n")
        for row in credits:
            f.write("\t".join(row) + "\n")
    write_readme(os.path.join(args.out, "README.md"), packs, credits)
    return 1 if rejected else 0


README = """# Sample page packs

The colouring pages that come with the program, one pack per theme:

{packs}

Each page is a 1000 x 750 (or 750 x 1000) black-and-white picture stored as a 1-bit Windows
bitmap: white paper, pure black (0, 0, 0) outlines at least 3 px wide, every area closed so that
the fill bucket stays inside it.

## Sources and licence

Every page is converted from a drawing of the Open Clip Art Library as packaged by Debian
(`openclipart-svg`, files under /usr/share/openclipart/svg/). The library dedicates its
drawings to the public domain (Creative Commons CC0 1.0); no permission is needed, but we
gladly name the authors below (from each drawing's dc:creator metadata).

## Regenerating

Needs the Debian packages `openclipart-svg`, `librsvg2-bin`, `python3-numpy`, `python3-opencv`
(and `imagemagick` for contact sheets).

    /usr/bin/python3 tools/pages/make_pages.py [--pak-tool build/bin/raskraska-pak] [--sheet /tmp/pages]

The script reads `tools/pages/pages.tsv` (pack, page name, subject, drawing, conversion options)
and renders each drawing with rsvg-convert. Many drawings reach past their own canvas, which
the renderer would cut off, so each is first rendered small on a canvas three times its own to
find where its ink lies, then rendered large over exactly that. The script turns the render into
line art (ready line art is thresholded; colour drawings keep their near-black parts, lose their
fills and get black edges where colours meet), centres and scales what will be drawn (not a soft
shadow around it), thickens thin lines, merges specks and slivers into the outline, and then
checks the page by filling its areas. Rejected and left out are pages whose outside reaches
into the drawing, with too many tiny areas, whose drawing still met the edge of its render
(cut off) or comes nearer than 20 px to the page edge, and pages that repeat an earlier one in
any pack: a drawing that looks like another (the same outline and most of the same lines,
compared as downscaled silhouettes and outlines aligned to the drawing, mirrored too), or a
subject already shown (several bears) unless the outlines clearly differ, and never a subject
more than twice. Each pack must keep 25 to 30 pages. The script writes the packs here, reads
each one back to verify it, and refreshes `tools/pages/credits.tsv` and this file; `--sheet`
writes one contact sheet per pack. To add a page, add a line to pages.tsv;
`tools/pages/sheet.py OUT.png colour|bw FILE.svg...` shows candidates as the fill sees them.

A parent can make a pack of their own pictures the same way, or with the `raskraska-pak` tool;
any file of the record layout (name length, Windows-1251 name, data length, BMP data) works.

## Authors

| Pack | Page | Drawing | Title | Author |
|---|---|---|---|---|
{credits}
"""


def write_readme(path, packs, credits):
    pack_lines = "\n".join("- %s.pak: %d pages" % (pack, len(pages)) for pack, pages in packs.items())
    credit_lines = "\n".join("| %s | %s | %s | %s | %s |" % row for row in credits)
    with open(path, "w", encoding="utf-8") as f:
        f.write(README.format(packs=pack_lines, credits=credit_lines))


if __name__ == "__main__":
    sys.exit(main())
