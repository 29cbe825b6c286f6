#!/bin/bash
# Word output benchmark: Quillon (quillon-cli -t docx) against LibreOffice's own PDF import
# (writer_pdf_import, exported as docx) and `mutool convert -o x.docx`, on the same files in one
# run. Per file and in total: wall time, CPU time (user+sys; steadier than wall time on a shared
# machine), peak memory (max RSS), text fidelity against pdftotext (bench/docx_fidelity.py; for
# Quillon without the text its pictures of drawings show, found by its --dump-layout: the
# figure as the columns show it, and in the summary also as Unicode-equivalent text with CJK line
# breaks ignored) and,
# for Quillon's documents, that python-docx opens them and LibreOffice turns them into a PDF with
# a page count close to the source's. The order column (q_ord) is the reading-order figure of
# docx_fidelity.py: how far the words come in pdftotext's order, not merely all of them.
#
# Usage: bench/bench_docx.sh [--no-peers] [BUILD_DIR] [CORPUS_DIR] [FILE.pdf...]
#   --no-peers runs Quillon alone (its columns, the round trip and python-docx; the peers' columns
#   show NA): for a quick look at Quillon's own figures, the reading order above all.
#   BUILD_DIR defaults to build, CORPUS_DIR to testdata/corpus (both relative to the repository).
#   Files given after the corpus limit the run to them. Files needing a user password are skipped
#   (LibreOffice's headless import cannot take one). Needs /usr/bin/python3 with python-docx,
#   soffice, mutool, pdftotext, pdfinfo, GNU time.
#   env: OCR=off|on|auto is given to quillon-cli as --ocr (default: its own default, auto). The
#   peers read no text from scans: OCR=off times Quillon doing the same.
set -u
peers=1
if [ "${1:-}" = "--no-peers" ]; then peers=0; shift; fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
corpus=$(cd "${2:-$here/testdata/corpus}" && pwd)
shift 2 2>/dev/null || shift $#
cli="$build/bin/quillon-cli"
[ -x "$cli" ] || { echo "no $cli: build quillon-cli first" >&2; exit 2; }
ocr=()
[ -n "${OCR:-}" ] && ocr=(--ocr "$OCR")
limit=600  # seconds per tool and file; a tool still there 10 s after it was told to stop is killed

work=$(mktemp -d /tmp/bench-docx-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/q" "$work/lo" "$work/mu" "$work/rt"
profile="file://$work/lo-profile"
rt_profile="file://$work/lo-profile-rt"

if [ $# -gt 0 ]; then files=("$@"); else files=("$corpus"/*.pdf); fi

# fidelity PDF DOCX [LAYOUT]: sets FID (whitespace-normalised), FID_CJK (NFKC, CJK line breaks
# ignored) and ORD (reading order), NA when there is no document or no reference text. With
# Quillon's layout dump the text it shows inside pictures of drawings is left out of the reference
# as it is out of its document; the peers write that text as text and are measured against all.
fidelity() {
  FID=NA; FID_CJK=NA; ORD=NA
  [ -f "$2" ] || return
  local out layout=()
  [ -n "${3:-}" ] && [ -f "$3" ] && layout=(--layout "$3")
  out=$(/usr/bin/python3 "$here/bench/docx_fidelity.py" "${layout[@]}" "$1" "$2" 2>/dev/null)
  [ -n "$out" ] || return
  read -r FID _ _ FID_CJK ORD _ <<<"$out"
}

manifest_field() {  # file column
  awk -F'\t' -v f="$1" -v c="$2" '$1 == f { print $c }' "$corpus/MANIFEST.tsv" 2>/dev/null
}

# timed TAG CMD...: runs CMD under GNU time; sets T_WALL T_CPU T_RSS_MB T_RC.
timed() {
  local tag=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/$tag.time" timeout -k 10 "$limit" "$@" >/dev/null 2>"$work/$tag.err"
  T_RC=$?
  read -r T_WALL u s m < <(tail -1 "$work/$tag.time")
  T_CPU=$(echo "$u + $s" | bc -l)
  T_RSS_MB=$(echo "$m / 1024" | bc)
}

# LibreOffice starts slowly the first time a profile is used: make both profiles before timing.
warm=$(ls "$corpus"/*.pdf | head -1)
if [ $peers -eq 1 ]; then
  timeout -k 10 "$limit" soffice -env:UserInstallation="$profile" --headless --norestore \
    --infilter=writer_pdf_import --convert-to 'docx:MS Word 2007 XML' --outdir "$work/warm" "$warm" >/dev/null 2>&1
else
  "$cli" -q -t docx -j 1 -o "$work/warm" "$warm" >/dev/null 2>&1
fi
timeout -k 10 "$limit" soffice -env:UserInstallation="$rt_profile" --headless --norestore \
  --convert-to pdf --outdir "$work/warm" "$work/warm/"*.docx >/dev/null 2>&1

# skipped TAG: the timing and fidelity of a peer left out by --no-peers.
skipped() {
  T_WALL=NA; T_CPU=NA; T_RSS_MB=NA; T_RC=0; FID=NA; FID_CJK=NA; ORD=NA
}

printf '%-26s %5s | %8s %8s %6s %6s %6s | %8s %8s %6s %6s | %8s %8s %6s %6s | %5s %5s %s\n' \
  file pages q_wall q_cpu q_MB q_fid q_ord lo_wall lo_cpu lo_MB lo_fid mu_wall mu_cpu mu_MB mu_fid \
  rt_pg pydoc note
results="$work/results.tsv"
: > "$results"
for pdf in "${files[@]}"; do
  name=$(basename "$pdf")
  stem=${name%.pdf}
  if [ -n "$(manifest_field "$name" 9)" ]; then
    printf '%-26s skipped: needs a user password\n' "$name"
    continue
  fi
  pages=$(manifest_field "$name" 8)
  [ -n "$pages" ] || pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  note=""

  timed q "$cli" -q -t docx -j 1 "${ocr[@]}" -o "$work/q" "$pdf"
  q=("$T_WALL" "$T_CPU" "$T_RSS_MB")
  q_fid=NA; q_cjk=NA; q_ord=NA; pydoc=NA; rt=NA
  if [ -f "$work/q/$stem.docx" ]; then
    "$cli" --dump-layout "$work/layout" "$pdf" >/dev/null 2>&1
    fidelity "$pdf" "$work/q/$stem.docx" "$work/layout/$stem.layout.json"
    q_fid=$FID; q_cjk=$FID_CJK; q_ord=$ORD
    if /usr/bin/python3 "$here/scriba/tests/read_docx.py" "$work/q/$stem.docx" >/dev/null 2>&1; then pydoc=ok; else pydoc=FAIL; fi
    rm -f "$work/rt/$stem.pdf"
    timeout -k 10 "$limit" soffice -env:UserInstallation="$rt_profile" --headless --norestore \
      --convert-to pdf --outdir "$work/rt" "$work/q/$stem.docx" >/dev/null 2>&1
    rt=$(pdfinfo "$work/rt/$stem.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
    [ -n "$rt" ] || rt=FAIL
  else
    note="quillon: $(head -c 80 "$work/q.err" | tr '\n' ' ')"
  fi

  if [ $peers -eq 1 ]; then
    timed lo soffice -env:UserInstallation="$profile" --headless --norestore \
      --infilter=writer_pdf_import --convert-to 'docx:MS Word 2007 XML' --outdir "$work/lo" "$pdf"
    fidelity "$pdf" "$work/lo/$stem.docx"
  else
    skipped
  fi
  lo=("$T_WALL" "$T_CPU" "$T_RSS_MB"); lo_fid=$FID; lo_cjk=$FID_CJK
  { [ $T_RC -eq 124 ] || [ $T_RC -eq 137 ]; } && note="$note lo: timeout"

  if [ $peers -eq 1 ]; then
    timed mu mutool convert -o "$work/mu/$stem.docx" "$pdf"
    fidelity "$pdf" "$work/mu/$stem.docx"
  else
    skipped
  fi
  mu=("$T_WALL" "$T_CPU" "$T_RSS_MB"); mu_fid=$FID; mu_cjk=$FID_CJK

  printf '%-26s %5s | %8s %8s %6s %6s %6s | %8s %8s %6s %6s | %8s %8s %6s %6s | %5s %5s %s\n' \
    "$name" "$pages" "${q[@]}" "$q_fid" "$q_ord" "${lo[@]}" "$lo_fid" "${mu[@]}" "$mu_fid" "$rt" "$pydoc" "$note"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
    "$name" "$pages" "${q[@]}" "$q_fid" "${lo[@]}" "$lo_fid" "${mu[@]}" "$mu_fid" "$rt" "$pydoc" \
    "$q_cjk" "$lo_cjk" "$mu_cjk" "$q_ord" >> "$results"
done

/usr/bin/python3 - "$results" <<'PY'
import statistics, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
def num(v):
    return v not in ("NA", "FAIL", "")
def col(i, need=None):
    return [float(r[i]) for r in rows if num(r[i]) and (need is None or need(r))]
both = lambda r: r[15] != "NA"  # files Quillon converted
print()
print("files timed: %d (Quillon converted %d)" % (len(rows), sum(1 for r in rows if both(r))))
for label, idx in (("wall", 2), ("cpu", 3)):
    q, lo, mu = col(idx, both), col(idx + 4, both), col(idx + 8, both)
    print("total %-4s  quillon %8.2f s   libreoffice %8.2f s   mutool %8.2f s" % (label, sum(q), sum(lo), sum(mu)))
    if not lo or not mu:
        continue  # --no-peers: nothing to compare with
    print("  ratio libreoffice/quillon %.1fx   quillon/mutool %.2fx" % (sum(lo) / sum(q), sum(q) / sum(mu)))
    per = [l / q_ for q_, l in zip(q, lo) if q_ > 0]
    print("  per-file libreoffice/quillon: median %.1fx, min %.1fx" % (statistics.median(per), min(per)))
print("peak memory (max RSS over files): quillon %d MB, libreoffice %d MB, mutool %d MB" %
      (max(col(4, both)), max(col(8, both) or [0]), max(col(12, both) or [0])))
for title, cols in (("text fidelity", (5, 9, 13)), ("text fidelity as text (NFKC, CJK line breaks ignored)", (16, 17, 18))):
    print(title + ":")
    for label, idx in zip(("quillon", "libreoffice", "mutool"), cols):
        f = col(idx)
        if f:
            print("  %-11s median %.4f  mean %.4f  (%d files)" % (label, statistics.median(f), statistics.mean(f), len(f)))
    paired = [(float(r[cols[0]]), float(r[cols[1]])) for r in rows if num(r[cols[0]]) and num(r[cols[1]])]
    if paired:
        print("  files where both made a docx: %d; quillon median %.4f vs libreoffice median %.4f" %
              (len(paired), statistics.median(p[0] for p in paired), statistics.median(p[1] for p in paired)))
order = col(19)
if order:
    print("reading order (quillon): median %.4f  mean %.4f  min %.4f  (%d files)" %
          (statistics.median(order), statistics.mean(order), min(order), len(order)))
rt = [(r[0], int(r[1]), r[14]) for r in rows if r[14] not in ("NA",)]
bad = [x for x in rt if x[2] == "FAIL"]
close = [x for x in rt if x[2] != "FAIL" and abs(int(x[2]) - x[1]) <= max(1, round(0.25 * x[1]))]
print("round trip through LibreOffice: %d of %d converted; page count within max(1, 25%%) of the source: %d" %
      (len(rt) - len(bad), len(rt), len(close)))
for x in rt:
    if x not in close:
        print("  %s: source %d pages, round trip %s" % x)
print("python-docx opened %d of %d" % (sum(1 for r in rows if r[15] == "ok"), sum(1 for r in rows if r[15] != "NA")))
PY
