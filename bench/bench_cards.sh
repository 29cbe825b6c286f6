#!/bin/bash
# Reference-card benchmark: how far Quillon's Word output of a reference card (a page in two or
# three columns, each holding two-column tables of commands and what they do) keeps the reading
# order pdftotext gives the page. The cards (bench/structure/cards, made by
# bench/structure/src/cards.py) are in English, German, Russian and Simplified Chinese, ruled and
# unruled. The figure per card is docx_fidelity.py's reading order, the one bench_docx.sh shows as
# q_ord: difflib's ratio of the two word sequences (first 8000 words, each CJK character a word),
# the text Quillon shows inside pictures of drawings left out of the reference. Target: 0.85.
# The column "source" is the same figure for the card's source .docx: the order of a reading
# that takes each table row by row, as the document itself does. pdftotext reads an unruled
# table column by column (every command, then every description), so that order is the most a
# row-by-row reading can reach against it. Each card comes in two layouts: its own, and a narrow
# variant (-narrow) whose command column is 0.7 of its width, where long commands wrap and
# pdftotext reads more of each row as a line. The column "rows" is the order of Quillon's Word
# document against the source .docx itself (bench/docx_row_order.py): 1.0 when every table comes
# back row by row in its place.
#
# Usage: bench/bench_cards.sh [BUILD_DIR] [CARDS_DIR]
#   BUILD_DIR defaults to build, CARDS_DIR to bench/structure/cards (both relative to the
#   repository). With CARDS_KEEP=DIR the Word documents and layout dumps are kept there.
#   Needs /usr/bin/python3 with python-docx, pdftotext.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
cards=$(cd "${2:-$here/bench/structure/cards}" && pwd)
cli="$build/bin/quillon-cli"
[ -x "$cli" ] || { echo "no $cli: build quillon-cli first" >&2; exit 2; }
target=0.85

work=${CARDS_KEEP:-$(mktemp -d /tmp/bench-cards-XXXXXX)}
[ -n "${CARDS_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

printf '%-24s %8s %8s %8s\n' card order source rows
orders=()
rowsAll=()
for pdf in "$cards"/card-*.pdf; do
  stem=$(basename "$pdf" .pdf)
  "$cli" -q -t docx -j 1 -o "$work" "$pdf" >/dev/null 2>&1
  "$cli" -q --dump-layout "$work" "$pdf" >/dev/null 2>&1
  ord=NA
  if [ -f "$work/$stem.docx" ]; then
    out=$(/usr/bin/python3 "$here/bench/docx_fidelity.py" --layout "$work/$stem.layout.json" "$pdf" \
      "$work/$stem.docx" 2>/dev/null)
    [ -n "$out" ] && read -r _ _ _ _ ord _ <<<"$out"
  fi
  source=NA
  src="$cards/$stem.docx"
  if [ -f "$src" ]; then
    out=$(/usr/bin/python3 "$here/bench/docx_fidelity.py" "$pdf" "$src" 2>/dev/null)
    [ -n "$out" ] && read -r _ _ _ _ source _ <<<"$out"
  fi
  rows=NA
  if [ -f "$src" ] && [ -f "$work/$stem.docx" ]; then
    rows=$(/usr/bin/python3 "$here/bench/docx_row_order.py" "$src" "$work/$stem.docx" 2>/dev/null)
    [ -n "$rows" ] || rows=NA
  fi
  printf '%-24s %8s %8s %8s\n' "$stem" "$ord" "$source" "$rows"
  [ "$ord" = NA ] || orders+=("$ord")
  [ "$rows" = NA ] || rowsAll+=("$rows")
done
printf '%s\n' "${orders[@]}" | awk -v target="$target" -v n="${#orders[@]}" '
  { sum += $1; if (min == "" || $1 < min) min = $1 }
  END { if (n) printf "mean %.4f  min %.4f  (%d cards; target %.2f)\n", sum / n, min, n, target }'
printf '%s\n' "${rowsAll[@]}" | awk -v n="${#rowsAll[@]}" '
  { sum += $1; if (min == "" || $1 < min) min = $1 }
  END { if (n) printf "rows against the source: mean %.4f  min %.4f  (%d cards)\n", sum / n, min, n }'
