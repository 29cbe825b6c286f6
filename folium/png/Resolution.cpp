// The stamp edits the encoded bytes in place of re-encoding: a PNG gets its pHYs chunk right after
// IHDR (an older one is dropped), a JPEG has the density fields of its JFIF segment rewritten.
// Anything that is neither, or is malformed, is left unchanged and reported.
#include "folium/png/Resolution.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace folium::png {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMetresPerInch = 0.0254;
constexpr std::size_t kSignatureBytes = 8;

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

bool stampPng(std::vector<std::uint8_t>& bytes, double dpi) {
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / kMetresPerInch));
  std::vector<std::uint8_t> phys;
  putBe32(phys, 9);
  const std::size_t typeAt = phys.size();
  phys.insert(phys.end(), {'p', 'H', 'Y', 's'});
  putBe32(phys, perMetre);
  putBe32(phys, perMetre);
  phys.push_back(1);  // unit: metre
  putBe32(phys, static_cast<std::uint32_t>(crc32(0, phys.data() + typeAt, 13)));

  // Chunks: length, type, data, CRC. The new pHYs goes right after IHDR; an old one is dropped.
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() + phys.size());
  out.insert(out.end(), bytes.begin(), bytes.begin() + kSignatureBytes);
  std::size_t at = kSignatureBytes;
  bool placed = false;
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = be32(&bytes[at]);
    if (length > bytes.size() - at - 12) return false;  // a chunk past the end: leave it be
    const std::size_t end = at + 12 + length;
    const bool isHeader = std::memcmp(&bytes[at + 4], "IHDR", 4) == 0;
    if (!isHeader && !placed) return false;  // IHDR must come first
    if (std::memcmp(&bytes[at + 4], "pHYs", 4) != 0) {
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (isHeader && !placed) {
      out.insert(out.end(), phys.begin(), phys.end());
      placed = true;
    }
    at = end;
  }
  if (!placed || at != bytes.size()) return false;
  bytes.swap(out);
  return true;
}

bool stampJpeg(std::vector<std::uint8_t>& bytes, double dpi) {
  // SOI, then APP0 "JFIF\0" with version(2), units(1), X density(2), Y density(2).
  if (bytes.size() < 2 + 4 + 12 || bytes[2] != 0xFF || bytes[3] != 0xE0) return false;
  const std::size_t length = (std::size_t{bytes[4]} << 8) | bytes[5];
  if (length < 2 + 12 || length > bytes.size() - 4) return false;
  std::uint8_t* data = &bytes[6];
  if (std::memcmp(data, "JFIF\0", 5) != 0) return false;
  const auto d = static_cast<std::uint32_t>(std::lround(dpi));
  data[7] = 1;  // dots per inch
  data[8] = static_cast<std::uint8_t>(d >> 8);
  data[9] = static_cast<std::uint8_t>(d);
  data[10] = static_cast<std::uint8_t>(d >> 8);
  data[11] = static_cast<std::uint8_t>(d);
  return true;
}

}  // namespace

double shownResolution(double pixelsWide, double pixelsHigh, double shownWidth,
                       double shownHeight) {
  if (!(pixelsWide > 0 && pixelsHigh > 0 && shownWidth > 0 && shownHeight > 0)) return 0;
  const double pointsPerPixel = std::sqrt(shownWidth * shownHeight / (pixelsWide * pixelsHigh));
  return kPointsPerInch / pointsPerPixel;
}

bool stampResolution(std::vector<std::uint8_t>& bytes, double dpi) {
  if (!(dpi >= 1 && dpi <= 65535)) return false;
  if (bytes.size() >= kSignatureBytes && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    return stampPng(bytes, dpi);
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return stampJpeg(bytes, dpi);
  }
  return false;
}

}  // namespace folium::png
