#!/usr/bin/env bash
# A short fuzzing run of the return-file readers under AddressSanitizer and
# UndefinedBehaviorSanitizer, after a build (it links build/platform/libplatform.so):
#   bash tests/bankslip/fuzz/run.sh [seconds]      (default 300; needs clang and libclang-rt-14-dev)
# Builds into build-fuzz/bankslip/, keeps the corpus there, and leaves crashing inputs in its crashes/.
# Keep each input that found a fault as a case of the return tests (gbArquivos_test.cpp).
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-300}"
out=build-fuzz/bankslip
[ -f build/platform/libplatform.so ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }
sources=(tests/bankslip/fuzz/LerRetorno_fuzz.cc bankslip/*.cpp)
headers=(bankslip/*.h platform/core/*.h platform/print/*.h platform/ui/*.h)
CXX="${CXX:-clang++}"
# Qt's headers for the bank-slip sources that use it; compile.sh adds the sanitizers.
export CPLUS_INCLUDE_PATH="$(pkg-config --cflags-only-I Qt6Widgets Qt6PrintSupport | sed 's/-I//g; s/ \+/:/g; s/:$//')${CPLUS_INCLUDE_PATH:+:$CPLUS_INCLUDE_PATH}"
extra_flags=(-fPIC)
source tools/fuzz/compile.sh
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" build/platform/libplatform.so \
    $(pkg-config --libs Qt6Widgets Qt6PrintSupport) -Wl,-rpath,"$PWD/build/platform" -o "$out/fuzz_retorno"
cp -n tests/bankslip/data/* "$out/corpus/" 2>/dev/null || true
QT_QPA_PLATFORM=offscreen "$out/fuzz_retorno" "$out/corpus" -dict=tests/bankslip/fuzz/retorno.dict \
    -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" \
    -print_final_stats=1
