#!/usr/bin/env python3
"""Measures mapedit beside its idle floor and Tiled (the general tile editor, Debian's `tiled`).

    python3 bench/beside_tiled.py [path/to/mapedit] [--floor path/to/mapedit_idle_floor]

The editor defaults to build/mapedit, the floor to bench/mapedit_idle_floor in the editor's build
folder. The three run under one Xvfb, started in turn (interleaved: the editor, the floor, Tiled,
then again), so all see the same machine load.
  RUNS=7 (default) sets how many times each program is started; the figures are medians.
  IDLE_SECONDS=5 (default) sets how long the idle CPU is measured in each run.
  SETTLE_SECONDS=1 (default) sets how long each start waits after the program before it ended.

The level: 128 x 80 cells, codes 1..46 over and over (row by row), as "Map0.inf"/"Map0.nlr" for
mapedit and as a TMX for Tiled whose tileset is a strip of the editor's own map pictures
(assets/DXImage, frame 0 of each object's map picture, its transparent colour made transparent).
Tiled runs with its settings in a temporary home, where a session file shows the map at 100 %
from its top-left corner and no news is fetched. The floor (bench/idle_floor.cpp) has no level:
a window the editor's size whose drifting 1024 x 640 band goes to the display 20 times a second
the way the editor sends an idle frame, and nothing else.

Start to the map on screen: from just before the program is started until the map shows in the X
server's screen. Xvfb keeps its screen in a file (-fbdir), mapped here and looked at every
millisecond. For mapedit: the first frame (its bottom row, the tool panel, lights up; the editor
starts on its map view). For the floor: its first frame (the band's top row lights up). For
Tiled: the map's tiles in its map view, i.e. the pixels where Tiled's screen with the level
differs from its screen with an empty level of the same size (both taken in untimed runs first)
hold their final values.
Peak memory: VmHWM of the process, for mapedit after the level has been loaded through its menu
("Загрузить карту"), for Tiled with the level open, for the floor its bare window.
Idle CPU: with the level on screen and nothing happening, the CPU time the program and the X
server take over IDLE_SECONDS (the scheduler's count of each thread's time on a CPU), in per cent
of one core (mapedit redraws 20 times a second, as its backdrop drifts; so does the floor).
Load average: the 1-minute load average when each run starts; the median is printed beside each
program's figures.

Output: one line per run on standard error, then a Markdown table on standard output, a row per
program, and under it the editor's idle CPU as a multiple of the floor's and of Tiled's. The exit
status is non-zero only when something could not be measured.
"""

import argparse, json, mmap, os, re, select, shutil, signal, statistics, struct, subprocess
import sys, tempfile, time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RUNS = int(os.environ.get("RUNS", "7"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "5"))
SETTLE_SECONDS = float(os.environ.get("SETTLE_SECONDS", "1"))
WIDTH, HEIGHT = 1024, 768
COLUMNS, ROWS, OBJECTS = 128, 80, 46  # the level
CODES = [1 + cell % OBJECTS for cell in range(COLUMNS * ROWS)]
# mapedit's window title and menu buttons (at their centres).
TITLE = "Редактор карт"
LOAD_BUTTON, CONTINUE_BUTTON, EXIT_BUTTON = (288, 67), (472, 19), (472, 43)
# Where Tiled's map view has its centre when the map's top-left corner is at the view's top-left
# (its default window layout on a 1024 x 768 screen), in map pixels at 100 %.
TILED_VIEW_CENTRE = {"x": 204, "y": 296}

started = []  # every process started, so that none outlives the script


class Failure(Exception):
    """Something could not be measured."""


def tail(path, lines=3):
    """The last non-empty lines of a log, on one line."""
    text = Path(path).read_text(errors="replace")
    return " ".join([line for line in text.splitlines() if line.strip()][-lines:])


def launch(args, log_path, **options):
    with open(log_path, "wb") as out:
        started.append(subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, **options))
    return started[-1]


def stop(process, seconds=5):
    """Ends a process with SIGTERM (SIGKILL after SECONDS); returns its exit status."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
    return process.wait()


def xdotool(*args, timeout=None):
    """Runs xdotool; returns what it printed, or None when it failed or took too long."""
    try:
        done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout if done.returncode == 0 else None


def pointer_to_corner():
    """The pointer away from the map views (over Tiled's it would show a tile under it)."""
    xdotool("mousemove", WIDTH - 1, HEIGHT - 1)


def click(x, y):
    xdotool("mousemove", x, y)
    time.sleep(0.1)
    xdotool("click", 1)
    time.sleep(0.2)


class Screen:
    """An Xvfb that keeps its screen in a file, and that file mapped for reading."""

    def __init__(self, work):
        (work / "fb").mkdir()
        read_end, write_end = os.pipe()
        self.xvfb = launch(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                            f"{WIDTH}x{HEIGHT}x24", "-fbdir", work / "fb", "-nolisten", "tcp",
                            "-br"], work / "xvfb.log", pass_fds=(write_end,))
        os.close(write_end)
        # Xvfb writes its display's number, then a newline (read both: it dies if the pipe is gone).
        display = b""
        while not display.endswith(b"\n") and select.select([read_end], [], [], 5)[0]:
            display += os.read(read_end, 32) or b"\n"  # EOF: Xvfb ended
        os.close(read_end)
        if not display.strip():
            raise Failure(f"Xvfb did not start: {tail(work / 'xvfb.log')}")
        os.environ["DISPLAY"] = ":" + display.decode().strip()
        with open(work / "fb/Xvfb_screen0", "rb") as screen:
            self.file = mmap.mmap(screen.fileno(), 0, access=mmap.ACCESS_READ)
        # An XWD image: a header, a colour map, then the pixels row by row.
        header = struct.unpack(">25I", self.file[:100])
        if header[11] != 32:
            raise Failure(f"unexpected screen format: {header[11]} bits a pixel")
        self.line, self.pixels_at = header[12], header[0] + header[19] * 12

    def pixels(self):
        return self.file[self.pixels_at:self.pixels_at + HEIGHT * self.line]

    def row_lit(self, y):
        at = self.pixels_at + y * self.line
        return self.file[at:at + WIDTH * 4].count(0) != WIDTH * 4

    def wait_black(self, what):
        """Waits until the program before has left the screen, then SETTLE_SECONDS more: the X
        server and the system may still be tearing it down (Tiled leaves 110 MB to free), and a
        start is timed on a machine that has settled."""
        for _ in range(300):
            if not self.row_lit(HEIGHT - 1) and not self.row_lit(HEIGHT // 2):
                return time.sleep(SETTLE_SECONDS)
            time.sleep(0.01)
        raise Failure(f"{what}: the screen did not clear before the start")

    def watch(self, process, shown):
        """Looks every millisecond until shown() holds; returns when, in perf_counter_ns."""
        deadline = time.monotonic() + 20
        while not shown():
            if process.poll() is not None:
                raise Failure(f"the program ended with status {process.returncode}")
            if time.monotonic() > deadline:
                raise Failure("nothing on screen within 20 s")
            time.sleep(0.001)
        return time.perf_counter_ns()


def cpu_ns(pid):
    """Time on a CPU of all the threads of a process, in nanoseconds (the scheduler's count,
    finer than the clock ticks of /proc/PID/stat)."""
    total = 0
    for path in Path(f"/proc/{pid}/task").glob("*/schedstat"):
        try:
            total += int(path.read_text().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total


def idle_cpu(pid, xvfb_pid):
    """The CPU the process and the X server take over IDLE_SECONDS, in per cent of a core."""
    p0, x0, t0 = cpu_ns(pid), cpu_ns(xvfb_pid), time.monotonic_ns()
    time.sleep(IDLE_SECONDS)
    p1, x1, t1 = cpu_ns(pid), cpu_ns(xvfb_pid), time.monotonic_ns()
    return 100 * (p1 - p0) / (t1 - t0), 100 * (x1 - x0) / (t1 - t0)


def vm_hwm_mb(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^VmHWM:\s+(\d+)", status, re.M).group(1)) / 1024


def load_average():
    return float(Path("/proc/loadavg").read_text().split()[0])


def write_tile_strip(path):
    """Each object's map picture (named in the object catalogue) side by side, as one PNG."""
    lines = (ROOT / "assets/manifest.txt").read_text(encoding="utf-8").splitlines()
    manifest = (line.split("\t") for line in lines)
    pictures = {f[2]: (int(f[1]), f[5] == "1", int(f[6])) for f in manifest if f[0] == "DXImage"}
    catalogue = (ROOT / "map/object_catalogue.cpp").read_text(encoding="utf-8")
    map_picture = {int(code): name
                   for code, name in re.findall(r'\{(\d+), "[^"]*", "([^"]*)"', catalogue)}
    if sorted(map_picture) != list(range(1, OBJECTS + 1)):
        raise Failure(f"cannot read the {OBJECTS} objects from map/object_catalogue.cpp")
    command = ["convert"]
    for code in range(1, OBJECTS + 1):
        index, transparent, colour = pictures[map_picture[code]]
        command += ["(", ROOT / f"assets/DXImage/{index:03d}.png", "-alpha", "set"]
        if transparent:  # a Delphi colour: 0x00BBGGRR
            rgb = f"#{colour & 255:02x}{colour >> 8 & 255:02x}{colour >> 16 & 255:02x}"
            command += ["-transparent", rgb]
        command += [")"]
    if subprocess.run(command + ["+append", path]).returncode != 0:
        raise Failure("could not make Tiled's tileset")


def write_tmx(path, codes):
    data = ",\n".join(",".join(map(str, codes[r * COLUMNS:(r + 1) * COLUMNS])) for r in range(ROWS))
    path.write_text(encoding="utf-8", data=f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{COLUMNS}" height="{ROWS}" tilewidth="32" tileheight="32" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="mapedit" tilewidth="32" tileheight="32" tilecount="{OBJECTS}" columns="{OBJECTS}">
  <image source="../tiles.png" width="{OBJECTS * 32}" height="32"/>
 </tileset>
 <layer id="1" name="map" width="{COLUMNS}" height="{ROWS}">
  <data encoding="csv">
{data}
</data>
 </layer>
</map>
""")


def make_level(work):
    """The map pair; full/ and empty/ TMX levels; Tiled's home (no first-run questions, no news,
    each level at 100 % from its corner), copied afresh for every run."""
    (work / "Map0.inf").write_bytes(f"{COLUMNS}\r\n{ROWS}\r\n".encode())
    (work / "Map0.nlr").write_bytes(b"".join(code.to_bytes(2, "little") for code in CODES))
    write_tile_strip(work / "tiles.png")
    for name, codes in (("full", CODES), ("empty", [0] * len(CODES))):
        (work / name).mkdir()
        write_tmx(work / name / "map.tmx", codes)
    home = work / "tiled-home"
    (home / ".config/mapeditor.org").mkdir(parents=True)
    (home / ".local/share/tiled").mkdir(parents=True)
    home.chmod(0o700)
    (home / ".config/mapeditor.org/tiled.conf").write_text(
        "[Install]\nFirstRun=2020-01-01\nRunCount=10\nDonationDialogTime=2100-01-01\n"
        "DisplayNews=false\n")
    state = {"scale": 1, "selectedLayer": 0, "viewCenter": TILED_VIEW_CENTRE}
    session = {"activeFile": "", "expandedProjectPaths": [], "openFiles": [], "project": "",
               "recentFiles": [], "fileStates": {str(work / name / "map.tmx"): state
                                                 for name in ("full", "empty")}}
    (home / ".local/share/tiled/default.tiled-session").write_text(json.dumps(session, indent=2))


class Program:
    """A program measured: start(run) starts it, shown(screen) tells when its map is on the
    screen, ready(process) waits until it is idle, end(process) ends it."""

    def __init__(self, name, path, work):
        self.name, self.path, self.work = name, path, work

    def ready(self, process):
        time.sleep(2)

    def end(self, process):
        stop(process)


class Mapedit(Program):
    """The editor: its first frame, then the level loaded through its menu; quits by its menu."""

    def start(self, run):
        folder = self.work / f"mapedit{run}"
        folder.mkdir()
        for name in ("Map0.inf", "Map0.nlr"):
            shutil.copy(self.work / name, folder)
        self.log = folder / "out.log"
        return launch([self.path], self.log, cwd=folder)

    def shown(self, screen):
        return screen.row_lit(HEIGHT - 1)

    def ready(self, process):
        windows = (xdotool("search", "--sync", "--pid", process.pid, "--name", TITLE,
                           timeout=10) or "").split()
        if not windows:
            raise Failure("the editor's window was not found")
        if xdotool("windowfocus", "--sync", windows[0], timeout=5) is None:
            xdotool("windowfocus", windows[0])
        # Load the level and go back to editing; the status overlay then shows a 128 x 80 map.
        xdotool("key", "Escape")
        time.sleep(0.2)
        click(*LOAD_BUTTON)
        time.sleep(0.3)
        click(*CONTINUE_BUTTON)
        pointer_to_corner()
        time.sleep(1.0)

    def end(self, process):
        xdotool("key", "Escape")
        time.sleep(0.2)
        click(*EXIT_BUTTON)
        try:
            status = process.wait(5)
        except subprocess.TimeoutExpired:
            raise Failure('mapedit did not quit on "Выход"') from None
        if status != 0:
            raise Failure(f"mapedit exited with status {status}")
        if printed := self.log.read_text(errors="replace")[:300]:
            print(f"beside_tiled.py: mapedit printed: {printed}", file=sys.stderr)


class Floor(Program):
    """The idle floor: its first frame; ends on SIGTERM (which SDL makes a quit event)."""

    def start(self, run):
        self.log = self.work / f"floor{run}.log"
        return launch([self.path], self.log)

    def shown(self, screen):
        return screen.row_lit(0)

    def end(self, process):
        if (status := stop(process)) != 0:
            raise Failure(f"the floor exited with status {status}")


class Tiled(Program):
    """Tiled: the map's tiles in its map view, learnt first by calibrate(); ends on SIGTERM."""

    def start(self, run, level="full"):
        home = self.work / f"tiled-home{run}"
        shutil.copytree(self.work / "tiled-home", home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home / ".config",
                   XDG_DATA_HOME=home / ".local/share", XDG_CACHE_HOME=home / ".cache",
                   XDG_RUNTIME_DIR=home)
        self.log = self.work / f"tiled{run}.log"
        return launch([self.path, self.work / level / "map.tmx"], self.log, env=env)

    def calibrate(self, screen):
        """Untimed: Tiled with the empty and with the full level, to learn which pixels the
        map's tiles change (the pixels the timed runs watch)."""
        shots = {}
        for level in ("empty", "full"):
            pointer_to_corner()
            screen.wait_black("Tiled calibration")
            process = self.start(f"-{level}", level)
            time.sleep(5)
            if process.poll() is not None:
                raise Failure(f"Tiled ended: {tail(self.log)}")
            shots[level] = screen.pixels()
            stop(process)
        empty, full = shots["empty"], shots["full"]
        points = [(screen.pixels_at + o, full[o:o + 4]) for y in range(0, HEIGHT, 4)
                  for o in range(y * screen.line, (y + 1) * screen.line, 16)
                  if full[o:o + 4] != empty[o:o + 4]]
        self.points = points[::max(1, len(points) // 400)]
        if len(self.points) < 100:
            raise Failure(f"Tiled's map view shows too few tiles to watch ({len(points)} pixels)")
        print(f"beside_tiled.py: watching {len(self.points)} pixels of Tiled's map view",
              file=sys.stderr)

    def shown(self, screen):
        """At least 98 % of the points hold their final values."""
        held = sum(screen.file[at:at + 4] == value for at, value in self.points)
        return held >= len(self.points) * 0.98


def measure(program, run, screen):
    """One run: a start timed from a black screen to the map, then idle CPU and peak memory.
    Prints the run's line and returns its figures."""
    pointer_to_corner()
    screen.wait_black(f"{program.name} run {run}")
    load, t0 = load_average(), time.perf_counter_ns()
    process = program.start(run)
    try:
        start_ms = (screen.watch(process, lambda: program.shown(screen)) - t0) / 1e6
        program.ready(process)
        cpu, xcpu = idle_cpu(process.pid, screen.xvfb.pid)
        peak = vm_hwm_mb(process.pid)
        program.end(process)
    except Failure as failure:
        raise Failure(f"{program.name} run {run}: {failure}: {tail(program.log)}") from None
    print(f"{program.name} run={run} start_to_map_ms={start_ms:.1f} peak_mb={peak:.1f} "
          f"idle_cpu_pct={cpu:.2f} x_server_cpu_pct={xcpu:.2f} load={load:.2f}", file=sys.stderr)
    return {"start": start_ms, "peak": peak, "cpu": cpu, "xcpu": xcpu, "load": load}


def print_table(figures):
    """FIGURES: each program's name with its runs' figures."""
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "tiled"], capture_output=True,
                             text=True).stdout.split("-")[0]
    labels = {"mapedit": ("mapedit", "", ""), "Tiled": (f"Tiled {version}", "", ""),
              "floor": ("Idle floor", " (first frame)", " (no level)")}
    print(f"| Median of {RUNS} interleaved runs | Start to the map on screen | Peak memory "
          "(VmHWM), level loaded | Idle CPU, program + X server (% of a core) | Load average "
          "(1 min) at the starts |\n|---|---|---|---|---|")
    idle = {}
    for name, runs in figures.items():
        m = {key: statistics.median(run[key] for run in runs) for key in runs[0]}
        idle[name] = m["cpu"] + m["xcpu"]
        label, start_note, peak_note = labels[name]
        b = "**" if name == "mapedit" else ""
        print(f"| {label} | {b}{m['start']:.1f} ms{b}{start_note} | {b}{m['peak']:.1f} MiB{b}"
              f"{peak_note} | {b}{m['cpu']:.2f} + {m['xcpu']:.2f} = {idle[name]:.2f}{b} | "
              f"{m['load']:.2f} |")
    floor, tiled = (f"{idle['mapedit'] / idle[n]:.2f}×" if idle[n] > 0 else "—"
                    for n in ("floor", "Tiled"))
    print(f"\nmapedit's idle CPU (program + X server) is {floor} the floor's and {tiled} Tiled's.")


def ensure_tools():
    if shutil.which("tiled") is None:
        print("beside_tiled.py: installing tiled", file=sys.stderr)
        sudo = [] if os.getuid() == 0 else ["sudo"]
        if subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                                  "tiled"], stdout=sys.stderr,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive")).returncode:
            raise Failure("tiled is needed (apt-get install tiled)")
    for tool in ("Xvfb", "xdotool", "convert", "dpkg-query"):
        if shutil.which(tool) is None:
            raise Failure(f"{tool} is needed")


def programs(work):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("mapedit", nargs="?", type=Path, default=ROOT / "build/mapedit",
                        help="default: build/mapedit")
    parser.add_argument("--floor", type=Path,
                        help="default: bench/mapedit_idle_floor in the editor's build folder")
    arguments = parser.parse_args()
    mapedit = arguments.mapedit.absolute()
    floor = (arguments.floor or mapedit.parent / "bench/mapedit_idle_floor").absolute()
    for path in (mapedit, floor):
        if not os.access(path, os.X_OK):
            raise Failure(f"no program at {path} (build it first)")
    return (Mapedit("mapedit", mapedit, work), Floor("floor", floor, work),
            Tiled("Tiled", "tiled", work))


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # through the clean-up below
    work = Path(tempfile.mkdtemp(prefix="mapedit-beside-tiled."))
    try:
        mapedit, floor, tiled = programs(work)
        ensure_tools()
        make_level(work)
        screen = Screen(work)
        pointer_to_corner()
        tiled.calibrate(screen)
        figures = {program.name: [] for program in (mapedit, floor, tiled)}
        for run in range(1, RUNS + 1):
            for program in (mapedit, floor, tiled):
                figures[program.name].append(measure(program, run, screen))
        print_table(figures)
        return 0
    except Failure as failure:
        print(f"beside_tiled.py: {failure}", file=sys.stderr)
        return 1
    finally:
        for process in reversed(started):
            stop(process)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
