#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking Quillon need.
# Idempotent: when everything is present it only runs one dpkg query and returns.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # the layout check of the C++ files (pinned: other versions lay out differently)
  clang-format-14
  # folium: MuPDF is shipped as static archives; these are the libraries it needs at link time
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz0b
  libfreetype-dev zlib1g-dev
  # lector: text recognition of scanned pages, with the English and Chinese models and the script
  # detection model (pages without a language of their own)
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-chi-sim tesseract-ocr-chi-tra
  tesseract-ocr-osd
  # JPEG page images (IJG 6b interface of libjpeg-turbo)
  libjpeg62-turbo-dev
  # scriba: the zip container of .docx
  libzip-dev
  # ferry and the HTTP client; signatures of updates
  libcurl4-openssl-dev libsodium-dev
  # windows
  qt6-base-dev qt6-translations-l10n
  fonts-noto-cjk fonts-wqy-microhei
  # tests
  libgtest-dev libgmock-dev xvfb xauth imagemagick
  # real-window runs: pointer and keyboard, window lookup, the desktop's opener
  xdotool x11-utils xdg-utils
  # the accessibility bus and its registry, read by the screen-reader test; its session bus
  at-spi2-core dbus-daemon python3-pyatspi
  # checks of the installed desktop entry and AppStream description; file: xdg-open's type lookup
  appstream desktop-file-utils file
  # the Debian package: dependencies from the shared libraries, and its check
  dpkg-dev lintian
  libreoffice-writer-nogui python3-docx
  # faces as wide as the ones our documents name (Times New Roman, Arial, Courier New): without
  # them LibreOffice sets the text in wider substitutes and reflowed pages run over
  fonts-liberation2
  # the structure corpus of the benchmarks: Markdown sources to .docx (bench/structure)
  pandoc
  # peers of the benchmarks and reference outputs of the tests
  mupdf-tools poppler-utils poppler-data time tesseract-ocr
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
