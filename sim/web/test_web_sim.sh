#!/usr/bin/env bash
# Runs the driver's process-level tests against the web driver: the game
# scenarios and the driver binary's test (built natively, pointed at the web
# driver through TABUH_SIM), the signal test, and a seeded tour that the
# desktop driver and the web driver must answer byte for byte alike. A web
# driver built in a tree without the browser's painter (frontends/web/page/painter.js)
# refuses shots, and is expected to.
#   test_web_sim.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
native=$(realpath "${1:?usage: test_web_sim.sh NATIVE_BUILD WEB_BUILD}")
web=$(realpath "${2:?usage: test_web_sim.sh NATIVE_BUILD WEB_BUILD}")
src=$(cd "$(dirname "$0")/../.." && pwd)
export TABUH_SIM="$web/tabuh-web-sim" TABUH_SIM_SHOTS=0
if [ -f "$src/frontends/web/page/painter.js" ]; then
  TABUH_SIM_SHOTS=1
fi

"$native/test_game_scenarios" --gtest_brief=1
"$native/test_sim_driver" --gtest_brief=1 --gtest_filter='DriverBinary.*'
"$src/tests/sim_signals.sh" "$TABUH_SIM"
shots=()
if [ "$TABUH_SIM_SHOTS" = 1 ]; then
  shots=(--shots "$(mktemp -d)")
  trap 'rm -rf "${shots[1]}"' EXIT
fi
for seed in 1 2; do
  python3 "$src/tests/same_answers.py" "$native/tabuh-sim" "$TABUH_SIM" --seed "$seed" --commands 4000 "${shots[@]}"
done
