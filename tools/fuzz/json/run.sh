#!/usr/bin/env bash
# A short fuzzing run of the card gateway's JSON reader under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   bash tools/fuzz/json/run.sh [seconds]      (default 300; needs clang and libclang-rt-14-dev)
# Builds into build-fuzz/json/, keeps the corpus there, and leaves crashing inputs in its crashes/.
# Keep each input that found a fault as a case in tests/services.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-300}"
out=build-fuzz/json
sources=(tools/fuzz/json/json_reader.cpp services/JsonTexto.cpp platform/core/DateTime.cpp platform/core/Number.cpp
         platform/core/FormatSettings.cpp platform/core/Clock.cpp)
headers=(services/JsonTexto.h platform/core/*.h)
source tools/fuzz/compile.sh
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" -o "$out/json_reader"
cp tools/fuzz/json/seeds/* "$out/corpus/" 2>/dev/null || true
"$out/json_reader" "$out/corpus" -dict=tools/fuzz/json/json.dict -max_total_time="$seconds" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" -print_final_stats=1
