#!/usr/bin/env bash
# A short fuzzing run of the taxpayer-registry answer reader under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   bash tools/fuzz/registry/run.sh [seconds]      (default 300; needs clang and libclang-rt-14-dev)
# Builds into build-fuzz/registry/, keeps the corpus there, and leaves crashing inputs in its crashes/.
# Keep each input that found a fault as a case in tests/services.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-300}"
out=build-fuzz/registry
sources=(tools/fuzz/registry/registry_reader.cpp services/RespostaCadastro.cpp platform/net/HttpClient.cpp)
headers=(services/RespostaCadastro.h platform/net/*.h platform/core/*.h)
source tools/fuzz/compile.sh
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" -lcurl -lcrypto -o "$out/registry_reader"
cp tools/fuzz/registry/seeds/* "$out/corpus/" 2>/dev/null || true
"$out/registry_reader" "$out/corpus" -dict=tools/fuzz/registry/xml.dict -max_total_time="$seconds" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" -print_final_stats=1
