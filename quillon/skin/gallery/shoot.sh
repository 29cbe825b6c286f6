#!/usr/bin/env bash
# Screenshots of skin-gallery under Xvfb: one run of the gallery per scene, the whole screen taken
# with ImageMagick's import once the scene has settled.
#   quillon/skin/gallery/shoot.sh <build dir> [output dir, default docs/screenshots]
set -euo pipefail
build=${1:?build directory}
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${2:-$root/docs/screenshots}
gallery=$build/bin/skin-gallery
mkdir -p "$out"

scene() {  # scene <file name> <gallery arguments...>
  local name=$1
  shift
  xvfb-run -a -s "-screen 0 1252x632x24" bash -c '
    "$0" "$@" --exit-after 5000 &
    pid=$!
    sleep 3
    import -window root "'"$out/$name"'"
    wait $pid' "$gallery" "$@"
  echo "$out/$name"
}

# Pointer on the start button (hover frame), the add button held down (pressed frame), the remove
# button disabled (disabled frame); the settings OK button held down.
scene skin-gallery-states.png --hover main:1001 --press main:1000 --disable main:1005 \
  --press setting:1
# Pointer on the main window's close caption button; the progress dialog's cancel button disabled.
scene skin-gallery-caption-hover.png --hover main:1013 --disable progress:2
# The settings combo box dropped down (its list drawn by vel_SkinListBox), pointer on the main
# window's check box (hover ring).
scene skin-gallery-combo-popup.png --popup --hover main:2001
# The service button's long tooltip from the program-wide tooltip service, pointer on the check box
# of the settings dialog (hover ring).
scene skin-gallery-tooltip.png --hover setting:1024 --tooltip main:1002
# The queue list in the main window's list place: a hundred rows scrolled down 20 and 6 steps (30 px)
# sideways, row 23 selected, columns wider than the list, so both skinned bars show.
scene skin-gallery-list.png --list 20,6,23
