#!/usr/bin/env bash
# Regenerates bench/RESULTS.md and the plots under bench/plots/: installs
# what is missing, builds (Release), fetches and caches the inputs, runs
# every report program and renders the tables.  About 20 minutes on two
# cores.  Not part of the tests.
#
# Environment: REPORT_BUILD (build dir, default build/), REPORT_WORK (work
# and cache dir, default ~/.cache/cilt/report), REPORT_RUNS (runs per figure,
# default 5), REPORT_TEXT_RUNS (runs per parse, default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${REPORT_BUILD:-$root/build}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/cilt"
work="${REPORT_WORK:-$cache/report}"
runs="${REPORT_RUNS:-5}"
text_runs="${REPORT_TEXT_RUNS:-3}"
say() { printf '== %s\n' "$*" >&2; }

say "dependencies"
bash "$root/scripts/install_deps.sh" gnuplot-nox python3 >&2

say "build ($build)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

say "inputs"
gcide="$(bash "$root/scripts/fetch_gcide.sh" "$cache/gcide")"
man="$(bash "$root/bench/data/fetch_manpages.sh" "$cache/man")"
versions="$(bash "$root/bench/data/fetch_versions.sh" "$cache/versions")"

rm -rf "$work"
mkdir -p "$work/logs"
results="$work/results.jsonl"
bin="$build/bin"
for collection in "gcide:$gcide/gcide.docs" "manpages:$man/manpages.docs"; do
  name="${collection%%:*}"
  "$bin/cilt" collection "${collection#*:}" "$work/$name.lists" >"$work/logs/collection_$name.log" 2>&1
done

# The byte-code library's build leaves its worker files in the current folder.
cd "$work"
for name in gcide manpages; do
  say "inverted lists: $name"
  "$bin/il_report" "$work/$name.lists" "$build/lib" "$bin" "$work" "$results" "$runs" 1000 500 17 \
    >"$work/logs/il_$name.log" 2>&1
done

say "succinct structures"
"$bin/succinct_report" "$results" "$runs" 20 30 >"$work/logs/succinct.log" 2>&1

say "texts"
"$bin/text_report" "$work" "$results" "$text_runs" "english=$gcide/gcide.txt" \
  "versions=$versions/lodash_versions.txt" >"$work/logs/texts.log" 2>&1

say "report"
compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
flags="$(sed -n 's/^CMAKE_CXX_FLAGS_RELEASE:[A-Z]*=//p' "$build/CMakeCache.txt") -std=c++17 -Wall -Wextra"
python3 "$root/bench/report/make_report.py" "$results" "$root/bench" \
  --cpu "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" \
  --cores "$(nproc)" \
  --compiler "$("$compiler" --version | head -1)" \
  --flags "$flags" \
  --commit "$(git -C "$root" rev-parse --short HEAD)" \
  --runs "$runs" --text-runs "$text_runs"
say "wrote $root/bench/RESULTS.md"
