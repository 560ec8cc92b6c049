#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, only those missing.
# Sourced by scripts/run and scripts/test; extra packages can be passed as arguments.
set -euo pipefail

ZT_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite qt6-image-formats-plugins
  libqt6svg6 libxlsxwriter-dev libhpdf-dev libturbojpeg0-dev libjpeg62-turbo-dev libexif-dev
  fonts-dejavu-core hunspell-en-us hunspell-ro hunspell-de-de hunspell-fr
  xvfb xauth poppler-utils python3-openpyxl
  xdotool imagemagick python3
  desktop-file-utils appstream dpkg-dev file
  libhunspell-dev libcsv-dev
  clang libclang-rt-14-dev
)

zt_install_deps() {
  local want=("${ZT_PACKAGES[@]}" "$@") missing=()
  for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

zt_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Configures and builds everything into build/ (extra cmake options as arguments).
zt_build() {
  local root; root="$(zt_root)"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$root/build" -j"$(nproc)"
}

# Configures build/ and builds only the named targets (those that exist) and res/.
zt_build_targets() {
  local root; root="$(zt_root)"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  local known; known="$(cmake --build "$root/build" --target help 2>/dev/null)"
  local want=(zt_resources)
  for t in "$@"; do grep -q "^$t:" <<<"$known" && want+=("$t"); done
  cmake --build "$root/build" -j"$(nproc)" --target "${want[@]}"
}
