#!/usr/bin/env bash
# JPEG pages: quillon-cli -t jpg against pdftoppm -jpeg at the same resolution (150 dpi) and
# quality (100) on the shared corpus, in one run, alternating the two tools each round.
#
#   bench/bench_jpg.sh [BUILD_DIR]        (default: build)
#   env: CORPUS (default testdata/corpus), ROUNDS (default 3), JOBS (quillon-cli -j and
#        --threads, default 1: one file at a time on one thread, like the peer)
#
# Files: every corpus PDF that needs no password and that both poppler and MuPDF open (the
# MANIFEST's page counts). Prints per tool the best wall time of the rounds, pages/s, CPU time,
# peak resident memory and total output bytes, then the ratios. The machine may be shared: CPU
# seconds (user + sys) are the steadier figure when the wall clock is disturbed.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
CLI=$BUILD/bin/quillon-cli
CORPUS=${CORPUS:-$ROOT/testdata/corpus}
ROUNDS=${ROUNDS:-3}
JOBS=${JOBS:-1}

for tool in "$CLI" pdftoppm /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# quillon-cli reads and may create its settings file: keep it out of the user's data folder.
export XDG_DATA_HOME=$WORK/xdg XDG_CONFIG_HOME=$WORK/xdg

FILES=()
PAGES=0
# Tab-separated with empty fields: awk keeps them, read with IFS=tab would not.
while read -r file pages; do
  FILES+=("$CORPUS/$file")
  PAGES=$((PAGES + pages))
done < <(awk -F'\t' 'NR > 1 && $9 == "" && $7 != "fail" && $8 > 0 { print $1, $7 }' \
           "$CORPUS/MANIFEST.tsv")
echo "corpus: ${#FILES[@]} files, $PAGES pages; $ROUNDS rounds; quillon-cli -j $JOBS"

# run NAME OUTDIR CMD... : times CMD, appends "wall user sys maxrss_kb" to $WORK/NAME.times
run() {
  local name=$1 out=$2
  shift 2
  rm -rf "$out" && mkdir -p "$out"
  /usr/bin/time -q -o "$WORK/t" -f "%e %U %S %M" "$@" >/dev/null 2>"$WORK/$name.err" || true
  cat "$WORK/t" >>"$WORK/$name.times"
}

# One script per tool, so that /usr/bin/time sees the whole run (its peak is the largest process).
{
  echo 'set -e'
  printf '%q ' "$CLI" -q -t jpg -j "$JOBS" --threads "$JOBS" -o "$WORK/q" "${FILES[@]}"
  echo
} >"$WORK/quillon.sh"
{
  echo 'set -e'
  for f in "${FILES[@]}"; do
    printf 'pdftoppm -jpeg -jpegopt quality=100 -r 150 %q %q\n' "$f" "$WORK/p/$(basename "$f" .pdf)"
  done
} >"$WORK/poppler.sh"

for ((r = 1; r <= ROUNDS; r++)); do
  if ((r % 2)); then
    run quillon "$WORK/q" bash "$WORK/quillon.sh"
    run poppler "$WORK/p" bash "$WORK/poppler.sh"
  else
    run poppler "$WORK/p" bash "$WORK/poppler.sh"
    run quillon "$WORK/q" bash "$WORK/quillon.sh"
  fi
done

# Output of the last round of each tool.
count() { find "$1" -name '*.jpg' | wc -l; }
bytes() { find "$1" -name '*.jpg' -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }
QN=$(count "$WORK/q"); QB=$(bytes "$WORK/q")
PN=$(count "$WORK/p"); PB=$(bytes "$WORK/p")

# Every quillon page must be a JPEG that decodes; a few are checked in full by ImageMagick.
bad=0
while read -r f; do
  identify -regard-warnings "$f" >/dev/null 2>&1 || { echo "does not decode: $f" >&2; bad=$((bad + 1)); }
done < <(find "$WORK/q" -name '*.jpg' | sort | awk 'NR % 25 == 1')

# Best wall time and best CPU time are taken independently over the rounds.
best() {  # NAME -> "wall cpu peak_kb"
  awk '{ c = $2 + $3; if (NR == 1 || $1 < w) w = $1; if (NR == 1 || c < cpu) cpu = c;
         if ($4 > m) m = $4 } END { print w, cpu, m }' "$WORK/$1.times"
}
read -r QW QC QM < <(best quillon)
read -r PW PC PM < <(best poppler)
echo
awk -v qn="$QN" -v pn="$PN" -v qw="$QW" -v pw="$PW" -v qc="$QC" -v pc="$PC" -v qm="$QM" \
    -v pm="$PM" -v qb="$QB" -v pb="$PB" 'BEGIN {
  f = "%-8s %5d pages  wall %7.2f s %6.1f pages/s  cpu %7.2f s %6.1f pages/cpu-s  peak %6.1f MB  out %7.1f MB\n"
  printf f, "quillon", qn, qw, qn / qw, qc, qn / qc, qm / 1024, qb / 1e6
  printf f, "pdftoppm", pn, pw, pn / pw, pc, pn / pc, pm / 1024, pb / 1e6
  printf "\nratio quillon/pdftoppm: pages/s %.2fx (wall), %.2fx (cpu); peak memory %.2f; output bytes %.2f\n",
    (qn / qw) / (pn / pw), (qn / qc) / (pn / pc), qm / pm, qb / pb }'
echo "all rounds (wall user sys maxrss_kb):"
sed 's/^/  quillon /' "$WORK/quillon.times"
sed 's/^/  poppler /' "$WORK/poppler.times"
[[ -s $WORK/quillon.err ]] && { echo "quillon-cli stderr (last round):"; head -5 "$WORK/quillon.err"; }
[[ $QN -ne $PN ]] && echo "note: page counts differ ($QN vs $PN)"
((bad == 0)) || { echo "$bad sampled JPEG files do not decode" >&2; exit 1; }
