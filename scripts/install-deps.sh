#!/usr/bin/env bash
# Installs every Debian 12 package the build, the program and the tests need.
# Idempotent and non-interactive; safe to run on every build.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang-14 libclang-rt-14-dev clang-format clang-tidy lld
  # the rule checks read the code through libclang (scripts/clang_reading.py)
  python3-clang-14
  # UI
  libgtkmm-3.0-dev libgtk-3-dev libglib2.0-dev libwebkit2gtk-4.1-dev
  libnotify-dev librsvg2-dev libpoppler-glib-dev webp-pixbuf-loader
  fonts-inter adwaita-icon-theme hicolor-icon-theme
  # server access
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libsoup-3.0-dev libsecret-1-dev libssl-dev
  # formats and text
  nlohmann-json3-dev libxlsxwriter-dev libarchive-dev libmd4c-dev
  libgumbo-dev libpugixml-dev libicu-dev libfmt-dev libboost-dev
  # tests
  googletest libgtest-dev libgmock-dev
  xvfb xauth dbus dbus-x11 gnome-keyring libxtst-dev libglib2.0-bin
  zip unzip p7zip-full tar gzip bzip2 xz-utils python3
  # a window manager for display benchmarks (see bench/generic_table)
  openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
