#!/usr/bin/env bash
# Screenshots of skin-gallery under Xvfb: one run of the gallery per scene, the whole screen taken
# with ImageMagick's import once the scene has settled.
#   quillon/app/gallery/shoot.sh <build dir> [output dir, default docs/screenshots] [name prefix]
# With a name prefix only the scenes whose file names start with it are taken. The gallery runs in
# a home of its own (documents folder 文档, as on a Chinese desktop), so the settings dialog shows
# a first run's settings and the account's own settings are never touched.
set -euo pipefail
build=${1:?build directory}
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${2:-$root/docs/screenshots}
only=${3:-}
gallery=$build/bin/skin-gallery
mkdir -p "$out"
scratch=$(mktemp -d /tmp/skin-gallery-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home/lin
mkdir -p "$HOME/.config" "$HOME/文档" "$HOME/下载" "$HOME/图片"
echo 'XDG_DOCUMENTS_DIR="$HOME/文档"' >"$HOME/.config/user-dirs.dirs"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR

scene() {  # scene <file name> <gallery arguments...>
  local name=$1
  shift
  [[ $name == "$only"* ]] || return 0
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
# The settings dialog on a first run's settings, the pointer on the folder button with its tooltip.
scene settings-dialog.png --hover setting:1012 --tooltip setting:1012
# The folder chooser opened from the settings dialog's folder button, moved beside it: the edit
# box with the selected path above the folder tree.
scene settings-chooser.png --chooser 200,150
