#!/usr/bin/env bash
# Soak run (not part of CI): quillon-cli of the sanitizer build converts every shared-corpus file
# to each of the three formats, then MUTANTS mutated corpus files per format, two conversions at a
# time. Each file is its own quillon-cli process, so a crash or a hang names its file. Prints the
# runs, the failures by reason (as quillon-cli names them), crashes (death by a signal), hangs
# (still running after TIMEOUT seconds) and sanitizer reports, and keeps every file that crashed,
# hung or drew a report in the scratch folder it names. Exits 1 on any crash, hang or report.
#
#   bench/soak.sh [MUTANTS] [TIMEOUT]        (defaults: 1000 mutants per format, 120 s)
#
# The sanitizer build is build-asan (as scripts/test.sh makes it); it is configured and
# quillon-cli built when missing. Mutants come from a fixed seed, so a run can be repeated; each
# overwrites, deletes, duplicates or truncates a few spans of one corpus file of at most 700 KB.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
mutants=${1:-1000}
timeout_s=${2:-120}
corpus=$(cd "$root/testdata/corpus" && pwd)
build="$root/build-asan"
cli="$build/bin/quillon-cli"

cmake -S "$root" -B "$build" -G Ninja -DQUILLON_SANITIZE=ON -DQUILLON_BUILD_GUI=OFF >/dev/null
nice -n 19 cmake --build "$build" -j2 --target quillon-cli >/dev/null

work=$(mktemp -d /tmp/quillon-soak-XXXXXX)
kept="$work/kept"
mkdir -p "$kept" "$work/mutants" "$work/logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=99"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One conversion: prints "<kind> <reason>" for the tally. Kinds: ok, failed, crash, hang, report.
convert_one() {
  local type=$1 file=$2 work=$3 timeout_s=$4 cli=$5
  local name out log status kind reason
  name=$(basename "$file")
  out=$(mktemp -d "$work/out-XXXXXX")
  log="$work/logs/$type-$name.log"
  status=0
  HOME="$out" XDG_DATA_HOME="$out/data" XDG_DOCUMENTS_DIR="$out/docs" \
    timeout -s KILL "$timeout_s" nice -n 19 "$cli" -q -j 1 -t "$type" -o "$out/files" "$file" \
    >"$log" 2>&1 || status=$?
  reason=""
  if grep -qE 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$log"; then
    kind=report
  elif [ "$status" -eq 137 ]; then
    kind=hang
  elif [ "$status" -eq 0 ]; then
    kind=ok
  elif [ "$status" -eq 1 ]; then
    kind=failed
    reason=$(grep -m1 "^quillon-cli: .*$name: " "$log" | sed -e "s|^quillon-cli: .*$name: ||" \
             -e 's/:.*//' -e 's/ /_/g')
    [ -n "$reason" ] || reason=unnamed
  else
    kind=crash
    reason="exit_$status"
  fi
  if [ "$kind" != ok ] && [ "$kind" != failed ]; then
    cp "$file" "$work/kept/$type-$name" 2>/dev/null || true
  else
    rm -f "$log"
  fi
  rm -rf "$out"
  echo "$kind $reason"
}
export -f convert_one

# Corpus files of every kind, then the mutants, two at a time.
list="$work/runs.txt"
: >"$list"
for type in txt docx jpg; do
  for f in "$corpus"/*.pdf; do echo "$type $f" >>"$list"; done
done

/usr/bin/python3 - "$corpus" "$work/mutants" "$mutants" >>"$list" <<'PY'
import os, random, sys
corpus, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
sources = sorted(f for f in os.listdir(corpus)
                 if f.endswith('.pdf') and os.path.getsize(os.path.join(corpus, f)) <= 700 * 1024)
rng = random.Random(20261216)
for kind in ('txt', 'docx', 'jpg'):
    for i in range(count):
        name = rng.choice(sources)
        data = bytearray(open(os.path.join(corpus, name), 'rb').read())
        for _ in range(rng.randint(1, 4)):
            op = rng.random()
            at = rng.randrange(len(data))
            span = rng.randint(1, 64)
            if op < 0.55:
                data[at:at + span] = bytes(rng.randrange(256) for _ in range(len(data[at:at + span])))
            elif op < 0.75:
                del data[at:at + span * 16]
            elif op < 0.9:
                data[at:at] = data[at:at + span * 16]
            else:
                del data[max(at, 16):]
        path = os.path.join(out, '%s-%04d-%s' % (kind, i, name))
        open(path, 'wb').write(data)
        print(kind, path)
PY

total=$(wc -l <"$list")
echo "soak: $total runs (corpus $(ls "$corpus"/*.pdf | wc -l) files x 3, $mutants mutants x 3), timeout ${timeout_s}s, scratch $work" >&2
start=$(date +%s)
results="$work/results.txt"
xargs -P 2 -L 1 bash -c 'r=$(convert_one "$0" "$1" '"$work $timeout_s $cli"'); echo "$0 $r"' \
  <"$list" >"$results"
elapsed=$(( $(date +%s) - start ))

echo "runs: $(wc -l <"$results") in ${elapsed}s"
for type in txt docx jpg; do
  echo "$type: $(grep -c "^$type ok" "$results" || true) converted, $(grep -c "^$type failed" "$results" || true) refused"
done
echo "failures by reason:"
awk '$2 == "failed" { n[$3]++ } END { for (r in n) printf "  %6d  %s\n", n[r], r }' "$results" | sort -rn
crashes=$(grep -c ' crash' "$results" || true)
hangs=$(grep -c ' hang' "$results" || true)
reports=$(grep -c ' report' "$results" || true)
echo "crashes: $crashes"
echo "hangs: $hangs"
echo "sanitizer reports: $reports"
if [ $((crashes + hangs + reports)) -gt 0 ]; then
  echo "kept inputs and logs: $kept, $work/logs"
  exit 1
fi
rm -rf "$work"
