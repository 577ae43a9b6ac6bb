#!/usr/bin/env bash
# Runs every benchmark and the whole-process measurements, and prints one
# table, each whole-process figure beside its target, saying when it misses.
# Usage: bench/run_all.sh [BUILD_DIR]   (default: build)
# The whole-process rows need Xvfb, xdotool and mpv (scripts/install-deps.sh).
# The browser build has its own: node bench/web_bench.mjs [build-web/site].
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Runs a benchmark binary (BIN SUFFIX [ARGS...]) into $tmp/BINSUFFIX.json.
json() {
  local bin=$1 suffix=$2
  shift 2
  "$bin" "$@" --benchmark_format=json --benchmark_out="$tmp/$(basename "$bin")$suffix.json" \
    --benchmark_out_format=json >/dev/null 2>&1 || echo "$(basename "$bin") failed" >&2
}
SDL_VIDEODRIVER=dummy json "$build/tabuh-bench" ""
SDL_VIDEODRIVER=dummy json "$build/tabuh-bench-render" "" --benchmark_filter=-InWindow
SDL_VIDEODRIVER=dummy json "$build/tabuh-bench-latency" ""

# The driver's whole process, from exec to the answer that shows a won Hard
# level: the commands are found once, then replayed into fresh processes.
SDL_VIDEODRIVER=dummy python3 bench/won_hard_level.py "$build/tabuh-sim" "$tmp/won.txt" "$tmp/track.txt" \
  >"$tmp/won_level_ms"
# Timed to the microsecond: the whole run is a few tens of ms, finer than /usr/bin/time's 10 ms.
for _ in 1 2 3 4 5; do
  t0=$(date +%s%N)
  SDL_VIDEODRIVER=dummy "$build/tabuh-sim" <"$tmp/won.txt" >"$tmp/won_answers"
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000))e-6" >>"$tmp/won_s"
  grep -q '"state":"Won"' "$tmp/won_answers" || echo "the replayed commands did not win the level" >&2
done

# The app in a real window under Xvfb: the level frame with its present on
# the renderer the app picks (and its peer), then the whole-process scenarios.
if command -v xvfb-run >/dev/null; then
  env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1600x960x24" \
    "$build/tabuh-bench-render" --benchmark_filter=InWindow --benchmark_format=json \
    --benchmark_out="$tmp/tabuh-bench-render-window.json" --benchmark_out_format=json >/dev/null 2>&1 || true
fi
# The whole-process scenarios start an X server of their own (its CPU is counted beside the app's).
if command -v Xvfb >/dev/null; then
  bench/process_figures.sh "$build" "$tmp/process.txt" "$tmp/track.txt" || true
fi

python3 - "$tmp" <<'EOP'
import json, os, statistics, sys
tmp = sys.argv[1]
def load(name):
    p = os.path.join(tmp, name + ".json")
    return json.load(open(p))["benchmarks"] if os.path.exists(p) else []
def ms(b): return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
benches = {}
rows = []
for f in ("tabuh-bench", "tabuh-bench-render", "tabuh-bench-render-window", "tabuh-bench-latency"):
    for b in load(f):
        benches[b["name"]] = b
        extra = ", ".join(f"{k}={v:.4g}" for k, v in b.items()
                          if isinstance(v, float) and k not in ("real_time", "cpu_time", "iterations", "repetitions",
                                                                "repetition_index", "threads", "family_index",
                                                                "per_family_instance_index"))
        label = f" [{b['label']}]" if b.get("label") else ""
        rows.append((b["name"], f"{ms(b):.4g} ms", extra + label))
w = max(len(r[0]) for r in rows) if rows else 10
print(f"{'benchmark'.ljust(w)}  {'time':>12}  counters")
for r in rows:
    print(f"{r[0].ljust(w)}  {r[1]:>12}  {r[2]}")

proc = {}
p = os.path.join(tmp, "process.txt")
if os.path.exists(p):
    for line in open(p):
        k, _, v = line.strip().partition(" ")
        proc[k] = v
def num(k):
    try: return float(proc[k])
    except (KeyError, ValueError): return None
def bench(prefix):
    return next((b for n, b in benches.items() if n.startswith(prefix)), None)
def counter(name, key):
    b = bench(name)
    return b.get(key) if b else None

# (measure, figure text, value, target text, test)
checks = []
def check(what, value, unit, target, ok, shown=None):
    figure = "n/a" if value is None else (shown or f"{value:.4g} {unit}")
    verdict = "n/a" if value is None else ("meets" if ok(value) else "MISSES")
    checks.append((what, figure, target, verdict))
check("start to first intro frame presented (median of 5)", num("first_frame_ms"), "ms", "< 150 ms", lambda v: v < 150,
      f"{proc.get('first_frame_ms')} ms ({proc.get('first_frame_all')})")
check("peak RSS: intro + idle menu", num("idle_peak_mb"), "MB", "< 120 MB", lambda v: v < 120)
check("peak RSS: intro + a Hard level", num("level_peak_mb"), "MB", "< 130 MB", lambda v: v < 130)
check("peak RSS: intro + a lesson", num("lesson_peak_mb"), "MB", "< 200 MB", lambda v: v < 200)
check("CPU: idle main menu", num("idle_cpu_pct"), "% of a core", "< 2 %", lambda v: v < 2)
def both(k):
    a, x = num(k + "_cpu_pct"), num(k + "_x_cpu_pct")
    return None if a is None or x is None else a + x
def shown(k):
    return None if both(k) is None else f"{both(k):.1f} % (app {proc[k + '_cpu_pct']}, X {proc[k + '_x_cpu_pct']})"
check("CPU: a Hard level played (its winning track), app + X", both("level"), "% of a core", "<= 8 %",
      lambda v: v <= 8, shown("level"))
check("CPU: the won level's still end picture, app + X", both("end_picture"), "% of a core", "<= 1 %",
      lambda v: v <= 1, shown("end_picture"))
check("CPU: a pad tapped 5 times a second, app + X", both("pad_taps"), "% of a core", "<= 8 %", lambda v: v <= 8,
      shown("pad_taps"))
check("CPU per pad tap, app + X", num("pad_tap_cpu_ms"), "ms", "<= 10 ms", lambda v: v <= 10)
mpv = num("mpv_cpu_pct")
lesson = num("lesson_cpu_pct")
ratio = lesson / mpv if lesson is not None and mpv else None
check("CPU: a lesson playing / mpv on the same file and size", ratio, "", "<= 1.2x", lambda v: v <= 1.2,
      None if ratio is None else f"{lesson:.1f} % / {mpv:.1f} % = {ratio:.2f}x")
check("CPU: a lesson paused", num("lesson_paused_cpu_pct"), "% of a core", "< 2 %", lambda v: v < 2)
check("lesson presents per second with the bar shown", num("lesson_bar_fps"), "fps", ">= 30 (the video's own)",
      lambda v: v >= 29.5)
ours = counter("BM_TapToSound_Ours/", "with_buffer_ms")
ours90 = counter("BM_TapToSound_Ours/", "with_buffer_p90_ms")
peer = counter("BM_TapToSound_SdlMixer/", "with_buffer_ms")
check("tap-to-sound from the input event, median (p90)", ours, "ms", "<= 6 ms", lambda v: v <= 6,
      None if ours is None else f"{ours:.2f} ms ({ours90:.2f})")
check("tap-to-sound ratio to SDL_mixer at the same buffer", None if not (ours and peer) else ours / peer, "",
      "<= 1.0", lambda v: v <= 1.0)
frame = bench("BM_LevelFrameInWindow/accelerated_kept:0")
check("level frame in the window, draw + present, p99", None if not frame else frame["frame_p99_ms"], "ms",
      "< 16.7 ms", lambda v: v < 16.7,
      None if not frame else f"{frame['frame_p99_ms']:.2f} ms (p50 {frame['frame_p50_ms']:.2f}, {frame.get('label', '')})")
try:
    level_ms = float(open(os.path.join(tmp, "won_level_ms")).read())
    runs = [float(x) for x in open(os.path.join(tmp, "won_s")).read().split()]
    med = statistics.median(runs)
    speed = (level_ms + 160 * 1000 / 60) / 1000 / med  # the intro's frames and the level, virtual, over the wall
except (OSError, ValueError):
    speed, runs = None, []
check("tabuh-sim process: exec to a won Hard level (median of 5)", speed, "x real time", ">= 1000x",
      lambda v: v >= 1000, None if speed is None else f"{speed:.0f}x ({med * 1000:.0f} ms; runs "
      + "/".join(f"{r * 1000:.0f}" for r in runs) + " ms)")
w = max(len(c[0]) for c in checks)
f = max(len(c[1]) for c in checks)
print()
print(f"{'whole process'.ljust(w)}  {'figure'.ljust(f)}  {'target':<24}  verdict")
for c in checks:
    print(f"{c[0].ljust(w)}  {c[1].ljust(f)}  {c[2]:<24}  {c[3]}")
EOP
