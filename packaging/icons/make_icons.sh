#!/usr/bin/env bash
# Regenerates the hicolor theme's bitmap icons from the program's own icon (256 x 256) with
# ImageMagick; the results are committed, so a build needs no image tools.
# Usage: make_icons.sh SOURCE.png OUT_DIR   (cmake --build build --target quillon_icons)
set -euo pipefail
source=$1
out=$2
for size in 16 22 24 32 48 64 128 256; do
  dir="$out/${size}x${size}/apps"
  mkdir -p "$dir"
  # 8 bits per channel and no time stamps: the same source gives the same bytes.
  convert "$source" -filter Lanczos -resize "${size}x${size}" -depth 8 -strip \
    -define png:exclude-chunks=date,time "PNG32:$dir/quillon.png"
done
