#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the demonstration
# driver on its built-in synthetic collection (pass options to change it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install_deps.sh"
bash "$root/scripts/build.sh"
exec "$root/build/bin/il_demo" "$@"
