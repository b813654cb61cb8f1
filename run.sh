#!/usr/bin/env bash
# Builds what is missing (release preset) and starts the suite's demo on its embedded defaults:
# the P2P service, four simulated cameras behind it, and the monitoring program Ostrel with the
# four cameras in its store, logged in with the default account. Ctrl-C (or closing Ostrel)
# stops everything.
#   ./run.sh quillet    starts the conversion tool Quillet from the program folder instead.
#   ./run.sh brindle    starts the services and cameras, records a few local files, puts the
#                       cameras the store lacks into it and starts the playback
#                       program Brindle from the program folder.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=$PWD/build/release/bin
if [ "${1:-}" = quillet ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${PX_DISPLAY:-}" ]; then
    echo "run.sh: Quillet needs a display (DISPLAY or WAYLAND_DISPLAY)" >&2
    exit 1
  fi
  cd "$bin"
  exec ./Quillet
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${PX_DISPLAY:-}" ]; then
  echo "run.sh: ${1:-Ostrel} needs a display (DISPLAY or WAYLAND_DISPLAY)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/suite-demo.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a service in the background and waits for its "ready" line.
start_service() {
  local name=$1; shift
  "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q 'ready' "$work/$name.log" && { grep 'ready' "$work/$name.log" | head -1; return 0; }
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "run.sh: $name did not start:" >&2; cat "$work/$name.log" >&2; exit 1
}

port=${PX_DEMO_PORT:-47100}
start_service p2pd "$bin/p2pd" --port "$port"
export PX_P2P_INIT_STRING
PX_P2P_INIT_STRING=$(sed -n 's/.* init \([A-P]*\).*/\1/p' "$work/p2pd.log" | head -1)
start_service camsim "$bin/camsim" --p2pd "127.0.0.1:$port" --count 4 --size 1280x720 \
  --sd "$work/card" --sd-clips 3

cli=$bin/pallox-cli
first=CAMS-000001-SIMUL
if [ "${1:-}" = brindle ]; then
  echo
  echo "== the four cameras in the store beside the programs (those it lacks; other devices stay)"
  "$bin/demo-store" CAMS-000001-SIMUL "Camera 1" CAMS-000002-SIMUL "Camera 2" \
    CAMS-000003-SIMUL "Camera 3" CAMS-000004-SIMUL "Camera 4"
  echo
  echo "== five seconds of each camera recorded into the local record folders (drive D:)"
  day=$(date +%Y-%m-%d)
  rec=()
  for i in 1 2 3 4; do
    did=CAMS-00000$i-SIMUL
    name="Camera $i($did)_$(date +%Y_%m_%d_%H_%M_%S).h265"
    "$cli" record "$did" admin admin 5 "D:\\Record\\Normal\\$day\\$name" >"$work/record-$i.log" 2>&1 &
    rec+=($!)
  done
  for pid in "${rec[@]}"; do wait "$pid" || echo "run.sh: a recording failed" >&2; done
  echo
  echo "== Brindle: tick a camera, pick a marked day in the calendar (its memory card's recordings;"
  echo "   untick \"Remote query\" for the local files), double-click the time line to play."
  echo "   Escape toggles full screen. Closing Brindle ends the demo."
  (cd "$bin" && ./Brindle)
  exit 0
fi
echo
echo "== the four cameras in Ostrel's store (those it lacks; the operator's devices stay), and the"
echo "   default account remembered for the automatic login when no login is remembered"
"$bin/demo-store" --remember CAMS-000001-SIMUL "Camera 1" CAMS-000002-SIMUL "Camera 2" \
  CAMS-000003-SIMUL "Camera 3" CAMS-000004-SIMUL "Camera 4"
echo
echo "Try, in another terminal:"
echo "  export PX_P2P_INIT_STRING=$PX_P2P_INIT_STRING"
echo "  $cli view $first admin admin --audio"
echo "  $cli wall 4"
echo "  $cli record $first admin admin 10 /tmp/clip.h265 && $cli info /tmp/clip.h265"
echo "The conversion tool: ./run.sh quillet. The playback program: ./run.sh brindle."
echo
echo "== Ostrel: the cameras come online in the device tree; press the open-all button at the right"
echo "   end of the video tabs (or drag a camera onto a tile) to see them live."
echo "   Closing Ostrel (it asks first) or Ctrl-C ends the demo."
(cd "$bin" && exec ./Ostrel) &
ostrel=$!
pids+=("$ostrel")
# Ctrl-C reaches Ostrel too; it closes its record files through its exit sequence.
trap 'kill -INT "$ostrel" 2>/dev/null; wait "$ostrel"; exit 130' INT TERM
wait "$ostrel" || true
