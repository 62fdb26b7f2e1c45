#!/bin/bash
# Builds the libFuzzer targets (fuzz/fuzz_*.cpp) with clang into build-fuzz/ and runs each for
# SECONDS (default 60), then prints per target: runs, coverage (cov/ft), corpus size, findings.
# Exits non-zero when any target found something (crash, sanitizer report, leak, hang, blow-up).
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]      TARGET: scene, mpeg, ... (fuzz/fuzz_TARGET.cpp)
# Environment: FUZZ_JOBS=N runs N targets side by side (default 1); FUZZ_BUILD=DIR (build-fuzz).
#
# A new target needs only fuzz/fuzz_TARGET.cpp; seeds in fuzz/corpus/TARGET and a dictionary
# fuzz/TARGET.dict are used when present (scene uses scene.dict, vertexe and vertex mesh.dict).
# The committed seeds are only read; what a run adds goes to
# BUILD/fuzz-corpus/TARGET, findings to BUILD/fuzz-findings/TARGET, logs to BUILD/fuzz-logs.
# Reproduce a finding with: BUILD/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
[ $# -gt 0 ] && shift
case $seconds in
  ''|*[!0-9]*) echo "usage: tools/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}
case $build in /*) ;; *) build=$root/$build ;; esac

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do
    name=${src#fuzz/fuzz_}
    targets+=("${name%.cpp}")
  done
fi
for t in "${targets[@]}"; do
  [ -f "fuzz/fuzz_$t.cpp" ] || { echo "fuzz: no target $t (fuzz/fuzz_$t.cpp)" >&2; exit 2; }
done

tools/setup.sh --fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DDEMOPLAY_FUZZ=ON -DDEMOPLAY_TESTS=OFF -DDEMOPLAY_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/fuzz-logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# One target. Paths are absolute: the targets change into their own scratch folder.
run_target() {
  local t=$1 dict=() seeds=()
  local corpus=$build/fuzz-corpus/$t findings=$build/fuzz-findings/$t log=$build/fuzz-logs/$t.log
  rm -rf "$findings.previous"
  [ -d "$findings" ] && mv "$findings" "$findings.previous"    # the last run's findings stay one run
  mkdir -p "$corpus" "$findings"
  case $t in
    scene) dict=(-dict="$root/fuzz/scene.dict") ;;
    vertexe|vertex) dict=(-dict="$root/fuzz/mesh.dict") ;;
    *) [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict") ;;
  esac
  [ -d "$root/fuzz/corpus/$t" ] && seeds=("$root/fuzz/corpus/$t")
  # -timeout: one input taking 20 s is a hang; -rss_limit_mb and -malloc_limit_mb: a blow-up.
  # -close_fd_mask=1: the player's console lines (scene names) stay out of the log.
  "$build/fuzz_$t" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 -close_fd_mask=1 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || true
  echo "fuzz: $t done"
}
export -f run_target
export build root seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'

# The summary: the last status line of each log, and the files left in its findings folder.
status=0
printf '\n%-16s %12s %8s %8s %16s %9s\n' target runs cov ft corpus findings
for t in "${targets[@]}"; do
  log=$build/fuzz-logs/$t.log
  line=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(echo "$line" | sed -nE 's/^#([0-9]+).*/\1/p')
  cov=$(echo "$line" | sed -nE 's/.*cov: ([0-9]+).*/\1/p')
  ft=$(echo "$line" | sed -nE 's/.*ft: ([0-9]+).*/\1/p')
  corp=$(echo "$line" | sed -nE 's/.*corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p')
  found=$(find "$build/fuzz-findings/$t" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
    -o -name 'leak-*' \) | wc -l)
  if grep -qE '^==[0-9]+==ERROR|runtime error:|ERROR: libFuzzer' "$log" && [ "$found" -eq 0 ]; then
    found=1                                           # reported but no input kept (e.g. a failed start)
  fi
  printf '%-16s %12s %8s %8s %16s %9s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
  if [ "$found" -ne 0 ]; then
    status=1
    find "$build/fuzz-findings/$t" -type f -printf '    %p\n'
    grep -m1 -E 'ERROR|runtime error:' "$log" | sed 's/^/    /'
  fi
done
[ $status -eq 0 ] || echo "fuzz: findings above (logs in $build/fuzz-logs)" >&2
exit $status
