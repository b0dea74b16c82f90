#!/usr/bin/env python3
"""A keyboard storm at the real program under X.

Types a few thousand mixed keys (characters, Enter, Tab, Shift+Tab, arrows,
Esc, Backspace) at the grid of a running fonaro, as fast as the X server takes
them, then saves with Ctrl+S through the Save dialog. The same keys are typed
again at a second fonaro slowly, one at a time with time to settle, and saved
too: both files must be byte for byte the same, so no keystroke was lost or
landed in another cell when the keys came in a rush.

Usage: keyboard_storm.py FONARO [KEYS] [SEED]   (needs DISPLAY, xdotool)
"""
import os
import random
import subprocess
import sys
import tempfile
import time

FIELDS = 21
ROWS = 30


def xdotool(*args, check=True):
    return subprocess.run(["xdotool", *args], check=check, capture_output=True, text=True).stdout


def visible_windows(pid):
    out = xdotool("search", "--onlyvisible", "--pid", str(pid), check=False)
    return [w for w in out.split() if w]


def wait_for(condition, what, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise SystemExit(f"keyboard storm: timed out waiting for {what}")


def storm_keys(count, seed):
    rng = random.Random(seed)
    letters = "abcdefghijklmnopqrstuvwxyz0123456789"
    moves = (["Return"] * 10 + ["Tab"] * 8 + ["shift+Tab"] * 5 + ["Up"] * 3 + ["Down"] * 4
               + ["Left"] * 3 + ["Right"] * 3 + ["Escape"] * 2 + ["BackSpace"] * 2)
    keys = []
    for _ in range(count):
        keys.append(rng.choice(letters) if rng.random() < 0.6 else rng.choice(moves))
    return keys


def write_start_list(path):
    with open(path, "wb") as f:
        for r in range(1, ROWS + 1):
            f.write(",".join(f'"r{r}c{c}"' for c in range(1, FIELDS + 1)).encode() + b"\r\n")


def save_as(program, main, saved):
    """Ctrl+S in the main window, the name typed in the Save dialog; the bytes written."""
    xdotool("windowfocus", "--sync", main)
    xdotool("key", "ctrl+s")
    dialog = wait_for(lambda: [w for w in visible_windows(program.pid) if w != main], "the Save dialog")[0]
    xdotool("windowfocus", "--sync", dialog)
    time.sleep(0.5)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "10", saved)
    xdotool("key", "Return")
    wait_for(lambda: os.path.exists(saved) and not [w for w in visible_windows(program.pid) if w != main],
             "the saved file")
    time.sleep(0.5)
    with open(saved, "rb") as f:
        return f.read()


def run(fonaro, start, keys, delay_ms, saved):
    # Each run keeps its settings and recovery store apart: the run is
    # killed at the end, and the next one must not be asked about it.
    home = saved + ".home"
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8",
               XDG_STATE_HOME=os.path.join(home, "state"), XDG_CONFIG_HOME=os.path.join(home, "config"))
    # The program takes its command line with the first and last character
    # removed (the quotes around a path).
    program = subprocess.Popen([fonaro, f'"{start}"'], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main = wait_for(lambda: visible_windows(program.pid), "the main window")[0]
        xdotool("windowfocus", "--sync", main)
        time.sleep(1.0)
        chunk = 100
        for i in range(0, len(keys), chunk):
            xdotool("key", "--clearmodifiers", "--delay", str(delay_ms), *keys[i:i + chunk])
            if delay_ms:
                time.sleep(0.05)
        return save_as(program, main, saved)
    finally:
        program.kill()
        program.wait()


def rows_of(data):
    return data.decode("gb18030", "replace").split("\r\n")


def main():
    fonaro = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261224
    keys = storm_keys(count, seed)
    with tempfile.TemporaryDirectory() as folder:
        start = os.path.join(folder, "start.csv")
        write_start_list(start)
        with open(start, "rb") as f:
            original = f.read()
        slow = run(fonaro, start, keys, 8, os.path.join(folder, "slow.csv"))
        fast = run(fonaro, start, keys, 0, os.path.join(folder, "fast.csv"))

    changed = sum(a != b for a, b in zip(rows_of(slow), rows_of(original)))
    print(f"{count} keys (seed {seed}); slow typing changed {changed} of {ROWS} rows")
    if changed == 0:
        raise SystemExit("keyboard storm: the keys changed nothing; they never reached the grid")
    if slow != fast:
        for n, (a, b) in enumerate(zip(rows_of(slow), rows_of(fast)), 1):
            if a != b:
                print(f"first difference in record {n}:\n  slow: {a}\n  fast: {b}")
                break
        raise SystemExit("keyboard storm: typed fast, the keys gave another list than typed slowly")
    print("typed fast, the keys gave the same list as typed slowly")


if __name__ == "__main__":
    main()
