#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite:
# the normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, in build-fuzz/), then every fuzz target
# for a few seconds on its seeds.  SKIP_SANITIZERS=1 runs the first part only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install_deps.sh"
bash "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" "$@")
# The demo as a user starts it, small: GCIDE's first entries when the
# dictionary can be fetched, the toolkit's own sources otherwise.
bash "$root/scripts/demo.sh" --quick --cilt "$root/build/bin/cilt" --work "$root/build/demo-quick"
[[ "${SKIP_SANITIZERS:-0}" == 1 ]] && exit 0

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCILT_FUZZ=ON -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j "$(nproc)"
(cd "$root/build-fuzz" && ctest --output-on-failure -j "$(nproc)" "$@")
bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-5}"
