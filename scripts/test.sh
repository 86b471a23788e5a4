#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build (build/, with a smoke run of every
# benchmark among its tests), then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, scripts/sanitize.sh). Both must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
bash scripts/sanitize.sh
