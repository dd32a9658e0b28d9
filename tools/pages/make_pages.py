#!/usr/bin/python3
"""Builds the sample page packs from the chosen openclipart drawings.

    make_pages.py [--pak-tool PATH] [--work DIR] [--out DIR] [--only NAME] [--sheet PNG]

Reads pages.tsv (pack, page name, drawing, options), converts each drawing into a 1000 x 750
or 750 x 1000 black-and-white page, rejects pages that would colour badly (leaking outlines,
speckles, thin lines), writes credits.tsv and one .pak per pack. With --pak-tool the packs are
made by raskraska-pak; without it by the small writer below (the same record layout, pages as
1-bit BMP files).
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
OPTION_TYPES = {"mode": str, "orientation": str, "dark": int, "edge": int, "light": int, "grow": int,
                "speck": int, "big": float}


def read_list(path):
    """Rows of pages.tsv as (pack, name, svg, options); '#' starts a comment."""
    rows = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 3:
            sys.exit("%s:%d: expected pack, name, drawing" % (path, number))
        options = {}
        for item in filter(None, (fields[3] if len(fields) > 3 else "").split(",")):
            key, value = item.split("=")
            options[key.strip()] = OPTION_TYPES[key.strip()](value.strip())
        rows.append((fields[0], fields[1], fields[2], options))
    names = collections.Counter(name for _, name, _, _ in rows)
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
    data = open(path, "rb").read()
    pos, out = 0, []
    while pos < len(data):
        (length,) = struct.unpack_from("<H", data, pos)
        name = data[pos + 2:pos + 2 + length].decode("cp1251")
        (size,) = struct.unpack_from("<I", data, pos + 2 + length)
        start = pos + 6 + length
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
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", default=os.path.join(HERE, "pages.tsv"))
    parser.add_argument("--svg-root", default=SVG_ROOT)
    parser.add_argument("--work", default="/tmp/raskraska-pages")
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "resources", "pak"))
    parser.add_argument("--pak-tool", help="raskraska-pak program; the built-in writer if missing")
    parser.add_argument("--only", help="make just this page (no packs), to try options")
    parser.add_argument("--sheet", help="also write a contact sheet of all pages to this PNG")
    args = parser.parse_args()

    rows = read_list(args.list)
    if args.only:
        rows = [r for r in rows if r[1] == args.only]
    os.makedirs(args.work, exist_ok=True)
    packs = collections.OrderedDict()
    credits = []
    rejected = 0
    for pack, name, svg, options in rows:
        source = os.path.join(args.svg_root, svg)
        page = linework.make_page(source, **options)
        stats = linework.check(page)
        bad = linework.problems(stats)
        print("%-24s %-22s regions %3d small %2d leak %4.1f%% width %4.1f %s" % (
            pack, name, stats["regions"], stats["small"], 100 * stats["leak"], stats["width"],
            "REJECTED: " + "; ".join(bad) if bad else ""))
        if bad:
            rejected += 1
            continue
        cv2.imwrite(os.path.join(args.work, name + ".png"), page)
        packs.setdefault(pack, collections.OrderedDict())[name] = page
        title, creator = linework.metadata(source)
        credits.append((pack, name, svg, title, creator or "unknown"))

    if args.sheet:
        tiles = []
        for pack in packs:
            for name in packs[pack]:
                tiles += ["-label", name, os.path.join(args.work, name + ".png")]
        subprocess.run(["montage", *tiles, "-tile", "8x", "-geometry", "240x240+6+6", args.sheet], check=True)
    if args.only:
        return 1 if rejected else 0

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
    return 1 if rejected else 0


if __name__ == "__main__":
    sys.exit(main())
