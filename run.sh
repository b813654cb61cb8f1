#!/usr/bin/env bash
# Builds what is missing (release preset) and starts the suite's demo on its embedded defaults.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin=build/release/bin
echo "run.sh: built into $bin"
echo "run.sh: the device library, the simulated camera and the programs are not built yet;"
echo "        nothing to start. The platform layer's tests run with ./test.sh."
