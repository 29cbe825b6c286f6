#!/bin/bash
# The README's screenshots of tracemonkey.pdf reopened in LibreOffice: each source page beside
# the page of the round trip that holds its figure (found by the caption's first words), both
# rendered at 64 dpi on white, side by side.
#
# Usage: bench/looks_screenshots.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR defaults to build, OUT_DIR to docs/screenshots. Needs soffice, pdftoppm, pdftotext
#   and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(cd "${2:-$here/docs/screenshots}" && pwd)
pdf="$here/testdata/corpus/tracemonkey.pdf"
work=$(mktemp -d /tmp/looks-shots-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"

"$build/bin/quillon-cli" -q -t docx -o "$work" "$pdf"
soffice -env:UserInstallation="file://$work/lo-profile" --headless --norestore --convert-to pdf \
  --outdir "$work/rt" "$work/tracemonkey.docx" >/dev/null 2>&1
rt="$work/rt/tracemonkey.pdf"
pages=$(pdfinfo "$rt" | awk '/^Pages:/ { print $2 }')

# shot NAME CAPTION: the first source page whose text has a line starting with CAPTION, beside
# the first round-trip page that has one.
shot() {
  local name=$1 caption=$2 src='' back='' p
  for p in $(seq 1 14); do
    pdftotext -f "$p" -l "$p" "$pdf" - | grep -q "^$caption" && { src=$p; break; }
  done
  for p in $(seq 1 "$pages"); do
    pdftotext -f "$p" -l "$p" "$rt" - | grep -q "^$caption" && { back=$p; break; }
  done
  [ -n "$src" ] && [ -n "$back" ] || { echo "$caption: not found" >&2; return 1; }
  pdftoppm -r 64 -png -f "$src" -l "$src" -singlefile "$pdf" "$work/src"
  pdftoppm -r 64 -png -f "$back" -l "$back" -singlefile "$rt" "$work/back"
  convert "$work/src.png" \( "$work/back.png" -background white -gravity west -splice 12x0 \) \
    -background white -gravity north +append +repage "$out/$name.png"
  echo "$out/$name.png: source page $src, round trip page $back"
}

shot looks-tracemonkey-figure2 "Figure 2\\."
shot looks-tracemonkey-figure10 "Figure 10\\."
shot looks-tracemonkey-columns "Figure 5\\."
