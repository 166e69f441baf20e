#!/usr/bin/env bash
# Soak runs of the real program, headless, solving puzzle after puzzle by itself (--autoplay-loop):
#
# 1. Under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (build/soak), through the
#    whole catalogue for TESSARO_SOAK_SECONDS (default 120), then ended with SIGTERM the way a
#    system ends it. Fails on any sanitizer report, a leak at exit, an "[error]" line in the log,
#    or an end other than the one asked for.
# 2. A plain release build (build/soak-release) for TESSARO_SOAK_PLAIN_SECONDS (default the same),
#    over a catalogue of many small puzzles of the built-in pictures, one fresh game after another, with
#    the process's resident memory sampled every TESSARO_SOAK_SAMPLE_SECONDS (default 3). After a
#    warm-up of TESSARO_SOAK_WARMUP_SECONDS (default 20) the largest sample of the first few is
#    compared with the largest of the last few: more than 15 % growth fails, as do "[error]" lines.
#
# TESSARO_SOAK_PARTS=sanitized or plain runs one of the two; TESSARO_JOBS sets the build's jobs.
# Logs and the memory samples are kept in the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TESSARO_SOAK_SECONDS:-120}
plainSeconds=${TESSARO_SOAK_PLAIN_SECONDS:-$seconds}
sampleEvery=${TESSARO_SOAK_SAMPLE_SECONDS:-3}
warmup=${TESSARO_SOAK_WARMUP_SECONDS:-20}
parts=${TESSARO_SOAK_PARTS:-sanitized plain}
jobs=${TESSARO_JOBS:-$(nproc)}
window=3          # samples compared at each end
maxGrowth=15      # per cent

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
fail() {
  echo "soak: $*" >&2
  status=1
}

# Problems a log shows: sanitizer reports, error lines of the game's log.
check_log() {
  local log=$1
  if grep -nE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' "$log" >/dev/null; then
    grep -nE -A30 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" | head -80 >&2
    fail "sanitizer report in $log"
  fi
  if grep -n '^\[error\]' "$log" >/dev/null; then
    grep -n '^\[error\]' "$log" | head -20 >&2
    fail "error lines in $log"
  fi
}

# Fresh games the log shows begun: a game with nothing stored says so once.
started_puzzles() { grep -cE '^\[info\] No saved data found for: Puzzle_[^ ]+ \(Puzzle_' "$1" || true; }

# Runs the program for $2 seconds with the arguments that follow, ends it with SIGTERM and checks
# that it ended by itself, cleanly. Sets `pid` while it runs; the caller's sampler may use it.
run_bounded() {
  local log=$1 secs=$2
  shift 2
  local data
  data=$(mktemp -d)
  # Adverts load and show as often as the game asks (no frequency caps, so that a soak sees many);
  # the autoplayer closes the interstitials.
  "$@" --windowed 640x360 --fixed-step 0.016 --data-dir "$data" --scene 2 --autoplay-loop --ads-no-caps \
    >"$log" 2>&1 &
  pid=$!
  local end=$((SECONDS + secs))
  while ((SECONDS < end)) && kill -0 "$pid" 2>/dev/null; do
    [[ -n ${on_tick:-} ]] && "$on_tick"
    sleep 1
  done
  local early=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
  else
    early=1
  fi
  # The end saves the game and, under the sanitizers, looks for leaks: give it a while.
  local waited=0
  while kill -0 "$pid" 2>/dev/null && ((waited < 120)); do
    sleep 1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "$log: still running two minutes after SIGTERM"
  fi
  local rc=0
  wait "$pid" || rc=$?
  rm -rf "$data"
  ((early)) && fail "$log: the program ended by itself before its time (exit $rc)"
  ((rc != 0)) && fail "$log: exit status $rc"
  grep -q 'Ending on SIGTERM' "$log" || fail "$log: it did not end on the signal"
  check_log "$log"
  return 0
}

if [[ " $parts " == *" sanitized "* ]]; then
  echo "== soak: sanitized build (build/soak)"
  cmake -S . -B build/soak -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_TESTS=OFF \
    -DTESSARO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/soak --target tessaro -j"$jobs" >build/soak/build.log 2>&1 || { tail -40 build/soak/build.log; exit 1; }
  echo "== soak: ${seconds}s through the catalogue under ASan, UBSan and LeakSanitizer"
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_bounded build/soak/soak.log "$seconds" build/soak/src/app/tessaro
  echo "   $(started_puzzles build/soak/soak.log) puzzles begun; log in build/soak/soak.log"
fi

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

if [[ " $parts " == *" plain "* ]]; then
  echo "== soak: plain release build (build/soak-release)"
  cmake -S . -B build/soak-release -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF \
    -DTESSARO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/soak-release --target tessaro -j"$jobs" >build/soak-release/build.log 2>&1 ||
    { tail -40 build/soak-release/build.log; exit 1; }
  # Small puzzles of every built-in picture, a new grid each round, some with inverted rules, some
  # with turning pieces: every
  # game is a fresh one (saved games are keyed by picture and grid), and after the first round every
  # picture has been loaded once.
  catalogue=build/soak-release/soak-catalogue.json
  {
    echo '{"puzzles": ['
    n=0
    for grid in 2x2 3x2 2x3 3x3 4x2 2x4 4x3 3x4 4x4 5x3 3x5 5x4 4x5 5x5; do
      for picture in build/soak-release/assets/pictures/*.jpg; do
        name=$(basename "$picture" .jpg)
        rules=""
        ((n % 7 == 3)) && rules=', "invertedRules": true'
        ((n % 5 == 1)) && rules="$rules"', "rotation": true'
        ((n > 0)) && echo ','
        printf '{"name": "p%d", "title": "%s", "picture": "pictures/%s.jpg", "preview": "previews/%s.jpg", "cols": %d, "rows": %d, "seed": %d%s}' \
          "$n" "$name" "$name" "$name" "${grid%x*}" "${grid#*x}" "$n" "$rules"
        n=$((n + 1))
      done
    done
    echo ']}'
  } >"$catalogue"
  samples=build/soak-release/rss.txt
  : >"$samples"
  started=$SECONDS
  lastSample=-$sampleEvery
  sample() {
    if ((SECONDS - lastSample >= sampleEvery)); then
      lastSample=$SECONDS
      local kb
      kb=$(rss_kb "$pid")
      [[ -n $kb ]] && echo "$((SECONDS - started)) $kb" >>"$samples"
    fi
  }
  echo "== soak: ${plainSeconds}s of play, resident memory every ${sampleEvery}s"
  on_tick=sample run_bounded build/soak-release/soak.log "$plainSeconds" build/soak-release/src/app/tessaro \
    --catalogue "$catalogue"
  # The largest of the first `window` samples after the warm-up against the largest of the last.
  read -r first last count < <(awk -v warm="$warmup" -v w="$window" '
    $1 >= warm { s[n++] = $2 }
    END {
      if (n < 2 * w) { print 0, 0, n; exit }
      a = 0; b = 0
      for (i = 0; i < w; i++) { if (s[i] > a) a = s[i]; if (s[n - 1 - i] > b) b = s[n - 1 - i] }
      print a, b, n
    }' "$samples")
  if ((count < 2 * window)); then
    fail "only $count memory samples after the warm-up: run longer (TESSARO_SOAK_PLAIN_SECONDS)"
  else
    growth=$(((last - first) * 100 / first))
    echo "   resident memory after warm-up: ${first} kB at first, ${last} kB at the end (${growth} %), $count samples in $samples"
    ((growth > maxGrowth)) && fail "resident memory grew by ${growth} % (more than ${maxGrowth} %)"
  fi
  echo "   $(started_puzzles build/soak-release/soak.log) puzzles begun; log in build/soak-release/soak.log"
fi

((status == 0)) && echo "soak: passed"
exit $status
