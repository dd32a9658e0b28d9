#!/usr/bin/python3
"""Checks of the page generator on small drawn fixtures: the leak and edge checks, the speck and
sliver clean-up, the look-alike and same-subject checks, and the pack writer read back through
an independent BMP decoder. No drawing is rendered: the fixtures are drawn here."""

import os
import sys
import tempfile
import unittest
from xml.etree import ElementTree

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


def house(size=(300, 225), scale=1.0, at=(0, 0), mirror=False, window=False, stripes=False):
    """A house: walls, a roof off to one side, a door; optionally a window or siding stripes."""
    w, h = size
    page = np.full((h, w), 255, np.uint8)

    def pt(x, y):
        x = 150 + (x - 150) * scale + at[0]
        y = 112 + (y - 112) * scale + at[1]
        return int(round(w - 1 - x if mirror else x)), int(round(y))

    cv2.polylines(page, [np.array([pt(90, 90), pt(210, 90), pt(210, 190), pt(90, 190)])], True, 0, 4)
    cv2.polylines(page, [np.array([pt(80, 90), pt(120, 30), pt(220, 90)])], True, 0, 4)
    cv2.rectangle(page, pt(110, 130), pt(140, 190), 0, 4)
    if window:
        cv2.rectangle(page, pt(165, 120), pt(190, 145), 0, 3)
    if stripes:
        for y in range(105, 190, 12):
            cv2.line(page, pt(150, y), pt(210, y), 0, 3)
    return page


def car(body=(120, 35)):
    """A car: a body of the given half-axes and two wheels below it."""
    page = np.full((225, 300), 255, np.uint8)
    cv2.ellipse(page, (150, 100), body, 0, 0, 360, 0, 4)
    for x in (150 - body[0] // 2, 150 + body[0] // 2):
        cv2.circle(page, (x, 100 + body[1]), 18, 0, 4)
    return page


class TestLinework(unittest.TestCase):
    def test_leak_check(self):
        # (gap in px, page must be rejected): the fill sees any opening, however narrow.
        for gap, rejected in [(0, False), (1, True), (10, True)]:
            with self.subTest(gap=gap):
                stats = linework.check(framed_square(gap))
                self.assertEqual(bool(linework.problems(stats)), rejected, stats)

    def test_edge_check(self):
        # (left edge of the square, rejected): the drawing needs paper all round it.
        for left, rejected in [(0, True), (12, True), (50, False)]:
            with self.subTest(left=left):
                page = np.full((150, 200), 255, np.uint8)
                cv2.rectangle(page, (left, 30), (left + 100, 120), 0, 4)
                self.assertEqual(bool(linework.problems(linework.check(page))), rejected)

    def test_cut_drawing_is_rejected(self):
        # A render whose ink runs into its last column lost what lay beyond it.
        alpha = np.zeros((40, 60), np.uint8)
        alpha[10:30, 20:60] = 255
        stats = linework.check(framed_square())
        self.assertFalse(linework.problems(stats))
        stats["cut"] = linework.touches_border(alpha)
        self.assertTrue(linework.problems(stats))
        self.assertFalse(linework.touches_border(np.pad(alpha, 1)))

    def test_whole_drawing_is_rendered(self):
        # The drawing's own canvas in user units, from a viewBox or from width and height.
        svg = '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="210mm" height="297mm" id="a"><g/></svg>'
        x, y, w, h = linework.canvas(svg)
        self.assertEqual((x, y), (0, 0))
        self.assertAlmostEqual(w, 793.7, places=1)
        self.assertAlmostEqual(h, 1122.5, places=1)
        self.assertEqual(linework.canvas('<svg viewBox="-5 10 40 30" width="100%">'), (-5, 10, 40, 30))
        self.assertIsNone(linework.canvas('<svg width="100%" height="100%">'))
        # Rendering another rectangle of user space: the root shows exactly that at the asked
        # size, other attributes and the content stay.
        boxed = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 30" width="4cm" height="3cm" id="a"><g/></svg>'
        root = ElementTree.fromstring(linework.with_view(boxed, (-40, -30, 120, 90), (320, 240)))
        self.assertEqual([root.get(k) for k in ("viewBox", "width", "height", "id")], ["-40 -30 120 90", "320", "240", "a"])
        self.assertEqual(len(root), 1)
        # What counts as the drawing in a probe of three times its canvas (canvas 20..40):
        # a shape reaching out of the canvas is kept whole, a scrap lying wholly outside is not.
        alpha = np.zeros((60, 60), np.uint8)
        alpha[25:35, 12:38] = 255  # an ear reaching 8 px out to the left
        alpha[2:6, 50:56] = 255    # a scrap parked beside the page
        self.assertEqual(linework.drawing_extent(alpha, (20, 20, 40, 40)), (10, 23, 40, 37))

    def test_look_alike(self):
        # (second page, taken for the same picture): size, place, mirroring and a small added
        # detail do not hide a copy; another outline or other inner lines are another picture.
        first = linework.signature(house())
        for name, page, alike in [
                ("same house smaller, moved, mirrored, on a portrait page",
                 house((225, 300), 0.7, (-30, 40), mirror=True), True),
                ("same house with a window", house(window=True), True),
                ("same outline, siding inside", house(stripes=True), False),
                ("a car", car(), False)]:
            with self.subTest(name):
                self.assertEqual(linework.look_alike(first, linework.signature(page)), alike)

    def test_repeats(self):
        pages = [("Дом", "дом", house()), ("Машина", "машина", car()),
                 ("Домик", "дом", house(window=True)),            # a copy of Дом
                 ("Дом с обшивкой", "дом", house(stripes=True)),  # another house of that outline
                 ("Джип", "машина", car((30, 90))),               # a car of another shape: kept
                 ("Луноход", "машина", car((80, 80)))]            # differs too, but a third car
        again = linework.repeats([(n, s, linework.signature(p)) for n, s, p in pages])
        self.assertEqual(again, {"Домик": "looks like Дом",
                                 "Дом с обшивкой": "another дом, too like Дом",
                                 "Луноход": "машина already on Машина, Джип"})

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
        black[10:15, 10:16] = True   # a fleck on the paper outside: dropped
        black[130:140, 10:40] = True  # a bar outside, large enough to be drawing: kept
        page = linework.clean(black, dot=8, stray=40)
        self.assertTrue((page[46:49, 61:64] == 0).all())
        self.assertTrue((page[40:100, 124:127] == 0).all())
        self.assertTrue((page[60:64, 70:74] == 0).all())
        self.assertTrue((page[10:15, 10:16] == 255).all())
        self.assertTrue((page[130:140, 10:40] == 0).all())
        self.assertEqual(set(np.unique(page)), {0, 255})
        self.assertEqual(linework.check(page)["regions"], 1)  # the square's inside, sliver gone

    def test_pack_round_trip(self):
        pages = {"Кот": framed_square(), "Ёлка": np.full((7, 33), 255, np.uint8)}
        pages["Ёлка"][3, ::2] = 0  # odd width: rows need padding to 4 bytes
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "Тест.pak")
            make_pages.write_pack(path, [(n + ".bmp", make_pages.bmp_1bit(p)) for n, p in pages.items()])
            with open(path, "rb") as f:
                raw = f.read()
            self.assertEqual(raw[:2], len("Кот.bmp").to_bytes(2, "little"))
            self.assertEqual(raw[2:9], "Кот.bmp".encode("cp1251"))
            make_pages.verify_pack(path, pages)
            with open(path, "ab") as f:
                f.write(b"\x05\x00ab")  # a record cut short
            with self.assertRaises(ValueError):
                make_pages.read_pack(path)


if __name__ == "__main__":
    unittest.main()
