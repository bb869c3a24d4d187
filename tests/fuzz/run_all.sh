#!/bin/sh
# Configures the fuzz build, builds every target, replays the saved failing
# inputs, then fuzzes each target for a while.
#
#   tests/fuzz/run_all.sh [--fork | --long] [seconds-per-target] [target...]
#
# Default 60 seconds and every target. --fork runs each target in libFuzzer's
# fork mode (FORK_JOBS workers, default 2), which goes on past a failure and
# keeps every failing input; --long is --fork for 600 seconds per target, a
# run long enough to mean something. Environment:
#   BUILD_DIR   build tree (default <repo>/build-fuzz)
#   JOBS        parallel build jobs (default 4)
#   FUZZ_FLAGS  extra libFuzzer flags, e.g. "-fork=2 -ignore_crashes=1" to
#               go on past a known failure
#
# Inputs the fuzzer finds go to $BUILD_DIR/fuzz-corpus/<target>/ (the seeds
# in tests/fuzz/corpus/<target>/ stay as written); failing inputs go to
# $BUILD_DIR/fuzz-artifacts/<target>/. Exits 1 when anything failed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-4}
fork=""
case "${1:-}" in
  --fork) fork=yes; shift ;;
  --long) fork=yes; shift; set -- 600 "$@" ;;
esac
seconds=60
case "${1:-}" in
  ''|*[!0-9]*) ;;
  *) seconds=$1; shift ;;
esac

all="screen_fuzz key_decoder_fuzz telnet_fuzz color_markup_fuzz encoder_fuzz
config_fuzz command_line_fuzz dropfile_fuzz profile_fuzz utf8_codec_fuzz
import_fuzz"
targets=${*:-$all}

flags="-fsanitize=fuzzer-no-link,address,undefined"
flags="$flags -fno-sanitize-recover=undefined -g -O1"
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZBX_FUZZ=ON -DZBX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null || exit 1
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs" >/dev/null || {
  echo "build failed: cmake --build $build --target $targets" >&2
  exit 1
}

failed=0
summary=""
for t in $targets; do
  bin=$build/tests/fuzz/$t
  corpus=$build/fuzz-corpus/$t
  artifacts=$build/fuzz-artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  log=$build/fuzz-$t.log

  regressions=$here/regressions/$t
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    for input in "$regressions"/*; do
      if ! "$bin" "$input" >"$log.replay" 2>&1; then
        echo "$t: saved input still fails: $input (see $log.replay)"
        failed=1
      fi
    done
  fi

  dict=""
  [ -f "$here/dict/$t.dict" ] && dict="-dict=$here/dict/$t.dict"
  mode_flags=""
  [ -n "$fork" ] && mode_flags="-fork=${FORK_JOBS:-2} -ignore_crashes=1
    -ignore_timeouts=1 -ignore_ooms=1"
  before=$(ls "$artifacts" | wc -l)
  echo "$t: fuzzing for ${seconds}s${fork:+ in fork mode}"
  # shellcheck disable=SC2086
  "$bin" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $dict $mode_flags ${FUZZ_FLAGS:-} \
    "$corpus" "$here/corpus/$t" >"$log" 2>&1
  rc=$?
  found=$(( $(ls "$artifacts" | wc -l) - before ))
  [ $rc -ne 0 ] || [ "$found" -gt 0 ] && failed=1
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  if [ -n "$fork" ]; then
    execs=""
    # Fork mode reports "#<runs>: cov: .. ft: .. corp: .. exec/s <n> ...
    # time: <seconds>s ...".
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1)
    runs=$(printf '%s' "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
    # Its exec/s is the last job's; the run's own is runs over time.
    secs=$(printf '%s' "$last" | sed -n 's/.* time: *\([0-9]*\)s.*/\1/p')
    [ -n "$runs" ] && [ "${secs:-0}" -gt 0 ] && execs=$((runs / secs))
  else
    execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" |
            grep -o '[0-9]*$')
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
           grep -o '[0-9]*$')
  fi
  result=ok
  [ $rc -ne 0 ] && result="FAILED (exit $rc, $log, $artifacts)"
  [ $rc -eq 0 ] && [ "$found" -gt 0 ] &&
    result="FAILED ($found failing inputs in $artifacts)"
  summary="$summary$t: ${runs:-?} runs, ${execs:-?}/s, ${cov:-cov ?}: $result
"
done

printf '\n%s' "$summary"
exit $failed
