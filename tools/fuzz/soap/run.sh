#!/usr/bin/env bash
# A short fuzzing run of the SOAP reader under AddressSanitizer and UndefinedBehaviorSanitizer:
#   bash tools/fuzz/soap/run.sh [seconds]      (default 300; needs clang and libclang-rt-14-dev)
# Builds into build-fuzz/soap/, keeps the corpus there, and leaves crashing inputs in its crashes/.
# Keep each input that found a fault as a case in tests/platform/soap.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-300}"
out=build-fuzz/soap
mkdir -p "$out/corpus" "$out/crashes"
CXX="${CXX:-clang++}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I.)
sources=(tools/fuzz/soap/soap_reader.cpp platform/soap/*.cpp platform/net/HttpClient.cpp platform/core/Currency.cpp
         platform/core/DateTime.cpp platform/core/Number.cpp platform/core/FormatSettings.cpp
         platform/core/Variant.cpp tms/generated/*.cpp)
mkdir -p "$out/obj"
objects=()
newest_header=$(ls -t platform/soap/*.h platform/core/*.h platform/net/*.h tms/generated/*.h | head -1)
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
    "$CXX" "${flags[@]}" -c "$src" -o "$obj" &
  fi
done
wait
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" -lpugixml -lcurl -o "$out/soap_reader"
cp tools/fuzz/soap/seeds/* "$out/corpus/" 2>/dev/null || true
"$out/soap_reader" "$out/corpus" -dict=tools/fuzz/soap/xml.dict -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$out/crashes/" -print_final_stats=1
