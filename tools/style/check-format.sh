#!/usr/bin/env bash
# Fails, naming the files, when a C++ source differs from what the tree's .clang-format makes of it.
#   tools/style/check-format.sh [clang-format]
set -euo pipefail
cd "$(dirname "$0")/../.."
clang_format=${1:-clang-format}
folders=()
for f in bench client converter device_library platform playback tools; do [ -d "$f" ] && folders+=("$f"); done
find "${folders[@]}" \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) -print0 |
  xargs -0 "$clang_format" --dry-run --Werror
