#!/usr/bin/env bash
# Builds the suite and runs its tests.
#   ./test.sh          debug build with AddressSanitizer and UndefinedBehaviorSanitizer, every test
#   ./test.sh tsan     ThreadSanitizer build, the tests labelled "threads"
#   extra arguments after the preset go to ctest (for example -L unit, -R Ini)
set -euo pipefail
cd "$(dirname "$0")"

preset=${1:-debug}
shift || true
case "$preset" in debug|tsan) ;; *) echo "test.sh: unknown preset '$preset' (debug or tsan)" >&2; exit 2;; esac

./scripts/install-deps.sh

jobs=$(nproc)
# ccache hits across clones in other folders (CI builds a fresh clone every time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset "$preset" >/dev/null
if [ "$preset" = tsan ]; then
  cmake --build --preset "$preset" -j "$jobs" --target threads_tests
else
  cmake --build --preset "$preset" -j "$jobs"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/sanitizers/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/sanitizers/tsan.supp}

# The "gui" tests open real windows: give them a virtual display.
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --preset "$preset" -j "$jobs" --output-on-failure "$@"
