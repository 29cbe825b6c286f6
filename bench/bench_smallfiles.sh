#!/usr/bin/env bash
# Many small files: what converting a folder of one- to three-page PDFs costs per file. The script
# cuts the files from the shared corpus (`mutool merge` with page ranges, into a scratch folder),
# then converts them all to text, Word and JPEG with quillon-cli one file at a time (-j 1
# --threads 1) and with its defaults (every core), beside the peers run once per file
# (`pdftotext`, `mutool draw -F txt`, `mutool convert`, `pdftoppm -jpeg -jpegopt quality=100 -r
# 150`), and beside the same files converted one after another in a single process
# (bench_one_process: the engine without a process per file, the reference for -j 1).
# The peers read no text from scanned pages, so the rows compared with them run with `--ocr off`
# (quillon-cli and bench_one_process alike); text and Word are also run with quillon-cli's default
# (`--ocr auto`, -j 1), a row of its own that no ratio uses: what reading the scans costs.
#
#   bench/bench_smallfiles.sh [BUILD_DIR]
#   env: RUNS (default 3: each figure is the median of RUNS rounds, the tools alternating within a
#        round), CORPUS (default testdata/corpus), TYPES (default "txt docx jpg")
#
# The machine may be shared: each ratio is taken within one round and the median of the rounds is
# printed, with the load average before and after. CPU seconds (user + system) are the steadier
# figure when the wall clock is disturbed.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
CLI=$BUILD/bin/quillon-cli
ONE=$BUILD/bin/bench_one_process
CORPUS=${CORPUS:-$ROOT/testdata/corpus}
RUNS=${RUNS:-3}
TYPES=${TYPES:-txt docx jpg}
for tool in "$CLI" "$ONE" mutool pdftotext pdftoppm pdfinfo /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME=$WORK/xdg XDG_CONFIG_HOME=$WORK/xdg
mkdir -p "$WORK/in"

# cutPages SOURCE FIRST LAST: pages FIRST..LAST of a corpus file as a file of their own.
cutPages() {
  local out
  out=$WORK/in/$(basename "$1" .pdf)-p$2.pdf
  mutool merge -o "$out" "$CORPUS/$1" "$2-$3" 2>/dev/null || { rm -f "$out"; return 0; }
  # Only files every tool reads.
  pdfinfo "$out" >/dev/null 2>&1 || rm -f "$out"
}
# pieces SOURCE PAGES FIRST...: one to three pages (by turns) from each first page given.
pieces() {
  local src=$1 pages=$2 i=0 p
  shift 2
  for p in "$@"; do
    cutPages "$src" "$p" $((p + i % 3 > pages ? pages : p + i % 3))
    i=$((i + 1))
  done
}
pieces freeculture.pdf 352 1 24 47 70 93 116 139 162 185 208 231 254 277 300 323 346
pieces GeoTopo-komprimiert.pdf 117 1 15 29 43 57 71 85 99 113
pieces pdkids.pdf 55 1 11 21 31 41 51
pieces TAMReview.pdf 23 1 8 15 22
pieces tracemonkey.pdf 14 1 5 9 13
pieces standard_fonts.pdf 14 1 6 11
pieces issue12963.pdf 8 1 5
pieces hello_world_rotated.pdf 5 1 4
pieces issue14847.pdf 6 1 4
# Whole files of one to three pages, rewritten the same way.
for f in multicolumn issue5481 issue840 issue7229 prefilled_f1040 bug886717 issue19360 \
         issue12823 issue16538 issue16063 ArabicCIDTrueType cmykjpeg images S2 issue5747 \
         libreoffice-form pr20043; do
  cutPages "$f.pdf" 1 N
done
FILES=("$WORK"/in/*.pdf)
PAGES=0
for f in "${FILES[@]}"; do
  PAGES=$((PAGES + $(pdfinfo "$f" 2>/dev/null | awk '/^Pages:/ { print $2 }')))
done
cores=$(nproc)
echo "${#FILES[@]} files of 1-3 pages ($PAGES pages) cut from $CORPUS; $RUNS rounds; $cores cores"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# One script per peer: /usr/bin/time then sees the whole loop.
{
  for f in "${FILES[@]}"; do printf 'pdftotext -q %q %q\n' "$f" "$WORK/out/$(basename "$f" .pdf).txt"; done
} >"$WORK/pdftotext.sh"
{
  for f in "${FILES[@]}"; do
    printf 'mutool draw -q -F txt -o %q %q 2>/dev/null\n' "$WORK/out/$(basename "$f" .pdf).txt" "$f"
  done
} >"$WORK/mutool-txt.sh"
{
  for f in "${FILES[@]}"; do
    printf 'mutool convert -o %q %q 2>/dev/null\n' "$WORK/out/$(basename "$f" .pdf).docx" "$f"
  done
} >"$WORK/mutool-docx.sh"
{
  for f in "${FILES[@]}"; do
    printf 'pdftoppm -jpeg -jpegopt quality=100 -r 150 %q %q\n' "$f" "$WORK/out/$(basename "$f" .pdf)"
  done
} >"$WORK/pdftoppm.sh"

# timed NAME CMD...: runs CMD in a fresh output folder; appends "seconds cpu_seconds peak_kb".
timed() {
  local name=$1
  shift
  rm -rf "$WORK/out" && mkdir -p "$WORK/out"
  /usr/bin/time -q -o "$WORK/t" -f "%e %U %S %M" "$@" >/dev/null 2>"$WORK/$name.err" || true
  tail -n 1 "$WORK/t" | awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' >>"$WORK/$name.times"
}
median() { cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
last() { tail -n 1 "$WORK/$1.times" | cut -d' ' -f1; }

# What runs for each type: name and command, quillon's first.
declare -A peers=([txt]="pdftotext mutool-txt" [docx]="mutool-docx" [jpg]="pdftoppm")
for type in $TYPES; do
  names=("$type-j1" "$type-default" "$type-one-process")
  # JPEG pages are never read as text.
  [ "$type" = jpg ] || names+=("$type-j1-ocr-auto")
  for peer in ${peers[$type]}; do names+=("$peer"); done
  for ((r = 0; r < RUNS; r++)); do
    # Alternate the order, so that no tool always runs after the same one.
    order=("${names[@]}")
    ((r % 2)) && order=($(printf '%s\n' "${names[@]}" | tac))
    for name in "${order[@]}"; do
      case $name in
        *-j1) timed "$name" "$CLI" -q -t "$type" -j 1 --threads 1 --ocr off -o "$WORK/out" \
          "${FILES[@]}" ;;
        *-default) timed "$name" "$CLI" -q -t "$type" --ocr off -o "$WORK/out" "${FILES[@]}" ;;
        *-one-process) timed "$name" "$ONE" -t "$type" --threads 1 --ocr off -o "$WORK/out" \
          "${FILES[@]}" ;;
        *-j1-ocr-auto) timed "$name" "$CLI" -q -t "$type" -j 1 --threads 1 -o "$WORK/out" \
          "${FILES[@]}" ;;
        *) timed "$name" bash "$WORK/$name.sh" ;;
      esac
    done
    # Ratios of this round.
    first=${peers[$type]%% *}
    for pair in "$first:$type-j1" "$first:$type-default" "$type-j1:$type-one-process"; do
      a=$(last "${pair%%:*}") b=$(last "${pair##*:}")
      awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", a / (b > 0 ? b : 0.001) }' \
        >>"$WORK/${pair%%:*}_${pair##*:}.ratios"
    done
  done
  echo
  echo "$type: median of $RUNS rounds"
  printf '  %-20s %9s %9s %9s %9s %9s\n' run seconds ms/file pages/s 'cpu s' 'peak MB'
  echo "  (quillon with --ocr off but in the ocr-auto row, which reads the scanned pages)"
  for name in "${names[@]}"; do
    s=$(median "$WORK/$name.times" 1)
    c=$(median "$WORK/$name.times" 2)
    m=$(median "$WORK/$name.times" 3)
    printf '  %-20s %9.2f %9.1f %9.1f %9.2f %9d\n' "$name" "$s" \
      "$(awk -v n="${#FILES[@]}" -v s="$s" 'BEGIN { print 1000 * s / n }')" \
      "$(awk -v p="$PAGES" -v s="$s" 'BEGIN { print p / (s > 0 ? s : 0.001) }')" "$c" $((m / 1024))
  done
  for pair in "$first:$type-j1" "$first:$type-default"; do
    printf '  %-44s %6.2fx\n' "${pair%%:*} time / quillon ${pair##*$type-} time" \
      "$(median "$WORK/${pair%%:*}_${pair##*:}.ratios" 1)"
  done
  printf '  %-44s %6.2f  (goal <= 1.2)\n' "quillon -j1 / the same files in one process" \
    "$(median "$WORK/$type-j1_$type-one-process.ratios" 1)"
  for name in "$type-j1" "$type-default" "$type-one-process" "$type-j1-ocr-auto"; do
    [ -s "$WORK/$name.err" ] && { echo "  $name said:"; head -3 "$WORK/$name.err" | sed 's/^/    /'; }
  done
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
