#!/usr/bin/env python3
"""Tries the values a modder may write into the game's files at absurd sizes and says what the game did.

For each case (a setting of Data/global_vars/vell_globals.jas, or a numeric key of every particle kind, land
type, obstacle, item, character, character attribute or skill, every number of an obstacle's lists such as
deb_die_nums, or a value a glyph hands its character's on_spell_ script, set to a negative number, zero, a
small positive number, 1e9, 1e38, infinity, not-a-number or a value of the wrong type; or an obstacle whose
debris is made of its own kind) the game is started on a copy of Data/ holding that one change, under an Xvfb
of its own, taken through the menus into a new game on the start level (Enter past the intro and splash, New
Game, Play), and played for a number of frames of fixed game time (MORVANE_FRAME_TIME), the player (given a
hand full of ink by the morning's script) painting a circle and then a line with the left button. A case that
changes what breaking an obstacle makes also has the morning's script make a crate and blow it up two seconds
in. Then the game is asked to quit with SIGTERM. The table gives, for each case:

  reached   whether the game played its frames, and the wall-clock seconds they took (a case that takes
            far longer than the run with no change holds the clock)
  memory    the game's peak resident memory (a game that passes --memory-cap MB is ended there)
  screen    what the screen showed at the last frame against the run with no change: the share of pixels
            that differ, and the shares that are black or white
  end       how the game ended after the SIGTERM, and how long it took
  boxes     the boxes it wrote on stderr (every box goes there), each once

    python3 tools/value_audit/value_audit.py --game build/release/morvane --out audit.md
    python3 tools/value_audit/value_audit.py --game build/release/morvane --only settings --jobs 3
    python3 tools/value_audit/value_audit.py --game build/release/morvane --only particles:min_life

Needs xvfb, xdotool and a C compiler (for screen_grab.c); run from the folder that holds Data/ (or give
--data). --list prints the cases without running them. The screenshots are kept in --shots when given.
"""

import argparse
import math
import os
import queue
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 800, 600
# Where the player paints, in pixels: around the player as the start level first shows it.
PAINT_CENTRE = (400, 260)
PAINT_RADIUS = 60

# The absurd values tried, as the file writes them; "wrong" is a value of the other type.
NUMBERS = ["-5", "0", "1e-6", "1e9", "1e38", "1e999", "+nan"]
WRONG = "wrong"

# The numeric keys of each kind of definition, the files they stand in, and how a key is set in them.
DEFINITIONS = {
    "particles": ("Data/particles", ".jas", "append",
                  ["random_rotation", "width", "height", "random_scale_factor", "min_life", "max_life",
                   "fade_in_time", "fade_out_time", "curvature", "lit", "additive", "tex_left", "tex_right",
                   "tex_top", "tex_bottom"]),
    "land_types": ("Data/land_types", ".jas", "append",
                   ["height_offset", "min_rad", "max_rad", "random_rotation", "jitter", "footprints",
                    "footprint_opacity", "footstep_volume", "speed", "traction", "grav_mult", "damage",
                    "hardness", "absorbency", "dig_mult", "temperature", "paintable"]),
    "obstacles": ("Data/obstacles", ".jas", "append",
                  ["random_rot", "height", "is_physical", "is_mobile", "mass", "elasticity", "hardness", "drag",
                   "s_fric", "k_fric", "stretchiness", "life", "hide_life", "hide_time", "col_dam_ignore",
                   "col_dam_cap", "is_light_hoarder", "light_offset_x", "light_offset_y", "light_offset_z",
                   "start_light", "max_light", "min_glow_light", "light_range", "light_attract", "emission_rate",
                   "gfx_light_offset", "light_softness", "rad", "vis_res_model_scale", "vis_res_model_outlines",
                   "vis_res_model_sphere_map"]),
    "items": ("Data/items", ".itm", "general",
              ["stackable", "model_scale", "model_sphere_map", "rad", "mass", "elasticity", "drag", "friction",
               "hardness", "lifetime", "player_only", "attracted"]),
    "characters": ("Data/characters", ".npc", "general",
                   ["rad", "mass", "elasticity", "drag", "friction", "hardness", "col_dam_ignore", "col_dam_cap",
                    "roll", "model_rot", "model_scale", "bleed_rate", "smoosh"]),
    "attributes": ("Data/characters", ".npc", "attribute",
                   ["health", "res", "regen", "speed", "rot_speed", "ccspeed", "ccrange", "ccdamage",
                    "ccdamagerange", "attract", "item range", "paint max", "paint rate", "paint refill level",
                    "paint refill rate", "pull", "punch", "money", "exp", "level", "skill"]),
    # Every number of each list, in every obstacle that gives the list.
    "obstacle_lists": ("Data/obstacles", ".jas", "list",
                       ["deb_time_ls", "deb_time_hs", "deb_life_ls", "deb_life_hs", "deb_speed_ls", "deb_speed_hs",
                        "deb_die_nums", "vert_x", "vert_y"]),
    "skills": ("Data/skills", ".jas", "append",
               ["active_light_leak", "active_health_leak", "continuous_light_leak", "continuous_health_leak",
                "light_activation_cost", "health_activation_cost", "active_time", "min_light_bracket",
                "max_light_bracket"]),
    # A skill's own keys, in the skill files that give them.
    "skill_keys": ("Data/skills", ".jas", "own",
                   ["damage", "boom_rad", "grow_time", "start_height", "fall_speed", "mass", "speed", "rof",
                    "spread", "natural_life", "flare_rad", "flare_height", "flare_softness", "flare_demon"]),
    # What a glyph hands the on_spell_ script of the character that painted it, set at the script's start: the
    # two glyphs the player paints in every run.
    "glyphs": ("Data/characters", ".npc", "glyph",
               ["circle.x", "circle.y", "circle.rad", "circle.quality", "line.x1", "line.y1", "line.x2", "line.y2",
                "line.quality"]),
}

# The kinds whose cases change what breaking an obstacle makes: their runs break a crate.
BREAKING = ("obstacles", "obstacle_lists", "self")

# An obstacle whose debris is its own kind, so that the debris breaks into more of it when its time is up.
SELF_REFERENCES = {
    # A small crate whose debris is 64 small crates after one second.
    "crate_small_into_64": ("crate_small", '*deb_types = {"obstacle"};\n*deb_names = {"crate_small"};\n'
                                           '*deb_die_nums = {64};\n*deb_time_ls = {1};\n*deb_time_hs = {1};\n'
                                           '*deb_life_ls = {100};\n*deb_life_hs = {100};\n'
                                           '*deb_speed_ls = {1};\n*deb_speed_hs = {2};\n'),
    # A crate that breaks into crates as well as its small ones.
    "crate_into_crates": ("crate", '*deb_types = {"item", "particle", "obstacle", "obstacle"};\n'
                                   '*deb_names = {"shard", "rock_dust_01", "crate_small", "crate"};\n'
                                   '*deb_life_ls = {8, 4, 100, 100};\n*deb_life_hs = {12, 6, 100, 100};\n'
                                   '*deb_die_nums = {2, 6, 3, 3};\n*deb_speed_ls = {1, 0.5, 1, 1};\n'
                                   '*deb_speed_hs = {2, 1.5, 2, 2};\n*deb_time_ls = {0, 0, 6, 1};\n'
                                   '*deb_time_hs = {0, 0, 9, 1};\n'),
    # A small crate that breaks into one small crate for every millionth of a point of damage.
    "crate_small_per_millionth": ("crate_small", '*deb_types = {"obstacle"};\n*deb_names = {"crate_small"};\n'
                                                 '*deb_die_nums = {1};\n*deb_time_ls = {1};\n'
                                                 '*deb_time_hs = {1};\n*deb_life_ls = {0.000001};\n'
                                                 '*deb_life_hs = {0.000001};\n*deb_speed_ls = {1};\n'
                                                 '*deb_speed_hs = {2};\n'),
}

INK_LINE = '  char_set_paint("player", 500);'

# Two seconds into the morning a crate (a small one for the small crates' cases) is made west of the camp and
# blown up.
BREAK_LINE = ('  timer_make("audit_break", 2, "obs_make(\\"%s\\", \\"audit\\", 26, 33, get_land_height(26, 33), 0);'
              ' explosion_make(26, 33, 2, 0.1, 60, 1);");')


class Case:
    def __init__(self, kind, key, value):
        self.kind, self.key, self.value = kind, key, value

    @property
    def name(self):
        return "%s:%s=%s" % (self.kind, self.key, self.value)


def settings_lines(data):
    with open(os.path.join(data, "global_vars", "vell_globals.jas"), errors="surrogateescape") as f:
        return f.read().split("\n")


SETTING = re.compile(r'^add_var\(\s*"([^"]+)",\s*"([^"]+)",\s*(.*?)\s*\);')


def cases(data, only, values=None):
    numbers = [v for v in NUMBERS if values is None or v in values]
    wrong = [WRONG] if values is None or WRONG in values else []
    out = []
    for line in settings_lines(data):
        m = SETTING.match(line)
        if not m:
            continue
        key, kind = m.group(1), m.group(2)
        tried = [WRONG] if kind == "string" else numbers + wrong
        out += [Case("settings", key, v) for v in tried]
    for kind, (_, _, _, keys) in DEFINITIONS.items():
        for key in keys:
            out += [Case(kind, key, v) for v in numbers + wrong]
    out += [Case("self", name, "-") for name in SELF_REFERENCES]
    if only:
        wanted = []
        for o in only:
            parts = o.split(":", 2)
            if len(parts) == 3 and not any(c.kind == parts[0] and c.key == parts[1] and c.value == parts[2]
                                           for c in out):
                # A value of its own: the end of a range, say.
                wanted.append(Case(parts[0], parts[1], parts[2]))
        for c in out:
            for o in only:
                parts = o.split(":", 2)
                if parts[0] == c.kind and (len(parts) < 2 or parts[1] == c.key) and \
                        (len(parts) < 3 or parts[2] == c.value):
                    wanted.append(c)
                    break
        out = wanted
    return out


# --- the change a case makes --------------------------------------------------------------------------------
def apply(case, data):
    if case.kind == "settings":
        path = os.path.join(data, "global_vars", "vell_globals.jas")
        lines = settings_lines(data)
        for i, line in enumerate(lines):
            m = SETTING.match(line)
            if m and m.group(1) == case.key:
                kind = m.group(2)
                if case.value == WRONG:
                    lines[i] = 'add_var( "%s", "int", 5 );' % case.key if kind == "string" else \
                        'add_var( "%s", "string", "x" );' % case.key
                else:
                    lines[i] = 'add_var( "%s", "%s", %s );' % (case.key, kind, case.value)
        with open(path, "w", errors="surrogateescape") as f:
            f.write("\n".join(lines))
        return
    if case.kind in BREAKING:
        crate = SELF_REFERENCES[case.key][0] if case.kind == "self" else "crate"
        edit(os.path.join(data, "scripts", "meadow.gus"),
             lambda text: text.replace("# time_set(420);\n", "# time_set(420);\n" + BREAK_LINE % crate + "\n", 1))
    if case.kind == "self":
        crate, debris = SELF_REFERENCES[case.key]
        edit(os.path.join(data, "obstacles", crate + ".jas"), lambda text: text.rstrip("\n") + "\n" + debris)
        return
    folder, ext, how, _ = DEFINITIONS[case.kind]
    value = '"x"' if case.value == WRONG else case.value
    folder = os.path.join(os.path.dirname(data), folder)
    for name in sorted(os.listdir(folder)):
        if not name.endswith(ext):
            continue
        path = os.path.join(folder, name)
        with open(path, errors="surrogateescape") as f:
            text = f.read()
        if how == "append":
            text = text.rstrip("\n") + "\n*%s = %s;\n" % (case.key, value)
        elif how == "own":
            if not re.search(r"(?m)^\*%s\s*=" % re.escape(case.key), text):
                continue
            text = text.rstrip("\n") + "\n*%s = %s;\n" % (case.key, value)
        elif how == "list":
            # Every number of the list becomes the value; a file without the list keeps its own.
            text = re.sub(r"(?m)^(\*%s\s*=\s*\{)([^}]*)(\})" % re.escape(case.key),
                          lambda m: m.group(1) + ", ".join(value for _ in m.group(2).split(",")) + m.group(3), text)
        elif how == "glyph":
            glyph, key = case.key.split(".")
            text = re.sub(r"(?im)^(#on_spell_%s[^\n]*\n)" % re.escape(glyph),
                          lambda m: m.group(1) + "*%s = %s;\n" % (key, value), text)
        elif how == "general":
            # The key's last word in the general block wins: it goes at the block's end.
            m = re.search(r"(?im)^#general[^\n]*\n", text)
            if not m:
                continue
            rest = re.search(r"(?m)^#", text[m.end():])
            at = m.end() + (rest.start() if rest else len(text) - m.end())
            text = text[:at].rstrip("\n") + "\n*%s = %s;\n" % (case.key, value) + text[at:]
        elif how == "attribute":
            pattern = r'(?m)(^#attribute\s*\n"%s";\s*\n#base\s*\n)([^\n]*)' % re.escape(case.key)
            text = re.sub(pattern, lambda m: m.group(1) + value + ";", text)
        with open(path, "w", errors="surrogateescape") as f:
            f.write(text)


def edit(path, change):
    with open(path, errors="surrogateescape") as f:
        text = f.read()
    with open(path, "w", errors="surrogateescape") as f:
        f.write(change(text))


# --- pictures -------------------------------------------------------------------------------------------------
def read_ppm(blob):
    if not blob.startswith(b"P6"):
        return None
    header = blob.split(b"\n", 3)
    w, h = map(int, header[1].split())
    return w, h, header[3]


def write_png(path, w, h, rgb):
    raw = b"".join(b"\x00" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def screen_figures(rgb, base):
    """Shares (percent) of pixels that are black, white, and that differ from the base picture."""
    n = len(rgb) // 3
    black = white = differ = 0
    # Every fourth pixel of every fourth row is enough to tell a broken screen.
    step = 3 * 4
    count = 0
    for y in range(0, H, 4):
        row = y * W * 3
        for i in range(row, row + W * 3, step):
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            count += 1
            if r < 12 and g < 12 and b < 12:
                black += 1
            elif r > 243 and g > 243 and b > 243:
                white += 1
            if base is not None:
                if abs(r - base[i]) + abs(g - base[i + 1]) + abs(b - base[i + 2]) > 60:
                    differ += 1
    del n
    pct = lambda k: 100.0 * k / max(count, 1)
    return pct(black), pct(white), (pct(differ) if base is not None else None)


# --- one display and the runs on it ---------------------------------------------------------------------
class Display:
    def __init__(self, work):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (W, H),
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.work = work

    def close(self):
        self.server.terminate()
        self.server.wait()


# The games running, so that a run stopped by a signal ends them too.
GAMES = set()
GAMES_LOCK = threading.Lock()


class Runner:
    def __init__(self, args, display, grab):
        self.args, self.display, self.grab = args, display, grab

    def env(self, folder, wm_class):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "MORVANE_OPEN_FILE", "MORVANE_FRAME_MARK_GLOBALS"):
            env.pop(name, None)
        runtime = os.path.join(folder, "xdg-runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"DISPLAY": self.display.name, "MORVANE_HEADLESS": "1", "SDL_AUDIODRIVER": "dummy",
                    "ALSOFT_DRIVERS": "null", "LIBGL_ALWAYS_SOFTWARE": "1", "XDG_RUNTIME_DIR": runtime,
                    "MORVANE_VSYNC": "0", "MORVANE_FRAME_TIME": "0.02", "MORVANE_FRAME_REPORT": "10",
                    "MORVANE_FRAME_MARK": str(self.args.frames), "SDL_VIDEO_X11_WMCLASS": wm_class,
                    "LP_NUM_THREADS": str(self.args.gl_threads)})
        return env

    def xdotool(self, env, *words):
        try:
            return subprocess.run(["xdotool"] + [str(w) for w in words], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        except subprocess.TimeoutExpired:
            return ""

    def shot(self):
        try:
            blob = subprocess.run([self.grab], env={"DISPLAY": self.display.name}, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=30).stdout
        except subprocess.TimeoutExpired:
            return None
        picture = read_ppm(blob)
        return picture[2] if picture and picture[0] == W and picture[1] == H else None

    @staticmethod
    def near(rgb, x, y, colour, tolerance):
        i = (y * W + x) * 3
        return all(abs(rgb[i + k] - colour[k]) <= tolerance for k in range(3))

    def is_main_menu(self, rgb):
        return (self.near(rgb, 1, H - 2, (32, 32, 64), 4) and self.near(rgb, 24, H - 350 + 3, (191, 191, 191), 30)
                and self.near(rgb, 24, H - 200 + 3, (191, 191, 191), 30))

    def is_new_game(self, rgb):
        return self.near(rgb, 1, H - 2, (32, 32, 64), 4) and self.near(rgb, 200, H - 250 + 11, (178, 178, 229), 12)

    def paint(self, env):
        """The player paints a circle around the middle of the screen, then a line across it."""
        cx, cy, r = PAINT_CENTRE[0], PAINT_CENTRE[1], PAINT_RADIUS
        words = ["mousemove", cx + r, cy, "mousedown", 1]
        for step in range(1, 41):
            a = 2 * math.pi * step / 40
            words += ["sleep", "0.04", "mousemove", int(cx + r * math.cos(a)), int(cy + r * math.sin(a))]
        words += ["sleep", "0.1", "mouseup", 1, "sleep", "0.5", "mousemove", cx - r, cy + r, "mousedown", 1]
        for step in range(1, 21):
            words += ["sleep", "0.04", "mousemove", cx - r + r * step // 10, cy + r]
        words += ["sleep", "0.1", "mouseup", 1, "mousemove", 700, 40]
        self.xdotool(env, *words)

    def run(self, case, base_picture):
        """Plays one case; returns its figures and the picture of its last frame."""
        folder = tempfile.mkdtemp(prefix="value_audit_", dir=self.display.work)
        data = os.path.join(folder, "Data")
        shutil.copytree(self.args.data, data, ignore=shutil.ignore_patterns("saves"))
        os.makedirs(os.path.join(data, "saves"), exist_ok=True)
        # A full hand of ink as the sun comes up, so that the player's painting makes glyphs in every run.
        edit(os.path.join(data, "scripts", "meadow.gus"),
             lambda text: text.replace("# time_set(420);\n", "# time_set(420);\n" + INK_LINE + "\n", 1))
        if case is not None:
            apply(case, data)
        wm_class = "morvane-audit-%d-%s" % (os.getpid(), self.display.name[1:])
        env = self.env(folder, wm_class)
        stderr_path = os.path.join(folder, "stderr.txt")
        result = {"reached": False, "seconds": None, "peak_mb": 0, "screen": None, "end": "", "boxes": [],
                  "note": ""}
        with open(stderr_path, "w") as stderr:
            game = subprocess.Popen([os.path.abspath(self.args.game)], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True)
        with GAMES_LOCK:
            GAMES.add(game)
        lines_seen = [0]
        last_word = [time.monotonic()]
        played_since = [None]
        mark_line = "morvane: frame %d done" % self.args.frames

        def new_lines():
            with open(stderr_path, errors="replace") as f:
                lines = f.read().split("\n")[:-1]
            fresh = lines[lines_seen[0]:]
            lines_seen[0] = len(lines)
            if fresh:
                last_word[0] = time.monotonic()
            return fresh

        def peak():
            try:
                with open("/proc/%d/status" % game.pid) as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            result["peak_mb"] = max(result["peak_mb"], int(line.split()[1]) // 1024)
                        if line.startswith("VmRSS:") and int(line.split()[1]) // 1024 > self.args.memory_cap:
                            return False
            except (OSError, ValueError):
                pass
            return True

        def alive():
            return game.poll() is None

        stage = "window"
        menu_started = time.monotonic()
        marked = False
        capped = False
        while alive():
            if not peak():
                capped = True
                break
            fresh = new_lines()
            for line in fresh:
                if line.startswith("morvane: frame ") and played_since[0] is None:
                    played_since[0] = time.monotonic()
                if line == mark_line:
                    marked = True
            if marked:
                break
            if time.monotonic() - last_word[0] > self.args.hang:
                break
            now = time.monotonic()
            if stage == "window":
                if self.xdotool(env, "search", "--onlyvisible", "--class", wm_class).strip():
                    stage = "menu"
            elif stage == "menu":
                picture = self.shot()
                if picture is not None and self.is_main_menu(picture):
                    self.xdotool(env, "mousemove", 40, H - 350 + 15, "sleep", "0.2", "mousedown", 1, "sleep", "0.15",
                                 "mouseup", 1)
                    stage = "new game"
                else:
                    self.xdotool(env, "mousemove", 700, 40, "key", "Return")
            elif stage == "new game":
                picture = self.shot()
                if picture is not None and self.is_new_game(picture):
                    self.xdotool(env, "mousemove", 40, H - 200 + 15, "sleep", "0.2", "mousedown", 1, "sleep", "0.15",
                                 "mouseup", 1, "mousemove", 700, 40)
                    stage = "play"
            elif stage == "play" and played_since[0] is not None and now - played_since[0] > 1:
                self.paint(env)
                stage = "painted"
            if stage in ("menu", "new game") and now - menu_started > self.args.hang * 2:
                result["note"] = "the menus did not come"
                break
            time.sleep(0.3)
        picture = None
        if marked:
            result["reached"] = True
            result["seconds"] = time.monotonic() - played_since[0] if played_since[0] else None
            picture = self.shot()
            peak()
        elif capped:
            result["note"] = "memory passed %d MB" % self.args.memory_cap
        elif alive():
            result["note"] = result["note"] or ("no word for %d s" % self.args.hang)
        if picture is not None:
            result["screen"] = screen_figures(picture, base_picture)
            if self.args.shots:
                name = case.name if case is not None else "base"
                safe = re.sub(r"[^A-Za-z0-9_.=+-]", "_", name)
                write_png(os.path.join(self.args.shots, safe + ".png"), W, H, picture)
        # The way out: SIGTERM, then the grace the game gives itself and some.
        asked = time.monotonic()
        if alive():
            if capped:
                os.killpg(game.pid, signal.SIGKILL)
            else:
                os.kill(game.pid, signal.SIGTERM)
        try:
            status = game.wait(timeout=45)
            took = time.monotonic() - asked
            if capped:
                result["end"] = "killed at the cap"
            elif status < 0:
                result["end"] = "signal %d after %.1f s" % (-status, took) if took > 0.05 else "signal %d" % -status
            else:
                result["end"] = "status %d after %.1f s" % (status, took) if took > 0.05 else "status %d" % status
        except subprocess.TimeoutExpired:
            os.killpg(game.pid, signal.SIGKILL)
            game.wait()
            result["end"] = "no end 45 s after SIGTERM: killed"
        try:
            os.killpg(game.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        with GAMES_LOCK:
            GAMES.discard(game)
        with open(stderr_path, errors="replace") as f:
            for line in f.read().split("\n"):
                if not line or line.startswith("morvane: frame ") or line.startswith("morvane: drawn "):
                    continue
                if line.startswith("Audio: no sound device"):
                    continue
                if line not in result["boxes"]:
                    result["boxes"].append(line)
        shutil.rmtree(folder, ignore_errors=True)
        return result, picture


def describe(result, base):
    if result["reached"]:
        reached = "frame %d in %.1f s" % (ARGS.frames, result["seconds"] or 0)
        if base and base["seconds"] and result["seconds"] and result["seconds"] > 3 * base["seconds"] + 5:
            reached += " (slow)"
    else:
        reached = "no: " + result["note"]
    screen = "-"
    if result["screen"] is not None:
        black, white, differ = result["screen"]
        screen = "differs %d%%, black %d%%, white %d%%" % (differ or 0, black, white)
    boxes = "; ".join(b[:200] for b in result["boxes"][:6])
    if len(result["boxes"]) > 6:
        boxes += "; (%d more)" % (len(result["boxes"]) - 6)
    return reached, "%d MB" % result["peak_mb"], screen, result["end"], boxes or "none"


ARGS = None


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=False, default="build/release/morvane")
    parser.add_argument("--data", default="Data")
    parser.add_argument("--frames", type=int, default=300, help="frames of play (0.02 s of game time each)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--hang", type=int, default=60, help="seconds without a word that count as a hang")
    parser.add_argument("--memory-cap", type=int, default=3000, help="MB of resident memory at which a run ends")
    parser.add_argument("--gl-threads", type=int, default=2, help="threads of Mesa's software renderer per game")
    parser.add_argument("--only", action="append", default=[], help="kind[:key[:value]], may be repeated")
    parser.add_argument("--values", default="", help="the values to try, separated by commas (all when empty)")
    parser.add_argument("--out", default="-")
    parser.add_argument("--shots", default="")
    parser.add_argument("--list", action="store_true")
    ARGS = args = parser.parse_args()
    # A SIGTERM ends the run as an interrupt does: its games and displays go with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    todo = cases(args.data, args.only, args.values.split(",") if args.values else None)
    if args.list:
        for c in todo:
            print(c.name)
        return 0
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="value_audit_")
    grab = os.path.join(work, "screen_grab")
    subprocess.run(["cc", "-O2", "-o", grab, os.path.join(HERE, "screen_grab.c"), "-lX11"], check=True)
    displays = [Display(work) for _ in range(max(1, args.jobs))]
    out = sys.stdout if args.out == "-" else open(args.out, "w")
    try:
        base, base_picture = Runner(args, displays[0], grab).run(None, None)
        print("| case | reached | memory | screen | end | boxes |", file=out)
        print("| --- | --- | --- | --- | --- | --- |", file=out)
        print("| (no change) | %s | %s | %s | %s | %s |" % describe(base, None), file=out)
        out.flush()
        jobs = queue.Queue()
        for i, c in enumerate(todo):
            jobs.put((i, c))
        results = {}
        lock = threading.Lock()

        def worker(display):
            runner = Runner(args, display, grab)
            while True:
                try:
                    i, c = jobs.get_nowait()
                except queue.Empty:
                    return
                result, _ = runner.run(c, base_picture)
                with lock:
                    results[i] = (c, result)
                    print("%s: %s" % (c.name, " | ".join(describe(result, base))), file=sys.stderr, flush=True)

        threads = [threading.Thread(target=worker, args=(d,), daemon=True) for d in displays]
        for t in threads:
            t.start()
        for t in threads:
            while t.is_alive():
                t.join(1)
        for i in sorted(results):
            c, result = results[i]
            print("| `%s` | %s | %s | %s | %s | %s |" % ((c.name,) + describe(result, base)), file=out)
    finally:
        with GAMES_LOCK:
            for game in GAMES:
                try:
                    os.killpg(game.pid, signal.SIGKILL)
                except (ProcessLookupError, PermissionError):
                    pass
        for d in displays:
            d.close()
        shutil.rmtree(work, ignore_errors=True)
        if out is not sys.stdout:
            out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
