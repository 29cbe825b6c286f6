#!/bin/bash
# Text benchmark: converts the shared corpus to text with quillon-cli and, in the same run, with
# pdftotext and `mutool draw -F txt`, and prints pages/s, time ratios and peak memory of each.
# Every tool writes its text files into a scratch folder; the best of N runs counts.
#
#   bench/bench_txt.sh [path/to/quillon-cli] [runs]
#
# quillon-cli runs once with one worker and one thread (-j 1 --threads 1, comparable with the
# single-threaded peers), once
# with its default worker count, and once (a single run) with --keep-images (page images loaded
# although text output never reads them) to show what loading the images costs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/bin/quillon-cli}
runs=${2:-3}
corpus=$(cd "$here/../testdata/corpus" && pwd)
for tool in pdftotext mutool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "bench: no quillon-cli at $cli (build it first)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The files every tool can read without a password; pages as MuPDF counts them.
files=()
pages=0
while read -r file pages_mutool; do
  files+=("$corpus/$file")
  pages=$((pages + pages_mutool))
done < <(awk -F'\t' 'NR > 1 && $9 == "" && $8 > 0 { print $1, $8 }' "$corpus/MANIFEST.tsv")

# measure NAME COMMAND...: best elapsed seconds and the peak resident set (MB) over the runs.
declare -A best mem
measure() {
  local name=$1
  shift
  local b="" m=0
  for ((r = 0; r < runs; r++)); do
    rm -rf "$scratch/out" && mkdir -p "$scratch/out"
    /usr/bin/time -f '%e %M' -o "$scratch/time" "$@" >/dev/null 2>&1 || true
    read -r e k < <(tail -n 1 "$scratch/time")
    if [ -z "$b" ] || awk "BEGIN{exit !($e < $b)}"; then b=$e; fi
    [ "$k" -gt "$m" ] && m=$k
  done
  best[$name]=$b
  mem[$name]=$((m / 1024))
}

loop_pdftotext() {
  for f in "${files[@]}"; do pdftotext -q "$f" "$scratch/out/$(basename "$f" .pdf).txt" || true; done
}
loop_mutool() {
  for f in "${files[@]}"; do
    mutool draw -q -F txt -o "$scratch/out/$(basename "$f" .pdf).txt" "$f" 2>/dev/null || true
  done
}
export -f loop_pdftotext loop_mutool
export scratch

measure pdftotext bash -c "$(declare -p files); loop_pdftotext"
measure mutool bash -c "$(declare -p files); loop_mutool"
measure quillon-j1 "$cli" -q -t txt -o "$scratch/out" -j 1 --threads 1 "${files[@]}"
measure quillon "$cli" -q -t txt -o "$scratch/out" "${files[@]}"
# Loading the images is slow enough that one run tells.
runs_before=$runs
runs=1
measure quillon-j1-images "$cli" -q -t txt -o "$scratch/out" -j 1 --threads 1 --keep-images \
  "${files[@]}"
runs=$runs_before

printf '%d files, %d pages, best of %d runs, %s cores\n\n' "${#files[@]}" "$pages" "$runs" "$(nproc)"
printf '%-22s %9s %10s %12s\n' tool seconds pages/s 'peak MB'
for name in pdftotext mutool quillon-j1 quillon quillon-j1-images; do
  printf '%-22s %9.2f %10.1f %12d\n' "$name" "${best[$name]}" \
    "$(awk "BEGIN{print $pages / (${best[$name]} > 0 ? ${best[$name]} : 0.001)}")" "${mem[$name]}"
done
ratio() { awk "BEGIN{printf \"%.2f\", $1 / ($2 > 0 ? $2 : 0.001)}"; }
echo
echo "pdftotext time / quillon -j1 time:        $(ratio "${best[pdftotext]}" "${best[quillon-j1]}") (goal >= 1.5)"
echo "quillon -j1 time / mutool time:           $(ratio "${best[quillon-j1]}" "${best[mutool]}") (goal <= 1.25)"
echo "pdftotext time / quillon (all cores):     $(ratio "${best[pdftotext]}" "${best[quillon]}")"
echo "quillon (all cores) / mutool time:        $(ratio "${best[quillon]}" "${best[mutool]}")"
echo "page images kept / skipped (-j1):         $(ratio "${best[quillon-j1-images]}" "${best[quillon-j1]}")"

# The long text-layer books alone: text extraction without the picture-heavy files, where the
# peers spend most of their time on images.
all_files=("${files[@]}")
files=()
text_pages=0
for name in freeculture:352 GeoTopo-komprimiert:117 pdkids:55 TAMReview:23 tracemonkey:14; do
  files+=("$corpus/${name%%:*}.pdf")
  text_pages=$((text_pages + ${name##*:}))
done
measure text-pdftotext bash -c "$(declare -p files); loop_pdftotext"
measure text-mutool bash -c "$(declare -p files); loop_mutool"
measure text-quillon-j1 "$cli" -q -t txt -o "$scratch/out" -j 1 --threads 1 "${files[@]}"
echo
printf '%d text-layer books, %d pages\n' "${#files[@]}" "$text_pages"
for name in text-pdftotext text-mutool text-quillon-j1; do
  printf '%-22s %9.2f %10.1f %12d\n' "$name" "${best[$name]}" \
    "$(awk "BEGIN{print $text_pages / (${best[$name]} > 0 ? ${best[$name]} : 0.001)}")" "${mem[$name]}"
done
echo "pdftotext time / quillon -j1 time:        $(ratio "${best[text-pdftotext]}" "${best[text-quillon-j1]}")"
echo "quillon -j1 time / mutool time:           $(ratio "${best[text-quillon-j1]}" "${best[text-mutool]}")"
