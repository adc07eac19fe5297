#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: asks dpkg first and runs apt-get only for what is missing.
set -euo pipefail

packages=(
  # The build.
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-svg-dev
  libxlsxwriter-dev libsodium-dev libxcb1-dev libxcb-keysyms1-dev
  # Qt's own Russian texts (standard buttons, print dialog), loaded at start;
  # xdg-email hands messages to the desktop's mail program.
  qt6-translations-l10n xdg-utils
  # The tests and the benchmarks.
  libgtest-dev googletest libbenchmark-dev fonts-dejavu-core
  # Tests that read what the program wrote: printed PDFs (poppler-utils),
  # spreadsheets, vCards, LDIF, RTF and HTML (Debian's python3 modules,
  # unrtf, tidy).
  poppler-utils python3 python3-openpyxl python3-vobject python3-ldap unrtf tidy
  # The desktop tests: a virtual X server with a window manager, a tray host,
  # input, the clipboard, window properties (x11-utils) and a null sound sink.
  xvfb x11-utils openbox trayer xdotool xclip pulseaudio pulseaudio-utils
  # Screenshots of the virtual desktop when looking at a test by hand (xwd,
  # import).
  x11-apps imagemagick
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
