#!/usr/bin/env bash
# Runs every libFuzzer target (or the ones named) for SECONDS each, one after
# the other, on a corpus grown from seeds that our own code writes.  Needs the
# fuzz build: clang with -DCILT_FUZZ=ON in build-fuzz/ (made when missing).
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 10 seconds, all)
#   bash scripts/fuzz.sh 300 fuzz_il_rice_load     a longer run of one target
#
# Limits: 2 GB of resident memory and no single allocation above 2 GB.  A
# crash, leak or sanitizer report stops the script with status 1 and leaves
# the input in build-fuzz/fuzz/artifacts/.  The executions of each run are
# summed up at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-10}"
shift || true
all=(fuzz_il_rice_load fuzz_il_vbyte_lzma_load fuzz_source_lists fuzz_bitrank fuzz_bitmap
     fuzz_permutation fuzz_sa_index fuzz_repair_load fuzz_vornex fuzz_lz_extract)
targets=("${@:-${all[@]}}")

missing=0
for t in "${all[@]}"; do [[ -x "$build/fuzz/$t" ]] || missing=1; done
if (( missing )); then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCILT_FUZZ=ON -DBUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

out="$build/fuzz"
# Scratch files of the targets, in memory when the machine has /dev/shm.
export CILT_FUZZ_SCRATCH="$(mktemp -d /dev/shm/cilt_fuzz.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$CILT_FUZZ_SCRATCH"' EXIT
seeds="$out/seeds"
for t in "${all[@]}"; do mkdir -p "$seeds/$t" "$out/corpus/$t" "$out/work/$t"; done
mkdir -p "$out/artifacts"
# The byte-code build leaves its worker files in the working folder.
(cd "$out/work/fuzz_il_vbyte_lzma_load" &&
  "$out/fuzz_seeds_il_rice" "$seeds/fuzz_il_rice_load" "$seeds/fuzz_source_lists" &&
  "$out/fuzz_seeds_il_vbyte_lzma" "$seeds/fuzz_il_vbyte_lzma_load" &&
  "$out/fuzz_seeds_structures" "$seeds/fuzz_bitrank" "$seeds/fuzz_bitmap" \
    "$seeds/fuzz_permutation" "$seeds/fuzz_sa_index" &&
  "$out/fuzz_seeds_repair" "$seeds/fuzz_repair_load" &&
  "$out/fuzz_seeds_vornex" "$seeds/fuzz_vornex" &&
  "$out/fuzz_seeds_lz" "$seeds/fuzz_lz_extract")

summary=()
for t in "${targets[@]}"; do
  log="$out/work/$t/last.log"
  echo "== $t: ${seconds} s"
  if ! (cd "$out/work/$t" && "$out/$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
          -malloc_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
          "$out/corpus/$t" "$seeds/$t") >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz.sh: $t failed; the input is in $out/artifacts/" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  summary+=("$t: $runs executions in $seconds s")
done
printf '%s\n' "${summary[@]}"
