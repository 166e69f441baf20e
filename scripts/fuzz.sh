#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, replays every kept input, then fuzzes each
# target for a bounded time (TESSARO_FUZZ_SECONDS, default 20). New crashing inputs are written
# to build/fuzz/findings/<target>/ and fail the run. The mutations start from a fixed seed
# (TESSARO_FUZZ_SEED, default 1) so that a run can be repeated; set another seed to explore.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TESSARO_FUZZ_SECONDS:-20}
seed=${TESSARO_FUZZ_SEED:-1}
CXX=clang++ CC=clang cmake -S . -B build/fuzz -DTESSARO_FUZZ=ON -DTESSARO_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in fuzz_catalogue fuzz_image fuzz_address fuzz_progress fuzz_boolean; do
  if grep -q "^$t:" <(cmake --build build/fuzz --target help | sed 's/^\.\.\. //; s/$/:/'); then targets+=("$t"); fi
done
cmake --build build/fuzz --target "${targets[@]}" -j"$(nproc)"
status=0
for t in "${targets[@]}"; do
  bin=build/fuzz/tests/fuzz/$t
  corpus=tests/fuzz/corpus/$t
  kept=tests/fuzz/regressions/$t
  work=build/fuzz/work/$t
  findings=build/fuzz/findings/$t
  mkdir -p "$work" "$findings" "$corpus" "$kept"
  echo "== $t: replaying kept inputs"
  "$bin" -runs=0 -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" "$kept" >"build/fuzz/$t.replay.log" 2>&1 || { tail -30 "build/fuzz/$t.replay.log"; status=1; continue; }
  echo "== $t: fuzzing for ${seconds}s"
  if ! "$bin" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
       -artifact_prefix="$findings/" "$work" "$corpus" "$kept" >"build/fuzz/$t.log" 2>&1; then
    tail -40 "build/fuzz/$t.log"
    echo "$t found a failing input in $findings"
    status=1
  fi
done
exit $status
