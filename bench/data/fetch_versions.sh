#!/usr/bin/env bash
# Fetches and caches a highly repetitive text: lodash.js of every lodash
# release from 4.0.0 to 4.17.21 (53 successive versions of one 0.5 MB source
# file, about 26 MB), concatenated in release order.  The tarballs come from
# the npm registry through npm itself, in one call; the list of versions is
# fixed here so that the text does not change when new releases appear.
# Usage: fetch_versions.sh [CACHE_DIR]   prints CACHE_DIR; the text is
# CACHE_DIR/lodash_versions.txt.
set -euo pipefail
dir="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/cilt/versions}"
mkdir -p "$dir"
out="$dir/lodash_versions.txt"
if [[ -s "$out" ]]; then
  echo "$dir"
  exit 0
fi
command -v npm >/dev/null || { echo "fetch_versions.sh: npm is needed (apt-get install npm)" >&2; exit 1; }

versions=(
  4.0.0 4.0.1 4.1.0 4.2.0 4.2.1 4.3.0 4.4.0 4.5.0 4.5.1 4.6.0 4.6.1 4.7.0
  4.8.0 4.8.1 4.8.2 4.9.0 4.10.0 4.11.0 4.11.1 4.11.2 4.12.0 4.13.0 4.13.1
  4.14.0 4.14.1 4.14.2 4.15.0 4.16.0 4.16.1 4.16.2 4.16.3 4.16.4 4.16.5
  4.16.6 4.17.0 4.17.1 4.17.2 4.17.3 4.17.4 4.17.5 4.17.9 4.17.10 4.17.11
  4.17.12 4.17.13 4.17.14 4.17.15 4.17.16 4.17.17 4.17.18 4.17.19 4.17.20
  4.17.21
)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "${versions[@]/#/lodash@}" >/dev/null)
for v in "${versions[@]}"; do
  tar -xzOf "$work/lodash-$v.tgz" package/lodash.js
done > "$work/text"
mv "$work/text" "$out"
echo "$dir"
