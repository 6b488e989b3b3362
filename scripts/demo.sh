#!/usr/bin/env bash
# The cilt demo on a real collection: the English dictionary GCIDE (Debian's
# dict-gcide package, one document per entry).  It sets the machine up,
# builds cilt, then
#   1. turns the dictionary into source lists and draws a query log of 1000
#      pairs and 200 triples,
#   2. compares every inverted-list method (cilt compare) and plots
#      compressed size against list length,
#   3. parses the dictionary text with LZ77 and LZ-End,
#   4. builds the suffix-array index and counts a few patterns,
#   5. extracts random substrings from the parse when the extractors exist,
# and prints a summary.  Everything it writes goes under the work folder.
#
# Usage: demo.sh [--quick] [--sources] [--work DIR] [--data DIR] [--cilt PROGRAM]
#   --quick         a small run for CI: the first 3000 entries and 2 MB of
#                   text, or the toolkit's own sources when GCIDE cannot be
#                   fetched
#   --sources       with --quick: the toolkit's own sources, no download
#   --work DIR      work folder (default: $TMPDIR/cilt-demo, or
#                   $TMPDIR/cilt-demo-quick)
#   --data DIR      GCIDE cache folder (default: fetch_gcide.sh's own)
#   --cilt PROGRAM  use this cilt instead of setting up and building one
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

quick=0 sources=0 work="" data="" cilt=""
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --sources) sources=1 ;;
    --work) work="$2"; shift ;;
    --data) data="$2"; shift ;;
    --cilt) cilt="$2"; shift ;;
    -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [[ -z "$work" ]]; then
  work="${TMPDIR:-/tmp}/cilt-demo"
  ((quick)) && work+="-quick"
fi
mkdir -p "$work"
work="$(cd "$work" && pwd)"

now() { echo "$EPOCHREALTIME"; }
started=$(now)
step_no=0
step() { step_no=$((step_no + 1)); printf '\n== step %d: %s\n' "$step_no" "$*"; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

echo "cilt demo$( ((quick)) && echo ' (quick)'); work folder: $work"

# ---------------------------------------------------------------- setup
if [[ -z "$cilt" ]]; then
  step "set up the machine and build cilt (libraries and cilt only, into $work/build)"
  bash "$root/scripts/install_deps.sh"
  cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$work/build" --target cilt -j "$(nproc)" >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log"; echo "demo.sh: build failed (full output in $work/build.log)" >&2; exit 1; }
  cilt="$work/build/bin/cilt"
  echo "built $cilt"
fi
setup_seconds=$(elapsed "$started")

# ---------------------------------------------------------------- data
step "obtain the collection"
mkdir -p "$work/data"
if ((!sources)) && gcide="$(bash "$root/scripts/fetch_gcide.sh" ${data:+"$data"} 2>/dev/null)"; then
  if ((quick)); then
    head -n 3000 "$gcide/gcide.docs" >"$work/data/docs"
    head -c 2000000 "$gcide/gcide.txt" >"$work/data/text"
    source_name="GCIDE, first 3000 entries and 2 MB of text"
  else
    ln -sf "$gcide/gcide.docs" "$work/data/docs"
    ln -sf "$gcide/gcide.txt" "$work/data/text"
    source_name="GCIDE dictionary"
  fi
elif ((quick)); then
  # No network: the toolkit's own sources, one document per file.
  rm -rf "$work/data/docs"
  mkdir -p "$work/data/docs"
  for dir in il il_rice il_vbyte_lzma succinct lz sa_index support; do cp -r "$root/$dir" "$work/data/docs/"; done
  find "$work/data/docs" -type f -name '*.[ch]*' -print0 | sort -z | xargs -0 cat >"$work/data/text"
  source_name="the toolkit's own sources"
  ((sources)) || source_name+=" (GCIDE could not be fetched)"
else
  echo "demo.sh: cannot fetch the GCIDE dictionary (scripts/fetch_gcide.sh needs apt-get download)" >&2
  exit 1
fi
text_bytes=$(wc -c <"$work/data/text")
echo "collection: $source_name; text: $text_bytes bytes"

# ---------------------------------------------------------------- inverted lists
step "source lists and a query log (1000 pairs, 200 triples)"
t=$(now)
collection_line="$("$cilt" collection "$work/data/docs" "$work/lists" | tee /dev/stderr | head -1)"
"$cilt" queries "$work/lists" "$work/queries" --pairs 1000 --multi 200 --terms 3 --seed 1
collection_seconds=$(elapsed "$t")

step "compare every inverted-list method on the query log"
t=$(now)
"$cilt" compare "$work/lists" "$work/queries" --work "$work/compare" | tee "$work/compare.txt"
compare_seconds=$(elapsed "$t")

# ---------------------------------------------------------------- texts
declare -A parse_line parse_seconds
for parser in lz77 lzend; do
  step "parse the dictionary text with $( [[ $parser == lz77 ]] && echo LZ77 || echo LZ-End)"
  mkdir -p "$work/$parser"
  ln -sf "$work/data/text" "$work/$parser/text"
  t=$(now)
  parse_line[$parser]="$("$cilt" lz parse --$parser "$work/$parser/text" | tee /dev/stderr | grep ' phrases ')"
  parse_seconds[$parser]=$(elapsed "$t")
done

step "suffix-array index of the text, and a few counts"
mkdir -p "$work/sa"
ln -sf "$work/data/text" "$work/sa/text"
t=$(now)
"$cilt" sa build "$work/sa/text"
sa_seconds=$(elapsed "$t")
patterns=(the dictionary compress "Webster" "zebra" "inverted")
counts="$("$cilt" sa count "$work/sa/text" "${patterns[@]}")"
echo "$counts"
"$cilt" sa display "$work/sa/text" compress --context 25 --max 3

step "extract random substrings from the LZ-End parse"
if extraction="$("$cilt" lz extract "$work/lzend/text" --random 20 --length 40 2>&1)"; then
  echo "$extraction"
  extraction_line="$(echo "$extraction" | tail -1)"
else
  echo "$extraction"
  extraction_line="not run: $(echo "$extraction" | sed 's/^cilt: error: //' | tail -1)"
fi

# ---------------------------------------------------------------- summary
total_seconds=$(elapsed "$started")
{
  printf '\n==================== cilt demo summary ====================\n'
  printf 'collection   %s: %s\n' "$source_name" "$collection_line"
  printf 'text         %s bytes\n' "$text_bytes"
  printf '\ninverted lists (cilt compare, %s s):\n' "$compare_seconds"
  sed -n '/^lower bound/,/^answers:/p' "$work/compare.txt"
  printf '\ntexts:\n'
  printf '  %-22s %s\n' "LZ77 parse:" "$(echo "${parse_line[lz77]}" | sed 's/^[^:]*: //')"
  printf '  %-22s %s\n' "LZ-End parse:" "$(echo "${parse_line[lzend]}" | sed 's/^[^:]*: //')"
  printf '  %-22s built in %s s; occurrences: %s\n' "suffix array:" "$sa_seconds" \
    "$(echo "$counts" | awk -F'\t' '{printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1}')"
  printf '  %-22s %s\n' "LZ-End extraction:" "$extraction_line"
  printf '\nplot         %s\n' "$(grep '^plot:' "$work/compare.txt" | sed 's/^plot: //')"
  printf 'work folder  %s (indexes, parses, library logs)\n' "$work"
  printf 'time         %s s in all, of which %s s setup and build\n' "$total_seconds" "$setup_seconds"
} | tee "$work/summary.txt"
