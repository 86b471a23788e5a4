#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; quiet when all are present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  nlohmann-json3-dev libpugixml-dev libxlsxwriter-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev qt6-translations-l10n
  unixodbc-dev odbc-postgresql postgresql libpq-dev
  cups printer-driver-cups-pdf libcups2-dev
  poppler-utils zbar-tools python3 python3-openpyxl python3-xlrd
  fonts-dejavu-core fonts-liberation2 xdg-utils
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
