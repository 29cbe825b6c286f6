#!/bin/bash
# The Windows stage, the last of scripts/test.sh (and so of CI): builds the dependencies and
# Qt's qtbase (cached after the first run), cross-builds the engine, quillon-cli, ferry, the
# launcher, tessel and the window (quillon.exe, its opener helper, the skin gallery) with
# MinGW-w64, runs the tests under Wine (the window tests on Qt's offscreen platform), drives the
# real window under Wine and Xvfb (scripts/windows-gui-run.sh), then converts the corpus to text,
# Word and JPEG with the Linux and the Windows quillon-cli and compares the outputs. The shipped
# folder, with the licences of what it links, is zipped into build-win/quillon-windows.zip.
#
#   scripts/windows-test.sh [--no-tests] [--no-gui] [--no-compare]
#
# Folders: build-win/cross (Windows build, its Wine prefix inside), build-win/linux (the Linux
# quillon-cli it is compared with), build-win/compare (outputs). Dependencies: see
# scripts/windows-deps.sh (QUILLON_WIN_DEPS moves their cache).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-8}
RUN_TESTS=1
RUN_GUI=1
RUN_COMPARE=1
for arg in "$@"; do
  case $arg in
    --no-tests) RUN_TESTS= ;;
    --no-gui) RUN_GUI= ;;
    --no-compare) RUN_COMPARE= ;;
    *) echo "usage: $0 [--no-tests] [--no-gui] [--no-compare]" >&2; exit 2 ;;
  esac
done
B=$ROOT/build-win
mkdir -p "$B"
declare -a TIMES
timed() { # label command...
  local label=$1 t rc=0
  shift
  t=$(date +%s)
  "$@" || rc=$?
  TIMES+=("$label: $(($(date +%s) - t)) s")
  return $rc
}

t=$(date +%s)
scripts/windows-deps.sh | tee "$B/deps.log"
PREFIX=$(tail -1 "$B/deps.log")
QT=$(scripts/windows-qt.sh | tail -1)
TIMES+=("dependencies: $(($(date +%s) - t)) s")

# A fresh cache each time, so that no library path found by an older configuration stays; the
# objects are kept.
rm -f "$B/cross/CMakeCache.txt"
# The window's Qt is the cross-built qtbase; moc, rcc and uic are the host's (same version).
timed "cross configure" cmake -S . -B "$B/cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
  -DQUILLON_WIN_PREFIX="$PREFIX" -DQUILLON_WIN_QT="$QT" -DQUILLON_BUILD_GUI=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The shipped programs first, the window apart (its time is its own line), then the tests.
timed "cross build (engine, programs)" ninja -C "$B/cross" -j"$JOBS" quillon-cli ferry loader tessel
timed "cross build (window)" ninja -C "$B/cross" -j"$JOBS" quillon quillon-opener skin-gallery
[[ -z $RUN_TESTS ]] || timed "cross build (tests)" ninja -C "$B/cross" -j"$JOBS"
# What ships imports system DLLs and our own only: a MinGW DLL (zlib1.dll, libstdc++-6.dll,
# libwinpthread-1.dll) would be missing on a real Windows machine. Qt's DLLs count as ours (they
# ship beside the program); what they import must be the system's too.
SYSTEM='KERNEL32|USER32|SHELL32|ole32|OLEAUT32|ADVAPI32|msvcrt|WS2_32|CRYPT32|bcrypt|GDI32|IMM32|comdlg32'
SYSTEM+='|dwmapi|UxTheme|d3d9|d3d11|dxgi|DWrite|SHCORE|SHLWAPI|WINMM|WTSAPI32|AUTHZ|MPR|NETAPI32|USERENV'
SYSTEM+='|VERSION|api-ms-win-core-[a-z0-9-]+'
ALLOWED="^($SYSTEM|libplatform|libfolium|libscriba|libkestrel|Qt6Core|Qt6Gui|Qt6Widgets)\.dll$"
bad_imports=0
for f in "$B"/cross/bin/*.exe "$B"/cross/bin/*.dll "$B"/cross/bin/tessel.dat "$B"/cross/bin/platforms/*.dll; do
  imports=$(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/.*DLL Name: //p')
  echo "imports of ${f##*/}: $(echo $imports)"
  for d in $imports; do
    [[ $d =~ $ALLOWED ]] || { echo "  unexpected DLL: $d"; bad_imports=1; }
  done
done

# The zip of what ships: the install tree (programs, libraries, Qt beside them, the recognition
# models, the licence texts of every library linked in, in bin/licenses).
package() {
  local root=$B/package/Quillon
  rm -rf "$B/package" "$B/quillon-windows.zip"
  cmake --install "$B/cross" --prefix "$root" >/dev/null
  (cd "$B/package" && zip -qr9 "$B/quillon-windows.zip" Quillon)
  echo "package: $B/quillon-windows.zip, $(find "$root" -type f | wc -l) files," \
    "$(du -m "$B/quillon-windows.zip" | cut -f1) MB, licence texts of $(ls "$root/bin/licenses" | wc -l) parts"
}
timed "package" package

WINE=$B/cross/wine-run
# The first start creates the prefix; done once before the tests run in parallel.
[[ -d $B/cross/wineprefix ]] || timed "wine prefix" "$WINE" cmd /c exit >/dev/null 2>&1 || true

ctest_rc=0
if [[ -n $RUN_TESTS ]]; then
  timed "tests under Wine" ctest --test-dir "$B/cross" -j"$JOBS" -V --timeout 900 \
    >"$B/ctest.log" 2>&1 || ctest_rc=$?
  grep -E "tests passed|tests failed|\(Failed\)|\(Timeout\)" "$B/ctest.log" || true
  # Cases over every test program's output (each result line ends with its time).
  for r in "       OK " "  SKIPPED " "  FAILED  "; do
    echo "cases [$r]: $(grep -cE "^[0-9]+: \[$r\] .*ms\)$" "$B/ctest.log" || true)"
  done
  echo "(reasons of the skipped cases: grep -B1 SKIPPED $B/ctest.log)"
fi

gui_rc=0
if [[ -n $RUN_GUI ]]; then
  timed "window under Wine and Xvfb" scripts/windows-gui-run.sh "$B/cross" >"$B/gui.log" 2>&1 || gui_rc=$?
  grep -E "^(ok|FAIL|windows-gui-run)" "$B/gui.log" || true
fi

compare_rc=0
if [[ -n $RUN_COMPARE ]]; then
  cmake -S . -B "$B/linux" -G Ninja -DQUILLON_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  timed "linux build (quillon-cli)" ninja -C "$B/linux" -j"$JOBS" quillon-cli >/dev/null
  mapfile -t PDFS < <(ls testdata/corpus/*.pdf)
  OUT=$B/compare
  rm -rf "$OUT"
  for type in txt docx jpg; do
    mkdir -p "$OUT/linux/$type" "$OUT/windows/$type"
    # Recognised text may differ by a word between the two compilers' floating point: it is
    # compared word by word below, apart from these byte-for-byte comparisons.
    extra=(--ocr off)
    # Two pages a file keep the JPEG comparison (decoded pixel by pixel) short.
    [[ $type == jpg ]] && extra+=(--pages 1-2)
    timed "linux $type" "$B/linux/bin/quillon-cli" -q -t "$type" "${extra[@]}" -o "$OUT/linux/$type" "${PDFS[@]}" \
      >"$OUT/linux-$type.log" 2>&1 || true
    wpdfs=()
    for f in "${PDFS[@]}"; do wpdfs+=("Z:$ROOT/$f"); done
    timed "windows $type" "$WINE" "$B/cross/bin/quillon-cli.exe" -q -t "$type" "${extra[@]}" -o "Z:$OUT/windows/$type" \
      "${wpdfs[@]}" >"$OUT/windows-$type.log" 2>&1 || true
  done
  echo "files: ${#PDFS[@]} PDF files of testdata/corpus"
  # The scanned fixture and two of the corpus's real scans, read by Tesseract on both sides
  # (--ocr on: also the scan that carries a text layer of its own; one thread, so the times are
  # one page after another).
  SCANS=(testdata/fixtures/scanned-letter.pdf testdata/corpus/issue5747.pdf testdata/corpus/scan-bad.pdf)
  mkdir -p "$OUT/linux/ocr" "$OUT/windows/ocr"
  timed "linux ocr" "$B/linux/bin/quillon-cli" -q -t txt --threads 1 --ocr on --ocr-lang eng -o "$OUT/linux/ocr" \
    "${SCANS[@]}" >"$OUT/linux-ocr.log" 2>&1 || true
  wscans=()
  for f in "${SCANS[@]}"; do wscans+=("Z:$ROOT/$f"); done
  timed "windows ocr" "$WINE" "$B/cross/bin/quillon-cli.exe" -q -t txt --threads 1 --ocr on --ocr-lang eng \
    -o "Z:$OUT/windows/ocr" "${wscans[@]}" >"$OUT/windows-ocr.log" 2>&1 || true
  timed "compare" /usr/bin/python3 scripts/windows-compare.py "$OUT/linux" "$OUT/windows" >"$OUT/compare.log" ||
    compare_rc=$?
  grep -v '^close' "$OUT/compare.log" || true
  echo "(JPEG pages within the tolerance but not equal: $(grep -c '^close' "$OUT/compare.log" || true))"
fi

echo "--- times"
printf '%s\n' "${TIMES[@]}"
((ctest_rc == 0 && gui_rc == 0 && compare_rc == 0 && bad_imports == 0))
