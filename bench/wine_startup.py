#!/usr/bin/env python3
"""mapedit.exe's start-up time under Wine: from starting `wine mapedit.exe` to its first frame on
the screen, the median of RUNS starts (default 5).

    python3 bench/wine_startup.py path/to/mapedit.exe      (scripts/windows.sh startup runs it)

The Wine prefix and its wineserver come from the caller's environment (WINEPREFIX; windows.sh
keeps one wineserver running, so the server's own start-up is not counted). Xvfb keeps its
screen in a file (-fbdir), mapped here and looked at every millisecond, as bench/startup.sh does
for the Linux program: the first frame is the moment the screen's bottom row is no longer one
colour (black, or the Wine desktop's background) but the editor's tool panel. Each run starts in
an empty folder, and leaves through Esc and "Выход"; a run whose editor ends with a code other
than 0 fails the measurement.
"""
import mmap, os, shutil, statistics, subprocess, sys, tempfile, time

WIDTH, HEIGHT = 1024, 768
EXIT_BUTTON = (472, 43)


def fail(message):
    print(f"wine_startup.py: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, seconds, check):
    deadline = time.monotonic() + seconds
    while not check():
        if time.monotonic() > deadline:
            fail(f"no {what} within {seconds} s")
        time.sleep(0.01)


def main():
    if len(sys.argv) != 2:
        fail("usage: wine_startup.py MAPEDIT_EXE")
    exe = os.path.realpath(sys.argv[1])
    if not os.path.isfile(exe):
        fail(f"no program at {exe}")
    runs = int(os.environ.get("RUNS", "5"))
    work = tempfile.mkdtemp(prefix="mapedit-wine-startup.")
    xvfb = None
    try:
        os.mkdir(os.path.join(work, "fb"))
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
             "-fbdir", os.path.join(work, "fb"), "-nolisten", "tcp", "-br"],
            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            fail("Xvfb did not report its display")
        env = dict(os.environ, DISPLAY=":" + number)

        with open(os.path.join(work, "fb", "Xvfb_screen0"), "rb") as screen_file:
            screen = mmap.mmap(screen_file.fileno(), 0, access=mmap.ACCESS_READ)
        # An XWD image: a header of big-endian words, a colour map, the pixels row by row.
        header = [int.from_bytes(screen[i:i + 4], "big") for i in range(0, 100, 4)]
        bits_per_pixel, bytes_per_line = header[11], header[12]
        if bits_per_pixel != 32:
            fail(f"unexpected screen format: {bits_per_pixel} bits a pixel")
        bottom = header[0] + header[19] * 12 + (HEIGHT - 1) * bytes_per_line
        size = WIDTH * 4

        def bottom_row_one_colour():
            row = screen[bottom:bottom + size]
            return row == row[:4] * WIDTH

        def xdotool(*args):
            subprocess.run(["xdotool", *args], env=env, check=True, timeout=20,
                           stdout=subprocess.PIPE)

        times = []
        for run in range(1, runs + 1):
            folder = os.path.join(work, f"run{run}")
            os.mkdir(folder)
            wait_for("plain screen before the start", 20, bottom_row_one_colour)
            log = open(os.path.join(folder, "..", f"run{run}.log"), "wb")
            start = time.monotonic()
            editor = subprocess.Popen(["wine", exe], cwd=folder, env=env, stdout=log,
                                      stderr=log, stdin=subprocess.DEVNULL)
            deadline = start + 60
            while bottom_row_one_colour():
                if editor.poll() is not None:
                    fail(f"run {run}: the editor ended (code {editor.returncode}) before a frame")
                if time.monotonic() > deadline:
                    editor.kill()
                    fail(f"run {run}: no frame within 60 s")
                time.sleep(0.001)
            shown = time.monotonic()
            first_row = screen[bottom:bottom + size]
            times.append((shown - start) * 1000)
            print(f"run={run} startup_ms={times[-1]:.0f}", file=sys.stderr)

            window = subprocess.run(
                ["xdotool", "search", "--sync", "--onlyvisible", "--name", "Wine desktop"],
                env=env, timeout=20, stdout=subprocess.PIPE, text=True).stdout.split()
            if not window:
                editor.kill()
                fail(f"run {run}: no Wine desktop window")
            time.sleep(0.5)  # the first frames and the notice; the menu opens on a key event
            if screen[bottom:bottom + size] != first_row:
                # Something other than the editor's frame (a window's frame, say) was taken
                # for it: the figure would be too early.
                print(f"run {run}: note: the bottom row changed after the first frame",
                      file=sys.stderr)
            xdotool("windowfocus", "--sync", window[0])
            xdotool("key", "Escape")
            time.sleep(0.5)
            xdotool("mousemove", str(EXIT_BUTTON[0]), str(EXIT_BUTTON[1]))
            time.sleep(0.1)
            xdotool("click", "1")
            try:
                code = editor.wait(timeout=20)
            except subprocess.TimeoutExpired:
                editor.kill()
                fail(f"run {run}: the editor did not end on \"Выход\"")
            if code != 0:
                fail(f"run {run}: the editor ended with code {code}")
        print(f"wine_startup_ms={statistics.median(times):.0f} "
              f"(median of {runs}; min {min(times):.0f}, max {max(times):.0f})")
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
