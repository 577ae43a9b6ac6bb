#!/usr/bin/env python3
"""Screenshots of every screen and of the intro, for reviewing the artwork.

Drives tabuh-sim from a fresh start for every screen: first it finds a way
to each screen by tapping the buttons that the driver's `state` lists
(breadth first, so every path is a shortest one), then it replays each path
and writes the screen's `shot`. Level screens are shot a few seconds into
their level, so the falling notes show over the artwork.

Usage: contact_sheet.py BUILD_DIR OUT_DIR
Writes OUT_DIR/screens/<Screen>.png (scale 1), OUT_DIR/screens3/<Screen>.png
(scale 3, a sample), OUT_DIR/intro/frame_NNN.png and OUT_DIR/paths.txt.
"""

import concurrent.futures
import json
import os
import subprocess
import sys

INTRO_FRAMES = 153
INTRO_STRIP = [1, 20, 40, 60, 80, 100, 120, 135, 145, 152, 153]
SCALE3_SAMPLE = ["MainMenu", "EnsemblePageB", "RebanaPadsA", "JidorPadsC", "InertPadsB", "EasyMenu",
                 "MediumMarawisChoice", "Easy_D_Icik", "InfoPage1", "VideoMenu", "TamVideo", "ExitConfirm"]
LEVEL_SHOT_DELAY_MS = 1400


class Sim:
    """One tabuh-sim process, answering one JSON line per command."""

    def __init__(self, build):
        self.p = subprocess.Popen([os.path.join(build, "tabuh-sim")], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)

    def cmd(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError(f"tabuh-sim refused '{line}': {answer.get('error')}")
        return answer

    def close(self):
        try:
            self.p.stdin.write("quit\n")
            self.p.stdin.close()
        except BrokenPipeError:
            pass
        self.p.wait()


def replay(build, path):
    """A fresh app, past the intro, with the taps of path done; returns (sim, state)."""
    sim = Sim(build)
    sim.cmd(f"frames {INTRO_FRAMES}")
    for role in path:
        sim.cmd("tap " + role)
    return sim, sim.cmd("state")


def explore(build):
    """A shortest tap path from MainMenu to every reachable screen, in discovery order."""
    sim, st = replay(build, [])
    sim.close()
    paths = {st["screen"]: []}
    frontier = [st["screen"]]
    buttons = {st["screen"]: [b["role"] for b in st["buttons"]]}

    def probe(screen, role):
        s, after = replay(build, paths[screen] + [role])
        s.close()
        if after.get("quit") or after["screen"] is None:
            return screen, role, None, []
        return screen, role, after["screen"], [b["role"] for b in after["buttons"]]

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        while frontier:
            jobs = [pool.submit(probe, s, r) for s in frontier for r in buttons[s] if r != "quit"]
            frontier = []
            for job in jobs:  # in submission order, so discovery order is stable
                screen, role, dest, roles = job.result()
                if dest and dest not in paths:
                    paths[dest] = paths[screen] + [role]
                    buttons[dest] = roles
                    frontier.append(dest)
    return paths


def shoot(build, screen, path, out, scales):
    sim, st = replay(build, path)
    if st["screen"] != screen:
        raise RuntimeError(f"path {path} led to {st['screen']}, not {screen}")
    if st["levels"]:
        sim.cmd(f"advance {LEVEL_SHOT_DELAY_MS}")
    for scale, folder in scales:
        sim.cmd(f"shot {os.path.join(out, folder, screen + '.png')} {scale}")
    sim.close()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: contact_sheet.py BUILD_DIR OUT_DIR")
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.access(os.path.join(build, "tabuh-sim"), os.X_OK):
        sys.exit(f"no tabuh-sim in {build}: build it first")
    for folder in ("screens", "screens3", "intro"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)

    paths = explore(build)
    with open(os.path.join(out, "paths.txt"), "w") as f:
        for screen, path in paths.items():
            f.write(screen + ": " + " > ".join(path) + "\n")

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        jobs = []
        for screen, path in paths.items():
            scales = [(1, "screens")] + ([(3, "screens3")] if screen in SCALE3_SAMPLE else [])
            jobs.append(pool.submit(shoot, build, screen, path, out, scales))
        for job in jobs:
            job.result()

    sim = Sim(build)
    done = 0
    for frame in INTRO_STRIP:
        sim.cmd(f"frames {frame - done}")
        done = frame
        sim.cmd(f"shot {os.path.join(out, 'intro', f'frame_{frame:03d}.png')} 1")
    sim.close()

    # Screens in the order of their sections, each section in discovery order.
    art = json.load(open(os.path.join(build, "assets", "artwork", "screens.json")))["screens"]
    order = ["shell", "ensembles", "game", "info", "videos"]
    ranked = sorted(paths, key=lambda s: (order.index(art[s]["section"]) if art[s]["section"] in order else 99,
                                          list(paths).index(s)))
    with open(os.path.join(out, "order.txt"), "w") as f:
        f.write("\n".join(ranked) + "\n")
    print(f"{len(paths)} screens reached")


if __name__ == "__main__":
    main()
