#!/usr/bin/env bash
# Installs whatever is missing, builds Quillon and starts it. Arguments go to the program; until
# the window program exists they go to the command-line converter (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

# The launcher offers a pending, verified update, else starts the program named in loader.ini.
if [ -x build/bin/quillon ] && [ -x build/bin/loader ]; then
  exec build/bin/loader
fi
exec build/bin/quillon-cli "$@"
