#!/usr/bin/env bash
# Builds the libFuzzer preset and runs fuzz targets, each for the given minutes, a few at once.
#
#   tools/fuzz/run-all.sh [--no-build] [minutes] [target ...]   (default: 10 minutes, every target)
#   tools/fuzz/run-all.sh --report [target ...]                  (the table of the last runs only)
#
# Each target runs in build/fuzz/fuzz-runs/<target>/: its log, the inputs it found (corpus/, the
# tree's seed corpus is only read) and any crash-*/leak-*/timeout-*/oom-* input. At the end a table
# gives each target's executions per second, coverage (cov:) and outcome.
# PX_FUZZ_PARALLEL sets how many targets run at once (default 4).
set -euo pipefail

build_first=1
run=1
if [[ ${1:-} == --no-build ]]; then
  build_first=0
  shift
elif [[ ${1:-} == --report ]]; then
  build_first=0
  run=0
  shift
  set -- 0 "$@"
fi
minutes=${1:-10}
shift || true
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
parallel=${PX_FUZZ_PARALLEL:-4}

cd "$root"
# Only the fuzz preset needs clang and its libFuzzer runtime; test.sh and run.sh build with g++.
if ! command -v clang++ >/dev/null || [[ ! -f $(clang -print-file-name=libclang_rt.fuzzer-x86_64.a) ]]; then
  echo "run-all: installing clang and its libFuzzer runtime"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
if ((build_first)); then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j2 --target "${@:-fuzz_targets}"
fi
if (($# > 0)); then
  targets=("$@")
else
  mapfile -t targets < <(cut -d' ' -f1 "$build/fuzz/targets.txt")
fi

run_one() {
  local target=$1 seconds=$2 build=$3
  local seed dir
  seed=$(awk -v t="$target" '$1 == t { print $2 }' "$build/fuzz/targets.txt")
  dir=$build/fuzz-runs/$target
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/user/config" "$dir/user/data" "$dir/user/runtime"
  chmod 700 "$dir/user/runtime"
  # Targets that touch per-user files (registry store, windows folder) keep them in the run folder.
  (cd "$dir" &&
    XDG_RUNTIME_DIR=$dir/user/runtime XDG_CONFIG_HOME=$dir/user/config XDG_DATA_HOME=$dir/user/data \
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/$target" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$dir/" corpus ${seed:+"$seed"} >"$dir/log" 2>&1) || true
}
export -f run_one

if ((run)); then
  printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c "run_one {} $((minutes * 60)) $build"
fi

printf '%-40s %10s %8s  %s\n' target exec/s cov outcome
for target in "${targets[@]}"; do
  dir=$build/fuzz-runs/$target
  if [[ ! -f $dir/log ]]; then
    printf '%-40s %10s %8s  %s\n' "$target" - - "not run"
    continue
  fi
  stats=$(grep -E '^#[0-9]+.*cov:' "$dir/log" | tail -1 || true)
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$stats")
  execs=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$dir/log" | tail -1)
  outcome=ok
  found=$(find "$dir" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' \
    -o -maxdepth 1 -name 'oom-*' | head -1)
  [[ -n $found ]] && outcome="FOUND $(basename "$found")"
  [[ -z $stats ]] && outcome="did not run (see $dir/log)"
  printf '%-40s %10s %8s  %s\n' "$target" "${execs:-?}" "${cov:-?}" "$outcome"
done
