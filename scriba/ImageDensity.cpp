// Every read is checked against the buffer's end first: the bytes come from PDF files and may be
// cut short or lie about their lengths.
#include "scriba/ImageDensity.h"

#include <cstring>

namespace scriba {
namespace {

// Picks a parser from the first bytes of the buffer, then walks the PNG chunks or JPEG segments by
// their stated lengths until it has the pixel size and the density. Both parsers fill an
// ImageDensity in dots per inch and return it only if size and density were both found and pass
// the same range check. Nothing is kept between calls.
constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMinDpi = 1;
constexpr double kMaxDpi = 100000;

// The caller must have checked that four bytes are there. Widening before the shift keeps a top
// byte of 0x80 or more out of the sign bit of int.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

// Also turns away a zero width, height or density, which either format's fields can hold.
bool plausible(const ImageDensity& d) {
  return d.pixelsWide > 0 && d.pixelsHigh > 0 && d.dpiX >= kMinDpi && d.dpiX <= kMaxDpi &&
         d.dpiY >= kMinDpi && d.dpiY <= kMaxDpi;
}

std::optional<ImageDensity> readPng(const std::uint8_t* p, std::size_t n) {
  // Signature, then chunks of length, type, data, CRC. IHDR comes first; pHYs before IDAT.
  std::size_t at = 8;
  ImageDensity d;
  bool header = false;
  bool physical = false;
  while (at + 8 <= n) {
    const std::uint32_t length = be32(p + at);
    const std::uint8_t* type = p + at + 4;
    // Subtracting from n cannot wrap, as the loop condition holds at + 8 <= n, whereas adding a
    // huge length to at might.
    if (length > n - at - 8) return std::nullopt;
    const std::uint8_t* data = p + at + 8;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 8) {
      d.pixelsWide = be32(data);
      d.pixelsHigh = be32(data + 4);
      header = true;
    } else if (std::memcmp(type, "pHYs", 4) == 0 && length >= 9 && data[8] == 1) {
      // Unit 1 means pixels per metre: 11811 * 0.0254 gives 299.9994 dpi.
      d.dpiX = be32(data) * kMetresPerInch;
      d.dpiY = be32(data + 4) * kMetresPerInch;
      physical = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    // Leaves the loop rather than failing, so values already read still count.
    if (n - at - 8 - length < 4) break;  // no room for the CRC
    at += 12 + length;
  }
  if (!header || !physical || !plausible(d)) return std::nullopt;
  return d;
}

bool isFrameHeader(std::uint8_t marker) {
  // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageDensity> readJpeg(const std::uint8_t* p, std::size_t n) {
  std::size_t at = 2;
  ImageDensity d;
  bool frame = false;
  bool density = false;
  // Stops at the first frame header, so a JFIF density after it is not seen.
  while (at + 4 <= n && !frame) {
    if (p[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = p[at + 1];
    // Moves one byte only, since the second 0xFF may itself begin the marker: FF FF E0 is read as
    // E0.
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;  // markers without a length
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // scan data or end: no frame header before
    const std::uint32_t length = be16(p + at + 2);
    // The length counts its own two bytes; below 2, dataLength would wrap round.
    if (length < 2 || length > n - at - 2) return std::nullopt;
    const std::uint8_t* data = p + at + 4;
    const std::uint32_t dataLength = length - 2;
    if (marker == 0xE0 && dataLength >= 12 && std::memcmp(data, "JFIF\0", 5) == 0) {
      const std::uint8_t units = data[7];
      const double x = be16(data + 8);
      const double y = be16(data + 10);
      // Other units give only an aspect ratio, so density stays false. With unit 2, 118 dots per
      // centimetre become 299.72 dpi.
      if (units == 1 || units == 2) {
        const double perInch = units == 1 ? 1.0 : kCentimetresPerInch;
        d.dpiX = x * perInch;
        d.dpiY = y * perInch;
        density = true;
      }
    } else if (isFrameHeader(marker) && dataLength >= 5) {
      // Height comes before width here, after one byte of sample precision.
      d.pixelsHigh = be16(data + 1);
      d.pixelsWide = be16(data + 3);
      frame = true;
    }
    at += 2 + length;
  }
  if (!frame || !density || !plausible(d)) return std::nullopt;
  return d;
}

}  // namespace

std::optional<ImageDensity> ReadImageDensity(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) return std::nullopt;
  if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return readPng(bytes, size);
  // The third byte begins the next marker, where readJpeg starts at offset 2.
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return readJpeg(bytes, size);
  }
  return std::nullopt;
}

}  // namespace scriba
