#!/usr/bin/env python3
"""Unsaved work survives a kill.

A keyboard storm of a seeded length is typed at a running fonaro, which is
killed with SIGKILL two seconds after the last key. The next start asks about
the unsaved changes; 恢复 (Enter, the default) shows them, and the list saved
then must be byte for byte the one a third fonaro saves after the same keys.
Then a change typed a moment before SIGTERM must come back too: the signal
writes the store out before the process ends.

Usage: recovery_kill.py FONARO [SEED]   (needs DISPLAY, xdotool)
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from keyboard_storm import save_as, storm_keys, visible_windows, wait_for, write_start_list, xdotool  # noqa: E402


def start(fonaro, list_path, home):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8",
               XDG_STATE_HOME=os.path.join(home, "state"), XDG_CONFIG_HOME=os.path.join(home, "config"))
    return subprocess.Popen([fonaro, f'"{list_path}"'], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def type_keys(window, keys, delay_ms=8):
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.8)
    for i in range(0, len(keys), 100):
        xdotool("key", "--clearmodifiers", "--delay", str(delay_ms), *keys[i:i + 100])


def recover_and_save(fonaro, list_path, home, saved):
    """Starts fonaro over the store left in `home`, answers 恢复, saves."""
    program = start(fonaro, list_path, home)
    try:
        # The question comes before the window: the only window at first.
        question = wait_for(lambda: visible_windows(program.pid), "the recovery question")[0]
        xdotool("windowfocus", "--sync", question)
        time.sleep(0.5)
        xdotool("key", "Return")
        main = wait_for(lambda: [w for w in visible_windows(program.pid) if w != question], "the main window")[0]
        time.sleep(0.5)
        return save_as(program, main, saved)
    finally:
        program.kill()
        program.wait()


def main():
    fonaro = os.path.abspath(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261225
    rng = random.Random(seed)
    # Whatever the storm leaves open in the editor is no change yet: the
    # last Escape drops it in every run alike.
    keys = storm_keys(rng.randint(150, 400), seed) + ["Escape"]
    with tempfile.TemporaryDirectory() as folder:
        list_path = os.path.join(folder, "start.csv")
        write_start_list(list_path)

        killed_home = os.path.join(folder, "killed")
        program = start(fonaro, list_path, killed_home)
        main_window = wait_for(lambda: visible_windows(program.pid), "the main window")[0]
        type_keys(main_window, keys)
        time.sleep(2.0)
        program.send_signal(signal.SIGKILL)
        program.wait()
        recovered = recover_and_save(fonaro, list_path, killed_home, os.path.join(folder, "recovered.csv"))

        program = start(fonaro, list_path, os.path.join(folder, "reference"))
        try:
            main_window = wait_for(lambda: visible_windows(program.pid), "the main window")[0]
            type_keys(main_window, keys)
            expected = save_as(program, main_window, os.path.join(folder, "expected.csv"))
        finally:
            program.kill()
            program.wait()
        with open(list_path, "rb") as f:
            original = f.read()
        if expected == original:
            raise SystemExit("recovery: the keys changed nothing; they never reached the grid")
        if recovered != expected:
            for n, (a, b) in enumerate(zip(recovered.split(b"\r\n"), expected.split(b"\r\n")), 1):
                if a != b:
                    print(f"first difference in record {n}:\n  recovered: {a!r}\n  typed:     {b!r}")
                    break
            raise SystemExit("recovery: the list recovered after the kill is not the one typed")
        print(f"{len(keys)} keys (seed {seed}) killed 2 s after the last: the recovered list is the typed one")

        # A change made just before SIGTERM: no flush delay had passed yet.
        term_home = os.path.join(folder, "terminated")
        program = start(fonaro, list_path, term_home)
        main_window = wait_for(lambda: visible_windows(program.pid), "the main window")[0]
        type_keys(main_window, ["Down", "Down", "z", "z", "Return"], delay_ms=20)
        time.sleep(0.1)
        program.send_signal(signal.SIGTERM)
        try:
            code = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            raise SystemExit("recovery: fonaro did not end on SIGTERM")
        if code != -signal.SIGTERM:
            raise SystemExit(f"recovery: fonaro ended with {code} on SIGTERM, not by the signal")
        saved = recover_and_save(fonaro, list_path, term_home, os.path.join(folder, "terminated.csv"))
        third = saved.split(b"\r\n")[2].decode("gb18030")
        if not third.startswith('"zz"'):
            raise SystemExit(f"recovery: the edit made before SIGTERM is lost: {third[:40]}")
        print("an edit made 0.1 s before SIGTERM came back")


if __name__ == "__main__":
    main()
