#!/bin/bash
# The README's screenshots of Word output reopened in LibreOffice: a source page beside the page
# of the round trip (quillon-cli to .docx, LibreOffice to PDF) that shows the same thing, both
# rendered on white, side by side. The round-trip page is found by a line's first words, or given
# by number where the document keeps its pages.
#
# Usage: bench/looks_screenshots.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR defaults to build, OUT_DIR to docs/screenshots. Needs soffice, pdftoppm, pdftotext
#   and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(cd "${2:-$here/docs/screenshots}" && pwd)
work=$(mktemp -d /tmp/looks-shots-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"

# roundTrip PDF: the round trip's PDF (made once per source), printed on stdout.
roundTrip() {
  local name
  name=$(basename "$1" .pdf)
  if [ ! -f "$work/rt/$name.pdf" ]; then
    "$build/bin/quillon-cli" -q -t docx -o "$work" "$1"
    soffice -env:UserInstallation="file://$work/lo-profile" --headless --norestore \
      --convert-to pdf --outdir "$work/rt" "$work/$name.docx" >/dev/null 2>&1
  fi
  echo "$work/rt/$name.pdf"
}

# firstPageWith PDF TEXT: the first page with a line starting with TEXT (a pattern), or nothing.
firstPageWith() {
  local pages p
  pages=$(pdfinfo "$1" | awk '/^Pages:/ { print $2 }')
  for p in $(seq 1 "$pages"); do
    pdftotext -f "$p" -l "$p" "$1" - | grep -q "^$2" && { echo "$p"; return; }
  done
}

# sideBySide NAME PDF SRC_PAGE RT_PDF RT_PAGE DPI
sideBySide() {
  pdftoppm -r "$6" -png -f "$3" -l "$3" -singlefile "$2" "$work/src"
  pdftoppm -r "$6" -png -f "$5" -l "$5" -singlefile "$4" "$work/back"
  convert "$work/src.png" \( "$work/back.png" -background white -gravity west -splice 12x0 \) \
    -background white -gravity north +append +repage "$out/$1.png"
  echo "$out/$1.png: $(basename "$2") page $3, round trip page $5"
}

# shot NAME PDF TEXT: the first source page with a line starting with TEXT beside the first
# round-trip page that has one.
shot() {
  local rt src back
  rt=$(roundTrip "$2")
  src=$(firstPageWith "$2" "$3")
  back=$(firstPageWith "$rt" "$3")
  [ -n "$src" ] && [ -n "$back" ] || { echo "$1: '$3' not found" >&2; return 1; }
  sideBySide "$1" "$2" "$src" "$rt" "$back" 64
}

# page NAME PDF PAGE: page PAGE of the source beside page PAGE of the round trip.
page() {
  sideBySide "$1" "$2" "$3" "$(roundTrip "$2")" "$3" 50
}

corpus=$here/testdata/corpus
shot looks-tracemonkey-figure2 "$corpus/tracemonkey.pdf" "Figure 2\\."
shot looks-tracemonkey-figure10 "$corpus/tracemonkey.pdf" "Figure 10\\."
shot looks-tracemonkey-columns "$corpus/tracemonkey.pdf" "Figure 5\\."
structure=$here/bench/structure/pdf
page word-guide-page "$structure/guide-kiln.pdf" 1
page word-reference-page "$structure/api-spindle.pdf" 2
page word-report-page "$structure/report-survey.pdf" 2
page looks-tables "$here/testdata/fixtures/tables/tables.pdf" 1
page looks-table-over-pages "$structure/tables-long.pdf" 2
shot looks-floating-figure "$corpus/freeculture.pdf" "According to my eBook"
