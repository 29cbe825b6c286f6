#!/usr/bin/env bash
# Runs every libFuzzer target of the project for SECONDS each (default 60):
#   bash scripts/fuzz.sh [SECONDS]
# Configures the Clang build folder build-fuzz (every library instrumented, no windows), builds
# the targets that quillon_add_fuzzer lists in build-fuzz/fuzzers.txt and runs each one in turn,
# starting from its kept inputs and seeds. New interesting inputs collect in
# build-fuzz/corpus/<target>; a crash, leak or sanitizer report is saved in
# build-fuzz/artifacts/<target>/ and named at the end: once fixed, copy it into the target's kept
# inputs folder so that the normal tests replay it. Inputs that only ran into the time guard
# (-timeout) or were slow are counted apart and do not stop the run. Exits 1 when any target found
# something.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
# The time guard of one input and the memory guard of the whole process; the PDF target also keeps
# its own memory ceiling per document, well below this.
timeout_s="${FUZZ_TIMEOUT:-25}"
rss_mb="${FUZZ_RSS_MB:-2560}"

# clang and libFuzzer's runtime are needed here only, not by the normal build or CI.
need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: installing ${need[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends "${need[@]}" >/dev/null ||
    { $SUDO apt-get update >/dev/null && $SUDO apt-get install -y --no-install-recommends "${need[@]}" >/dev/null; }
fi
bash "$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_BUILD_GUI=OFF \
  -DQUILLON_FUZZ_INSTRUMENT=ON "${launcher[@]}" >/dev/null

mapfile -t lines < <(grep -v '^[[:space:]]*$' "$build/fuzzers.txt" || true)
if [ ${#lines[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets" >&2
  exit 1
fi
targets=()
for line in "${lines[@]}"; do targets+=("${line%% *}"); done
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-2}" --target "${targets[@]}"

found=0
summary=()
for line in "${lines[@]}"; do
  read -r -a fields <<<"$line"
  target="${fields[0]}"
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  log="$build/artifacts/$target.log"
  echo "fuzz: $target for ${seconds}s" >&2
  # Fork mode keeps going past inputs that hit the time guard; any crash or sanitizer report
  # still ends the run of that target. The first folder receives new inputs; the rest only seed.
  set +e
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$build/fuzz/$target" -fork=1 -ignore_timeouts=1 -ignore_ooms=0 -ignore_crashes=0 \
    -max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb="$rss_mb" \
    -max_len="${FUZZ_MAX_LEN:-4194304}" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$corpus" "${fields[@]:1}" >"$log" 2>&1
  rc=$?
  set -e
  # Fork mode reports the executions of all its jobs on its progress lines ("#N: cov: ...").
  execs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  # Slow units (over 10 s) and time-guard inputs are kept for study; only the rest are finds.
  crashes=$(find "$artifacts" -type f ! -name 'timeout-*' ! -name 'slow-unit-*' | wc -l)
  timeouts=$(find "$artifacts" -type f \( -name 'timeout-*' -o -name 'slow-unit-*' \) | wc -l)
  summary+=("$target: ${execs:-0} executions, exit $rc, $crashes finds, $timeouts slow or time-guard inputs")
  if [ "$crashes" -gt 0 ] || { [ "$rc" -ne 0 ] && ! grep -q 'INFO: fuzzed for' "$log"; }; then
    found=1
    find "$artifacts" -type f ! -name 'timeout-*' ! -name 'slow-unit-*' -printf "  find: %p\n"
  fi
done

echo
printf '%s\n' "${summary[@]}"
echo "logs and finds: $build/artifacts"
exit "$found"
