#!/bin/bash
# The desktop program's start-up and its window's responsiveness while converting.
#
#   bench/bench_window.sh [build dir] [runs]
#
# Start-up: build/bin/quillon with QUILLON_FIRST_PAINT_EXIT=1 prints the wall clock of the main
# window's first paint and ends; the time from just before the process is started to that paint is
# measured `runs` times (default 10) on the offscreen platform and under a private Xvfb, with a
# home whose settings exist already (no first-run page). Responsiveness: bench_window_events
# converts freeculture.pdf (352 pages) and a 1056-page manual (freeculture.pdf three times over,
# joined with mutool) to .docx in the real main window, offscreen and under Xvfb, and prints the
# longest gap between two events the window's thread handled; then a folder of 1000 small PDF
# files is dropped on the window and the longest gap is measured while they open (in helper
# processes) and fill the queue. Aims: first paint within 300 ms, no gap over 100 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-10}
corpus=$(cd "$here/../testdata/corpus" && pwd)
for tool in Xvfb xdpyinfo mutool /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done
for prog in quillon bench_window_events; do
  [ -x "$build/bin/$prog" ] || { echo "bench: no $build/bin/$prog (build it first)" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A private X server on the first free display from 140 on.
display=""
for n in $(seq 140 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then display=":$n"; break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$display" ] && break
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$display" ] || { echo "bench: no X server could be started" >&2; exit 1; }

mkdir -p "$scratch/home"
# The first start makes the settings (and would open the first-run page: BROWSER is a no-op).
printf '#!/bin/sh\nexit 0\n' > "$scratch/browser.sh"
chmod +x "$scratch/browser.sh"
env -i HOME="$scratch/home" PATH=/usr/bin:/bin BROWSER="$scratch/browser.sh" \
  QT_QPA_PLATFORM=offscreen QUILLON_FIRST_PAINT_EXIT=1 "$build/bin/quillon" >/dev/null 2>&1

echo "== start-up: process start to the main window's first paint (ms, $runs runs)"
for platform in offscreen xcb; do
  /usr/bin/python3 - "$build/bin/quillon" "$scratch" "$platform" "$display" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
prog, scratch, platform, display, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
env = {"HOME": scratch + "/home", "PATH": "/usr/bin:/bin", "BROWSER": scratch + "/browser.sh",
       "QT_QPA_PLATFORM": platform, "QUILLON_FIRST_PAINT_EXIT": "1", "LANG": "C.UTF-8"}
if platform == "xcb":
    env["DISPLAY"] = display
times = []
for _ in range(runs):
    start = time.time()
    out = subprocess.run([prog], env=env, capture_output=True, text=True, timeout=60).stdout
    paint = [l for l in out.splitlines() if l.startswith("first-paint ")]
    if not paint:
        sys.exit("bench: no first paint reported")
    times.append(int(paint[0].split()[1]) / 1000.0 - start * 1000.0)
print(f"{platform:10s} min {min(times):7.1f}  median {statistics.median(times):7.1f}  max {max(times):7.1f}")
PY
done

echo "== responsiveness while converting to .docx"
free="$corpus/freeculture.pdf"
mutool merge -o "$scratch/manual-1056.pdf" "$free" "$free" "$free" 2>/dev/null
for target in "$free" "$scratch/manual-1056.pdf"; do
  QT_QPA_PLATFORM=offscreen "$build/bin/bench_window_events" "$target" docx 2>/dev/null |
    sed 's/^/offscreen  /'
  env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bin/bench_window_events" "$target" docx \
    2>/dev/null | sed 's/^/xcb        /'
done

echo "== responsiveness while a dropped folder of 1000 small PDF files fills the queue"
mkdir -p "$scratch/drop-1000"
for i in $(seq -w 1 1000); do
  cp "$corpus/hello_world_rotated.pdf" "$scratch/drop-1000/file-$i.pdf"
done
QT_QPA_PLATFORM=offscreen "$build/bin/bench_window_events" "$scratch/drop-1000" 2>/dev/null |
  sed 's/^/offscreen  /'
env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bin/bench_window_events" "$scratch/drop-1000" \
  2>/dev/null | sed 's/^/xcb        /'
