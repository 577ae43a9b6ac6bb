#!/usr/bin/env python3
"""Screenshots of every screen and of the intro, for reviewing the artwork.

Drives tabuh-sim from a fresh start for every screen: first it finds a way
to each screen by tapping the buttons that the driver's `state` lists
(breadth first, so every path is a shortest one), then it replays each path
and writes the screen's `shot`. Level screens are shot a few seconds into
their level, so the falling notes show over the artwork.

With tabuh-look-shots (the looks' review tool) it also shoots every screen
letterboxed at a phone's and a tablet's shape, a level of each tier in play
just after a catch and just after a miss, each end of a level (won, lost,
the song over with neither), and buttons held down and under the mouse.

Usage: contact_sheet.py BUILD_DIR OUT_DIR
Writes OUT_DIR/screens/<Screen>.png (scale 1), OUT_DIR/screens3/<Screen>.png
(scale 3, a sample), OUT_DIR/intro/frame_NNN.png, OUT_DIR/phone/ and
OUT_DIR/tablet/<Screen>.png, OUT_DIR/play/*.png, OUT_DIR/pressed/*.png and
OUT_DIR/paths.txt.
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
SHAPES = {"phone": (2400, 1080), "tablet": (1024, 768)}
# A level of each tier, and how each is played for its shots: (name, level, commands after reaching it).
PLAY = [
    (f"{tier}_{what}", level, [cmd])
    for tier, level in [("Easy", "Easy_D_Rebana1"), ("Medium", "Medium_Tamborin"), ("Hard", "Hard_Balasik")]
    for what, cmd in [("catch", "playto catch 3 C60"), ("miss", "playto miss 1 C12 M1")]
] + [
    ("Easy_won", "Easy_D_Rebana1", ["playto end 0 C60"]),
    ("Easy_lost", "Easy_D_Rebana1", ["playto end 0 M1"]),
    ("Easy_song_over", "Easy_D_Rebana1", ["playto end 0 C12 M1 C30"]),
    ("Hard_lost", "Hard_Balasik", ["playto miss 1 M1"]),
]
# Buttons held down and under the mouse: (name, screen, commands on it).
PRESSED = [
    ("MainMenu_game_held", "MainMenu", ["press game"]),
    ("MainMenu_info_hovered", "MainMenu", ["hover info"]),
    ("EasyMenu_Rebana_held", "EasyMenu", ["press Rebana"]),
    ("RebanaPadsA_tak_struck", "RebanaPadsA", ["tap Rebana_tak", "advance 30"]),
    ("RebanaPadsA_dung_hovered", "RebanaPadsA", ["hover Rebana_dung"]),
    ("EnsemblePageA_back_held", "EnsemblePageA", ["press back"]),
    ("InertPadsB_page_hovered", "InertPadsB", ["hover page A"]),
]


class Sim:
    """One tabuh-sim (or tabuh-look-shots) process, answering one JSON line per command."""

    def __init__(self, build, tool="tabuh-sim"):
        self.p = subprocess.Popen([os.path.join(build, tool)], stdin=subprocess.PIPE,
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


def replay(build, path, tool="tabuh-sim"):
    """A fresh app, past the intro, with the taps of path done; returns (sim, state)."""
    sim = Sim(build, tool)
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


def shoot_shapes(build, screen, path, out):
    """The screen letterboxed at each of SHAPES."""
    sim, st = replay(build, path, "tabuh-look-shots")
    if st["levels"]:
        sim.cmd(f"advance {LEVEL_SHOT_DELAY_MS}")
    for folder, (w, h) in SHAPES.items():
        sim.cmd(f"shotat {os.path.join(out, folder, screen + '.png')} {w} {h}")
    sim.close()


def shoot_after(build, name, path, commands, out, folder):
    """The stage after the commands, at scale 1."""
    sim, _ = replay(build, path, "tabuh-look-shots")
    for c in commands:
        sim.cmd(c)
    sim.cmd(f"shotat {os.path.join(out, folder, name + '.png')} 800 480")
    sim.close()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: contact_sheet.py BUILD_DIR OUT_DIR")
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.access(os.path.join(build, "tabuh-sim"), os.X_OK):
        sys.exit(f"no tabuh-sim in {build}: build it first")
    looks = os.access(os.path.join(build, "tabuh-look-shots"), os.X_OK)
    if not looks:
        print(f"no tabuh-look-shots in {build}: the phone, tablet, play and pressed shots are left out")
    for folder in ("screens", "screens3", "intro", "phone", "tablet", "play", "pressed"):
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
        if looks:
            for screen, path in paths.items():
                jobs.append(pool.submit(shoot_shapes, build, screen, path, out))
            for name, level, commands in PLAY:
                jobs.append(pool.submit(shoot_after, build, name, paths[level], commands, out, "play"))
            for name, screen, commands in PRESSED:
                jobs.append(pool.submit(shoot_after, build, name, paths[screen], commands, out, "pressed"))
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
