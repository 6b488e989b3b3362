#!/usr/bin/env bash
# Regenerates bench/RESULTS.md and the plots under bench/plots/: installs
# what is missing, builds (Release), fetches and caches the inputs, runs
# the report programs and renders the tables.  About an hour on two cores.
# Not part of the tests.
#
# Usage: run_report.sh [SECTION...]   SECTION: il, succinct, texts (default:
# all three).  Each section keeps its raw figures in bench/results/SECTION.jsonl
# (committed); a section that is not run keeps the figures it has there, so
# that, say, `run_report.sh texts` measures the texts again and renders the
# whole report with the other sections as they were.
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
results="$root/bench/results"
say() { printf '== %s\n' "$*" >&2; }

sections=("$@")
((${#sections[@]})) || sections=(il succinct texts)
for s in "${sections[@]}"; do
  case "$s" in
    il | succinct | texts) ;;
    *) echo "run_report.sh: unknown section '$s' (il, succinct, texts)" >&2; exit 2 ;;
  esac
done

say "dependencies"
extra=(gnuplot-nox python3)
# The repetitive text comes through npm; nodejs may bring it already.
command -v npm >/dev/null || extra+=(npm)
bash "$root/scripts/install_deps.sh" "${extra[@]}" >&2

say "build ($build)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
bin="$build/bin"

mkdir -p "$work/logs" "$results"

# The first line of a section's figures: where, when and how they were taken.
meta() {
  local compiler flags
  compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
  flags="$(sed -n 's/^CMAKE_CXX_FLAGS_RELEASE:[A-Z]*=//p' "$build/CMakeCache.txt") -std=c++17"
  python3 - "$1" "$2" \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" "$(nproc)" \
    "$("$compiler" --version | head -1)" "$flags" "$(git -C "$root" describe --always --dirty --abbrev=7)" \
    "$(dpkg-query -W -f='${Package} ${Version}, ' libroaring-dev libstreamvbyte-dev libsdsl-dev \
      libdivsufsort-dev xz-utils 2>/dev/null | sed 's/, $//')" \
    "$(lscpu 2>/dev/null | sed -n 's/^\(L[23]\) cache:[[:space:]]*/\1 /p' | paste -sd, | sed 's/,/, /g')" <<'PY'
import datetime, json, sys
section, runs, cpu, cores, compiler, flags, commit, peers, caches = sys.argv[1:]
if caches:
    cpu += f" ({caches})"
print(json.dumps({"kind": "meta", "section": section, "date": datetime.date.today().isoformat(),
                  "runs": int(runs), "cpu": cpu, "cores": int(cores), "compiler": compiler,
                  "flags": flags, "commit": commit, "peers": peers}))
PY
}

for section in "${sections[@]}"; do
  out="$work/$section.jsonl"
  case "$section" in
    il)
      gcide="$(bash "$root/scripts/fetch_gcide.sh" "$cache/gcide")"
      man="$(bash "$root/bench/data/fetch_manpages.sh" "$cache/man")"
      meta il "$runs" >"$out"
      for collection in "gcide:$gcide/gcide.docs" "manpages:$man/manpages.docs"; do
        name="${collection%%:*}"
        say "inverted lists: $name"
        "$bin/cilt" collection "${collection#*:}" "$work/$name.lists" >"$work/logs/collection_$name.log" 2>&1
        "$bin/cilt" queries "$work/$name.lists" "$work/$name.queries" --pairs 1000 --multi 500 --terms 3 --seed 17 \
          >>"$work/logs/collection_$name.log" 2>&1
        # The byte-code library's build leaves its worker files in the current folder.
        (cd "$work" && "$bin/il_report" "$work/$name.lists" "$work/$name.queries" "$build/lib" "$bin" "$work" \
          "$out" "$runs") >"$work/logs/il_$name.log" 2>&1
      done
      ;;
    succinct)
      say "succinct structures"
      meta succinct "$runs" >"$out"
      "$bin/succinct_report" "$out" "$runs" 20 30 >"$work/logs/succinct.log" 2>&1
      ;;
    texts)
      gcide="$(bash "$root/scripts/fetch_gcide.sh" "$cache/gcide")"
      versions="$(bash "$root/bench/data/fetch_versions.sh" "$cache/versions")"
      say "texts"
      meta texts "$text_runs" >"$out"
      "$bin/text_report" "$work" "$out" "$text_runs" "english=$gcide/gcide.txt" \
        "versions=$versions/lodash_versions.txt" >"$work/logs/texts.log" 2>&1
      ;;
  esac
  cp "$out" "$results/$section.jsonl"
done

say "report"
python3 "$root/bench/report/make_report.py" "$root/bench"
say "wrote $root/bench/RESULTS.md"
