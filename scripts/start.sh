#!/usr/bin/env bash
# Installs whatever is missing, builds Quillon and starts the desktop program. Once the launcher is
# built it starts the program through it (it offers a downloaded update first), as the installed
# copy does. Arguments are passed on; the program ignores them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "start.sh: no display (DISPLAY is not set): the program needs a desktop or an X server" >&2
  exit 1
fi
if [ -x build/bin/loader ]; then
  exec build/bin/loader "$@"
fi
exec build/bin/quillon "$@"
