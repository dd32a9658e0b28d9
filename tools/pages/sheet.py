#!/usr/bin/python3
"""Contact sheet of candidate drawings, to choose pages by eye.

    sheet.py OUT.png MODE SVG...      (MODE: colour or bw)

Each tile shows the converted page as the fill sees it: paper outside the drawing in blue,
each inner region in a pastel, regions too small for a child's fill in red. The label gives the
tile number, the file name and the check figures.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import cv2

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import linework  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", help="the sheet, a PNG file")
    parser.add_argument("mode", choices=("colour", "bw"), help="how the drawings are converted")
    parser.add_argument("svgs", nargs="+", metavar="SVG")
    a = parser.parse_args()
    out, mode, svgs = a.out, a.mode, a.svgs
    with tempfile.TemporaryDirectory() as tmp:
        tiles = []
        for i, svg in enumerate(svgs):
            try:
                page, cut = linework.make_page(svg, mode=mode, box=1400)
                st = linework.check(page)
                st["cut"] = cut
                bad = linework.problems(st)
                label = "%d %s\nr%d s%d L%.0f%% w%.1f%s" % (
                    i, os.path.basename(svg)[:28], st["regions"], st["small"], 100 * st["leak"],
                    st["width"], " X" if bad else "")
                img = cv2.resize(linework.preview(page), None, fx=0.3, fy=0.3, interpolation=cv2.INTER_AREA)
                orig, alpha = linework.fit(linework.render(svg, box=300)[0], "L" if page.shape[1] > page.shape[0] else "P")
                orig = cv2.resize(orig, None, fx=0.12, fy=0.12, interpolation=cv2.INTER_AREA)
                img[:orig.shape[0], :orig.shape[1]] = orig
                cv2.rectangle(img, (0, 0), (orig.shape[1], orig.shape[0]), (0, 0, 0), 1)
            except Exception as e:  # a drawing that does not render is just skipped
                print(svg, e, file=sys.stderr)
                continue
            tile = os.path.join(tmp, "%04d.png" % i)
            cv2.imwrite(tile, img)
            tiles += ["-label", label, tile]
        subprocess.run(["montage", *tiles, "-tile", "6x", "-geometry", "300x300+4+4", "-pointsize", "13", out],
                       check=True)


if __name__ == "__main__":
    main()
