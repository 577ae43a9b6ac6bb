# Shared by the benchmarks that drive the real app in a window under Xvfb:
# where a screen's button lies in the window, a tap on it, and a process's
# share of a core. Sourced; needs $screens (the artwork's screens.json), $sw
# and $sh (the window's size) and $tck (clock ticks a second) set first.

# The stage as fitted into the window: its scale and offsets.
scale=$(python3 -c "print(min($sw / 800, $sh / 480))")
ox=$(python3 -c "print(($sw - 800 * $scale) / 2)")
oy=$(python3 -c "print(($sh - 480 * $scale) / 2)")
# Where a button's centre lies in the window.
centre() {
  python3 -c "import json; b=json.load(open('$screens'))['screens']['$1']['buttons']['$2']; print(int($ox + (b['x']+b['w']/2)*$scale), int($oy + (b['y']+b['h']/2)*$scale))"
}
# A click on screen $1's button $2, then a pause of $3 seconds (0.6 unless said).
tap() {
  local x y
  read -r x y < <(centre "$1" "$2")
  xdotool mousemove "$x" "$y" click 1
  sleep "${3:-0.6}"
}
ticks() { awk '{print $14+$15}' "/proc/$1/stat"; }
# Percent of one core that process $1 used over the next $2 seconds (all its threads).
cpu() {
  local t0 t1
  t0=$(ticks "$1")
  sleep "$2"
  t1=$(ticks "$1")
  echo "scale=2; ($t1 - $t0) * 100 / $tck / $2" | bc
}
