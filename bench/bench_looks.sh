#!/bin/bash
# How Quillon's Word documents look beside their PDFs (bench/docx_looks.py): per file the share
# of runs in a face every word processor has, bold and italic against the source's bold and
# italic glyphs, the pictures and how many of them are rendered drawings, and the text fidelity
# and reading order of bench/docx_fidelity.py with the text inside the pictures of drawings left
# out of the reference (each build's own --dump-layout says which). Given a second build
# (BEFORE_BUILD_DIR, e.g. the main tree's), the same figures of its documents stand beside them,
# so a change shows as a difference on the same files in one run.
#
# Usage: bench/bench_looks.sh [BUILD_DIR] [CORPUS_DIR] [BEFORE_BUILD_DIR] [FILE.pdf...]
#   BUILD_DIR defaults to build, CORPUS_DIR to testdata/corpus; no BEFORE_BUILD_DIR (or "-")
#   leaves the before columns out. Files needing a user password are skipped. Needs
#   /usr/bin/python3 with python-docx, mutool, pdftotext.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=$(cd "${2:-$here/testdata/corpus}" && pwd)
before=${3:--}
shift 3 2>/dev/null || shift $#
[ "$before" != "-" ] && before=$(cd "$before" && pwd)

work=$(mktemp -d /tmp/bench-looks-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"

if [ $# -gt 0 ]; then files=("$@"); else files=("$corpus"/*.pdf); fi
todo=()
for f in "${files[@]}"; do
  pw=$(awk -F'\t' -v f="$(basename "$f")" '$1 == f { print $9 }' "$corpus/MANIFEST.tsv" 2>/dev/null)
  [ -z "$pw" ] && todo+=("$f")
done

"$build/bin/quillon-cli" -q -t docx -j 2 -o "$work/q" "${todo[@]}" >/dev/null 2>&1
[ "$before" != "-" ] && "$before/bin/quillon-cli" -q -t docx -j 2 -o "$work/b" "${todo[@]}" >/dev/null 2>&1

# The text each build shows inside its pictures of drawings, left out of the fidelity reference.
"$build/bin/quillon-cli" --dump-layout "$work/q-layout" "${todo[@]}" >/dev/null 2>&1
[ "$before" != "-" ] && "$before/bin/quillon-cli" --dump-layout "$work/b-layout" "${todo[@]}" >/dev/null 2>&1

# PDF DOCX LAYOUT: the columns of docx_looks.py and docx_fidelity.py, NA without a document. A
# layout dump without figures (an older build's) leaves the reference whole.
looks() {
  if [ ! -f "$2" ]; then echo "NA NA NA NA NA NA NA NA NA NA"; return; fi
  local l f layout=()
  [ -f "$3" ] && layout=(--layout "$3")
  l=$(/usr/bin/python3 "$here/bench/docx_looks.py" "$1" "$2" 2>/dev/null)
  f=$(/usr/bin/python3 "$here/bench/docx_fidelity.py" "${layout[@]}" "$1" "$2" 2>/dev/null | awk '{ print $1, $5 }')
  echo "${l:-NA NA NA NA NA NA NA NA} ${f:-NA NA}"
}

printf '%-26s %6s %6s %6s %6s %6s %6s %5s %5s %6s %6s' file runs known% b_src b_doc i_src i_doc pics draw fid ord
[ "$before" != "-" ] && printf ' | %6s %6s %6s %5s %5s %6s %6s' known% b_doc i_doc pics draw fid ord
printf '\n'
for f in "${todo[@]}"; do
  name=$(basename "$f" .pdf)
  read -r runs known bs bd is id pics draw fid ord <<<"$(looks "$f" "$work/q/$name.docx" "$work/q-layout/$name.layout.json")"
  printf '%-26s %6s %6s %6s %6s %6s %6s %5s %5s %6s %6s' "${name:0:26}" "$runs" "$known" "$bs" "$bd" "$is" "$id" "$pics" "$draw" "$fid" "$ord"
  if [ "$before" != "-" ]; then
    read -r _ known bs bd is id pics draw fid ord <<<"$(looks "$f" "$work/b/$name.docx" "$work/b-layout/$name.layout.json")"
    printf ' | %6s %6s %6s %5s %5s %6s %6s' "$known" "$bd" "$id" "$pics" "$draw" "$fid" "$ord"
  fi
  printf '\n'
done
