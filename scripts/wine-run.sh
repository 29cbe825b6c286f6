#!/bin/bash
# Runs a Windows program under Wine for ctest (CMAKE_CROSSCOMPILING_EMULATOR): quiet, with a
# prefix of its own in the build folder so no user's Wine setup is touched.
export WINEDEBUG=-all
export WINEPREFIX=${QUILLON_WINEPREFIX:?QUILLON_WINEPREFIX names the Wine prefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec /usr/lib/wine/wine64 "$@"
