#!/usr/bin/env python3
"""Writes the commands that take a fresh tabuh-sim from its start to a won
Hard level (Tam), found by steering the catcher under the lowest note that
can still be caught, frame by frame, on one driver. The driver runs on a
virtual clock, so the same commands win the same level on any later run
of the same build: bench/run_all.sh replays them into a new process and
times it from exec to the answer that shows the level won.
With TRACK_FILE it also writes the pointer's track, one "MS X" line per
move (ms since the level's screen was entered, x in stage units), for
bench/process_figures.sh to replay into the real app.
usage: won_hard_level.py TABUH_SIM OUT_FILE [TRACK_FILE]   (prints the level's length in ms)
"""
import json
import subprocess
import sys

sim, out = sys.argv[1], sys.argv[2]
track_out = sys.argv[3] if len(sys.argv) > 3 else None
track = []
p = subprocess.Popen([sim], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def ask(line):
    p.stdin.write(line + "\n")
    p.stdin.flush()
    answer = json.loads(p.stdout.readline())
    if not answer.get("ok"):
        sys.exit(f"{line}: {answer}")
    return answer


commands = ["frames 160", "tap game", "tap Hard", "tap Tam"]
for c in commands:
    ask(c)
start = ask("state")["timeMs"]
pointer, run = None, 0
for _ in range(60 * 120):
    s = ask("state")
    level = s["levels"][0] if s["levels"] else None
    if not level or level["state"] != "Playing":
        break
    c = level["catcher"]
    live = [n for n in level["notes"] if n["y"] < c["y"] + c["h"]]
    if live:
        n = max(live, key=lambda n: n["y"])
        x = round(min(800.0, max(0.0, n["x"] + n["w"] / 2 - c["w"] / 2)), 3)
        if x != pointer:
            if run:
                commands.append(f"frames {run}")
                run = 0
            commands.append(f"pointer {x}")
            track.append(f"{s['timeMs'] - start:.1f} {x}")
            ask(f"pointer {x}")
            pointer = x
    ask("frames 1")
    run += 1
if run:
    commands.append(f"frames {run}")
s = ask("state")
p.stdin.write("quit\n")
p.stdin.close()
p.wait()
if not s["levels"] or s["levels"][0]["state"] != "Won":
    sys.exit(f"the steering did not win the level: {s['levels']}")
with open(out, "w") as f:
    f.write("\n".join(commands) + "\nstate\nquit\n")
if track_out:
    with open(track_out, "w") as f:
        f.write("\n".join(track) + "\n")
print(f"{s['timeMs'] - start:.1f}")
