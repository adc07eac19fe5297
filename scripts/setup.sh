#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: asks dpkg first and runs apt-get only for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-serialport-dev qt6-multimedia-dev
  libxlsxwriter-dev libsodium-dev libxcb1-dev libxcb-keysyms1-dev
  libgtest-dev googletest libbenchmark-dev
  fonts-dejavu-core xvfb xauth x11-utils poppler-utils socat
  python3 python3-openpyxl python3-vobject python3-ldap unrtf tidy
  librsvg2-bin qt6-svg-dev
  x11-apps
  imagemagick
  qt6-translations-l10n xdg-utils
  openbox trayer xdotool xclip pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
