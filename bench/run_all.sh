#!/usr/bin/env bash
# Runs every benchmark and the whole-process measurements, and prints one
# table. Usage: bench/run_all.sh [BUILD_DIR]   (default: build)
# The whole-process rows need Xvfb and xdotool (scripts/install-deps.sh).
# The browser build has its own: node bench/web_bench.mjs [build-web].
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for b in tabuh-bench tabuh-bench-render tabuh-bench-latency; do
  "$build/$b" --benchmark_format=json --benchmark_out="$tmp/$b.json" --benchmark_out_format=json >/dev/null 2>&1
done

# Whole process, in a real window under Xvfb: the first frame, idle CPU on
# the main menu, and peak memory.
cat >"$tmp/process.sh" <<EOS
#!/usr/bin/env bash
first=()
for i in 1 2 3 4 5; do
  first+=(\$(LD_PRELOAD="$build/bench/libtabuh-first-frame-probe.so" timeout 2 "$build/tabuh" 2>&1 | sed -n 's/first frame presented \([0-9.]*\) ms.*/\1/p'))
done
printf '%s\n' "\${first[@]}" | sort -n | sed -n 3p >"$tmp/first_ms"
/usr/bin/time -f "%M" -o "$tmp/peak_kb" timeout -s INT 22 "$build/tabuh" 2>/dev/null &
sleep 5
pid=\$(pgrep -f "^$build/tabuh\\\$" | head -1)
t0=\$(awk '{print \$14+\$15}' /proc/\$pid/stat)
sleep 15
t1=\$(awk '{print \$14+\$15}' /proc/\$pid/stat)
echo "scale=2; (\$t1 - \$t0) * 100 / \$(getconf CLK_TCK) / 15" | bc >"$tmp/idle_pct"
wait || true
EOS
chmod +x "$tmp/process.sh"
if command -v xvfb-run >/dev/null; then
  env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1600x960x24" "$tmp/process.sh" || true
fi

python3 - "$tmp" <<'EOP'
import json, os, sys
tmp = sys.argv[1]
rows = []
def load(name):
    p = os.path.join(tmp, name + ".json")
    return json.load(open(p))["benchmarks"] if os.path.exists(p) else []
def ms(b): return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
for b in load("tabuh-bench") + load("tabuh-bench-render") + load("tabuh-bench-latency"):
    n = b["name"]
    extra = ", ".join(f"{k}={v:.4g}" for k, v in b.items()
                      if isinstance(v, float) and k not in ("real_time", "cpu_time", "iterations", "repetitions",
                                                            "repetition_index", "threads", "family_index",
                                                            "per_family_instance_index"))
    rows.append((n, f"{ms(b):.4g} ms", extra))
def read(f):
    p = os.path.join(tmp, f)
    return open(p).read().strip() if os.path.exists(p) else "n/a"
rows.append(("process: start to first frame presented (median of 5)", read("first_ms") + " ms", "target < 300 ms"))
rows.append(("process: CPU while idle on the main menu", read("idle_pct") + " % of a core", "target < 2 %"))
peak = read("peak_kb").splitlines()[-1] if read("peak_kb") != "n/a" else "n/a"
rows.append(("process: peak resident memory (intro + idle menu)", (f"{int(peak)/1024:.0f} MB" if peak.isdigit() else peak), ""))
w = max(len(r[0]) for r in rows)
print(f"{'measure'.ljust(w)}  {'figure':>14}  notes")
for r in rows:
    print(f"{r[0].ljust(w)}  {r[1]:>14}  {r[2]}")
EOP
