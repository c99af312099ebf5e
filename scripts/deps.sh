#!/usr/bin/env bash
# Installs every Debian package that building, testing and running ledgerly needs,
# and any further packages named as arguments (benchmark-only tools).
# Safe to run again: it only installs what is missing.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libqt6sql6-sqlite qt6-l10n-tools qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libsodium-dev libjpeg62-turbo-dev
  fonts-noto-cjk xvfb xauth poppler-utils
  libbenchmark-dev clang-format
  clang libclang-rt-dev
  locales
)
PKGS+=("$@")

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number and date tests also run under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if ! grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen --keep-existing >/dev/null
fi
