#!/usr/bin/env bash
# A short fuzzing run of the SOAP reader under AddressSanitizer and UndefinedBehaviorSanitizer:
#   bash tools/fuzz/soap/run.sh [seconds]      (default 300; needs clang and libclang-rt-14-dev)
# Builds into build-fuzz/soap/, keeps the corpus there, and leaves crashing inputs in its crashes/.
# Keep each input that found a fault as a case in tests/platform/soap.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-300}"
out=build-fuzz/soap
sources=(tools/fuzz/soap/soap_reader.cpp platform/soap/*.cpp platform/net/HttpClient.cpp platform/core/Currency.cpp
         platform/core/DateTime.cpp platform/core/Number.cpp platform/core/FormatSettings.cpp
         platform/core/Variant.cpp tms/generated/*.cpp)
headers=(platform/soap/*.h platform/core/*.h platform/net/*.h tms/generated/*.h)
source tools/fuzz/compile.sh
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" -lcurl -lssl -lcrypto -o "$out/soap_reader"
cp tools/fuzz/soap/seeds/* "$out/corpus/" 2>/dev/null || true
"$out/soap_reader" "$out/corpus" -dict=tools/fuzz/soap/xml.dict -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" -print_final_stats=1
