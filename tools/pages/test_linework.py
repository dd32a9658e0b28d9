#!/usr/bin/python3
"""Checks of the page generator on small drawn fixtures: the leak check, the speck and sliver
clean-up, and the pack writer read back through an independent BMP decoder."""

import os
import sys
import tempfile
import unittest

import cv2
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import linework  # noqa: E402
import make_pages  # noqa: E402


def framed_square(gap=0):
    """A 200 x 150 page with a 4 px square outline; `gap` px of its left side left open."""
    page = np.full((150, 200), 255, np.uint8)
    cv2.rectangle(page, (50, 30), (150, 120), 0, 4)
    if gap:
        page[70:70 + gap, 48:53] = 255
    return page


class TestLinework(unittest.TestCase):
    def test_leak_check(self):
        # (gap in px, page must be rejected): the fill sees any opening, however narrow.
        for gap, rejected in [(0, False), (1, True), (10, True)]:
            with self.subTest(gap=gap):
                stats = linework.check(framed_square(gap))
                self.assertEqual(bool(linework.problems(stats)), rejected, stats)

    def test_closed_page_counts_its_regions(self):
        page = framed_square()
        cv2.line(page, (100, 30), (100, 120), 0, 4)
        stats = linework.check(page)
        self.assertEqual(stats["regions"], 2)
        self.assertEqual(stats["leak"], 0.0)

    def test_clean_merges_specks_and_slivers_only(self):
        black = framed_square() == 0
        black[60:64, 70:74] = True   # a black dot inside: kept, it is drawing
        black[40:100, 120:124] = True
        black[40:100, 127:131] = True
        black[40:44, 120:131] = True
        black[96:100, 120:131] = True  # a closed 3 px gap between two lines: a sliver
        black[45:50, 60:65] = True
        black[46:49, 61:64] = False  # a 3 x 3 white speck inside a black blob
        page = linework.clean(black, dot=8)
        self.assertTrue((page[46:49, 61:64] == 0).all())
        self.assertTrue((page[40:100, 124:127] == 0).all())
        self.assertTrue((page[60:64, 70:74] == 0).all())
        self.assertEqual(set(np.unique(page)), {0, 255})
        self.assertEqual(linework.check(page)["regions"], 1)  # the square's inside, sliver gone

    def test_pack_round_trip(self):
        pages = {"Кот": framed_square(), "Ёлка": np.full((7, 33), 255, np.uint8)}
        pages["Ёлка"][3, ::2] = 0  # odd width: rows need padding to 4 bytes
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "Тест.pak")
            make_pages.write_pack(path, [(n + ".bmp", make_pages.bmp_1bit(p)) for n, p in pages.items()])
            raw = open(path, "rb").read()
            self.assertEqual(raw[:2], len("Кот.bmp").to_bytes(2, "little"))
            self.assertEqual(raw[2:9], "Кот.bmp".encode("cp1251"))
            make_pages.verify_pack(path, pages)
            open(path, "ab").write(b"\x05\x00ab")  # a record cut short
            with self.assertRaises(ValueError):
                make_pages.read_pack(path)


if __name__ == "__main__":
    unittest.main()
