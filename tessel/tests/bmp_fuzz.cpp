// Fuzz target of the BMP parser (scripts/fuzz.sh runs it; fuzz_bmp_regression replays the kept
// inputs in tests/fuzz/bmp).
// Each accepted input must describe itself consistently; any out-of-bounds read is reported by
// the address sanitizer the target is built with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tessel/BmpLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bmp = tessel::ParseBmp(std::span(data, size));
  if (bmp) {
    const std::size_t need =
        platform::DibStride(bmp->width, bmp->bitsPerPixel) * static_cast<std::size_t>(bmp->height);
    if (bmp->bits.size() != need) std::abort();
    if (bmp->bitsPerPixel <= 8 && bmp->palette.size() != (1u << bmp->bitsPerPixel)) std::abort();
  }
  return 0;
}
