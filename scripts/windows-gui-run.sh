#!/bin/bash
# Drives the Windows program (quillon.exe) under Wine on a private Xvfb as a person would: adds a
# PDF through the add button and the file dialog (pointer and keyboard), converts it to Word, then
# to text after choosing the type in the settings dialog, answers the questions, hands a second
# file over from a second start of the program, and closes the window. It checks the outputs (the
# .docx opens with python-docx and holds the text; the .txt is UTF-16 with a byte-order mark) and
# keeps screenshots in the output folder. Prints what it checked; exits non-zero on a failure.
#
#   scripts/windows-gui-run.sh [folder]    # a build folder (default build-win/cross) or an
#                                          # installed copy: <folder>/bin/quillon.exe is started
#
# Wine gets a prefix of its own (build-win/gui/wineprefix), so the window tests' prefix keeps no
# settings of this run. Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-win/cross}" && pwd)
OUT=$ROOT/build-win/gui
PDF=$ROOT/testdata/corpus/multicolumn.pdf
SECOND=$ROOT/testdata/corpus/hello_world_rotated.pdf
EXPECT="Two-Column Document with Lorem Ipsum"
for tool in Xvfb xdotool import; do
  command -v $tool >/dev/null || { echo "windows-gui-run: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.log
export WINEPREFIX=$OUT/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
WINE=/usr/lib/wine/wine64

failures=0
check() { # description condition...
  local what=$1
  shift
  if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# A display nobody uses: Xvfb picks it and writes its number.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp 2>"$OUT/xvfb.log")
xvfb_pid=$!
read -r -t 20 display <&3
export DISPLAY=:$display
# Whatever still runs in this run's own Wine prefix ends with it.
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A copy left running in this prefix would take the start's hand-over and no window would open.
/usr/lib/wine/wineserver -k 2>/dev/null || true
[[ -d $WINEPREFIX ]] || "$WINE" cmd /c exit >/dev/null 2>&1 || true
# A first run each time: no settings, no earlier outputs.
USERDIR=$(ls -d "$WINEPREFIX"/drive_c/users/*/ | grep -v /Public/ | head -1)
rm -rf "$USERDIR/AppData/Roaming/Wrenfield" "$USERDIR/Documents/Quillon"
RESULTS=$USERDIR/Documents/Quillon

# The program's visible windows, one "id width height x y" line each, largest first.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --class quillon.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $WIDTH $HEIGHT $X $Y"
  done | sort -k2,2nr
}
count() { windows | awk '$2 > 150' | wc -l; }
# Waits until the program shows `n` windows (of some size) or the time runs out.
wait_windows() { # n seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    (($(count) == $1)) && return 0
    sleep 0.1
  done
  return 1
}
shot() { import -window root "$OUT/$1.png"; }
# Clicks at an offset from the main window's corner (the skin's layout is fixed).
click() { xdotool mousemove $((MX + $1)) $((MY + $2)) click 1; }

add_file() { # windows path
  click 68 89
  wait_windows 2 10 || return 1
  sleep 0.5
  xdotool type --delay 15 "$1"
  xdotool key Return
  wait_windows 1 10
}
# Start, the confirmation question (Yes has the focus), the conversion, the completion question
# (answered No: no folder window opens).
convert() { # screenshot prefix
  click 203 89
  wait_windows 2 10 || return 1
  sleep 0.3
  shot "$1-confirm"
  xdotool key Return
  local i seen=
  for ((i = 0; i < 600; i++)); do
    sleep 0.1
    windows | sed "s/^/$1 $i: /" >>"$OUT/windows.log"
    # The completion question is the small box that follows the progress dialog.
    if windows | awk '$2 > 150 && $2 < 400' | grep -q .; then break; fi
    # The progress dialog: taller than the questions, smaller than the main window.
    if [[ -z $seen ]] && windows | awk '$3 > 150 && $3 < 400' | grep -q .; then
      shot "$1-progress"
      seen=1
    fi
  done
  sleep 0.3
  shot "$1-completion"
  xdotool key alt+n
  wait_windows 1 10
}

t0=$(date +%s)
"$WINE" "$BUILD/bin/quillon.exe" >"$OUT/quillon.log" 2>&1 &
check "the main window opens" wait_windows 1 60
read -r MAIN _ _ MX MY < <(windows | head -1) || { echo "windows-gui-run: no window, stopped"; exit 1; }
echo "      main window at $MX,$MY after $(($(date +%s) - t0)) s"
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
sleep 1

check "a file is added through the add button and the file dialog" add_file "Z:$PDF"
sleep 2  # the helper process opens the file and the row gets its page count
shot main-queued
check "converting to Word asks, converts and asks to open the folder" convert word
check "the .docx exists" test -s "$RESULTS/multicolumn.docx"
check "the .docx opens with python-docx and holds the text" /usr/bin/python3 -c "
import docx, sys
text = '\n'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs)
sys.exit(0 if sys.argv[2] in text and len(text) > 2000 else 1)" "$RESULTS/multicolumn.docx" "$EXPECT"

# Text: the queue is emptied, the type chosen in the settings dialog, the file added again.
click 416 111
sleep 1
click 496 111
wait_windows 2 10 && sleep 0.5
shot settings
click 272 139   # the output type's drop-down
sleep 1
click 250 173   # its second entry, text
sleep 0.5
click 430 361   # OK
check "the settings dialog closes with the text type" wait_windows 1 10
check "the file is added again" add_file "Z:$PDF"
sleep 2
check "converting to text asks, converts and asks to open the folder" convert text
check "the .txt exists" test -s "$RESULTS/multicolumn.txt"
check "the .txt is UTF-16 with its byte-order mark and holds the text" /usr/bin/python3 -c "
import sys
raw = open(sys.argv[1], 'rb').read()
sys.exit(0 if raw[:2] == b'\xff\xfe' and sys.argv[2] in raw.decode('utf-16') else 1)" \
  "$RESULTS/multicolumn.txt" "$EXPECT"

# A second start hands its file to the running copy over the named pipe and ends.
click 416 111
sleep 1
t=$(date +%s)
"$WINE" "$BUILD/bin/quillon.exe" "Z:$SECOND" >"$OUT/second.log" 2>&1 && second_rc=0 || second_rc=$?
check "a second start hands its file over and ends at once (exit $second_rc, $(($(date +%s) - t)) s)" \
  test "$second_rc" = 0 -a $(($(date +%s) - t)) -lt 20
sleep 2
check "the second start opened no window of its own" test "$(windows | awk '$2 >= 700' | wc -l)" = 1
shot main-handed-over
check "the handed-over file converts in the running copy" convert handover
check "its .txt exists" test -s "$RESULTS/hello_world_rotated.txt"

click 679 8   # the close button
# The prefix is this run's own: once its processes are gone (the program and its helpers), the
# server ends.
check "the close button ends the program and its helpers" timeout 20 /usr/lib/wine/wineserver -w

echo "windows-gui-run: $failures failed; screenshots in $OUT ($(($(date +%s) - t0)) s)"
((failures == 0))
