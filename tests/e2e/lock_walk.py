#!/usr/bin/python3
"""The child lock's walk: the built program with "Мышка=1" in its config.ini, on Xvfb with
openbox, the screen split into two monitors side by side (a family computer with a second
screen), driven with xdotool and wmctrl.

    lock_walk.py --program build-test/bin/raskraska [--screen 1024x768] [--keep]

The window must cover its monitor; the pointer must not reach the other monitor nor the keys the
window manager's, in front of the main window, the parents' gate and the album's film window
alike; a close through the window manager and the menu must ask the parents' gate, which must not
stay minimised; whatever window of the program closes, the main window must be back in front and
held; the right sum must close the program with its settings and statistics written; a
termination signal must close it without the gate.
Exit code 0: every step passed; 1: a step failed; 77: the walk cannot run here.
"""

import argparse
import contextlib
import ctypes
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

import cv2
import numpy as np

from walk import (SkipWalk, Session, StepFailed, Walk, check, make_test_picture, parse_screen,
                  stat_records, wait_for)

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "import", "wmctrl", "xrandr", "xclip", "xlogo", "xprop")

ONES = ["ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"]
TEENS = ["десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать",
         "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"]
TENS = {"двадцать": 20, "тридцать": 30, "сорок": 40, "пятьдесят": 50, "шестьдесят": 60,
        "семьдесят": 70, "восемьдесят": 80, "девяносто": 90}
HUNDREDS = {"сто": 100, "двести": 200, "триста": 300, "четыреста": 400, "пятьсот": 500,
            "шестьсот": 600, "семьсот": 700, "восемьсот": 800, "девятьсот": 900}
WORDS = {**{w: i for i, w in enumerate(ONES)}, **{w: 10 + i for i, w in enumerate(TEENS)},
         **TENS, **HUNDREDS}


def add_up(text):
    """The answer to a sum in Russian words: "сорок семь плюс тридцать восемь" gives 85."""
    total = 0
    for term in text.strip().split(" плюс "):
        words = term.split()
        check(words and all(w in WORDS for w in words), f"the gate's sum reads {text!r}")
        total += sum(WORDS[w] for w in words)
    return total


class Grabs:
    """Asks the X server, as another program would, whether the keyboard and the pointer are
    free: a grab that is refused as already taken means someone holds them. The pointer is
    tried with the root window as its confinement: a try without one would lift the holder's."""

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_int, ctypes.c_int, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_ulong]
        for f in ("XUngrabKeyboard", "XUngrabPointer"):
            getattr(self.x, f).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = display.encode()

    def held(self):
        """(keyboard held by another, pointer held by another)."""
        d = self.x.XOpenDisplay(self.display)
        check(d, "cannot open the X display")
        try:
            root = self.x.XDefaultRootWindow(d)
            keyboard = self.x.XGrabKeyboard(d, root, 0, 1, 1, 0)
            pointer = self.x.XGrabPointer(d, root, 0, 0, 1, 1, root, 0, 0)
            if keyboard == 0:
                self.x.XUngrabKeyboard(d, 0)
            if pointer == 0:
                self.x.XUngrabPointer(d, 0)
            return keyboard != 0, pointer != 0
        finally:
            self.x.XCloseDisplay(d)


class LockWalk:
    def __init__(self, s, monitor):
        self.s = s
        self.monitor = monitor  # width, height of the program's monitor (the left one)
        self.grabs = Grabs(s.env["DISPLAY"])

    # -- helpers

    def pointer(self):
        out = self.s.run(["xdotool", "getmouselocation", "--shell"])
        loc = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(loc["X"]), int(loc["Y"])

    def move_to_the_other_monitor(self):
        w, h = self.monitor
        self.s.run(["xdotool", "mousemove", str(w + w // 2), str(h // 2)])
        return self.pointer()

    def wait_locked(self, locked=True):
        wait_for("the keyboard and the pointer " + ("held" if locked else "free"),
                 lambda: self.grabs.held() == (locked, locked))

    def inside(self, point):
        return 0 <= point[0] < self.monitor[0] and 0 <= point[1] < self.monitor[1]

    def close_through_the_window_manager(self):
        self.s.run(["wmctrl", "-i", "-c", self.s.window_id])
        return self.s.wait_dialog("Для взрослых")

    def program_alive(self):
        check(self.s.app.poll() is None, "the program ended")
        windows = self.s.run(["xdotool", "search", "--onlyvisible", "--name", "Zorbello"],
                             check=False).split()
        check(self.s.window_id in windows, "the main window is gone")

    def wait_in_front(self, window, what):
        wait_for(what, lambda: self.s.active_window() == window)

    @contextlib.contextmanager
    def another_program(self):
        """A window of another program on the other monitor, which takes the front when it
        shows (the lock lets go); the program's window `front` is put back in front by the
        caller."""
        s = self.s
        other = s.spawn(["xlogo", "-geometry", f"200x200+{self.monitor[0] + 50}+50"], "xlogo.log")
        try:
            wait_for("the other window in front", lambda: s.run(
                ["xdotool", "getactivewindow", "getwindowname"], check=False).strip() == "xlogo")
            self.wait_locked(False)
            yield
        finally:
            other.terminate()
            other.wait(5)

    def alt_tab_stays_on(self, front, what):
        """Alt+Tab, which would give another program's window the focus, never reaches the
        window manager while the lock holds: `front` stays in front."""
        s = self.s
        s.key("alt+Tab")
        # The window manager handles requests in order: once it has answered one made after
        # the keys, it has seen them.
        desktops = int(s.run(["xdotool", "get_num_desktops"]).strip())
        s.run(["xdotool", "set_num_desktops", str(desktops + 1)])
        wait_for("the window manager to answer",
                 lambda: s.run(["xdotool", "get_num_desktops"]).strip() == str(desktops + 1))
        check(s.active_window() == front, f"Alt+Tab reached the window manager over {what}")

    def keys_and_pointer_kept(self, front, what):
        """In front of `front` (a window of the program): the keys and the pointer are held,
        the pointer cannot reach the other monitor, and Alt+Tab does not reach the other
        program's window."""
        s = self.s
        with self.another_program():
            s.run(["xdotool", "windowactivate", "--sync", front])
            self.wait_in_front(front, f"{what} in front again")
            self.wait_locked()
            check(self.inside(self.move_to_the_other_monitor()),
                  f"the pointer left for the other monitor over {what}: {self.pointer()}")
            self.alt_tab_stays_on(front, what)
            self.program_alive()

    def film_window_buttons(self, window):
        """"Сохранить фильм..." and "Закрыть": the two rightmost buttons of the film window's
        lowest row (its save row is hidden until a film is saved), found as the outlined
        shapes there that differ from the window's background."""
        s = self.s
        x, y, w, h = s.geometry(window)
        image = s.shot()[y:y + h, x:x + w]
        background = image[4, w // 2].astype(int)
        differs = (np.abs(image.astype(int) - background).max(axis=2) > 24).astype(np.uint8)
        rows = np.where(differs[:, w // 2:].any(axis=1))[0]
        check(len(rows), "nothing drawn in the film window")
        band_bottom = rows.max() + 1
        band = differs[max(0, band_bottom - 90):band_bottom]
        count, _, stats, _ = cv2.connectedComponentsWithStats(band)
        buttons = sorted((stats[i][0], stats[i][1], stats[i][2], stats[i][3])
                         for i in range(1, count) if stats[i][3] >= 24 and stats[i][2] >= 40)
        check(len(buttons) >= 2, f"the film window's buttons not found ({buttons})")
        top = band_bottom - band.shape[0]
        centre = lambda b: (x + b[0] + b[2] // 2, y + top + b[1] + b[3] // 2)  # noqa: E731
        return centre(buttons[-2]), centre(buttons[-1])

    # -- steps

    def the_window_covers_its_monitor(self):
        s = self.s
        check(s.window == (0, 0, *self.monitor),
              f"the window's client area is {s.window}, not the whole monitor {self.monitor}")
        s.shot("locked-full-screen")
        self.wait_locked()

    def colouring_goes_on(self):
        walk = Walk(self.s)
        walk.random_page_appears()
        walk.colour_an_area_on_the_random_page()

    def the_pointer_stays_inside(self):
        check(self.inside(self.move_to_the_other_monitor()),
              f"the pointer left for the other monitor: {self.pointer()}")
        w, _ = self.monitor
        self.s.run(["xdotool", "mousemove_relative", "--", str(w), "0"])
        check(self.inside(self.pointer()), f"a relative move took it out: {self.pointer()}")

    def another_window_in_front_frees_all_and_alt_tab_does_nothing(self):
        """A window of another program that comes to the front (the window manager gives it the
        focus) takes the screen: the lock lets go. Back in front, the lock holds the keys, and
        Alt+Tab never reaches the window manager."""
        self.keys_and_pointer_kept(self.s.window_id, "the main window")

    def a_close_asks_the_gate_and_holds(self):
        """The gate is a window of the program: a child mashing keys in front of it reaches
        neither another program nor the other monitor. Escape, and the main window is back in
        front, held."""
        s = self.s
        self.close_through_the_window_manager()
        gate = s.active_window()
        s.shot("gate")
        self.keys_and_pointer_kept(gate, "the gate")
        s.key("Escape")
        self.wait_in_front(s.window_id, "the main window in front after the gate")
        self.wait_locked()
        check(self.inside(self.move_to_the_other_monitor()), "the pointer is free after the gate")
        self.program_alive()
        check(not (s.folder / "stat.dat").exists(), "a refused close wrote the statistics")

    def a_minimised_gate_comes_back(self):
        """openbox gives the gate a minimise button, which hides the window below with it: a
        child would be on the desktop. The program shows both again."""
        s = self.s
        self.close_through_the_window_manager()
        gate = s.active_window()
        s.run(["xdotool", "windowminimize", gate])
        for window in (s.window_id, gate):
            wait_for("the program shown again",
                     lambda w=window: "Normal" in s.run(["xprop", "-id", w, "WM_STATE"]))
        s.wait_dialog("Для взрослых")
        s.key("Escape")
        self.wait_in_front(s.window_id, "the main window in front after the gate")
        self.wait_locked()
        self.program_alive()

    def the_menu_asks_the_gate(self):
        s = self.s
        s.file_menu("options")
        s.wait_dialog("Для взрослых")
        self.wait_locked()
        s.key("Escape")
        self.wait_in_front(s.window_id, "the main window in front after the gate")
        self.wait_locked()
        check(self.inside(self.move_to_the_other_monitor()), "the pointer is free after the menu")
        self.program_alive()

    def the_albums_film_window_keeps_the_lock(self):
        """The film button of a page in "Мой альбом" opens "Фильм раскраски" without the gate:
        in front of it the lock holds as in front of the main window. "Сохранить фильм..."
        asks the gate first (its file chooser shows the whole computer); "Закрыть" brings the
        main window back to the front, held."""
        s = self.s
        walk = Walk(s)
        coloured = s.page(s.shot()).copy()
        for _ in range(5):  # "Мои раскраски" may be drawn, which keeps the page: press again
            s.click("random")
            s.sync()
            if not np.array_equal(s.page(s.shot()), coloured):
                break
        walk.open_the_catalogue()
        tree = walk.memo["tree"]
        s.move_to(tree[0] + tree[2] // 2, tree[1] + tree[3] // 2)
        for _ in range(15):
            s.run(["xdotool", "click", "5"])
        s.sync()
        image = s.shot()
        album = s.find_all("tree_own", image, tree)
        check(len(album) >= 2, "no 'Мой альбом' after 'Мои раскраски' in the catalogue")
        s.click_at(*walk._branch_arrow(image, album[-1]))
        s.click("film")
        s.wait_dialog("Фильм раскраски")
        film = s.active_window()
        s.save_shot(s.shot(), "film-window")
        self.keys_and_pointer_kept(film, "the film window")

        save, close = self.film_window_buttons(film)
        s.click_at(*save)
        gate = s.wait_dialog("Для взрослых") and s.active_window()
        self.keys_and_pointer_kept(gate, "the gate over the film window")
        s.key("Escape")
        self.wait_in_front(film, "the film window in front after the gate")
        self.wait_locked()

        s.click_at(*close)
        self.wait_in_front(s.window_id, "the main window in front after 'Закрыть'")
        self.wait_locked()
        walk.leave_the_catalogue()
        self.program_alive()

    def the_right_sum_closes_with_everything_written(self):
        s = self.s
        self.close_through_the_window_manager()
        # The sum, copied from the gate as an adult may (the field has the focus; the sum is the
        # control before it).
        s.key("shift+Tab", "ctrl+a", "ctrl+c")
        text = wait_for("the sum on the clipboard", lambda: s.run(
            ["xclip", "-o", "-selection", "clipboard"], check=False).strip() or None)
        s.key("Tab")
        s.run(["xdotool", "type", "--delay", "60", str(add_up(text))])
        s.key("Return")
        try:
            s.app.wait(15)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the program did not end after the answer to {text!r}")
        check(s.app.returncode == 0, f"the program ended with code {s.app.returncode}")
        config = (s.folder / "config.ini").read_bytes().decode("cp1251")
        check("Мышка=1\r\n" in config, f"config.ini reads {config!r}")
        check(len(stat_records(s.folder / "stat.dat")) == 1, "no statistics record")

    def a_termination_signal_needs_no_gate(self):
        s = self.s
        s.start_program()
        self.wait_locked()
        s.app.terminate()
        try:
            s.app.wait(15)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program did not end on SIGTERM")
        check(len(stat_records(s.folder / "stat.dat")) == 2, "SIGTERM wrote no record")


STEPS = [
    LockWalk.the_window_covers_its_monitor,
    LockWalk.colouring_goes_on,
    LockWalk.the_pointer_stays_inside,
    LockWalk.another_window_in_front_frees_all_and_alt_tab_does_nothing,
    LockWalk.the_albums_film_window_keeps_the_lock,
    LockWalk.a_close_asks_the_gate_and_holds,
    LockWalk.a_minimised_gate_comes_back,
    LockWalk.the_menu_asks_the_gate,
    LockWalk.the_pointer_stays_inside,
    LockWalk.the_right_sum_closes_with_everything_written,
    LockWalk.a_termination_signal_needs_no_gate,
]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the built program (beside its pak/)")
    parser.add_argument("--screen", type=parse_screen, default=parse_screen("1024x768"),
                        help="the size of each of the two monitors")
    parser.add_argument("--keep", action="store_true", help="keep the screenshots after a pass")
    args = parser.parse_args()
    for tool in TOOLS:
        if not shutil.which(tool):
            print(f"SKIP: '{tool}' is not installed (scripts/setup.sh installs it)")
            return SKIP
    program = Path(args.program).resolve()
    w, h = args.screen
    workdir = Path(tempfile.mkdtemp(prefix="raskraska-lock-"))
    session = Session(program, (2 * w, h), workdir)
    picture = workdir / "e2e-test.png"
    make_test_picture(picture)
    failed = None
    try:
        session.prepare_folder(picture)
        with open(session.folder / "config.ini", "ab") as ini:
            ini.write("Мышка=1\r\n".encode("cp1251"))
        session.start_x()
        for name, x in (("left", 0), ("right", w)):
            session.run(["xrandr", "--setmonitor", name, f"{w}/300x{h}/200+{x}+0", "none"])
        session.screen = (w, h)  # the program's monitor, as the walk's helpers see the screen
        session.start_program()
        walk = LockWalk(session, (w, h))
        print(f"child lock walk on two monitors of {w}x{h}, work folder {workdir}")
        for step in STEPS:
            t0 = time.monotonic()
            try:
                step(walk)
                print(f"  pass  {step.__name__}  ({time.monotonic() - t0:.1f} s)", flush=True)
            except Exception as e:  # any error is this step's failure; the later ones need it
                detail = str(e) if isinstance(e, StepFailed) else traceback.format_exc()
                try:
                    detail += f"\n        screenshot: {session.save_shot(session.shot(), 'FAILED')}"
                except Exception:
                    pass
                print(f"  FAIL  {step.__name__}: {detail}", flush=True)
                failed = step.__name__
                break
    except SkipWalk as e:
        print(f"SKIP: {e}")
        failed = SKIP
    except StepFailed as e:
        failed = "start"
        print(f"  FAIL  start: {e}")
    finally:
        session.stop()
    return finish(session, workdir, failed, args.keep)


def finish(session, workdir, failed, keep):
    """Keeps the screenshots, the logs and the program's files of a failed walk (less the
    program and its packs); a pass keeps nothing unless asked to."""
    if failed and failed != SKIP:
        shutil.rmtree(session.folder / "pak", ignore_errors=True)
        (session.folder / session.program_src.name).unlink(missing_ok=True)
        log = (workdir / "program.log").read_text(errors="replace") \
            if (workdir / "program.log").is_file() else ""
        print(f"program output:\n{log[-3000:]}\nFAILED at {failed}; kept in {workdir}")
        return 1
    if keep and not failed:
        print(f"screenshots kept in {session.shots}")
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    return SKIP if failed == SKIP else 0


if __name__ == "__main__":
    sys.exit(main())
