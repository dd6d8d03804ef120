#!/usr/bin/env bash
# Installs the Debian packages Zorvane needs to build, test and benchmark, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ make qt6-base-dev qt6-base-dev-tools libgl-dev libbenchmark-dev zlib1g-dev
          xvfb xauth dbus clang-format fonts-dejavu-core clang libclang-rt-14-dev
          # the desktop files: icons drawn at build time, manual pages, their checks, the Debian package
          librsvg2-bin python3 groff-base gzip desktop-file-utils appstream shared-mime-info libxml2-utils
          bash-completion dpkg-dev lintian
          # the accessibility tests: a window manager, the accessibility bus, a screen reader's view, X input
          openbox at-spi2-core python3-pyatspi gir1.2-atspi-2.0 x11-utils xdotool
          # the clipboard test: another program that puts text on the clipboard and reads it
          xclip
          # what a screen reader says: Orca itself, run by a test with its own settings
          orca
          # bringing the window forward on X11; the package checks (hardening-check)
          libxcb1-dev devscripts
          # the picture benchmark (bench/picture_quality.py): its measures, the other converters, and the
          # line drawings it is measured on (the colouring pages of tuxpaint-data)
          python3-numpy python3-scipy python3-skimage python3-pil chafa jp2a caca-utils tuxpaint-data)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Zorvane needs these packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
