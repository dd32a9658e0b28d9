#!/usr/bin/python3
"""The end-to-end walk: the built program on a real X server with a window manager, driven with
xdotool through its real dialogs, checked through screenshots.

    walk.py --program build-test/bin/raskraska [--screen 1024x768] [--keep]

Exit code 0: every step passed; 1: a step failed (the screenshots stay in the folder named in
the output); 77: the walk cannot run here (no X server, a tool missing).
"""

import argparse
import configparser
import ctypes
import ctypes.util
import hashlib
import http.server
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import traceback
from pathlib import Path

SKIP = 77
HERE = Path(__file__).resolve().parent
ART = HERE.parent.parent / "resources" / "art"

try:
    import cv2
    import numpy as np
except ImportError as e:
    print(f"SKIP: the walk needs python3-opencv and python3-numpy ({e})")
    sys.exit(SKIP)

# ---- where the controls are ----------------------------------------------------------------
#
# Buttons and swatches are found by their pictures in the screenshot (any place, any scale), so
# moving a panel needs no edit here. Only what has no picture of its own is placed by LAYOUT,
# in pixels of the window's client area, after src/app/main_window_layout.cpp.

PICTURES = {
    "catalogue": "glyph_folder.png",   # "Раскраски", right column
    "statistics": "glyph_stats.png",
    "rotate": "glyph_rotate.png",      # "Повернуть", above the page
    "back": "glyph_back.png",          # "Назад"
    "forward": "glyph_forward.png",    # "Вперед"
    "random": "glyph_random.png",      # "Случайная", bottom strip
    "clear": "glyph_clear.png",        # "Очистить"
    "shapes": "tool_shapes.png",       # left column
    "brush": "tool_brush.png",
    "eraser": "tool_eraser.png",
    "fill": "tool_fill.png",
    "stamp": "tool_stamp.png",         # right column
    "spray": "tool_spray.png",
    "red": "RED1.png",                 # the swatches of "Режим малыш"
    "yellow": "YELLOW1.png",
    "orange": "ORANGE1.png",
    "green": "GREEN1.png",
    "blue": "BLUE1.png",
    "sky": "SKY1.png",
    "black": "BLACK1.png",
    "white": "WHITE1.png",
    "multi": "MULTI.png",
    "pen_huge": "pen_huge.png",        # the pen sizes, above the page with the brush tools
    "pen_tiny": "pen_tiny.png",
    "tree_pack": "tree_pack.png",      # catalogue rows
    "tree_page": "tree_page.png",
    "tree_own": "tree_own.png",
    "film": "glyph_film.png",          # the film button of a page in "Мой альбом"
}

LAYOUT = {
    # The menu "Файл": the first title of the menu bar.
    "menu_file": (20, 10),
    # The drawing area inside the client area, below the menu bar (whose height is measured):
    # the panels' 2 px frame and the page panel's 1 px margin, the left tool column (135), the
    # right column (145), the option strip above the page (100) and the colour strip (156).
    # On a screen smaller than full_width x full_height (client area less the menu bar) the
    # panels shrink by one factor; the frames do not.
    "page_left_frame": 2 + 1,
    "page_right_frame": 1 + 2,
    "page_top_frame": 2 + 1,
    "page_bottom_frame": 1 + 2,
    "left_column": 135,
    "right_column": 145,
    "option_strip": 100,
    "colour_strip": 156,
    "full_width": 1270,
    "full_height": 680,
    # The shape buttons across the option strip (they show the shapes themselves, drawn by the
    # program, so they have no picture to look for): the first button's left and top inside the
    # strip, their pitch and size; left to right circle, rectangle, triangle, line, rhombus,
    # hexagon, trapezium.
    "option_button": (6, 4),
    "option_pitch": 98,
    "option_size": 90,
    # The rows of picture boxes in the option strip (textures with the fill tool, stamp sets with
    # the stamp tool): the first box's left and top inside the strip, the boxes' pitch and size.
    "texture_row": (6 + 85 + 8 + 33, 10),
    "stamp_row": (6 + 33, 10),
    "row_box_pitch": 79,
    "row_box_size": 80,
    # The catalogue's background, to find the tree wherever it stands.
    "tree_colour_rgb": (253, 248, 200),
}

# Items of the menu "Файл", counted from the top (separators are skipped by the keys).
FILE_MENU = {"open": 1, "photo": 2, "save": 3, "film": 4, "open_folder": 5, "options": 6,
             "print": 7, "exit": 8}

# The statistics chart (src/app/main_window_stats.cpp): the bars of earlier runs and of this run,
# and the swatch of the favourite colour "Красный".
EARLIER_RUN_BAR_RGB = (17, 138, 178)
THIS_RUN_BAR_RGB = (239, 71, 111)
FAVOURITE_RED_RGB = (255, 0, 0)

RED_MIN = (200, 0, 0)      # a red fill: R at least 200, G and B at most 60
RED_MAX = (255, 60, 60)
OWN_PICTURE_RGB = (128, 0, 128)  # the purple block: one of the 16 colours a page keeps


# How long a wait may last before the step fails. A wait ends as soon as its condition holds,
# so this costs time only when something is wrong; it is long enough for a machine three times
# slower than a busy 2-core one.
PATIENCE = 30.0


class StepFailed(Exception):
    pass


class Screen:
    """Screenshots straight from the X server through Xlib: a tenth of the time of a program
    such as ImageMagick's import, which on a busy machine spends a second starting up."""

    class _Funcs(ctypes.Structure):
        _fields_ = [("create_image", ctypes.c_void_p),
                    ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)),
                    ("rest", ctypes.c_void_p * 4)]

    class _XImage(ctypes.Structure):
        pass

    _XImage._fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p), ("f", _Funcs)]

    def __init__(self, display):
        name = ctypes.util.find_library("X11")
        if not name:
            raise SkipWalk("libX11 is not installed")
        x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(Screen._XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x = x
        self._display = x.XOpenDisplay(display.encode())
        if not self._display:
            raise SkipWalk(f"cannot open the display {display}")
        self._root = x.XDefaultRootWindow(self._display)

    def grab(self, width, height):
        """The screen as a BGR array."""
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        pointer = self._x.XGetImage(self._display, self._root, 0, 0, width, height, all_planes,
                                    z_pixmap)
        if not pointer:
            raise StepFailed("the X server gave no screenshot")
        image = pointer.contents
        try:
            # A 24-bit screen: 4 bytes a pixel, blue first (least significant byte first).
            if (image.bits_per_pixel != 32 or image.byte_order != 0
                    or image.red_mask != 0xFF0000 or image.blue_mask != 0xFF):
                raise StepFailed("the screen is not 24-bit BGRX")
            rows = np.ctypeslib.as_array(image.data, shape=(height, image.bytes_per_line))
            return rows.reshape(height, -1, 4)[:, :width, :3].copy()
        finally:
            image.f.destroy_image(ctypes.cast(pointer, ctypes.c_void_p))

    def close(self):
        self._x.XCloseDisplay(self._display)


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def wait_for(what, predicate, timeout=PATIENCE, interval=0.15):
    """Polls predicate until it returns something other than None or False (that result is
    returned); fails with `what` after timeout."""
    end = time.monotonic() + timeout
    while True:
        result = predicate()
        if result is not None and result is not False:
            return result
        if time.monotonic() > end:
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


# ---- the session: X server, window manager, program ----------------------------------------


class Session:
    def __init__(self, program, screen, workdir):
        self.program_src = Path(program)
        self.screen = screen
        self.workdir = Path(workdir)
        self.shots = self.workdir / "screenshots"
        self.shots.mkdir(parents=True)
        self.folder = self.workdir / "program"
        self.home = self.workdir / "home"
        self.home.mkdir()
        self.procs = []
        self.screen_grabber = None
        self.env = None
        self.window = None  # client area: x, y, width, height on the screen
        self.shot_count = 0
        self._found = {}  # picture -> (scale, rect) of its last sighting
        self._scales = {}  # picture -> scale of the small pictures found by find_all

    # -- start and stop

    def prepare_folder(self, picture):
        """A fresh program folder: the program, its packs, and a picture for the open dialog."""
        self.folder.mkdir()
        shutil.copy2(self.program_src, self.folder / self.program_src.name)
        shutil.copytree(self.program_src.parent / "pak", self.folder / "pak")
        own = self.folder / "Мои раскраски"
        own.mkdir()
        shutil.copy2(picture, own / picture.name)
        # The catalogue's rows are found by their icons: no page pictures in their place. The walk
        # never asks the real web site for a new version.
        (self.folder / "config.ini").write_bytes(
            "[Настройки]\r\nThumbnails=0\r\nCheckVersion=0\r\n".encode("cp1251"))
        # A Russian desktop's own folders (XDG user directories), where saved pages and films go.
        (self.home / ".config").mkdir(exist_ok=True)
        (self.home / ".config" / "user-dirs.dirs").write_text(
            'XDG_PICTURES_DIR="$HOME/Изображения"\nXDG_VIDEOS_DIR="$HOME/Видео"\n')
        for folder in ("Изображения", "Видео"):
            (self.home / folder).mkdir(exist_ok=True)

    def start_x(self):
        width, height = self.screen
        read_fd, write_fd = os.pipe()
        log = open(self.workdir / "xvfb.log", "wb")
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=[write_fd], stdout=log, stderr=log)
        except OSError as e:
            raise SkipWalk(f"Xvfb cannot start: {e}")
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            end = time.monotonic() + PATIENCE
            while not number.endswith(b"\n") and time.monotonic() < end:
                ready, _, _ = select.select([pipe], [], [], 0.5)
                if ready:
                    chunk = os.read(pipe.fileno(), 16)
                    if not chunk:
                        break
                    number += chunk
        if not number.strip():
            raise SkipWalk("Xvfb cannot start: " +
                           (self.workdir / "xvfb.log").read_text(errors="replace")[-500:])
        self.env = dict(os.environ)
        for key in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "QT_QPA_PLATFORMTHEME",
                    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
            self.env.pop(key, None)
        runtime = self.workdir / "runtime"
        runtime.mkdir(mode=0o700)
        temp = self.workdir / "tmp"  # the program unpacks its packs here, not beside other runs
        temp.mkdir(mode=0o700)
        self.env.update(DISPLAY=":" + number.decode().strip(), HOME=str(self.home),
                        XDG_CONFIG_HOME=str(self.home / ".config"),
                        XDG_RUNTIME_DIR=os.environ.get("XDG_RUNTIME_DIR", str(runtime)),
                        TMPDIR=str(temp), QT_QPA_PLATFORM="xcb", LANG="C.UTF-8",
                        LC_ALL="C.UTF-8")
        self.screen_grabber = Screen(self.env["DISPLAY"])
        self.spawn(["openbox", "--sm-disable"], "openbox.log")
        # The window manager is up once it announces its desktops on the root window.
        def desktops():
            r = subprocess.run(["xdotool", "get_num_desktops"], env=self.env,
                               capture_output=True, text=True, timeout=10)
            return r.returncode == 0 and r.stdout.strip() not in ("", "0")
        wait_for("the window manager", desktops)
        # A keymap that holds the Russian letters. xdotool types a letter of the second layout
        # by locking that group around its key press, in order with the other input; a letter
        # missing from the keymap it would type by remapping a spare key for a moment, and a
        # busy program that reads the key after the mapping is restored loses the letter.
        self.run(["setxkbmap", "-layout", "us,ru"])
        check("ru" in self.run(["setxkbmap", "-query"]), "setxkbmap did not add the layout ru")

    def spawn(self, argv, logname, cwd=None):
        log = open(self.workdir / logname, "wb")
        p = subprocess.Popen(argv, env=self.env, cwd=cwd, stdout=log, stderr=log)
        self.procs.append(p)
        return p

    def start_program(self):
        exe = self.folder / self.program_src.name
        self.app = self.spawn([str(exe)], "program.log", cwd=self.folder)

        def main_window():
            if self.app.poll() is not None:
                raise StepFailed(f"the program ended at start (code {self.app.returncode})")
            for wid in self.run(["xdotool", "search", "--onlyvisible", "--name", "Zorbello"],
                                check=False).split():
                g = self.geometry(wid)
                if g and g[2] >= self.screen[0] * 0.9:  # maximised: the splash is small
                    return wid, g
            return None

        wid, self.window = wait_for("the maximised main window", main_window, 3 * PATIENCE)
        self.window_id = wid

    def geometry(self, wid):
        """Client area of a window on the screen. The size comes from getwindowgeometry; its
        position there counts the frame twice under a reparenting window manager, so the origin
        is asked for by putting the pointer on it."""
        out = self.run(["xdotool", "getwindowgeometry", "--shell", wid], check=False)
        size = dict(line.split("=", 1) for line in out.split() if "=" in line)
        out = self.run(["xdotool", "mousemove", "--window", wid, "0", "0",
                        "getmouselocation", "--shell"], check=False)
        origin = dict(line.split("=", 1) for line in out.split() if "=" in line)
        try:
            return (int(origin["X"]), int(origin["Y"]), int(size["WIDTH"]), int(size["HEIGHT"]))
        except (KeyError, ValueError):
            return None

    def stop(self):
        if self.screen_grabber:
            self.screen_grabber.close()
            self.screen_grabber = None
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def run(self, argv, check=True):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise StepFailed(f"{' '.join(argv)} failed: {r.stderr.strip()}")
        return r.stdout

    # -- seeing

    def shot(self, name=None):
        """The whole screen as a BGR array; with a name it is kept in the screenshot folder."""
        image = self.screen_grabber.grab(*self.screen)
        if name:
            self.save_shot(image, name)
        return image

    def save_shot(self, image, name):
        self.shot_count += 1
        path = self.shots / f"{self.shot_count:02d}-{name}.png"
        cv2.imwrite(str(path), image, [cv2.IMWRITE_PNG_COMPRESSION, 1])
        return path

    def client(self, x, y):
        """Screen point of a client-area point."""
        return self.window[0] + x, self.window[1] + y

    def menu_bar_height(self, image):
        """The menu bar ends where the window's white panels begin (mid-width column)."""
        x, y0 = self.client(self.window[2] // 2, 0)
        column = image[y0:y0 + 80, x]
        white = np.where((column == 255).all(axis=1))[0]
        check(len(white), "no white panel below the menu bar")
        return int(white[0]) - 2  # the white starts inside the panel's 2 px frame

    def layout_scale(self, menu_height):
        """The factor the window shrinks its panels by on a screen smaller than the design
        (src/app/design_scale.cpp): 1 where the design fits, in 64ths, never below 0.5."""
        w, h = self.window[2], self.window[3] - menu_height
        s = min(1.0, w / LAYOUT["full_width"], h / LAYOUT["full_height"])
        return max(0.5, int(s * 64) / 64)

    def page_rect(self, image=None):
        """The drawing area on the screen: x, y, width, height."""
        if not hasattr(self, "_page"):
            image = self.shot() if image is None else image
            menu = self.menu_bar_height(image)
            s = self.layout_scale(menu)
            panel = lambda name: int(LAYOUT[name] * s + 0.5)  # noqa: E731
            top = menu + LAYOUT["page_top_frame"] + panel("option_strip")
            left = LAYOUT["page_left_frame"] + panel("left_column")
            w = self.window[2] - left - LAYOUT["page_right_frame"] - panel("right_column")
            h = self.window[3] - top - LAYOUT["page_bottom_frame"] - panel("colour_strip")
            x, y = self.client(left, top)
            self._page = (x, y, w, h)
        return self._page

    def page(self, image):
        x, y, w, h = self.page_rect(image)
        return image[y:y + h, x:x + w]

    def find(self, control, image=None, threshold=0.85):
        """Screen rectangle (x, y, w, h) of a control, found by its picture in the screenshot
        given, or else waited for: a window just shown may not have drawn it yet."""
        what = f"control '{control}' ({PICTURES[control]})"
        if image is None:
            return wait_for(f"{what} on the screen",
                            lambda: self._find(control, self.shot(), threshold))
        rect = self._find(control, image, threshold)
        check(rect, f"{what} not found on the screen")
        return rect

    def _find(self, control, image, threshold):
        picture = PICTURES[control]
        template = art(picture)
        known = self._found.get(picture)
        if known:
            scale, (x, y, w, h) = known
            # Still where it was last seen?
            pad = 4
            roi = image[max(0, y - pad):y + h + pad, max(0, x - pad):x + w + pad]
            t = scaled(template, scale)
            if roi.shape[0] >= t.shape[0] and roi.shape[1] >= t.shape[1]:
                score, at = best_match(roi, t)
                if score >= threshold:
                    rect = (max(0, x - pad) + at[0], max(0, y - pad) + at[1], w, h)
                    self._found[picture] = (scale, rect)
                    return rect
            tries = [[scale], None]  # moved; and if not found at its old size, resized
        else:
            # The window scales its controls by one factor: first the sizes seen so far, then
            # every size.
            seen = sorted({round(scale, 2) for scale, _ in self._found.values()})
            tries = [seen, None] if seen else [None]
        for scales in tries:
            found = locate(image, template, scales, threshold)
            if found:
                self._found[picture] = found
                return found[1]
        return None

    def find_all(self, control, image, region, threshold=0.85):
        """Every place a small picture shows inside region (x, y, w, h), top to bottom."""
        x0, y0, w, h = region
        roi = image[y0:y0 + h, x0:x0 + w]
        picture = PICTURES[control]
        template = art(picture)
        if picture not in self._scales:
            best = (-1, 1.0)
            for scale in np.arange(0.75, 1.51, 0.125):
                t = scaled(template, scale)
                if t.shape[0] > roi.shape[0] or t.shape[1] > roi.shape[1]:
                    continue
                score, _ = best_match(roi, t)
                best = max(best, (score, scale))
            if best[0] < threshold:
                return []
            self._scales[picture] = best[1]
        t = scaled(template, self._scales[picture])
        result = cv2.matchTemplate(roi, t, cv2.TM_CCOEFF_NORMED)
        hits = []
        while True:
            _, score, _, at = cv2.minMaxLoc(result)
            if score < threshold:
                break
            hits.append((x0 + at[0], y0 + at[1], t.shape[1], t.shape[0]))
            cv2.rectangle(result, (at[0] - t.shape[1] // 2, at[1] - t.shape[0] // 2),
                          (at[0] + t.shape[1] // 2, at[1] + t.shape[0] // 2), -1, -1)
        return sorted(hits, key=lambda r: (r[1], r[0]))

    def tree_rect(self, image):
        """The catalogue's tree, by its background colour; None when it is hidden."""
        r, g, b = LAYOUT["tree_colour_rgb"]
        mask = cv2.inRange(image, (b, g, r), (b, g, r))
        if cv2.countNonZero(mask) < 5000:
            return None
        return cv2.boundingRect(mask)

    # -- acting

    def click_at(self, x, y, button=1):
        self.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)])

    def click(self, control, image=None):
        x, y, w, h = self.find(control, image)
        self.click_at(x + w // 2, y + h // 2)

    def move_to(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y)])

    def drag(self, points, button=1):
        """Press at the first point, move through the others, release at the last."""
        (x, y), rest = points[0], points[1:]
        argv = ["xdotool", "mousemove", str(x), str(y), "mousedown", str(button)]
        for px, py in rest:
            argv += ["sleep", "0.02", "mousemove", str(px), str(py)]
        argv += ["mouseup", str(button)]
        self.run(argv)

    def page_point(self, x, y):
        px, py, _, _ = self.page_rect()
        return px + x, py + y

    def click_page(self, x, y):
        self.click_at(*self.page_point(x, y))

    def drag_page(self, points):
        self.drag([self.page_point(x, y) for x, y in points])

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "60", *keys])

    def type_text(self, text):
        """Types text into the focused field, Russian letters included (the keymap has them)."""
        self.run(["xdotool", "type", "--delay", "60", text])

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        where = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(where["X"]), int(where["Y"])

    def sync(self):
        """Waits until the program has handled and drawn all the input sent so far: the pointer
        visits the white swatch, which shows its face only once the program has handled the
        pointer's arrival, and X hands the program its input in order. Then the pointer goes
        back. For checks that something did NOT happen, where no picture can be waited for."""
        x, y, w, h = self.find("white")
        plain = self.shot()[y:y + h, x:x + w].copy()
        back = self.pointer()
        self.move_to(x + w // 2, y + h // 2)
        self.wait_screen("the program to catch up: the face on the white swatch under the "
                         "pointer", lambda i: not np.array_equal(i[y:y + h, x:x + w], plain))
        self.move_to(*back)
        self.wait_screen("the white swatch without its face when the pointer left it",
                         lambda i: np.array_equal(i[y:y + h, x:x + w], plain))

    def program_windows(self):
        """The program's windows on the screen (the main window, a menu, a dialog)."""
        return set(self.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)],
                            check=False).split())

    def open_menu(self, title=(0, 0)):
        """Clicks a title of the menu bar (LAYOUT's "menu_file" plus an offset) and waits for
        its menu to show: keys sent before would go to the window instead."""
        before = self.program_windows()
        x, y = LAYOUT["menu_file"]
        self.click_at(*self.client(x + title[0], y + title[1]))
        wait_for("the menu to open", lambda: self.program_windows() - before)

    def file_menu(self, item):
        self.open_menu()
        self.key(*["Down"] * FILE_MENU[item], "Return")

    def active_window(self):
        return self.run(["xdotool", "getactivewindow"], check=False).strip()

    def active_window_name(self):
        return self.run(["xdotool", "getactivewindow", "getwindowname"], check=False).strip()

    def wait_dialog(self, title_start, timeout=PATIENCE, also=None, not_window=None):
        """Waits for a dialog to come to the front by the start of its title; returns the
        title. A dialog titled `also` instead (the untranslated title) fails at once; the window
        `not_window` (a box of the same title that is to close) does not count."""
        def probe():
            if not_window is not None and self.active_window() == not_window:
                return None
            name = self.active_window_name()
            if also and name.startswith(also):
                raise StepFailed(f"the dialog is titled {name!r}, not {title_start!r}...")
            return name if name.startswith(title_start) else None
        return wait_for(f"a dialog titled '{title_start}...'", probe, timeout)

    def recover(self):
        """After a failed step: closes what the step left open (a menu, a dialog), so the next
        steps start from the main window."""
        for _ in range(3):
            if self.app.poll() is not None:
                return
            active = self.active_window()
            if active == self.window_id:
                break
            self.key("Escape")
            try:
                wait_for("the dialog to close", lambda: self.active_window() != active, 5)
            except StepFailed:
                pass
        self.key("Escape")  # a menu of the main window

    def wait_screen(self, what, predicate, timeout=PATIENCE):
        """Waits until predicate(screenshot) holds; returns that screenshot."""
        def probe():
            image = self.shot()
            return image if predicate(image) else None
        return wait_for(what, probe, timeout)

    def wait_page(self, what, predicate, timeout=PATIENCE):
        """Waits until predicate(page image) holds; returns that page image."""
        def probe():
            page = self.page(self.shot())
            return page if predicate(page) else None
        return wait_for(what, probe, timeout)


class SkipWalk(Exception):
    pass


# ---- pictures and pixels -------------------------------------------------------------------

_art_cache = {}


def art(name):
    """A picture from resources/art as BGR; transparent parts over the buttons' light grey."""
    if name not in _art_cache:
        image = cv2.imread(str(ART / name), cv2.IMREAD_UNCHANGED)
        if image is None:
            raise StepFailed(f"missing picture {ART / name}")
        if image.ndim == 3 and image.shape[2] == 4:
            alpha = image[:, :, 3:4].astype(np.float32) / 255
            image = (image[:, :, :3] * alpha + 236 * (1 - alpha)).astype(np.uint8)
        _art_cache[name] = image
    return _art_cache[name]


def scaled(image, scale):
    if abs(scale - 1) < 1e-3:
        return image
    size = (max(4, round(image.shape[1] * scale)), max(4, round(image.shape[0] * scale)))
    return cv2.resize(image, size, interpolation=cv2.INTER_AREA)


def best_match(image, template):
    result = cv2.matchTemplate(image, template, cv2.TM_CCOEFF_NORMED)
    _, score, _, at = cv2.minMaxLoc(result)
    return score, at


def fits(template, image):
    return 8 <= template.shape[0] <= image.shape[0] and template.shape[1] <= image.shape[1]


def locate(image, template, scales=None, threshold=0.85):
    """Where a picture shows on the screen and at what size: (scale, (x, y, w, h)), or None.
    The search runs on a half-size screen, over `scales` (None: the size is found first, on
    grey, from 0.3 to 1.5), and is refined at full size around its best places in turn:
    swatches share one shape, so a place must share the picture's colours too. A search of the
    whole screen at full size would cost a second on a busy machine."""
    half = cv2.resize(image, None, fx=0.5, fy=0.5, interpolation=cv2.INTER_AREA)
    if scales is None:
        grey = cv2.cvtColor(half, cv2.COLOR_BGR2GRAY)
        t_grey = cv2.cvtColor(template, cv2.COLOR_BGR2GRAY)
        sizes = [(best_match(grey, t)[0], float(scale))
                 for scale in np.arange(0.3, 1.55, 0.05)
                 for t in [scaled(t_grey, scale * 0.5)] if fits(t, grey)]
        scales = [max(sizes)[1]] if sizes else []
    best = None
    for scale in scales:
        t = scaled(template, scale * 0.5)
        if fits(t, half):
            result = cv2.matchTemplate(half, t, cv2.TM_CCOEFF_NORMED)
            if best is None or result.max() > best[0]:
                best = (result.max(), scale, result, t.shape[:2])
    if best is None:
        return None
    _, coarse, result, (th, tw) = best
    h, w = template.shape[:2]
    pad = int(max(w, h) * coarse * 0.3) + 4
    for _ in range(6):
        _, score, _, (cx, cy) = cv2.minMaxLoc(result)
        if score < threshold - 0.2:
            break
        cv2.rectangle(result, (cx - tw // 2, cy - th // 2), (cx + tw // 2, cy + th // 2), -1, -1)
        x0, y0 = max(0, 2 * cx - pad), max(0, 2 * cy - pad)
        roi = image[y0:2 * cy + int(h * coarse) + pad, x0:2 * cx + int(w * coarse) + pad]
        fine = (-1, coarse, (0, 0))
        for scale in np.arange(coarse - 0.06, coarse + 0.061, 0.01):
            t = scaled(template, scale)
            if t.shape[0] <= roi.shape[0] and t.shape[1] <= roi.shape[1]:
                score, at = best_match(roi, t)
                fine = max(fine, (score, float(scale), at))
        score, scale, (ax, ay) = fine
        t = scaled(template, scale)
        at = (x0 + ax, y0 + ay)
        if score >= threshold and similar_colour(image, at, t):
            return t.shape[1] / template.shape[1], (at[0], at[1], t.shape[1], t.shape[0])
    return None


def similar_colour(image, at, template):
    """Swatches share one shape: the match must share the picture's colours too."""
    h, w = template.shape[:2]
    seen = image[at[1]:at[1] + h, at[0]:at[0] + w].reshape(-1, 3).mean(axis=0)
    return np.abs(seen - template.reshape(-1, 3).mean(axis=0)).max() < 25


def highlighted_pixels(image):
    """Pixels in the colour of a chosen row (Qt's highlight, 48, 140, 198)."""
    return cv2.countNonZero(cv2.inRange(image, (198, 140, 48), (198, 140, 48)))


def black_share(page):
    return float((page.max(axis=2) < 80).mean())


def enclosed_white_areas(page, min_area=400):
    """Pure-white areas closed on every side (4-connected, as the fill spreads), largest first:
    (mask, inner point, bounding box)."""
    white = (page == 255).all(axis=2).astype(np.uint8)
    count, labels, stats, _ = cv2.connectedComponentsWithStats(white, connectivity=4)
    h, w = white.shape
    areas = []
    for i in range(1, count):
        x, y, bw, bh, area = stats[i]
        if area < min_area or x <= 1 or y <= 1 or x + bw >= w - 1 or y + bh >= h - 1:
            continue
        mask = (labels == i).astype(np.uint8)
        # The point deepest inside, so a click never lands on the outline.
        dist = cv2.distanceTransform(mask, cv2.DIST_L2, 3)
        _, _, _, (px, py) = cv2.minMaxLoc(dist)
        areas.append((mask.astype(bool), (px, py), (x, y, bw, bh)))
    areas.sort(key=lambda a: -int(a[0].sum()))
    return areas


def share_in(page, mask, low, high):
    """Share of the masked pixels whose RGB lies between low and high."""
    low_bgr = np.array(low[::-1])
    high_bgr = np.array(high[::-1])
    pixels = page[mask]
    return float(((pixels >= low_bgr) & (pixels <= high_bgr)).all(axis=1).mean())


def is_red(page, mask):
    return share_in(page, mask, RED_MIN, RED_MAX) > 0.99


def red_pixels(page):
    """Where the page shows a red fill."""
    return ((page >= np.array(RED_MIN[::-1])) & (page <= np.array(RED_MAX[::-1]))).all(axis=2)


def red_part(page, mask, point):
    """The part of mask around point (4-connected) that shows red, or None while point is not red.
    The gap fill holds at a narrow neck inside an area as at a hole, so a fill may colour only the
    side of the area that holds the press."""
    red = mask & red_pixels(page)
    x, y = point
    if not red[y, x]:
        return None
    _, labels = cv2.connectedComponents(red.astype(np.uint8), connectivity=4)
    return labels == labels[y, x]


def is_white(page, mask):
    return share_in(page, mask, (255, 255, 255), (255, 255, 255)) > 0.99


def make_test_picture(path):
    """A picture no pack holds: a frame, a purple block (141 x 221) and an empty ring."""
    image = np.full((300, 400, 3), 255, np.uint8)
    cv2.rectangle(image, (10, 10), (389, 289), (0, 0, 0), 6)
    cv2.rectangle(image, (40, 40), (180, 260), OWN_PICTURE_RGB[::-1], -1)
    cv2.circle(image, (290, 150), 70, (0, 0, 0), 6)
    cv2.imwrite(str(path), image)


def stat_records(path):
    """The records of stat.dat: (clicks, date, favourite colour, favourite page) each."""
    data = path.read_bytes() if path.is_file() else b""
    text = lambda r, at: r[at + 1:at + 1 + min(r[at], 20)].decode("cp1251", "replace")  # noqa: E731
    return [(struct.unpack_from("<i", data, i)[0], text(data[i:i + 68], 4),
             text(data[i:i + 68], 25), text(data[i:i + 68], 46))
            for i in range(0, len(data) - len(data) % 68, 68)]


def bmp_bits_per_pixel(path):
    with open(path, "rb") as f:
        header = f.read(30)
    check(len(header) == 30 and header[:2] == b"BM", f"{path.name} is not a BMP file")
    return struct.unpack_from("<H", header, 28)[0]


# ---- the web site: a small local one -------------------------------------------------------


class LocalSite:
    """A web site on 127.0.0.1 that keeps every request (method, path, headers, body) and
    answers 200. The program's settings point at it before the start."""

    def __init__(self):
        self.requests = []
        self.files = {}  # path: (content type, bytes) served to a GET
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def _answer(self):
                length = min(int(self.headers.get("Content-Length", 0)), 64 << 20)
                body = self.rfile.read(length) if length else b""
                site.requests.append((self.command, self.path, dict(self.headers), body))
                kind, answer = site.files.get(self.path, ("text/plain", b"ok"))
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)

            do_GET = do_POST = _answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}"

    def point_settings_at(self, folder):
        """Adds the site's address to the settings the walk has already put there."""
        ini = folder / "config.ini"
        text = ini.read_bytes().decode("cp1251") if ini.is_file() else "[Настройки]\r\n"
        ini.write_bytes((text + f"SiteAddress={self.address}\r\n").encode("cp1251"))

    def offer_pack(self, name, pages):
        """Lists one pack on /packs.json, as the product site does, with the pictures of its
        pages; pages are (file name, image) pairs."""
        pack = b"".join(pack_record(page, cv2.imencode(".bmp", image)[1].tobytes())
                        for page, image in pages)
        sha = hashlib.sha256(pack).hexdigest()
        pictures = []
        for i, (_, image) in enumerate(pages, 1):
            path = f"pak/{sha}/{i}.png"
            self.files["/" + path] = ("image/png", cv2.imencode(".png", image)[1].tobytes())
            pictures.append(path)
        self.files[f"/pak/{sha}.pak"] = ("application/octet-stream", pack)
        listing = {"packs": [{"name": name, "title": Path(name).stem, "pages": len(pages),
                              "size": len(pack), "sha256": sha, "url": f"pak/{sha}.pak",
                              "pictures": pictures}]}
        self.files["/packs.json"] = ("application/json", json.dumps(listing).encode())
        return pack

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def pack_record(name, data):
    """One record of a page pack: the name's length and its Windows-1251 bytes, the data's
    length and the data, lengths little-endian."""
    raw = name.encode("cp1251")
    return struct.pack("<H", len(raw)) + raw + struct.pack("<I", len(data)) + data


# ---- the steps -----------------------------------------------------------------------------
#
# Each step is a function of the walk; it acts, waits for the screen to answer and checks.
# Later features add their steps to STEPS.


class Walk:
    def __init__(self, s):
        self.s = s
        self.memo = {}  # what a step leaves for the next ones

    def random_page_appears(self):
        s = self.s
        try:
            page = s.wait_page("a page in the drawing area", lambda p: black_share(p) > 0.005)
        except StepFailed:
            # The random choice may fall on the branch "Мои раскраски" itself, which keeps the
            # (white) sheet; the child presses "Случайная" once more.
            print("        the first page is white: 'Случайная' once more")
            s.click("random")
            page = s.wait_page("a page in the drawing area",
                               lambda p: black_share(p) > 0.005)
        s.save_shot(s.shot(), "random-page")
        check(black_share(page) < 0.6, "the drawing area is mostly dark, not a page")

    def colour_an_area_on_the_random_page(self):
        s = self.s
        s.click("red")
        page = s.page(s.shot())
        # The catalogue will cover the right of the page: colour an area on the left.
        areas = [a for a in enclosed_white_areas(page)
                 if a[2][0] + a[2][2] < page.shape[1] * 0.5] or enclosed_white_areas(page)
        check(areas, "no closed white area on the random page")
        mask, (x, y), _ = areas[0]
        self.memo["coloured"] = self._fill_red(page, mask, (x, y), "the area")

    def _fill_red(self, page, mask, point, what):
        """Clicks point of a white area with red and returns the part of the area that turned red
        (all of it, or the side of a narrow neck the gap fill held). The hole rings the gap fill
        shows pulse over the page's lines for a moment: the part is read once every pixel that
        was black before the click is black again."""
        s = self.s
        black = (page == 0).all(axis=2)
        s.click_page(*point)
        settled = s.wait_page(f"{what} to turn red",
                              lambda p: red_part(p, mask, point) is not None
                              and (p[black] == 0).all())
        part = red_part(settled, mask, point)
        check(part.sum() >= 400, f"only {part.sum()} pixels of {what} turned red")
        return part

    def open_the_catalogue(self):
        s = self.s
        s.click("catalogue")
        image = s.wait_screen("the catalogue", lambda i: s.tree_rect(i) is not None)
        s.save_shot(image, "catalogue")
        tree = s.tree_rect(image)
        check(s.find_all("tree_pack", image, tree), "no page pack in the catalogue")
        self.memo["tree"] = tree

    def leave_the_catalogue(self):
        """The pointer comes back over the page, and the catalogue closes."""
        s = self.s
        px, py, pw, ph = s.page_rect()
        s.move_to(px + 10, py + ph - 10)
        s.wait_screen("the catalogue to close", lambda i: s.tree_rect(i) is None)

    def _pages_shown(self, image):
        return len(self.s.find_all("tree_page", image, self.memo["tree"]))

    def _branch_arrow(self, image, icon):
        """The expand arrow: the dark mark left of a row's icon."""
        tree = self.memo["tree"]
        x, y, w, h = icon
        strip = image[y:y + h, tree[0]:x].max(axis=2)
        ys, xs = np.where(strip < 160)
        check(len(xs), "no branch arrow left of the pack's icon")
        return tree[0] + int(xs.mean()), y + int(ys.mean())

    def _red_in_sight(self, image):
        """The pixels of the coloured area that show red (the catalogue may hide some)."""
        page = self.s.page(image)
        return self.memo["coloured"] & red_pixels(page)

    def _toggle_a_pack_twice(self, pack_number):
        """Opens (or closes) a pack by its arrow and puts it back; the colouring stays."""
        s = self.s
        image = s.shot()
        tree = self.memo["tree"]
        # A pack with room below it, so its opened pages come into sight.
        packs = [p for p in s.find_all("tree_pack", image, tree)
                 if p[1] + 4 * p[3] < tree[1] + tree[3]]
        check(packs, "no page pack in the catalogue")
        arrow = self._branch_arrow(image, packs[pack_number])
        shown = self._pages_shown(image)
        red = self._red_in_sight(image)
        check(red.sum() >= 50, "the coloured area is out of sight behind the catalogue")
        for turn in ("first", "second"):
            s.click_at(*arrow)
            s.wait_screen(f"the pack's arrow to show or hide its pages ({turn} click)",
                          lambda i: (self._pages_shown(i) != shown) == (turn == "first"))
            s.sync()  # a reload of the page, were there one, shows by now
            image = s.shot(f"pack-arrow-{turn}-click")
            still = (self._red_in_sight(image) & red).sum() / red.sum()
            check(still > 0.99, f"the {turn} click on a pack's arrow threw the colouring on the "
                  f"page away ({1 - still:.0%} of the red area in sight is gone)")

    def expand_and_collapse_a_pack(self):
        self._toggle_a_pack_twice(0)

    def pick_a_page(self):
        s = self.s
        tree = self.memo["tree"]
        image = s.shot()
        before = s.page(image).copy()
        pages = s.find_all("tree_page", image, tree)
        if not pages:
            pack = s.find_all("tree_pack", image, tree)[0]
            s.click_at(*self._branch_arrow(image, pack))
            image = s.wait_screen("the pack's pages", lambda i: self._pages_shown(i) > 0)
            pages = s.find_all("tree_page", image, tree)
        x, y, w, h = pages[0]
        s.click_at(x + w + 30, y + h // 2)  # on the caption of the first page
        s.wait_page("the picked page", lambda p: not np.array_equal(p, before) and
                    black_share(p) > 0.005 and not is_red(p, self.memo["coloured"]))
        self.leave_the_catalogue()
        s.save_shot(s.shot(), "picked-page")

    def fill_two_areas_red(self):
        s = self.s
        s.click("red")
        page = s.page(s.shot())
        areas = enclosed_white_areas(page)
        # The first one where the catalogue leaves it in sight, for a later step.
        in_sight = [a for a in areas if a[2][0] + a[2][2] < page.shape[1] * 0.6]
        check(in_sight and len(areas) >= 2, "fewer than two closed white areas on the page")
        first, p1, _ = in_sight[0]
        second, p2, _ = next(a for a in areas if a[0] is not first)
        first = self._fill_red(page, first, p1, "the first area")
        second = self._fill_red(page, second, p2, "the second area")
        check(is_red(s.page(s.shot()), first), "the first area lost its red")
        s.save_shot(s.shot(), "two-areas-red")
        self.memo["first"], self.memo["second"] = first, second
        self.memo["coloured"] = first

    def back_and_forward(self):
        s = self.s
        first, second = self.memo["first"], self.memo["second"]
        s.click("back")
        page = s.wait_page("Back to make the second area white", lambda p: is_white(p, second))
        check(is_red(page, first), "Back took the first area's red away too")
        s.save_shot(s.shot(), "back")
        s.click("forward")
        page = s.wait_page("Forward to make the second area red", lambda p: is_red(p, second))
        check(is_red(page, first), "after Forward the first area is not red")

    def rotate_twice(self):
        s = self.s
        before = s.page(s.shot()).copy()
        s.click("rotate")
        turned = s.wait_page("the page to turn", lambda p: not np.array_equal(p, before))
        s.save_shot(s.shot(), "rotated")
        check(black_share(turned) > 0.005, "the turned page is blank")
        s.click("rotate")
        s.wait_page("the page to turn back as it was", lambda p: np.array_equal(p, before))

    # -- the statistics

    def _in_stat_panel(self, image, rgb):
        """Pixels of one colour where the statistics panel shows: right of the column of
        buttons, over the page."""
        s = self.s
        x, _, w, _ = s.find("statistics", image)
        scale = s.layout_scale(s.menu_bar_height(image))
        left = x + w + int(12 * scale)
        right = min(x + w + int(460 * scale), s.window[0] + s.window[2])
        panel = image[s.window[1]:s.window[1] + s.window[3], left:right]
        return cv2.countNonZero(cv2.inRange(panel, rgb[::-1], rgb[::-1]))

    def _open_the_statistics(self, what, predicate):
        s = self.s
        s.click("statistics")
        image = s.wait_screen(what, predicate)
        s.save_shot(image, "statistics")
        return image

    def look_at_the_statistics(self):
        """After the fills: this run's bar in the chart and red as the favourite colour; the
        panel closes when the pointer comes back over the page."""
        s = self.s
        image = self._open_the_statistics(
            "the statistics panel with this run's bar",
            lambda i: self._in_stat_panel(i, THIS_RUN_BAR_RGB) > 50)
        check(self._in_stat_panel(image, FAVOURITE_RED_RGB) > 100,
              "no red swatch beside the favourite colour")
        check(self._in_stat_panel(image, EARLIER_RUN_BAR_RGB) == 0,
              "a bar of an earlier run on the first run")
        px, py, pw, ph = s.page_rect()
        s.move_to(px + 10, py + ph - 10)
        s.wait_screen("the statistics panel to close",
                      lambda i: self._in_stat_panel(i, THIS_RUN_BAR_RGB) == 0)

    def start_again_and_see_the_earlier_run(self):
        """The closed run left its record; the next start shows it as a bar of its own, and
        closing again adds a second record."""
        s = self.s
        records = stat_records(s.folder / "stat.dat")
        check(len(records) == 1, f"stat.dat holds {len(records)} records after one run")
        clicks, date, colour, _ = records[0]
        check(clicks > 10 and date and colour == "Красный",
              f"the run's record reads {records[0]}")
        s.start_program()
        self._open_the_statistics(
            "the earlier run's bar in the statistics",
            lambda i: self._in_stat_panel(i, EARLIER_RUN_BAR_RGB) > 50)
        s.run(["xdotool", "windowactivate", "--sync", s.window_id], check=False)
        s.key("alt+F4")
        try:
            s.app.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program did not end after Alt+F4")
        records = stat_records(s.folder / "stat.dat")
        check(len(records) == 2 and records[0][0] == clicks,
              f"after the second run stat.dat reads {records}")

    def browse_the_catalogue_after_colouring(self):
        """With the picked page still chosen in the tree, a look at another pack keeps the
        colouring."""
        self.open_the_catalogue()
        try:
            self._toggle_a_pack_twice(-1)  # the last one in sight
        finally:
            self.leave_the_catalogue()

    def find_the_coloured_page_in_the_album(self):
        """Colour, press Random, and the coloured page waits in "Мой альбом": opened from there
        it shows the colouring."""
        s = self.s
        first, second = self.memo["first"], self.memo["second"]
        coloured = s.page(s.shot()).copy()
        check(is_red(coloured, first) and is_red(coloured, second), "the page is not coloured")
        for _ in range(5):  # "Мои раскраски" may be drawn, which keeps the page: press again
            s.click("random")
            s.sync()
            if not np.array_equal(s.page(s.shot()), coloured):
                break
        check(not np.array_equal(s.page(s.shot()), coloured), "Random never opened a page")
        self.open_the_catalogue()
        tree = self.memo["tree"]
        try:
            def scroll_down():
                s.move_to(tree[0] + tree[2] // 2, tree[1] + tree[3] // 2)
                for _ in range(15):
                    s.run(["xdotool", "click", "5"])
                s.sync()
            scroll_down()
            image = s.shot()
            album = s.find_all("tree_own", image, tree)
            check(len(album) >= 2, "no 'Мой альбом' after 'Мои раскраски' in the catalogue")
            s.click_at(*self._branch_arrow(image, album[-1]))
            scroll_down()

            def kept_rows(i):
                top = s.find_all("tree_own", i, tree)[-1][1]
                return [p for p in s.find_all("tree_page", i, tree) if p[1] > top]
            image = s.wait_screen("the album's page", lambda i: kept_rows(i))
            s.save_shot(image, "album")
            x, y, w, h = kept_rows(image)[0]
            s.click_at(x + w + 30, y + h // 2)
            s.wait_page("the coloured page back from the album",
                        lambda p: is_red(p, first) and is_red(p, second))
        finally:
            self.leave_the_catalogue()
        page = s.page(s.shot("album-page"))
        same = (np.abs(page.astype(int) - coloured.astype(int)).max(axis=2) <= 8).mean()
        check(same > 0.995, f"the page from the album matches the coloured one at {same:.1%}")

    def open_own_picture(self):
        s = self.s
        self.memo["own_picture"] = (s.folder / "Мои раскраски" / "e2e-test.png").read_bytes()
        s.file_menu("open")
        # The dialog's title is Qt's own ("Open"), so Russian here means the translation works.
        title = s.wait_dialog("Открыть", also="Open")
        s.save_shot(s.shot(), "open-dialog")
        # Like a parent with the keyboard: from the name field back to the list, take the first
        # (only) file, open it. The dialog lists the folder in the background: until the file
        # shows, Home and space choose nothing, so they go again until its row is highlighted.
        s.key("shift+Tab")

        def file_chosen():
            s.key("Home", "space")
            image = s.shot()
            return image if highlighted_pixels(image) > 1000 else None
        image = wait_for("the first file of the open dialog's list to be chosen (does the list "
                         "show the picture?)", file_chosen)
        s.save_shot(image, "open-dialog-file-chosen")
        s.key("Return")
        wait_for("the open dialog to close on the first file of its list (does the list show "
                 "the picture?)", lambda: s.active_window_name() != title)

        def purple_block(page):
            mask = cv2.inRange(page, OWN_PICTURE_RGB[::-1], OWN_PICTURE_RGB[::-1])
            if cv2.countNonZero(mask) < 1000:
                return None
            x, y, w, h = cv2.boundingRect(mask)
            # The block keeps its shape (141 x 221) and is solid.
            if abs(w / h - 141 / 221) < 0.05 and cv2.countNonZero(mask) > 0.97 * w * h:
                return True
            return None

        s.wait_page("the own picture on the page", purple_block)
        image = s.shot("own-picture")
        # The picture is one of "Мои раскраски" already: it opens as it is, never written again.
        own = s.folder / "Мои раскраски"
        check(not (own / "e2e-test.bmp").exists(),
              "the own picture was copied again into 'Мои раскраски' as a BMP")
        check((own / "e2e-test.png").read_bytes() == self.memo["own_picture"],
              "the own picture in 'Мои раскраски' was rewritten")
        # Colour the ring, so the saved page carries colouring too.
        s.click("red", image)
        page = s.page(image)
        ring = [a for a in enclosed_white_areas(page) if a[2][2] < page.shape[1] * 0.4]
        check(ring, "no closed white area inside the picture's ring")
        mask, point, _ = ring[0]
        s.click_page(*point)
        s.wait_page("the ring to turn red", lambda p: is_red(p, mask))

    def save_the_page(self):
        s = self.s
        s.file_menu("save")
        title = s.wait_dialog("Сохранить раскраску")
        dialog = s.active_window()
        s.save_shot(s.shot(), "save-dialog")
        s.key("Return")  # the proposed name as it stands
        # In the desktop's pictures folder, in a folder of its own.
        saved = s.home / "Изображения" / "Раскраски" / "Ребенок1.bmp"
        wait_for(f"{saved}", lambda: saved.is_file() and saved.stat().st_size > 0)
        # Then a box names the folder, with "Открыть папку" beside Ok.
        told = s.wait_dialog("Сохранить раскраску", not_window=dialog)
        s.save_shot(s.shot(), "saved-where")
        s.key("Return")
        wait_for("the box to close", lambda: s.active_window_name() != told)
        check(bmp_bits_per_pixel(saved) == 8, "the saved page is not 8 bits per pixel")
        bmp = cv2.imdecode(np.fromfile(str(saved), np.uint8), cv2.IMREAD_COLOR)
        check(bmp is not None, "the saved page does not decode")
        image = s.shot("saved")
        page = s.page(image)
        h, w = bmp.shape[:2]
        check(h <= page.shape[0] and w <= page.shape[1],
              f"the saved page ({w} x {h}) is larger than the drawing area "
              f"({page.shape[1]} x {page.shape[0]}) that LAYOUT gives: update LAYOUT?")
        shown = page[:h, :w]
        close = (np.abs(shown.astype(int) - bmp.astype(int)).max(axis=2) <= 8).mean()
        if close < 0.995:
            message = f"the saved page matches the screen at only {close:.1%} of its pixels"
            score, at = best_match(image, bmp)
            if score > 0.9:
                message += (f"; it shows at {at} while LAYOUT puts the drawing area at "
                            f"{s.page_rect()[:2]}: update LAYOUT")
            raise StepFailed(message)

    def print_through_the_dialog(self):
        """"Печать раскраски" shows Qt's print dialog, in Russian; Escape prints nothing."""
        s = self.s
        s.file_menu("print")
        title = s.wait_dialog("Печать", also="Print")
        s.save_shot(s.shot(), "print-dialog")
        s.key("Escape")
        wait_for("the print dialog to close", lambda: s.active_window_name() != title)

    def fill_inside_a_circle_with_a_gap(self):
        """An own picture of a circle whose outline has a 3-pixel hole: the fill stays inside,
        the page around it stays white."""
        s = self.s
        _, _, w, h = s.page_rect()
        radius = min(w, h) // 4
        cx, cy = w // 2, h // 2
        picture = np.full((h, w, 3), 255, np.uint8)  # the drawing area's size: shown unscaled
        cv2.circle(picture, (cx, cy), radius, (0, 0, 0), 3, cv2.LINE_8)
        picture[cy - 1:cy + 2, cx + radius - 4:cx + radius + 5] = 255  # the hole, 3 pixels
        path = s.workdir / "gap.png"
        cv2.imwrite(str(path), picture)
        s.file_menu("open")
        title = s.wait_dialog("Открыть", also="Open")
        s.type_text(str(path))
        s.key("Return")
        wait_for("the open dialog to close", lambda: s.active_window_name() != title)
        def circle(p):
            # The page is the picture fitted to the real drawing area, which may differ from
            # LAYOUT's by a few pixels: the circle is found where it is shown.
            reach = radius * 3 // 2  # around the centre only: no control's black counts
            top, left = max(0, cy - reach), max(0, cx - reach)
            ys, xs = np.nonzero((p[top:cy + reach, left:cx + reach] == 0).all(axis=2))
            if len(xs) < 100:
                return None
            x0, x1, y0, y1 = xs.min() + left, xs.max() + left, ys.min() + top, ys.max() + top
            if abs((x1 - x0) - (y1 - y0)) > 4 or abs((x1 - x0) - 2 * radius) > 0.2 * radius:
                return None
            return (x0 + x1) // 2, (y0 + y1) // 2, (x1 - x0) // 2

        page = s.wait_page("the circle with the hole", circle)
        ccx, ccy, r = circle(page)
        image = s.shot()
        s.click("red", image)
        s.click_page(ccx, ccy)
        ph, pw = page.shape[:2]
        inside = np.zeros((ph, pw), np.uint8)
        cv2.circle(inside, (int(ccx), int(ccy)), int(r) - 6, 1, -1)
        inside = inside.astype(bool)
        page = s.wait_page("the inside of the circle to turn red", lambda p: is_red(p, inside))
        s.save_shot(s.shot(), "gap-held")
        outside = np.ones((ph, pw), np.uint8)
        cv2.circle(outside, (int(ccx), int(ccy)), int(r) + 40, 0, -1)  # beyond the ring too
        outside = outside.astype(bool)
        check(is_white(page, outside), "the fill leaked through the 3-pixel hole")

    def scribble_across_the_outline(self):
        """The brush and the eraser across the circle's outline: the page's lines stay black
        ("Контуры не стираются" is on by default)."""
        s = self.s
        page = s.page(s.shot())
        lines = (page == 0).all(axis=2)
        check(lines.sum() > 200, "no outline on the page to scribble across")
        ys, xs = np.nonzero(lines)
        cx, cy, left, top = int(xs.mean()), int(ys.mean()), int(xs.min()), int(ys.min())
        s.click("brush")
        s.click("blue")
        s.drag_page([(left - 60 + 12 * i, cy - 30 + 60 * (i % 2)) for i in range(11)])
        s.click("eraser")
        s.drag_page([(cx - 15 + 30 * (i % 2), top - 60 + 12 * i) for i in range(11)])

        def scribbled(p):
            blue = (p[:, :, 0] > 200) & (p[:, :, 2] < 60)
            erased = (p[top + 8:top + 40, cx - 10:cx + 10] == 255).all()
            return blue[cy - 40:cy + 40, left - 20:left + 20].sum() > 300 and erased
        page = s.wait_page("blue and erased across the outline", scribbled)
        page = s.wait_page("every pixel of the outline still black",
                           lambda p: (p[lines] == 0).all())
        s.save_shot(s.shot(), "outline-kept")

    # -- the drawing tools, on a clean white sheet

    def clear_to_a_white_sheet(self):
        """"Очистить" twice: the page as loaded, then a white sheet for free drawing."""
        s = self.s
        s.click("clear")
        s.click("clear")
        s.wait_page("a white sheet", lambda p: (p == 255).all(axis=2).mean() > 0.999)

    def draw_a_stroke_with_the_brush(self):
        s = self.s
        s.click("brush")
        s.click("blue")
        _, _, w, h = s.page_rect()
        y = h // 3
        s.drag_page([(w // 5 + i * w // 25, y) for i in range(16)])

        def stroke(page):
            row = page[y, w // 4:3 * w // 4]
            # Blue along the whole line, and the pen's 25 pixels: white 20 pixels off it.
            blue = ((row[:, 0] > 200) & (row[:, 2] < 60)).mean()
            return blue > 0.99 and (page[y - 20, w // 4:3 * w // 4] == 255).all()
        s.wait_page("a blue stroke along the drag", stroke)
        s.save_shot(s.shot(), "brush-stroke")
        self.memo["stroke_y"] = y

    def a_release_outside_the_page_ends_the_stroke(self):
        """The pointer is held for the drawing area wherever the button is let go: after a
        release over the tool column, moving over the page draws nothing."""
        s = self.s
        px, py, w, h = s.page_rect()
        y = h // 2
        s.drag([s.page_point(w // 4, y), s.page_point(w // 8, y), (px - 60, py + y)])
        page = s.wait_page("the stroke up to the page's edge",
                           lambda p: p[y, w // 8][0] > 200 and p[y, w // 8][2] < 60)
        for x in range(w // 4, 3 * w // 4, 40):
            s.move_to(*s.page_point(x, y + 60))
        s.sync()
        page = s.page(s.shot())
        check((page[y + 60, w // 4:3 * w // 4] == 255).all(),
              "moving over the page after a release outside it went on drawing")

    def erase_part_of_the_stroke(self):
        s = self.s
        s.click("eraser")
        _, _, w, h = s.page_rect()
        y = self.memo["stroke_y"]
        s.drag_page([(w // 2, y), (w // 2 + 30, y)])  # squares of 50 around each event

        def erased(page):
            return ((page[y - 8:y + 8, w // 2 - 20:w // 2 + 50] == 255).all()
                    and page[y, w // 4][0] > 200 and page[y, w // 4][2] < 60)
        s.wait_page("a white gap in the stroke, the rest still blue", erased)
        s.save_shot(s.shot(), "erased")

    def spray_a_cloud(self):
        s = self.s
        s.click("spray")
        s.click("red")
        _, _, w, h = s.page_rect()
        x, y = w // 2, 2 * h // 3
        s.drag_page([(x, y)] + [(x + i, y) for i in range(1, 10)])
        area = lambda p: p[y - 26:y + 27, x - 26:x + 36]  # noqa: E731

        def cloud(page):
            dots = ((area(page)[:, :, 2] > 200) & (area(page)[:, :, 1] < 60)).sum()
            return dots > 150 and (page[y - 40, x - 40:x + 40] == 255).all()
        s.wait_page("red dots around the pointer, none far off", cloud)
        s.save_shot(s.shot(), "spray")

    def drag_each_shape(self):
        s = self.s
        self.clear_to_a_white_sheet()
        s.click("shapes")
        px, py, w, h = s.page_rect()
        scale = s.layout_scale(s.menu_bar_height(s.shot()))
        strip_top = py - int(LAYOUT["option_strip"] * scale + 0.5)
        bx, by = LAYOUT["option_button"]
        pitch, size = LAYOUT["option_pitch"] * scale, LAYOUT["option_size"] * scale
        cell = w // 8
        for i in range(7):
            s.click_at(int(px + bx * scale + i * pitch + size / 2),
                       int(strip_top + by * scale + size / 2))
            x0, y0 = cell // 2 + i * cell, h // 3
            # Down and right: every shape's outline lies in the box of the drag (the circle's
            # diameter is the vertical distance, no wider than the cell).
            s.drag_page([(x0, y0), (x0 + cell // 3, y0 + cell // 4), (x0 + cell * 2 // 3,
                                                                     y0 + cell // 2)])

            def outline(page, x0=x0, y0=y0):
                box = page[y0 - 3:y0 + cell // 2 + 3, x0 - 3:x0 + cell * 2 // 3 + 3]
                black = (box.max(axis=2) == 0).sum()
                other = ((box.max(axis=2) > 0) & (box.min(axis=2) < 255)).sum()
                return black > cell // 2 and other == 0  # pure black outline, no grey
            s.wait_page(f"the outline of shape {i + 1} of 7, pure black", outline)
        s.save_shot(s.shot(), "shapes")

    # -- textures and stamps, on the shapes just drawn

    def _row_box(self, row, n):
        """The screen centre of box n (1..5) of a row of pictures in the option strip."""
        s = self.s
        px, py, _, _ = s.page_rect()
        scale = s.layout_scale(s.menu_bar_height(s.shot()))
        strip_top = py - int(LAYOUT["option_strip"] * scale + 0.5)
        left, top = LAYOUT[row]
        pitch, side = LAYOUT["row_box_pitch"], LAYOUT["row_box_size"]
        return (int(px + (left + (n - 1) * pitch + side / 2) * scale),
                int(strip_top + (top + side / 2) * scale))

    def _framed_red(self, row, n):
        """Whether box n shows a red frame: a column at its left edge (shrunk into the box the
        frame is a pixel or two wide) is red."""
        s = self.s
        x, y = self._row_box(row, n)
        half = int(LAYOUT["row_box_size"] * s.layout_scale(s.menu_bar_height(s.shot())) / 2)
        edge = s.shot()[y - 10:y + 10, x - half - 2:x - half + 3].astype(int)
        red = (edge[..., 2] > 180) & (edge[..., 1] < 90) & (edge[..., 0] < 90)
        return bool((red.mean(axis=0) > 0.9).any())

    def fill_a_shape_with_a_texture(self):
        """Texture 3 from the row, then a click in the largest shape: the shape shows the
        texture tiled from the page's corner."""
        s = self.s
        s.click("fill")
        s.click_at(*self._row_box("texture_row", 3))
        wait_for("a red frame on the texture chosen", lambda: self._framed_red("texture_row", 3))
        page = s.page(s.shot())
        areas = enclosed_white_areas(page)
        check(areas, "no closed white area among the shapes")
        mask, point, _ = areas[0]
        s.click_page(*point)
        page = s.wait_page("the shape to fill", lambda p: share_in(p, mask, (255,) * 3,
                                                                   (255,) * 3) < 0.5)
        s.save_shot(s.shot(), "texture-fill")
        self.memo["textured"], self.memo["textured_at"] = mask, point
        tex = cv2.imread(str(ART / "textures" / "tex03.png"), cv2.IMREAD_COLOR)
        if tex is None:
            print("        no texture pictures built in yet: checked that the shape filled")
            return
        ys, xs = np.nonzero(mask)
        expected = tex[ys % tex.shape[0], xs % tex.shape[1]].astype(int)
        close = (np.abs(page[ys, xs].astype(int) - expected).max(axis=1) <= 8).mean()
        check(close > 0.99, f"the shape matches texture 3 tiled from the page's corner at only "
              f"{close:.1%} of its pixels")

    def print_a_stamp(self):
        """Nothing prints before a set is chosen; then a butterfly (set 5) lands over the textured
        shape, its top left 20 px left of and 70 px above the click, with no white ground."""
        s = self.s
        s.click("stamp")
        x, y = self.memo["textured_at"]
        before = s.page(s.shot()).copy()
        s.click_page(x, y)
        s.sync()
        check(np.array_equal(s.page(s.shot()), before), "a stamp printed before a set was chosen")
        s.click_at(*self._row_box("stamp_row", 5))
        wait_for("a red frame on the stamp set chosen", lambda: self._framed_red("stamp_row", 5))
        s.click_page(x, y)
        if not (ART / "stamps" / "set5" / "01.png").is_file():
            s.sync()
            print("        no stamp pictures built in yet: checked that nothing printed")
            check(np.array_equal(s.page(s.shot()), before), "a stamp printed without pictures")
            return
        page = s.wait_page("a stamp", lambda p: not np.array_equal(p, before))
        s.save_shot(s.shot(), "stamp")
        changed = np.abs(page.astype(int) - before.astype(int)).max(axis=2) > 0
        ys, xs = np.nonzero(changed)
        check(len(xs) > 300, f"the stamp changed only {len(xs)} pixels")
        check(xs.min() >= x - 21 and ys.min() >= y - 71 and xs.max() < x - 20 + 160 and
              ys.max() < y - 70 + 160,
              f"the stamp reaches ({xs.min()}, {ys.min()})-({xs.max()}, {ys.max()}), outside "
              f"the turned picture's box from ({x - 20}, {y - 70})")
        white = (page[ys, xs] >= 250).all(axis=1).mean()
        check(white < 0.05, f"{white:.0%} of the printed pixels are white: a ground or "
              "corners printed")

    def send_a_picture_to_the_site(self):
        """The parent sends the page: the notice, the two boxes, the preview, "Отправить", and
        the success box; the local site receives the name and the JPEG of the drawing area."""
        s = self.s
        site = self.memo["site"]
        before = len(site.requests)
        s.open_menu()
        # The next menu opens on its first item: "Раскраски детей" > "Отправить работу ребенка".
        s.key("Right", "Return")
        s.wait_dialog("Информация")  # what the site shows publicly, before the first sending
        s.save_shot(s.shot(), "send-notice")
        s.key("Return")
        s.wait_dialog("Параметры")
        s.type_text("Маша & Петя")
        s.save_shot(s.shot(), "send-name")
        name_box = s.active_window()
        s.key("Return")
        s.wait_dialog("Параметры", not_window=name_box)  # the age's box, a window of its own
        s.type_text("5")
        s.key("Return")
        s.wait_dialog("Отправить работу ребенка")
        s.save_shot(s.shot(), "send-preview")
        check(len(site.requests) == before, "something was sent before 'Отправить'")
        s.key("shift+Tab", "space")  # from "Отмена" (Return's button) to "Отправить"
        s.wait_dialog("Информация")
        s.save_shot(s.shot(), "sent")
        s.key("Return")
        sent = site.requests[before:]
        check([r[0] for r in sent] == ["GET", "POST"], f"the site got {[r[:2] for r in sent]}")
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(sent[0][1]).query)
        check(query.get("rebenok") == ["Маша & Петя"] and query.get("vozrast") == ["5"],
              f"the site got the name and age {query}")
        body = sent[1][3]
        start = body.index(b"\r\n\r\n") + 4
        jpeg = body[start:body.rindex(b"\r\n--")]
        picture = cv2.imdecode(np.frombuffer(jpeg, np.uint8), cv2.IMREAD_COLOR)
        check(picture is not None, "the uploaded file is not a JPEG")
        _, _, w, h = s.page_rect()
        check(picture.shape[1] == w and picture.shape[0] == h,
              f"the JPEG is {picture.shape[1]} x {picture.shape[0]}, the drawing area {w} x {h}")
        kept = list((s.folder / "upload").glob("*.jpg"))
        check(len(kept) == 1 and kept[0].read_bytes() == jpeg,
              "the upload folder does not keep the picture that was sent")
        name = query.get("filename", [""])[0]
        check(name == kept[0].name, f"the site was told the file {name!r}, not {kept[0].name}")

    def download_a_pack_from_the_site(self):
        """The parent opens "Скачать раскраски с сайта...", sees the site's pack with the
        pictures of its pages and takes it: the pack lands whole in the pack folder, with no
        temporary file beside it, and the window says it joined the catalogue."""
        s = self.s
        site = self.memo["site"]
        pages = []
        for i in range(2):
            image = np.full((300, 400, 3), 255, np.uint8)
            cv2.circle(image, (200, 150), 60 + 40 * i, (0, 0, 0), 3)
            pages.append((f"Аквариум {i + 1}.bmp", image))
        pack = site.offer_pack("Аквариум.pak", pages)
        before = len(site.requests)
        s.open_menu()
        # "Раскраски детей" opens on its first item; the fourth is the pack window.
        s.key("Right", "Down", "Down", "Down", "Return")
        s.wait_dialog("Скачать раскраски с сайта")
        asked = lambda: [r[1] for r in site.requests[before:] if r[0] == "GET"]
        wait_for("the pack list and its pictures to be asked for",
                 lambda: "/packs.json" in asked() and
                 sum(p.endswith(".png") for p in asked()) == len(pages))
        s.save_shot(s.shot(), "packs-list")
        stored = s.folder / "pak" / "Аквариум.pak"

        def take():
            # The first pack not here yet has the focus once the window knows which are here.
            if not any(p.endswith(".pak") for p in asked()):
                s.key("space")
                return None
            return stored.is_file()
        wait_for("the pack to be downloaded and stored", take)
        s.save_shot(s.shot(), "packs-downloaded")
        check(stored.read_bytes() == pack, "the stored pack is not the one the site offered")
        left = [p.name for p in stored.parent.iterdir() if p.name.startswith(".")]
        check(not left, f"the pack folder keeps temporary files {left}")
        s.key("Escape")
        wait_for("the pack window to close",
                 lambda: not s.active_window_name().startswith("Скачать раскраски"))

    def close_through_the_window_manager(self):
        s = self.s
        s.run(["xdotool", "windowactivate", "--sync", s.window_id], check=False)
        s.key("alt+F4")
        try:
            s.app.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            s.shot("not-closed")
            raise StepFailed("the program did not end after Alt+F4")
        check(s.app.returncode == 0, f"the program ended with code {s.app.returncode}")
        ini = s.folder / "config.ini"
        check(ini.is_file(), "config.ini was not written")
        text = ini.read_bytes().decode("cp1251")
        config = configparser.ConfigParser()
        config.optionxform = str
        config.read_string(text)
        check(config.has_section("Настройки"), "config.ini has no section 'Настройки'")
        keys = list(config["Настройки"].keys())
        # The four keys first, in their order; keys added later follow them.
        check(keys[:4] == ["Интерфейс", "Мышка", "Экран", "Звук"],
              f"config.ini holds the keys {keys}")
        check(config["Настройки"]["Интерфейс"] == "Малыш",
              f"'Интерфейс' is {config['Настройки']['Интерфейс']!r}, not 'Малыш'")


STEPS = [
    Walk.random_page_appears,
    Walk.colour_an_area_on_the_random_page,
    Walk.open_the_catalogue,
    Walk.expand_and_collapse_a_pack,
    Walk.pick_a_page,
    Walk.fill_two_areas_red,
    Walk.back_and_forward,
    Walk.rotate_twice,
    Walk.look_at_the_statistics,
    Walk.browse_the_catalogue_after_colouring,
    Walk.find_the_coloured_page_in_the_album,
    Walk.open_own_picture,
    Walk.save_the_page,
    Walk.print_through_the_dialog,
    Walk.fill_inside_a_circle_with_a_gap,
    Walk.scribble_across_the_outline,
    Walk.clear_to_a_white_sheet,
    Walk.draw_a_stroke_with_the_brush,
    Walk.a_release_outside_the_page_ends_the_stroke,
    Walk.erase_part_of_the_stroke,
    Walk.spray_a_cloud,
    Walk.drag_each_shape,
    Walk.fill_a_shape_with_a_texture,
    Walk.print_a_stamp,
    Walk.send_a_picture_to_the_site,
    Walk.download_a_pack_from_the_site,
    Walk.close_through_the_window_manager,
    Walk.start_again_and_see_the_earlier_run,
]


# ---- running -------------------------------------------------------------------------------


def parse_screen(text):
    try:
        w, h = (int(v) for v in text.lower().split("x"))
        return w, h
    except ValueError:
        raise argparse.ArgumentTypeError(f"screen size as WIDTHxHEIGHT, not {text!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the built program (beside its pak/)")
    parser.add_argument("--screen", type=parse_screen,
                        default=parse_screen(os.environ.get("RASKRASKA_E2E_SCREEN", "1920x1080")))
    parser.add_argument("--keep", action="store_true", help="keep the screenshots after a pass")
    parser.add_argument("--stop", action="store_true", help="stop at the first failed step")
    args = parser.parse_args()

    for tool in ("Xvfb", "openbox", "xdotool", "setxkbmap"):
        if not shutil.which(tool):
            print(f"SKIP: '{tool}' is not installed (scripts/setup.sh installs it)")
            return SKIP
    program = Path(args.program).resolve()
    if not program.is_file() or not (program.parent / "pak").is_dir():
        print(f"FAIL: no program with its pak/ folder at {program}")
        return 1

    workdir = Path(tempfile.mkdtemp(prefix="raskraska-e2e-"))
    session = Session(program, args.screen, workdir)
    picture = workdir / "e2e-test.png"
    make_test_picture(picture)
    failures = []
    started = time.monotonic()
    try:
        session.prepare_folder(picture)
        site = LocalSite()
        site.point_settings_at(session.folder)
        session.start_x()
        session.start_program()
        print(f"walk at {args.screen[0]}x{args.screen[1]}, work folder {workdir}")
        walk = Walk(session)
        walk.memo["site"] = site
        for step in STEPS:
            t0 = time.monotonic()
            try:
                step(walk)
                print(f"  pass  {step.__name__}  ({time.monotonic() - t0:.1f} s)", flush=True)
            except Exception as e:  # any error is this step's failure
                detail = str(e) if isinstance(e, StepFailed) else traceback.format_exc()
                try:
                    path = session.save_shot(session.shot(), f"FAILED-{step.__name__}")
                    detail += f"\n        screenshot: {path}"
                except Exception:
                    pass
                if failures:
                    detail += "\n        (this may follow from the failure above)"
                print(f"  FAIL  {step.__name__}: {detail}", flush=True)
                failures.append(step.__name__)
                if args.stop or session.app.poll() is not None:
                    break
                session.recover()
    except SkipWalk as e:
        print(f"SKIP: {e}")
        session.stop()
        shutil.rmtree(workdir, ignore_errors=True)
        return SKIP
    except StepFailed as e:
        failures.append("start")
        print(f"  FAIL  start: {e}")
    finally:
        session.stop()
    print(f"walk took {time.monotonic() - started:.1f} s")
    # What a failure needs is the screenshots and logs, not the copies of program and packs.
    for bulky in (session.folder / program.name, session.folder / "pak", workdir / "tmp",
                  session.home):
        if bulky.is_dir():
            shutil.rmtree(bulky, ignore_errors=True)
        elif bulky.exists():
            bulky.unlink()
    if failures:
        log = workdir / "program.log"
        if log.is_file() and log.stat().st_size:
            print("program output:\n" + log.read_text(errors="replace")[-3000:])
        print(f"FAILED steps: {', '.join(failures)}")
        print(f"screenshots kept in {session.shots}")
        return 1
    if args.keep:
        print(f"screenshots kept in {session.shots}")
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
