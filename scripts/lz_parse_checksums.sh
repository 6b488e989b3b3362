#!/usr/bin/env bash
# Parses a text with each LZ parser and prints the SHA-256 of every file the
# parse writes and of what it prints, one line per parser and file: compare the output of two
# builds to check that a change of the parsers leaves large parses intact.
#   scripts/lz_parse_checksums.sh TEXT [BUILD_DIR]
# TEXT is copied with a zero byte appended as its terminator (zero bytes
# inside it are removed), so any plain text file will do.
set -euo pipefail
if [ $# -lt 1 ] || [ "$1" = "--help" ]; then
  echo "usage: $0 TEXT [BUILD_DIR]" >&2
  [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${2:-$root/build}/bin/lz_parse_bench"
[ -x "$bench" ] || { echo "Error: $bench not built" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tr -d '\000' < "$1" > "$work/text"
printf '\0' >> "$work/text"
for kind in LZ77_2 LZend LZEnd2; do
  LZ_BENCH_STDOUT="$work/out" "$bench" --parse-child "$kind" "$work/text" "$work/result" 2>/dev/null
  for suffix in start len char rev; do
    [ -f "$work/text.$suffix" ] || continue
    echo "$kind $suffix $(sha256sum < "$work/text.$suffix" | cut -d' ' -f1)"
  done
  echo "$kind stats $(cut -d' ' -f3,4 "$work/result")"
  # The step times of LZEnd2 change from run to run.
  echo "$kind stdout $(grep -Ev '^(RMQ :|Tree:|BWS :|Pi  :) ' "$work/out" | sha256sum | cut -d' ' -f1)"
  rm -f "$work/text.rev"
done
