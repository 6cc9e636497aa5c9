#!/usr/bin/env bash
# Installs the Debian packages Tovrin builds and tests with. Safe to run again.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake pkg-config git ca-certificates
  libsqlite3-dev sqlite3 nlohmann-json3-dev libzip-dev zlib1g-dev
  libcurl4-openssl-dev libssl-dev libpng-dev libjpeg62-turbo-dev libwebp-dev
  libbrotli-dev brotli libfmt-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  chromium xvfb xauth x11-utils libxtst6 unzip zip python3 python3-pil
  qpdf poppler-utils fonts-dejavu-core fonts-noto-core openssl jq
)
missing=()
# Node.js 20 or newer with npm: take Debian's only when none is on the machine.
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || PKGS+=(nodejs npm)
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
