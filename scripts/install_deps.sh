#!/usr/bin/env bash
# Installs, with apt-get, everything the build, the tests and the benchmarks
# need, and any packages named as arguments. Packages already present are
# skipped, so a second run is quick.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  liblzma-dev libdivsufsort-dev
  xz-utils  # an outside LZMA encoder program for the byte-code library tests
  # the cilt program: argument parsing, JSON output, the compare plot
  libcli11-dev nlohmann-json3-dev gnuplot-nox
  clang libclang-rt-14-dev  # the sanitizer build and the libFuzzer targets
  # benchmark-only baselines
  libsdsl-dev libstreamvbyte-dev libroaring-dev
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
