#!/bin/bash
# Structure benchmark: how much of a document's structure comes back when its PDF is converted to
# Word. The corpus (bench/structure, made by bench/structure/make_corpus.py) holds documents
# whose structure is known: each .docx in docx/ was printed to the PDF of the same name in pdf/
# by LibreOffice. Each PDF is converted by Quillon (quillon-cli -t docx), by LibreOffice's own PDF
# import (writer_pdf_import, exported as docx) and by `mutool convert` (MuPDF 1.21 writes .docx
# itself), and each result is compared with the source .docx by bench/structure_score.py:
# content (word-sequence ratio), paragraph and line starts (precision, recall, F1), headings
# standing alone and with a heading style, list items standing alone and as Word list items,
# link targets kept, and tables found with the same shape and >= 80 % of their cells' text.
# Prints each figure per file with the tools side by side, then the means, and the time each
# tool took for the whole corpus.
#
# Usage: bench/bench_structure.sh [--no-peers] [--before BUILD_DIR] [BUILD_DIR] [CORPUS_DIR] [NAME...]
#   --no-peers runs Quillon alone. --before adds a second build's quillon-cli as the column
#   "before" (a branch against main, say). BUILD_DIR defaults to build, CORPUS_DIR to bench/structure
#   (both relative to the repository). NAMEs (file stems, such as api-spindle) limit the run.
#   Needs /usr/bin/python3 with python-docx's lxml, soffice, mutool, GNU time.
#   With STRUCTURE_KEEP=DIR the converted documents (DIR/TOOL/NAME.docx) and the figures
#   (DIR/results.tsv, one line per file and tool) are kept there for a closer look.
set -u
peers=1
before=""
while [ $# -gt 0 ]; do
  case "$1" in
    --no-peers) peers=0; shift ;;
    --before) before=$(cd "$2" && pwd)/bin/quillon-cli; shift 2 ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=$(cd "${2:-$here/bench/structure}" && pwd)
shift 2 2>/dev/null || shift $#
cli="$build/bin/quillon-cli"
[ -x "$cli" ] || { echo "no $cli: build quillon-cli first" >&2; exit 2; }
[ -z "$before" ] || [ -x "$before" ] || { echo "no $before" >&2; exit 2; }
[ -d "$corpus/pdf" ] && [ -d "$corpus/docx" ] || { echo "no pdf/ and docx/ in $corpus" >&2; exit 2; }
limit=300  # seconds per tool and file

work=$(mktemp -d /tmp/bench-structure-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/quillon" "$work/before" "$work/libreoffice" "$work/mutool"
profile="file://$work/lo-profile"

if [ $# -gt 0 ]; then
  files=(); for n in "$@"; do files+=("$corpus/pdf/${n%.pdf}.pdf"); done
else
  files=("$corpus"/pdf/*.pdf)
fi

# timed TOOL CMD...: runs CMD under GNU time and adds its wall and CPU time to the tool's sums.
declare -A wall cpu
timed() {
  local tool=$1; shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" timeout -k 10 "$limit" "$@" >/dev/null 2>"$work/$tool.err"
  read -r e u s < <(tail -1 "$work/time")
  wall[$tool]=$(echo "${wall[$tool]:-0} + ${e:-0}" | bc -l)
  cpu[$tool]=$(echo "${cpu[$tool]:-0} + ${u:-0} + ${s:-0}" | bc -l)
}

# LibreOffice starts slowly the first time a profile is used: make it before timing.
if [ $peers -eq 1 ]; then
  timeout -k 10 "$limit" soffice -env:UserInstallation="$profile" --headless --norestore \
    --infilter=writer_pdf_import --convert-to 'docx:MS Word 2007 XML' --outdir "$work/warm" \
    "${files[0]}" >/dev/null 2>&1
fi

results="$work/results.tsv"
: > "$results"
started=$(date +%s)
for pdf in "${files[@]}"; do
  stem=$(basename "$pdf" .pdf)
  src="$corpus/docx/$stem.docx"
  [ -f "$pdf" ] && [ -f "$src" ] || { echo "skipped $stem: no PDF or no source .docx" >&2; continue; }
  timed quillon "$cli" -q -t docx -j 1 -o "$work/quillon" "$pdf"
  tools="quillon"
  if [ -n "$before" ]; then
    timed before "$before" -q -t docx -j 1 -o "$work/before" "$pdf"
    tools="$tools before"
  fi
  if [ $peers -eq 1 ]; then
    timed libreoffice soffice -env:UserInstallation="$profile" --headless --norestore \
      --infilter=writer_pdf_import --convert-to 'docx:MS Word 2007 XML' --outdir "$work/libreoffice" "$pdf"
    timed mutool mutool convert -o "$work/mutool/$stem.docx" "$pdf"
    tools="$tools libreoffice mutool"
  fi
  for tool in $tools; do
    out="$work/$tool/$stem.docx"
    [ -f "$out" ] || { echo "$tool made no document of $stem: $(head -c 120 "$work/$tool.err")" >&2; out=-; }
    printf '%s\t%s\t%s\n' "$stem" "$tool" \
      "$(/usr/bin/python3 "$here/bench/structure_score.py" score "$src" "$out")" >> "$results"
  done
done

echo "structure of $(ls "${files[@]}" | wc -l) files ($(for f in "${files[@]}"; do pdfinfo "$f" | awk '/^Pages:/ { print $2 }'; done | paste -sd+ | bc) pages) from $corpus"
/usr/bin/python3 "$here/bench/structure_score.py" summary "$results"
echo
for tool in quillon before libreoffice mutool; do
  [ -n "${wall[$tool]:-}" ] && printf 'time %-11s wall %7.2f s  cpu %7.2f s\n' "$tool" "${wall[$tool]}" "${cpu[$tool]}"
done
echo "whole run (conversions and scoring): $(( $(date +%s) - started )) s"
if [ -n "${STRUCTURE_KEEP:-}" ]; then
  mkdir -p "$STRUCTURE_KEEP" && cp -r "$work/quillon" "$work/before" "$work/libreoffice" "$work/mutool" "$results" "$STRUCTURE_KEEP/"
fi
