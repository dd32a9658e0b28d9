#!/usr/bin/python3
"""Makes the pages `raskraska-bench fill --close-gaps` is timed on (see bench/README.md).

Usage: make_gap_pages.py [FOLDER]   (python3-opencv, python3-numpy)
Writes open.png and maze.png (as compare_opencv.py makes them), leaky.png: a 3840 x 2160
hand-drawn page, wobbly pure-black outlines 2-4 pixels thick with holes of 2-12 pixels in them,
and circle.png: one circle of radius 600 about the middle, 4 pixels thick, with a 6-pixel hole
on its right, for a press outside it (the larger side) and inside.
"""
import argparse
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_opencv import SIZES, make_maze, make_open  # noqa: E402

W, H = SIZES["4K"]


def make_leaky(path, seed=7):
    rng = np.random.default_rng(seed)
    page = np.full((H, W, 3), 255, np.uint8)
    for _ in range(60):
        cx, cy = int(rng.integers(200, W - 200)), int(rng.integers(200, H - 200))
        radius = int(rng.integers(60, 380))
        steps = 90
        angles = np.linspace(0, 2 * np.pi, steps, endpoint=False)
        # A hand's circle: the radius wanders a little along the way.
        wobble = 1 + 0.08 * np.sin(angles * rng.integers(2, 6) + rng.random() * 6)
        wobble += rng.normal(0, 0.01, steps)
        pts = np.stack([cx + radius * wobble * np.cos(angles),
                        cy + radius * 0.8 * wobble * np.sin(angles)], 1).astype(np.int32)
        cv2.polylines(page, [pts], True, (0, 0, 0), int(rng.integers(2, 5)), cv2.LINE_8)
        # Holes where the pen lifted: white bars across the outline.
        for _ in range(int(rng.integers(0, 3))):
            i = int(rng.integers(steps))
            gap = int(rng.integers(2, 13))
            x, y = pts[i]
            cv2.circle(page, (int(x), int(y)), gap // 2 + 1, (255, 255, 255), -1, cv2.LINE_8)
    cv2.imwrite(path, page)


def make_circle(path):
    page = np.full((H, W, 3), 255, np.uint8)
    cv2.circle(page, (W // 2, H // 2), 600, (0, 0, 0), 4, cv2.LINE_8)
    page[H // 2 - 3:H // 2 + 3, W // 2 + 595:W // 2 + 605] = 255
    cv2.imwrite(path, page)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?", default=".",
                        help="where open.png, maze.png and leaky.png go (default: here)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    make_open(os.path.join(folder, "open.png"), W, H)
    make_maze(os.path.join(folder, "maze.png"), W, H)
    make_leaky(os.path.join(folder, "leaky.png"))
    make_circle(os.path.join(folder, "circle.png"))


if __name__ == "__main__":
    main()
