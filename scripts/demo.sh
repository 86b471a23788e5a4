#!/usr/bin/env bash
# Builds and runs the host stand-in on the embedded demo database (built beside the host on the
# first run). Without a display the host runs offscreen and writes PNG pictures of the screens it
# opened into a folder it names. Extra arguments go to the host (see: corvanta-host --ajuda).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The demo user's password (README) unless the caller gave one.
export CORVANTA_SENHA="${CORVANTA_SENHA-vendas01}"
if [ ! -x build/host/corvanta-host ]; then
  echo "The host is not built yet: running the unit tests' demo instead." >&2
  exec bash scripts/test.sh
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec build/host/corvanta-host --sem-tela "$@"
fi
exec build/host/corvanta-host "$@"
