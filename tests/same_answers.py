#!/usr/bin/env python3
"""Two builds of the test driver give the same answers, byte for byte.

Starts both drivers, then plays one seeded random session on them in step:
taps on the buttons the current screen has, frames, clock advances with
fractions, pointer moves, taps at points, the Back key, the video players'
keys, state and sound queries, malformed commands (bytes included), and
with --shots DIR shots written there (their answers compared, not their
pictures).
Each next command is chosen from the answers, which must be equal, so the
session tours the screens, levels and players (and may leave the app only
near its end). usage: same_answers.py DRIVER_A DRIVER_B [--seed N] [--commands N] [--shots DIR]
"""
import argparse
import json
import random
import subprocess
import sys

KEYS = ["Space", "Left", "Right", "Up", "Down", "f", "m", "c", "Escape", "Return", "x"]
BAD = [b"", b"   ", b"bogus", b"FRAMES 1", b"frames -1", b"frames 1.5", b"advance nan", b"advance 1e400",
       b"advance +5", b"advance 0x10", b"advance .", b"tap", b"tap nowhere", b"tapat 1", b"tapat -1 10",
       b"tapat 10 481", b"pointer 900", b"pointer -0.5", b"back now", b"key", b"state please",
       b"sounds 1", b"quit now", b"tap \xf7\xfe", b"\xff\x80 frames", b"frames \xc3", b"advance 5\r",
       b"tap  game  ", b"shot", b"shot /nowhere/x.png 0", b"shot /nowhere/x.png 5", b"advance 1e-400"]


class Driver:
    def __init__(self, exe):
        self.exe = exe
        self.p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def send(self, line):
        self.p.stdin.write(line + b"\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline()
        if not answer.endswith(b"\n"):
            raise SystemExit(f"{self.exe} gave no answer to {line!r}")
        return answer

    def close(self):
        self.p.stdin.close()
        return self.p.wait(timeout=60)


def number(rng):
    """A clock advance in one of its written forms."""
    ms = rng.choice([rng.randint(0, 40), rng.randint(0, 3000), rng.randint(0, 20000)])
    form = rng.randrange(4)
    if form == 0:
        return str(ms)
    if form == 1:
        return f"{ms}.{rng.randint(0, 99):02d}"
    if form == 2:
        return f"{ms / 1000:g}e3"
    return f"{ms}."


def next_command(rng, state, may_quit, shots):
    s = json.loads(state)
    buttons = [b["role"] for b in s.get("buttons", []) if may_quit or b["role"] != "quit"]
    levels = s.get("levels", [])
    r = rng.random()
    if buttons and r < 0.35:
        return ("tap " + rng.choice(buttons)).encode()
    if r < 0.50:
        return f"frames {rng.choice([1, 1, 2, 5, 30, 153])}".encode()
    if r < 0.60:
        return ("advance " + number(rng)).encode()
    if r < 0.68 or (levels and r < 0.75):
        return f"pointer {rng.uniform(0, 800):.3f}".encode()
    if r < 0.73:
        return f"tapat {rng.uniform(0, 800):.2f} {rng.uniform(0, 480):.2f}".encode()
    if r < 0.76 and s.get("intro") is None:
        return b"back"
    if r < 0.82:
        return ("key " + rng.choice(KEYS)).encode()
    if r < 0.86:
        return b"sounds"
    if shots and r < 0.87:
        return f"shot {shots}/{rng.randrange(4)}.png {rng.randint(1, 2)}".encode()
    if r < 0.93:
        return rng.choice(BAD)
    return b"state"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--seed", type=int, default=11)
    ap.add_argument("--commands", type=int, default=3000)
    ap.add_argument("--shots", help="a folder for shots; without it, no shots are taken")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    a, b = Driver(args.a), Driver(args.b)
    sent = 0
    tour = set()
    try:
        for k in range(args.commands):
            state_a, state_b = a.send(b"state"), b.send(b"state")
            if state_a != state_b:
                raise SystemExit(f"after {sent} commands, state differs:\n  {args.a}: {state_a!r}\n  {args.b}: {state_b!r}")
            if b'"quit":true' in state_a:
                break
            tour.add(state_a.split(b'"screen":', 1)[1].split(b",", 1)[0])
            cmd = next_command(rng, state_a, k > args.commands * 0.95, args.shots)  # leaving the app ends the tour
            ans_a, ans_b = a.send(cmd), b.send(cmd)
            sent += 1
            if ans_a != ans_b:
                raise SystemExit(f"'{cmd!r}' (command {sent}) answered differently:\n  {args.a}: {ans_a!r}\n  {args.b}: {ans_b!r}")
    finally:
        ra, rb = a.close(), b.close()
    if (ra, rb) != (0, 0):
        raise SystemExit(f"exit status {ra} and {rb}, expected 0 and 0")
    print(f"same answers to {sent} commands (and a state after each) on {len(tour)} screens")


if __name__ == "__main__":
    main()
