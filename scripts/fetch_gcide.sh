#!/usr/bin/env bash
# Fetches the Collaborative International Dictionary of English (Debian's
# dict-gcide package) once and caches two files made from it:
#   gcide.txt   the dictionary text as shipped (about 40 MB of English)
#   gcide.docs  one dictionary entry per line (about 120,000 documents)
# Usage: fetch_gcide.sh [CACHE_DIR]   prints CACHE_DIR on standard output.
set -euo pipefail
dir="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/cilt/gcide}"
mkdir -p "$dir"
if [[ -s "$dir/gcide.txt" && -s "$dir/gcide.docs" ]]; then
  echo "$dir"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  # apt-get download works as root too; a fresh machine may need its lists.
  apt-get download dict-gcide >/dev/null 2>&1 ||
    { apt-get update -qq >/dev/null 2>&1 || true; apt-get download dict-gcide >/dev/null; }
  dpkg-deb -x dict-gcide_*.deb pkg
)
# The .dz file is dictzip, which gzip reads.
gzip -dc "$work/pkg/usr/share/dictd/gcide.dict.dz" > "$work/gcide.txt"

# An entry starts at a line that begins in column one after a blank line and
# runs to the next such line; its lines are joined with blanks.
awk '
  /^[^ \t]/ && blank { if (doc != "") print doc; doc = "" }
  { blank = ($0 ~ /^[ \t]*$/) }
  !blank { doc = (doc == "") ? $0 : doc " " $0 }
  END { if (doc != "") print doc }
' "$work/gcide.txt" > "$work/gcide.docs"

mv "$work/gcide.txt" "$work/gcide.docs" "$dir/"
echo "$dir"
