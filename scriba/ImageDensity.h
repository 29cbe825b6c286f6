// The pixel size and resolution an image file states about itself: a PNG's IHDR and pHYs chunks,
// a JPEG's frame header and JFIF density. Word processors size an inserted picture file by its
// resolution; scriba does the same for the pictures it is given (see scriba.h). Pure byte
// parsing, bounded by the buffer, no decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace scriba {

struct ImageDensity {
  std::uint32_t pixelsWide = 0;
  std::uint32_t pixelsHigh = 0;
  double dpiX = 0;  // dots per inch
  double dpiY = 0;
};

// Nullopt when the bytes are neither PNG nor JPEG, are cut short, or state no absolute resolution
// (a PNG without pHYs or with an aspect ratio only, a JPEG without JFIF density in inches or
// centimetres) or an implausible one (below 1 dpi or above 100 000 dpi).
std::optional<ImageDensity> ReadImageDensity(const std::uint8_t* bytes, std::size_t size);

}  // namespace scriba
