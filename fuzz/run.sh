#!/bin/sh
# Runs every fuzz target of build-fuzz/ briefly and repeatably: a fixed seed
# and a fixed number of inputs, starting from the target's seed folder
# (fuzz/corpus/<name>/, if present) copied to a scratch folder. Address
# randomisation is switched off where the system allows it, since compared
# pointer values steer the mutations; then the same binary meets the same
# inputs on every machine. A longer search: `build-fuzz/<name> <folder>`.
#
#   fuzz/run.sh [build folder]     FUZZ_SEED and FUZZ_SCALE (percent) may be set
set -eu
build=${1:-build-fuzz}
seed=${FUZZ_SEED:-1}
scale=${FUZZ_SCALE:-100}
root=$(cd "$(dirname "$0")/.." && pwd)
fixed=""
if setarch -R true 2>/dev/null; then fixed="setarch -R"; fi

# Inputs per target: about 15 s each on a 2-core machine (the inputs grow
# as the run goes on, so the time is not proportional to the count).
runs_for() {
  case $1 in
    console_fuzz) echo 25000 ;;
    evaluate_fuzz) echo 500000 ;;
    naturals_fuzz) echo 3000 ;;
    point_cloud_fuzz) echo 400000 ;;
    settings_fuzz) echo 15000 ;;
    vglsys_fuzz) echo 25000 ;;
    *) echo 20000 ;;
  esac
}

for src in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  work=$build/corpus-$name
  rm -rf "$work"
  mkdir -p "$work"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  runs=$(( $(runs_for "$name") * scale / 100 ))
  echo "fuzzing $name: $runs inputs, seed $seed"
  start=$(date +%s)
  # -timeout is a hang detector far above the slowest legal input (a few
  # seconds in this instrumented build); -max_total_time only guards CI time.
  if ! ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
      $fixed "$build/$name" -seed="$seed" -runs="$runs" -max_total_time=300 -timeout=30 \
      -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/$name-" \
      "$work" >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log"
    exit 1
  fi
  grep -a -E "^stat::(number_of_executed_units|slowest_unit_time_sec|peak_rss_mb)" "$build/$name.log" |
    tr -s ' \n' ' '
  echo "in $(( $(date +%s) - start )) s"
done
