#!/usr/bin/env bash
# Builds and runs the host stand-in on the embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -x build/host/corvanta-host ]; then
  exec build/host/corvanta-host "$@"
fi
echo "The host is not built yet: running the unit tests' demo instead." >&2
exec bash scripts/test.sh
