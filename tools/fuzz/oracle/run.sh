#!/usr/bin/env bash
# Builds the engine's fuzz target with clang (ASan, UBSan) into build-fuzz/oracle/ and runs it for
# the given seconds (default 120) on the seed corpus; a crashing input lands in build-fuzz/oracle/.
# Keep each one as a test case in tests/platform/db/oracle.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-120}"
out=build-fuzz/oracle
mkdir -p "$out/corpus"
cp -n tools/fuzz/oracle/seeds/* "$out/corpus/" 2>/dev/null || true
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. $(pkg-config --cflags Qt6Core) -fPIC"
if [ ! -x "$out/oracle_fuzz" ] || [ -n "$(find platform/core platform/db tools/fuzz -newer "$out/oracle_fuzz" -name '*.cpp' -o -newer "$out/oracle_fuzz" -name '*.h' | head -1)" ]; then
  clang++ $flags tools/fuzz/oracle/oracle_fuzz.cpp platform/core/*.cpp platform/db/*.cpp platform/db/oracle/*.cpp \
    -o "$out/oracle_fuzz" $(pkg-config --libs Qt6Core) -lsqlite3 -lcrypto
fi
cd "$out"
./oracle_fuzz -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 corpus
