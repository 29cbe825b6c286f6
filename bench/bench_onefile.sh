#!/usr/bin/env bash
# One large file, every format: how fast quillon-cli converts a single document with one thread
# and with every core, beside the peers, and the peak memory of each. By default the files are
# the shared corpus's longest document (by MuPDF's page count) and a 1056-page manual made by
# joining freeculture.pdf three times (as bench_window.sh does).
#
#   bench/bench_onefile.sh [BUILD_DIR] [FILE.pdf...]
#   env: RUNS (default 3: each figure is the median of RUNS runs, the tools alternating within a
#        round), CORPUS (default testdata/corpus), SAMPLES (default 120: pages converted one at a
#        time for the page working set; 0 leaves it out)
#
# Peers (the same as bench_txt.sh, bench_jpg.sh and bench_docx.sh use): text `mutool draw -F txt`
# and `pdftotext`; JPEG `pdftoppm -jpeg -jpegopt quality=100 -r 150`; Word `mutool convert`.
# quillon-cli writes the same 150 dpi JPEGs at quality 100, and reads no text from scanned pages
# (`--ocr off`), as none of the peers does. The machine may be shared: the ratios
# are taken within one round of runs, and the median of the rounds is printed. The CPU seconds
# (user + system) show what the threads cost when the wall clock is disturbed by other work.
#
# What a further thread may cost is one page's working set: the peak memory of converting the
# file's heaviest page alone, above that of its lightest page alone (both open the document the
# same way, so the difference is what the page itself needs). Up to SAMPLES pages, spread evenly
# over the file, are each converted alone in every format on one thread.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
shift || true
CLI=$BUILD/bin/quillon-cli
CORPUS=${CORPUS:-$ROOT/testdata/corpus}
RUNS=${RUNS:-3}
SAMPLES=${SAMPLES:-120}
for tool in "$CLI" mutool pdftotext pdftoppm /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME=$WORK/xdg XDG_CONFIG_HOME=$WORK/xdg

FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then
  longest=$(awk -F'\t' 'NR > 1 && $9 == "" && $8 > 0 { print $8, $1 }' "$CORPUS/MANIFEST.tsv" |
            sort -n | tail -n 1 | cut -d' ' -f2)
  free=$CORPUS/freeculture.pdf
  mutool merge -o "$WORK/manual-1056.pdf" "$free" "$free" "$free" 2>/dev/null
  FILES=("$CORPUS/$longest" "$WORK/manual-1056.pdf")
fi
cores=$(nproc)

# timed NAME CMD... : runs CMD in a fresh output folder; appends "seconds peak_kb cpu_seconds" to
# NAME's list.
timed() {
  local name=$1
  shift
  rm -rf "$WORK/out" && mkdir -p "$WORK/out"
  /usr/bin/time -q -o "$WORK/t" -f "%e %M %U %S" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$WORK/t" | awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' >>"$WORK/$name.times"
}

# workingSet PDF PAGES TYPE: "MB (page N)", the largest single-page peak RSS above the smallest.
workingSet() {
  local pdf=$1 pages=$2 type=$3 step p
  step=$(( (pages + SAMPLES - 1) / SAMPLES ))
  rm -f "$WORK/ws.times" "$WORK/ws.pages"
  for ((p = 1; p <= pages; p += step)); do
    timed ws "$CLI" -q -t "$type" --ocr off --threads 1 --pages "$p-$p" -o "$WORK/out" "$pdf"
    echo "$p" >>"$WORK/ws.pages"
  done
  paste -d' ' "$WORK/ws.pages" "$WORK/ws.times" | cut -d' ' -f1,3 | sort -k2 -n |
    awk 'NR == 1 { lo = $2 } { hi = $2; page = $1 }
    END { printf "%.1f MB (page %d)", (hi - lo) / 1024, page }'
}

# median FILE COLUMN: the median of a column of numbers.
median() { cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# last NAME: the seconds of NAME's latest run; r PAIR: the median ratio of a pair over the rounds.
last() { tail -n 1 "$WORK/$1.times" | cut -d' ' -f1; }
r() { median "$WORK/$1.ratios" 1; }

for pdf in "${FILES[@]}"; do
  stem=$(basename "$pdf" .pdf)
  pages=$(mutool info "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  rm -f "$WORK"/*.times "$WORK"/*.ratios
  for ((r = 0; r < RUNS; r++)); do
    timed txt-q1 "$CLI" -q -t txt --ocr off --threads 1 -o "$WORK/out" "$pdf"
    timed txt-qn "$CLI" -q -t txt --ocr off -o "$WORK/out" "$pdf"
    timed txt-mutool mutool draw -q -F txt -o "$WORK/out/$stem.txt" "$pdf"
    timed txt-pdftotext pdftotext -q "$pdf" "$WORK/out/$stem.txt"
    timed jpg-q1 "$CLI" -q -t jpg --ocr off --threads 1 -o "$WORK/out" "$pdf"
    timed jpg-qn "$CLI" -q -t jpg --ocr off -o "$WORK/out" "$pdf"
    timed jpg-pdftoppm pdftoppm -jpeg -jpegopt quality=100 -r 150 "$pdf" "$WORK/out/$stem"
    timed docx-q1 "$CLI" -q -t docx --ocr off --threads 1 -o "$WORK/out" "$pdf"
    timed docx-qn "$CLI" -q -t docx --ocr off -o "$WORK/out" "$pdf"
    timed docx-mutool mutool convert -o "$WORK/out/$stem.docx" "$pdf"
    # Ratios of this round: quillon's time over the peer's.
    for pair in txt-qn:txt-mutool txt-q1:txt-mutool jpg-pdftoppm:jpg-qn jpg-pdftoppm:jpg-q1 \
                docx-qn:docx-mutool docx-q1:docx-mutool; do
      a=$(last "${pair%%:*}") b=$(last "${pair##*:}")
      awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", a / (b > 0 ? b : 0.001) }' \
        >>"$WORK/${pair%%:*}_${pair##*:}.ratios"
    done
  done
  echo "$stem: $pages pages, median of $RUNS runs, $cores cores"
  printf '  %-15s %9s %9s %9s %9s\n' run seconds pages/s 'peak MB' 'cpu s'
  for name in txt-q1 txt-qn txt-mutool txt-pdftotext jpg-q1 jpg-qn jpg-pdftoppm docx-q1 docx-qn \
              docx-mutool; do
    s=$(median "$WORK/$name.times" 1)
    m=$(median "$WORK/$name.times" 2)
    c=$(median "$WORK/$name.times" 3)
    printf '  %-15s %9.2f %9.1f %9d %9.2f\n' "$name" "$s" \
      "$(awk -v p="$pages" -v s="$s" 'BEGIN { print p / (s > 0 ? s : 0.001) }')" $((m / 1024)) "$c"
  done
  echo "  text:  quillon (all cores) / mutool time   $(r txt-qn_txt-mutool)  (goal <= 0.6)"
  echo "         quillon (1 thread) / mutool time    $(r txt-q1_txt-mutool)"
  echo "  jpeg:  pdftoppm / quillon (all cores) time $(r jpg-pdftoppm_jpg-qn)  (goal >= 3.2)"
  echo "         pdftoppm / quillon (1 thread) time  $(r jpg-pdftoppm_jpg-q1)"
  echo "  word:  quillon (all cores) / mutool time   $(r docx-qn_docx-mutool)  (goal <= 0.6)"
  echo "         quillon (1 thread) / mutool time    $(r docx-q1_docx-mutool)"
  # Peak memory beside the leanest peer of each format (medians of the rounds).
  mb() { median "$WORK/$1.times" 2; }
  for type in txt jpg docx; do
    case $type in
      txt) lean=$(( $(mb txt-mutool) < $(mb txt-pdftotext) ? $(mb txt-mutool) : $(mb txt-pdftotext) )) ;;
      jpg) lean=$(mb jpg-pdftoppm) ;;
      docx) lean=$(mb docx-mutool) ;;
    esac
    awk -v t="$type" -v a="$(mb "$type-q1")" -v b="$(mb "$type-qn")" -v l="$lean" 'BEGIN {
      printf "  memory %-5s quillon / leanest peer: 1 thread %.2f (goal <= 1.5), all cores %.2f (goal <= 2)\n",
             t ":", a / l, b / l }'
  done
  if ((SAMPLES > 0)); then
    # Peak memory a further thread added, beside one page's working set.
    for type in txt jpg docx; do
      extra=$(( ($(median "$WORK/$type-qn.times" 2) - $(median "$WORK/$type-q1.times" 2)) /
                1024 / (cores > 1 ? cores - 1 : 1) ))
      printf '  %-5s  each further thread adds %d MB; one page alone: %s\n' "$type:" "$extra" \
        "$(workingSet "$pdf" "$pages" "$type")"
    done
  fi
  echo
done
