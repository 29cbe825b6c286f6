// The resolution scriba reads from picture bytes: hand-made PNG and JPEG headers, good and bad.
#include "scriba/ImageDensity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scriba::ReadImageDensity;

// Both formats store integers high byte first; each cast to char keeps only the low 8 bits of its
// shift, so 300 (0x12C) gives 00 00 01 2C.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// A chunk with a zero CRC: the reader does not check CRCs.
std::string chunk(const char* type, const std::string& data) {
  // The length field counts the data alone, so a chunk takes 12 bytes more than its data: IHDR
  // with 13 bytes of data takes 25.
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(0);
}

// `extra` lands between IHDR and IDAT, at offset 8 + 25 = 33, where a pHYs chunk has to stand to
// count.
std::string png(std::uint32_t w, std::uint32_t h, const std::string& extra) {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5)) + extra +
         chunk("IDAT", "xx") + chunk("IEND", "");
}

// Unit 1 means pixels per metre; 0 gives only the ratio of the axes.
std::string pHYs(std::uint32_t x, std::uint32_t y, char unit) {
  return chunk("pHYs", be32(x) + be32(y) + std::string(1, unit));
}

// Unlike a PNG chunk's length, this one includes its own two bytes: the 14 bytes of data from jfif
// are stated as 16.
std::string segment(unsigned char marker, const std::string& data) {
  return std::string{'\xFF', static_cast<char>(marker)} +
         be16(static_cast<std::uint32_t>(data.size() + 2)) + data;
}

std::string jfif(char units, std::uint32_t x, std::uint32_t y) {
  // The explicit lengths keep the zero bytes, at which a plain literal would end.
  return segment(0xE0, std::string("JFIF\0\x01\x01", 7) + std::string(1, units) + be16(x) +
                           be16(y) + std::string("\0\0", 2));
}

std::string jpeg(const std::string& head, unsigned char sof, std::uint32_t w, std::uint32_t h) {
  return std::string("\xFF\xD8", 2) + head +
         segment(sof,
                 std::string("\x08", 1) + be16(h) + be16(w) + std::string("\x01\x01\x11\x00", 4)) +
         segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "scan" +
         std::string("\xFF\xD9", 2);
}

struct Case {
  const char* what;
  std::string bytes;
  bool found;
  double dpiX, dpiY;
  std::uint32_t w, h;
};

TEST(ImageDensity, ReadsPngAndJpegResolutionAndRefusesWhatItCannotTrust) {
  const std::string goodPng = png(300, 150, pHYs(11811, 5906, 1));
  const Case cases[] = {
      {"png at 300 x 150 dpi", goodPng, true, 299.9994, 150.0124, 300, 150},
      {"png aspect ratio only", png(300, 150, pHYs(1, 1, 0)), false, 0, 0, 0, 0},
      {"png without pHYs", png(300, 150, ""), false, 0, 0, 0, 0},
      {"png pHYs after IDAT", png(300, 150, "") + pHYs(11811, 11811, 1), false, 0, 0, 0, 0},
      {"png zero density", png(300, 150, pHYs(0, 0, 1)), false, 0, 0, 0, 0},
      {"png cut inside pHYs", goodPng.substr(0, 8 + 25 + 12), false, 0, 0, 0, 0},
      {"png chunk longer than the file",
       std::string("\x89PNG\r\n\x1a\n", 8) + be32(0xFFFFFFF0) + "IHDR", false, 0, 0, 0, 0},
      {"jpeg in dots per inch", jpeg(jfif(1, 150, 75), 0xC0, 200, 100), true, 150, 75, 200, 100},
      {"jpeg in dots per cm", jpeg(jfif(2, 100, 100), 0xC0, 200, 100), true, 254, 254, 200, 100},
      {"progressive jpeg", jpeg(jfif(1, 72, 72), 0xC2, 640, 480), true, 72, 72, 640, 480},
      {"jpeg aspect ratio only", jpeg(jfif(0, 1, 1), 0xC0, 200, 100), false, 0, 0, 0, 0},
      {"jpeg without JFIF", jpeg("", 0xC0, 200, 100), false, 0, 0, 0, 0},
      {"jpeg cut inside JFIF", jpeg(jfif(1, 150, 75), 0xC0, 200, 100).substr(0, 12), false, 0, 0, 0,
       0},
      {"jpeg height left to DNL", jpeg(jfif(1, 150, 75), 0xC0, 200, 0), false, 0, 0, 0, 0},
      {"not an image", "GIF89a......", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d =
        ReadImageDensity(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    ASSERT_EQ(d.has_value(), c.found);
    if (!d) continue;
    EXPECT_NEAR(d->dpiX, c.dpiX, 0.001);
    EXPECT_NEAR(d->dpiY, c.dpiY, 0.001);
    EXPECT_EQ(d->pixelsWide, c.w);
    EXPECT_EQ(d->pixelsHigh, c.h);
  }
  EXPECT_FALSE(ReadImageDensity(nullptr, 10).has_value());
}

}  // namespace
