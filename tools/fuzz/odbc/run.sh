#!/usr/bin/env bash
# A short fuzzing run of the ODBC driver's text readers under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   bash tools/fuzz/odbc/run.sh [seconds]      (default 120; needs clang, libclang-rt-14-dev, unixodbc-dev)
# Builds into build-fuzz/odbc/, keeps the corpus there, and leaves crashing inputs in its crashes/.
# Keep each input that found a fault as a case in tests/platform/db/odbc.
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds="${1:-120}"
out=build-fuzz/odbc
sources=(tools/fuzz/odbc/odbc_text.cpp platform/db/OdbcDriver.cpp platform/db/OdbcWatchdog.cpp platform/db/Driver.cpp platform/db/SqlText.cpp
         platform/core/Currency.cpp platform/core/DateTime.cpp platform/core/Number.cpp
         platform/core/FormatSettings.cpp platform/core/Variant.cpp)
headers=(platform/db/*.h platform/core/*.h)
source tools/fuzz/compile.sh
"$CXX" -fsanitize=fuzzer,address,undefined "${objects[@]}" -lodbc -o "$out/odbc_text"
cp tools/fuzz/odbc/seeds/* "$out/corpus/" 2>/dev/null || true
"$out/odbc_text" "$out/corpus" -max_total_time="$seconds" -max_len=2048 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/" -print_final_stats=1
