#!/usr/bin/env bash
# Configures (once) and builds incrementally into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Paths below the checkout are hashed relative to it, so every clone shares one compiler cache.
export CCACHE_BASEDIR="$PWD"
# The benchmarks are built too: the suite smoke-runs each once (ctest -L bench), so none rots.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANTA_BENCH=ON "$@" >/dev/null
elif ! grep -q '^CORVANTA_BENCH:BOOL=ON' build/CMakeCache.txt; then
  cmake -S . -B build -DCORVANTA_BENCH=ON >/dev/null
fi
cmake --build build --parallel "$(nproc)"
