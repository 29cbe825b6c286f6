// The resolution folium stamps into picture bytes: it reads back as scriba reads it, and the
// stamped bytes still decode (MuPDF) to the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "folium/png/PngWriter.h"
#include "folium/png/Resolution.h"
#include "folium/tests/MupdfDecode.h"
#include "scriba/ImageDensity.h"

namespace {

using folium::png::shownResolution;
using folium::png::stampResolution;

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Width and height MuPDF decodes the bytes to, or -1 -1 when it refuses them.
std::pair<int, int> decodedSize(const std::vector<std::uint8_t>& bytes) {
  fz_pixmap* pix = folium::test::decodePng(bytes);
  if (pix == nullptr) return {-1, -1};
  const std::pair<int, int> size{fz_pixmap_width(folium::test::context(), pix),
                                 fz_pixmap_height(folium::test::context(), pix)};
  fz_drop_pixmap(folium::test::context(), pix);
  return size;
}

double readBack(const std::vector<std::uint8_t>& bytes) {
  const auto d = scriba::ReadImageDensity(bytes.data(), bytes.size());
  return d ? d->dpiX : 0;
}

std::size_t count(const std::vector<std::uint8_t>& bytes, const std::string& what) {
  std::size_t n = 0;
  for (auto it = bytes.begin();
       (it = std::search(it, bytes.end(), what.begin(), what.end())) != bytes.end(); ++it) {
    ++n;
  }
  return n;
}

TEST(Resolution, ShownResolutionIsPixelsOverInches) {
  EXPECT_DOUBLE_EQ(shownResolution(1000, 500, 240, 120), 300);
  EXPECT_DOUBLE_EQ(shownResolution(1000, 500, 120, 240), 300);  // turned a quarter
  EXPECT_DOUBLE_EQ(shownResolution(10, 10, 100, 100), 7.2);     // an icon blown up
  EXPECT_EQ(shownResolution(1000, 500, 0, 120), 0);
  EXPECT_EQ(shownResolution(0, 500, 240, 120), 0);
}

TEST(Resolution, StampedPngAndJpegReadBackAndStillDecode) {
  folium::png::ImageHeader header;
  header.width = 3;
  header.height = 2;
  const std::uint8_t rows[] = {0, 128, 255, 255, 128, 0};
  std::vector<std::uint8_t> png =
      folium::png::encodePng(header, rows, 3, folium::png::defaultCompression(header));
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(readBack(png), 0);  // no resolution until stamped
  ASSERT_TRUE(stampResolution(png, 300));
  EXPECT_NEAR(readBack(png), 300, 0.013);  // whole pixels per metre: within 0.0127 dpi
  ASSERT_TRUE(stampResolution(png, 150));  // a second stamp replaces the first
  EXPECT_NEAR(readBack(png), 150, 0.013);
  EXPECT_EQ(count(png, "pHYs"), 1u);
  EXPECT_EQ(decodedSize(png), std::make_pair(3, 2));

  // A JFIF JPEG that states only an aspect ratio gets a density in dots per inch.
  std::vector<std::uint8_t> jpeg =
      readFile(std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/fixtures/gradient-8x8.jpg");
  ASSERT_GT(jpeg.size(), 20u);
  EXPECT_EQ(readBack(jpeg), 0);
  ASSERT_TRUE(stampResolution(jpeg, 200.4));
  EXPECT_EQ(readBack(jpeg), 200);
  EXPECT_EQ(decodedSize(jpeg), std::make_pair(8, 8));
}

TEST(Resolution, BytesItCannotStampStayAsTheyWere) {
  std::vector<std::uint8_t> jpeg =
      readFile(std::string(QUILLON_SOURCE_DIR) + "/scriba/tests/fixtures/gradient-8x8.jpg");
  // The same JPEG without its JFIF segment (SOI, then the rest after APP0).
  const std::size_t app0 = 2 + 2 + ((jpeg[4] << 8) | jpeg[5]);
  std::vector<std::uint8_t> bare(jpeg.begin(), jpeg.begin() + 2);
  bare.insert(bare.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(app0), jpeg.end());
  folium::png::ImageHeader header;
  header.width = 1;
  header.height = 1;
  const std::uint8_t row[] = {7};
  const std::vector<std::uint8_t> png =
      folium::png::encodePng(header, row, 1, folium::png::defaultCompression(header));
  const std::vector<std::vector<std::uint8_t>> cases = {
      bare,                                                   // no JFIF: not added
      std::vector<std::uint8_t>(png.begin(), png.end() - 5),  // PNG cut inside IEND
      {'G', 'I', 'F', '8', '9', 'a', 0, 0},                   // another format
      {},
  };
  for (const auto& original : cases) {
    auto bytes = original;
    EXPECT_FALSE(stampResolution(bytes, 300));
    EXPECT_EQ(bytes, original);
  }
  for (double dpi : {0.0, 0.5, 70000.0, std::nan("")}) {
    auto bytes = png;
    EXPECT_FALSE(stampResolution(bytes, dpi)) << dpi;
    EXPECT_EQ(bytes, png);
  }
}

}  // namespace
