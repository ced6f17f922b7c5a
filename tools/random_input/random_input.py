#!/usr/bin/env python3
"""Random input for the game program, for a given time.

Starts the game (a sanitizer build, as a rule) on a copy of Data/ under an Xvfb of its own and feeds it
random input through xdotool: taps, held keys, typing and key combinations, moves, clicks, double clicks,
held buttons and drags, with a share of clicks aimed at the buttons of the menus and the new-game and
game-list screens so that runs reach new games, play, Escape-and-Yes saves, loads and the editor (Kerrow),
whose modes, tools and dialogs the keys and clicks then reach. A game that ends normally (status 0) is
started again. The run fails on a sanitizer report, a crash, any other exit status, or a hang: no frame
drawn for --hang seconds while the game's window is up (frames are counted by frame_beat.c, preloaded into
the game), or no end within --exit-hang seconds once the window has gone (a sanitizer build's leak check at
the end takes its time on a busy machine). At the end it prints its figures: events sent, runs, normal ends,
frames and time.

With --editor-weight W (0 to 1; 0, the default, changes nothing) that share of the actions works the editor:
the road into it from the main menu, its toolbar, mode column and tool panels, its keys (the modes' F-keys,
the tools' keys, Delete, the Ctrl commands) and clicks and drags of either button on the level, so that a
run spends most of its time drawing, dragging, deleting, undoing and test-playing there.

    python3 tools/random_input/random_input.py --game build/sanitize/morvane --minutes 30
    python3 tools/random_input/random_input.py --game build/sanitize/morvane --minutes 60 --editor-weight 0.85

Needs xvfb, xdotool and a C compiler; run from the folder that holds Data/ (or give --data).
"""

import argparse
import collections
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 800, 600
# Seconds the game has to end after the SIGTERM at the end of the run.
SIGTERM_WAIT = 180

# What a sanitizer says when it finds something.
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer",
           "SUMMARY: AddressSanitizer", "ERROR: ThreadSanitizer")

# Keys a player (or a cat) might press: the game's own keys first, then others.
KEYS = (["w", "a", "s", "d", "Up", "Down", "Left", "Right", "Escape", "Return", "space", "q", "e"] +
        ["F%d" % i for i in range(1, 7)] + ["F12", "Tab", "BackSpace", "Delete", "Home", "End", "Prior", "Next",
                                            "Shift_L", "Control_L", "Alt_L", "z", "r", "x", "1", "2", "3", "0",
                                            "minus", "period", "slash", "KP_Add", "Insert"])
HELD = ["w", "a", "s", "d", "Up", "Down", "Left", "Right", "q", "e", "Shift_L", "Control_L"]
CHORDS = ["ctrl+n", "ctrl+o", "ctrl+s", "ctrl+z", "ctrl+r", "ctrl+i", "ctrl+t", "ctrl+a", "ctrl+c", "ctrl+v",
          "shift+Tab", "alt+F4"]

# Buttons the screens show (800 x 600): the main menu's column (New Game, Load Game, Options, Kerrow, Quit),
# the new-game screen's name field and Play, the game list's rows, Load and Back, the editor's toolbar along
# the top and its quit button in the bottom-right corner.
MENU = [(40, H - 350 + 50 * row + 15) for row in range(5)]
SCREENS = ([(300, H - 250 + 11), (40, H - 200 + 15), (40, H - 150 + 15)] +
           [(150, H - 455 + 22 + 8 + 27 * row + 12) for row in range(5)])
EDITOR = [(x, y) for x in range(16, 800, 32) for y in (12, 40)] + [(780, 580), (760, 560)]
# The editor's own controls beyond the toolbar row: the mode column and its view boxes, the top-view
# switch and the test buttons under it.
EDITOR_COLUMN = ([(20, 80 + 40 * row) for row in range(6)] + [(47, 80 + 40 * row) for row in range(6)] +
                 [(20, 340), (20, 400), (20, 440), (20, 480)])
# The keys of the editor: the modes, the tools of every mode, Delete and the keys that move the camera.
EDITOR_KEYS = (["F%d" % i for i in range(1, 7)] + ["1", "2", "3", "l", "m", "t", "p", "f", "Delete", "Delete",
                                                   "Return", "Escape", "q", "e", "shift+e", "shift+q"])
EDITOR_HELD = ["Left", "Right", "Up", "Down", "Shift_L", "Control_L", "Alt_L", "q", "e"]
EDITOR_CHORDS = ["ctrl+z", "ctrl+z", "ctrl+r", "ctrl+n", "ctrl+o", "ctrl+s", "ctrl+i", "ctrl+t"]
# Roads through the menus, taken now and then from wherever the game is: Enter (past the intro), then New
# Game and Play (the offered name); Load Game, a row of the list and Load; Kerrow; Quit. Clicks that land on
# another screen are just more random clicks.
ROADS = {
    "road: new game": [("key", "Return"), MENU[0], (40, H - 200 + 15)],
    "road: load game": [("key", "Return"), MENU[1], SCREENS[3], (40, H - 200 + 15)],
    "road: kerrow": [("key", "Return"), MENU[3]],
    # Out of play (Escape, Yes) or the editor (its quit button, the save question's default), then Quit.
    "road: quit": [("key", "Escape"), (780, 580), ("key", "Return"), MENU[4]],
}


class Failure(Exception):
    pass


class Driver:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.counts = collections.Counter()
        self.runs = 0
        self.normal_ends = 0
        self.frames = 0
        self.window = None
        self.game = None
        self.stderr_path = None
        self.stderr_seen = 0
        self.beat_path = None
        self.leaving_since = None
        self.started = time.monotonic()

    # --- set-up ------------------------------------------------------------------------------------------
    def prepare(self):
        self.work = tempfile.mkdtemp(prefix="morvane_random_")
        shutil.copytree(self.args.data, os.path.join(self.work, "Data"), symlinks=False)
        self.shim = os.path.join(self.work, "frame_beat.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", self.shim, os.path.join(HERE, "frame_beat.c"), "-ldl"],
                       check=True)
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (W, H),
                                      "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.work, "xvfb.txt"), "w"))
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        runtime = os.path.join(self.work, "xdg-runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "MORVANE_OPEN_FILE", "MORVANE_FRAME_MARK"):
            self.env.pop(name, None)
        root = os.path.abspath(os.path.join(HERE, "..", ".."))
        self.env.update({
            "DISPLAY": self.display, "MORVANE_HEADLESS": "1", "SDL_AUDIODRIVER": "dummy", "ALSOFT_DRIVERS": "null",
            "LIBGL_ALWAYS_SOFTWARE": "1", "XDG_RUNTIME_DIR": runtime, "LD_PRELOAD": self.shim,
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0",
            "LSAN_OPTIONS": "suppressions=%s/tools/lsan.supp:print_suppressions=0" % root,
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
            "SDL_VIDEO_X11_WMCLASS": "morvane-random-%d" % os.getpid(),
            # The SIGTERM at the end leaves the game time for its leak check however busy the machine is,
            # and still ends it before the wait for its end gives up.
            "MORVANE_QUIT_GRACE": str(SIGTERM_WAIT - 30),
        })

    def close(self, keep):
        if self.game is not None:
            self.kill_game()
        self.xvfb.terminate()
        self.xvfb.wait()
        if keep:
            print("random_input: the run's folder is kept: %s" % self.work)
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # --- the game ----------------------------------------------------------------------------------------
    def start(self):
        self.runs += 1
        self.beat_path = os.path.join(self.work, "beat")
        with open(self.beat_path, "wb") as f:
            f.write(struct.pack("<Q", 0))
        self.env["MORVANE_FRAME_BEAT"] = self.beat_path
        self.stderr_path = os.path.join(self.work, "stderr-%d.txt" % self.runs)
        self.stderr_seen = 0
        # A session of its own: what the game starts (the sanitizer runtime's symbolizer, SDL's box) goes
        # with it when it is killed, rather than living on and writing into its stderr file.
        with open(self.stderr_path, "w") as stderr:
            self.game = subprocess.Popen([os.path.abspath(self.args.game)], cwd=self.work, env=self.env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                                         start_new_session=True)
        self.window = None
        self.last_beat = 0
        self.last_beat_time = time.monotonic()
        self.leaving_since = None

    def kill_game(self):
        """Kills the game and everything it started, and reaps the game."""
        try:
            os.killpg(self.game.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.game.wait()

    def beat(self):
        with open(self.beat_path, "rb") as f:
            return struct.unpack("<Q", f.read(8))[0]

    def stderr_text(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def check(self):
        """Raises Failure for a report, a crash, a wrong status or a hang; False when the game ended
        normally (it is then started again by the caller)."""
        text = self.stderr_text()
        fresh = text[self.stderr_seen:]
        self.stderr_seen = len(text)
        for report in REPORTS:
            if report in fresh:
                try:
                    self.game.wait(timeout=60)  # the report's stack is written in full before the game ends
                except subprocess.TimeoutExpired:
                    pass
                raise Failure("sanitizer report (%s) in run %d" % (report, self.runs))
        status = self.game.poll()
        if status is not None:
            self.frames += self.beat()
            text = self.stderr_text()
            for report in REPORTS:
                if report in text:
                    raise Failure("sanitizer report (%s) in run %d" % (report, self.runs))
            if status != 0:
                raise Failure("run %d ended with %s" % (self.runs, "signal %d" % -status if status < 0 else
                                                        "status %d" % status))
            self.normal_ends += 1
            return False
        now = time.monotonic()
        beat = self.beat()
        if beat != self.last_beat:
            self.last_beat, self.last_beat_time = beat, now
        elif self.leaving_since is not None:
            if now - self.leaving_since > self.args.exit_hang:
                self.stacks()
                raise Failure("run %d, its window gone, neither drew nor ended for %d more seconds (after %d frames)"
                              % (self.runs, self.args.exit_hang, beat))
        elif now - self.last_beat_time > self.args.hang:
            # A game that has drawn and closed its window is on its way out, where it draws nothing.
            if beat > 0 and not self.find_window():
                self.leaving_since = now
                return True
            self.stacks()
            raise Failure("run %d drew no frame for %d seconds (after %d frames)" % (self.runs, self.args.hang, beat))
        return True

    def stacks(self):
        """Where a hanging game stands, appended to the game's stderr file: the system call each of its
        threads waits in and the processes it started (both even where no debugger can attach, as while a
        sanitizer's leak check holds the threads), then gdb's backtraces when gdb is there."""
        with open(self.stderr_path, "a") as out:
            out.write("random_input: the game's threads (state, system call):\n")
            tasks = "/proc/%d/task" % self.game.pid
            for tid in sorted(os.listdir(tasks) if os.path.isdir(tasks) else [], key=int):
                try:
                    with open(os.path.join(tasks, tid, "stat")) as f:
                        stat = f.read()
                    with open(os.path.join(tasks, tid, "syscall")) as f:
                        call = f.read().strip()
                except OSError:
                    continue
                name = stat[stat.index("(") + 1:stat.rindex(")")]
                out.write("  %s %s %s %s\n" % (tid, name, stat[stat.rindex(")") + 2], call))
            out.write("random_input: the processes of its session:\n")
            out.flush()
            subprocess.run(["ps", "-o", "pid,stat,time,args", "-s", str(self.game.pid)], stdout=out,
                           stderr=subprocess.STDOUT, timeout=30)
            out.flush()
            if shutil.which("gdb") is not None:
                subprocess.run(["gdb", "-p", str(self.game.pid), "-batch", "-ex", "thread apply all bt 30"],
                               stdout=out, stderr=subprocess.STDOUT, timeout=120)

    # --- input -------------------------------------------------------------------------------------------
    def xdotool(self, *words):
        result = subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=30)
        return result.stdout.decode(errors="replace")

    def find_window(self):
        ids = self.xdotool("search", "--onlyvisible", "--class", self.env["SDL_VIDEO_X11_WMCLASS"]).split()
        if ids:
            if ids[0] != self.window:
                self.window = ids[0]
                self.xdotool("windowfocus", "--sync", self.window)
            return True
        self.window = None
        return False

    def point(self):
        return self.random.randrange(W), self.random.randrange(H)

    def aimed(self):
        return self.random.choice(MENU + SCREENS if self.random.random() < 0.7 else EDITOR)

    def level_point(self):
        """A point of the editor's view of the level, clear of its toolbar and mode column."""
        return self.random.randrange(60, W), self.random.randrange(44, H)

    def drag(self, button, x, y, steps, modifier=None):
        """Presses the button at (x, y), moves it the given number of random steps and lets go, holding the
        modifier key all the while when one is given."""
        r = self.random
        words = (["keydown", modifier] if modifier else []) + ["mousemove", x, y, "mousedown", button]
        for _ in range(steps):
            x = min(W - 1, max(0, x + r.randrange(-120, 121)))
            y = min(H - 1, max(0, y + r.randrange(-120, 121)))
            words += ["sleep", "%.2f" % r.uniform(0.02, 0.3), "mousemove", x, y]
        words += ["mouseup", button] + (["keyup", modifier] if modifier else [])
        self.xdotool(*words)
        return 3 + steps + (2 if modifier else 0)

    def tap(self, keys):
        """A tap of one of the keys; the events sent."""
        r = self.random
        self.xdotool("key", "--delay", r.randrange(20, 120), r.choice(keys))
        return 2

    def hold(self, keys, longest):
        """One of the keys held for up to the longest seconds; the events sent."""
        r = self.random
        key = r.choice(keys)
        self.xdotool("keydown", key, "sleep", "%.2f" % r.uniform(0.1, longest), "keyup", key)
        return 2

    def type_text(self, alphabet, longest):
        """Fewer than the longest characters of the alphabet typed; the events sent."""
        r = self.random
        text = "".join(r.choice(alphabet) for _ in range(r.randrange(1, longest)))
        self.xdotool("type", "--delay", 60, text)
        return 2 * len(text)

    def act_in_editor(self):
        r = self.random
        kind = r.choices(["editor: control", "editor: column", "editor: click", "editor: right click",
                          "editor: drag", "editor: right drag", "editor: key", "editor: held key", "editor: chord",
                          "editor: typing", "road: kerrow"],
                         weights=[14, 5, 22, 10, 12, 6, 16, 4, 5, 2, 2])[0]
        if kind == "road: kerrow":
            for step in ROADS[kind]:
                if step[0] == "key":
                    self.xdotool("key", step[1])
                else:
                    self.xdotool("mousemove", step[0], step[1], "click", 1)
                time.sleep(1.0)
            events = 5
        elif kind in ("editor: control", "editor: column"):
            x, y = r.choice(EDITOR if kind == "editor: control" else EDITOR_COLUMN)
            self.xdotool("mousemove", x, y, "click", 1)
            events = 3
        elif kind in ("editor: click", "editor: right click"):
            x, y = self.level_point()
            self.xdotool("mousemove", x, y, "click", 3 if kind == "editor: right click" else 1)
            events = 3
        elif kind in ("editor: drag", "editor: right drag"):
            # A plain box or drag, or one with Ctrl (add), Alt (remove) or Shift (copy) held.
            modifier = r.choice([None, None, None, "Control_L", "Alt_L", "Shift_L"])
            events = self.drag(3 if kind == "editor: right drag" else 1, *self.level_point(), r.randrange(1, 6),
                               modifier)
        elif kind == "editor: key":
            events = self.tap(EDITOR_KEYS)
        elif kind == "editor: held key":
            events = self.hold(EDITOR_HELD, 1.5)
        elif kind == "editor: chord":
            self.xdotool("key", r.choice(EDITOR_CHORDS))
            events = 4
        else:
            # Names and numbers for the dialogs' fields.
            events = self.type_text("abcdefghijklmnopqrstuvwxyz0123456789_", 8)
        self.counts[kind] += 1
        self.counts["events"] += events

    def act(self):
        r = self.random
        if self.args.editor_weight > 0 and r.random() < self.args.editor_weight:
            self.act_in_editor()
            return
        kind = r.choices(["aimed click", "click", "right click", "double click", "held drag", "middle drag", "move",
                          "tap", "held key", "typing", "chord", "escape", "fullscreen", "road"],
                         weights=[12, 18, 5, 3, 8, 3, 8, 20, 10, 3, 4, 1.5, 0.3, 3])[0]
        events = 0
        if kind == "road":
            kind = r.choice(sorted(ROADS))
            for step in ROADS[kind]:
                if step[0] == "key":
                    self.xdotool("key", step[1])
                else:
                    self.xdotool("mousemove", step[0], step[1], "click", 1)
                events += 2 if step[0] == "key" else 3
                time.sleep(1.0)
        elif kind in ("aimed click", "click", "right click", "double click"):
            x, y = self.aimed() if kind == "aimed click" else self.point()
            button = 3 if kind == "right click" else 1
            words = ["mousemove", x, y, "click"] + (["--repeat", 2, "--delay", 120] if kind == "double click" else [])
            self.xdotool(*(words + [button]))
            events = 1 + (4 if kind == "double click" else 2)
        elif kind in ("held drag", "middle drag"):
            button = 2 if kind == "middle drag" else 1
            x, y = self.point()
            events = self.drag(button, x, y, r.randrange(1, 8))
        elif kind == "move":
            self.xdotool("mousemove", *self.point())
            events = 1
        elif kind == "tap":
            events = self.tap(KEYS)
        elif kind == "held key":
            events = self.hold(HELD, 2.0)
        elif kind == "typing":
            events = self.type_text("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ._-", 12)
        elif kind == "chord":
            self.xdotool("key", r.choice(CHORDS))
            events = 4
        elif kind == "escape":
            # Escape, and the question's default (Yes: save and go back) is what a headless game answers.
            self.xdotool("key", "Escape")
            events = 2
        elif kind == "fullscreen":
            self.xdotool("key", "F11")
            events = 2
        self.counts[kind] += 1
        self.counts["events"] += events

    # --- the run -----------------------------------------------------------------------------------------
    def run(self):
        deadline = self.started + self.args.minutes * 60
        self.start()
        while time.monotonic() < deadline:
            if not self.check():
                self.start()
                continue
            if self.window is None or self.counts["actions"] % 40 == 0:
                if not self.find_window():
                    time.sleep(0.5)
                    continue
            self.act()
            self.counts["actions"] += 1
            time.sleep(self.random.uniform(0.01, 0.25))
        # The end of the time: the game is asked to quit as its window's close would, and must end cleanly.
        if self.check():
            self.game.send_signal(signal.SIGTERM)
            try:
                self.game.wait(timeout=SIGTERM_WAIT)
            except subprocess.TimeoutExpired:
                self.stacks()
                raise Failure("run %d did not end within %d seconds of SIGTERM" % (self.runs, SIGTERM_WAIT))
            self.check()

    def figures(self):
        actions = {k: v for k, v in self.counts.items() if k not in ("events", "actions")}
        frames = self.frames
        if self.game is not None and self.game.poll() is None:
            frames += self.beat()
        print("random_input: %d events in %d actions over %.0f s; %d runs, %d ended normally; %d frames drawn" %
              (self.counts["events"], self.counts["actions"], time.monotonic() - self.started, self.runs,
               self.normal_ends, frames))
        print("random_input: actions: " + ", ".join("%s %d" % (k, v) for k, v in sorted(actions.items())))
        saves = os.path.join(self.work, "Data", "saves")
        games = sorted(n for n in os.listdir(saves) if os.path.exists(os.path.join(saves, n, "lump.sav")))
        print("random_input: saved games at the end: %d (%s)" % (len(games), ", ".join(games[:8])))
        print("random_input: seed %d" % self.args.seed)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default="build/sanitize/morvane", help="the game program")
    parser.add_argument("--data", default="Data", help="the Data folder to copy")
    parser.add_argument("--minutes", type=float, default=30.0)
    parser.add_argument("--hang", type=int, default=60, help="seconds without a frame that count as a hang")
    parser.add_argument("--exit-hang", type=int, default=600,
                        help="seconds from the window's closing without an end that count as a hang")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--editor-weight", type=float, default=0.0,
                        help="the share of actions (0 to 1) that work the editor")
    parser.add_argument("--keep", action="store_true", help="keep the run's folder (the copy of Data/, stderr files)")
    args = parser.parse_args()
    driver = Driver(args)
    driver.prepare()
    failed = None
    try:
        driver.run()
    except Failure as failure:
        failed = str(failure)
    finally:
        keep = failed is not None or args.keep
        if failed is not None:
            print("random_input: FAILED: " + failed)
            print("random_input: the game's stderr ends with:")
            sys.stdout.write("".join(driver.stderr_text().splitlines(True)[-60:]))
        driver.figures()
        driver.close(keep)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
