#!/usr/bin/env bash
# Runs the naming check of .clang-tidy over every source of a build's compile database and fails,
# listing them, when a declaration breaks the tree's convention. Takes a few CPU-minutes per core.
#   tools/style/check-naming.sh [build folder, default build/debug]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/debug}
cd "$root"
if ! command -v run-clang-tidy >/dev/null; then
  echo "check-naming: installing clang-tidy"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends clang-tidy
fi
[ -f "$build/compile_commands.json" ] || { echo "check-naming: no $build/compile_commands.json (build first)" >&2; exit 2; }

# The library's public header keeps the NET_ interface's own spelling.
ours="$root/(bench|client|converter|platform|playback|tools|device_library/(api|core|discovery|media|p2p|source|tests))/"
found=$(run-clang-tidy -p "$build" -j "$(nproc)" -quiet -checks='-*,readability-identifier-naming' \
  -header-filter="^$ours" "^$ours" 2>/dev/null | sed -E 's/\x1b\[[0-9;]*m//g' | grep 'warning:' | sort -u || true)
if [ -n "$found" ]; then
  echo "$found"
  echo "check-naming: $(wc -l <<<"$found") names break the convention" >&2
  exit 1
fi
echo "check-naming: every name follows the convention"
