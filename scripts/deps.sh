#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Sourced by scripts/run and scripts/test.
set -euo pipefail

# The program alone (scripts/run).
pirupo_build_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  qt6-translations-l10n libgl-dev
  fonts-ipafont-gothic fonts-noto-cjk
)
# The tests and benchmarks (scripts/test): the Wayland, accessibility-tree and
# desktop-file checks need weston, AT-SPI and the validators.
pirupo_test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xauth trayer x11-utils imagemagick dbus-x11
  poppler-utils cups-daemon cups-client openssl
  weston qt6-wayland dbus-daemon at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0
  desktop-file-utils appstream
)
# The fuzz targets (scripts/fuzz): clang with libFuzzer and the sanitizers.
pirupo_fuzz_packages=(clang libclang-rt-14-dev)
# Rendering the PNG icons from their drawings (scripts/icons).
pirupo_icon_packages=(librsvg2-bin)
# The .deb (scripts/package).
pirupo_package_packages=(dpkg-dev file lintian)

pirupo_install_missing() {
  local wanted=("$@") missing=() p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# pirupo_build ROOT [CMAKE-ARGS...]: configures and builds ROOT/build.
pirupo_build() {
  local root="$1"; shift
  pirupo_build_in "$root" "$root/build" "$@"
}

# pirupo_build_in ROOT DIR [CMAKE-ARGS...]: configures and builds into DIR;
# CMake targets to build may follow "--" after the arguments.
pirupo_build_in() {
  local root="$1" dir="$2"; shift 2
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" --parallel "$(nproc)"
  fi
}
