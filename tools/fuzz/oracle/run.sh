#!/usr/bin/env bash
# Builds the engine's fuzz target with clang (ASan, UBSan) into build-fuzz/oracle/ and runs it for
# the given seconds (default 120) on the seed corpus; a crashing input lands in
# build-fuzz/oracle/crashes/. Keep each one as a test case in tests/platform/db/oracle.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-120}"
out=build-fuzz/oracle
sources=(tools/fuzz/oracle/oracle_fuzz.cpp platform/core/*.cpp platform/db/*.cpp platform/db/oracle/*.cpp)
headers=(platform/core/*.h platform/db/*.h platform/db/oracle/*.h)
CXX="${CXX:-clang++}"
# Qt's headers for the platform sources that use it; compile.sh adds the sanitizers.
export CPLUS_INCLUDE_PATH="$(pkg-config --cflags-only-I Qt6Core | sed 's/-I//g; s/ /:/g')${CPLUS_INCLUDE_PATH:+:$CPLUS_INCLUDE_PATH}"
source tools/fuzz/compile.sh
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs Qt6Core) -lsqlite3 -lcrypto -lodbc -o "$out/oracle_fuzz"
cp -n tools/fuzz/oracle/seeds/* "$out/corpus/" 2>/dev/null || true
"$out/oracle_fuzz" "$out/corpus" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes/" -print_final_stats=1
