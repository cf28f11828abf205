#!/usr/bin/env bash
# Installs the Debian packages the build needs, when the machine lacks them.
# Sourced by tools/run and tools/test.
set -euo pipefail

Packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  llvm  # llvm-symbolizer: the clang fuzz targets' sanitizers name functions and lines in stack traces with it
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libpugixml-dev libbullet-dev zlib1g-dev libenet-dev
  # pictures: the GL context, the GL loader, glyphs, PNG files, Mesa's llvmpipe and the font texts are drawn in
  libsdl2-dev libepoxy-dev libfreetype-dev libpng-dev libgl1-mesa-dri fonts-dejavu-core
  sox  # tools/make-sounds makes the placeholder sounds, and the sound checks of tools/test read the mix
  # the window test: a display server without a screen, keys and clicks through its test extension, screenshots
  python3 xvfb xdotool x11-apps
)

missing=()
for p in "${Packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "This machine lacks packages the build needs. Install them with:"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
fi

Root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# JOBS, when set, caps the build's and the tests' parallel jobs (a shared machine); otherwise every core.
Jobs="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
if ! [[ "$Jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number of jobs, not '$Jobs'"
  exit 1
fi
Generator=()
command -v ninja >/dev/null 2>&1 && Generator=(-G Ninja)

# configure_and_build <build dir> <cmake args...>
configure_and_build() {
  local dir="$1"; shift
  cmake -S "$Root" -B "$dir" "${Generator[@]}" "$@"
  cmake --build "$dir" -j "$Jobs"
}
