#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install_deps.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
# The demo as a user starts it, small: GCIDE's first entries when the
# dictionary can be fetched, the toolkit's own sources otherwise.
bash "$root/scripts/demo.sh" --quick --cilt "$root/build/bin/cilt" --work "$root/build/demo-quick"
