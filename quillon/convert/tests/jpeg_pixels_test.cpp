// The JPEG convertor's platform-free parts: depth conversion, DIB rows to RGB rows, the libjpeg
// encoder with its in-memory destination (checked by decoding with libjpeg), and replacing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "platform/utf.h"
#include "quillon/convert/DibPixels.h"
#include "quillon/convert/FileReplace.h"
#include "quillon/convert/JpegEncoder.h"
#include "quillon/convert/JpegMemoryDest.h"
#include "quillon/convert/tests/jpeg_test_util.h"

namespace qc = quillon::convert;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

platform::DibBitmap makeDib(int w, int h, int bpp, Bytes rows,
                            std::vector<std::uint32_t> pal = {}) {
  platform::DibBitmap d;
  d.width = w;
  d.height = h;
  d.bitsPerPixel = bpp;
  d.bits = std::move(rows);
  d.palette = std::move(pal);
  return d;
}

// ---------------------------------------------------------------------------------------------
// Depth conversion

struct DepthCase {
  const char* name;
  platform::DibBitmap source;
  Bytes expected;  // 24-bit DIB rows, padding included
};

std::vector<DepthCase> depthCases() {
  std::vector<DepthCase> cases;
  // 1 bpp, width 10 crosses a byte; palette black/white. Row 0: 1010000011 -> bytes A0 C0.
  cases.push_back({"1bpp",
                   makeDib(10, 1, 1, {0xA0, 0xC0, 0x00, 0x00}, {0x000000, 0xFFFFFF}),
                   {}});
  {
    Bytes e;
    const int bits[10] = {1, 0, 1, 0, 0, 0, 0, 0, 1, 1};
    for (int b : bits) e.insert(e.end(), 3, b ? 0xFF : 0x00);
    e.resize(32, 0);  // stride of 10 pixels at 24 bits: 30 -> 32
    cases.back().expected = e;
  }
  // 4 bpp, width 3: indices 1, 2, 15; the palette holds three entries, so 15 is black.
  cases.push_back({"4bpp short palette",
                   makeDib(3, 1, 4, {0x12, 0xF0, 0x00, 0x00}, {0x000000, 0x102030, 0xA0B0C0}),
                   {0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0, 0, 0, 0, 0, 0, 0}});
  // 8 bpp, width 2 height 2: every row's colours come from the table, in B-G-R order.
  cases.push_back({"8bpp",
                   makeDib(2, 2, 8, {0, 1, 0, 0, 1, 0, 0, 0}, {0xFF0000, 0x00FF00}),
                   {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,
                    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0, 0}});
  // 16 bpp 5-5-5: white, pure blue, pure green, pure red, (1,1,1), top bit ignored.
  cases.push_back({"16bpp",
                   makeDib(6, 1, 16,
                           {0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03,
                            0x00, 0x7C, 0x21, 0x04, 0x00, 0x80}),
                   {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 8, 8, 8, 0, 0, 0, 0, 0}});
  // 32 bpp: the fourth byte is dropped, whatever it holds.
  cases.push_back({"32bpp",
                   makeDib(2, 1, 32, {1, 2, 3, 0xEE, 4, 5, 6, 0x77}),
                   {1, 2, 3, 4, 5, 6, 0, 0}});
  // 24 bpp passes unchanged, padding included in the copy of the pixels only.
  cases.push_back({"24bpp", makeDib(1, 2, 24, {9, 8, 7, 0, 6, 5, 4, 0}),
                   {9, 8, 7, 0, 6, 5, 4, 0}});
  return cases;
}

TEST(DibPixels, ConvertsEveryDepthTo24Bits) {
  for (const DepthCase& c : depthCases()) {
    SCOPED_TRACE(c.name);
    platform::DibBitmap out;
    ASSERT_TRUE(qc::convertTo24Bits(c.source, out));
    EXPECT_EQ(out.width, c.source.width);
    EXPECT_EQ(out.height, c.source.height);
    EXPECT_EQ(out.bitsPerPixel, 24);
    EXPECT_EQ(out.bits, c.expected);
  }
}

TEST(DibPixels, RefusesMalformedSources) {
  const platform::DibBitmap bad[] = {
      makeDib(0, 1, 24, {}),
      makeDib(2, 2, 2, Bytes(8)),          // no such depth
      makeDib(3, 2, 32, Bytes(12 * 2 - 1)),  // one byte short of two rows
      makeDib(5, -1, 8, Bytes(8)),
  };
  for (const auto& b : bad) {
    platform::DibBitmap out = makeDib(1, 1, 24, Bytes(4, 1));
    EXPECT_FALSE(qc::convertTo24Bits(b, out));
    EXPECT_TRUE(out.bits.empty());
    EXPECT_EQ(out.width, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Rows

TEST(DibPixels, ReversesRowsAndSwapsBlueAndRed) {
  // Width 2 (stride 8 with 2 padding bytes), height 3: stored bottom-up rows B0, B1, B2.
  const platform::DibBitmap dib = makeDib(2, 3, 24,
                                          {1, 2, 3, 4, 5, 6, 0xEE, 0xEE,           // bottom
                                           11, 12, 13, 14, 15, 16, 0xEE, 0xEE,     // middle
                                           21, 22, 23, 24, 25, 26, 0xEE, 0xEE});   // top
  Bytes rgb;
  ASSERT_TRUE(qc::dibToRgbRows(dib, 2, 3, rgb));
  const Bytes expected = {23, 22, 21, 26, 25, 24,   // top row first
                          13, 12, 11, 16, 15, 14,   // middle row stays in the middle
                          3, 2, 1, 6, 5, 4};
  EXPECT_EQ(rgb, expected);

  // Even height: the two rows trade places.
  const platform::DibBitmap two = makeDib(1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0});
  ASSERT_TRUE(qc::dibToRgbRows(two, 1, 2, rgb));
  EXPECT_EQ(rgb, (Bytes{6, 5, 4, 3, 2, 1}));
}

TEST(DibPixels, RowsFollowTheReportedSizeWithinTheBitmap) {
  const platform::DibBitmap dib = makeDib(2, 2, 24, {1, 2, 3, 4, 5, 6, 0, 0,
                                                     7, 8, 9, 10, 11, 12, 0, 0});
  Bytes rgb;
  // A smaller reported size takes the leading bytes of the leading stored rows.
  ASSERT_TRUE(qc::dibToRgbRows(dib, 1, 1, rgb));
  EXPECT_EQ(rgb, (Bytes{3, 2, 1}));
  // Larger than the bitmap, or not 24 bits: refused instead of reading past the pixels.
  EXPECT_FALSE(qc::dibToRgbRows(dib, 3, 2, rgb));
  EXPECT_TRUE(rgb.empty());
  EXPECT_FALSE(qc::dibToRgbRows(dib, 2, 3, rgb));
  EXPECT_FALSE(qc::dibToRgbRows(dib, 0, 2, rgb));
  EXPECT_FALSE(qc::dibToRgbRows(makeDib(2, 2, 32, Bytes(16)), 2, 2, rgb));
}

TEST(DibPixels, SanePageSizes) {
  struct Case {
    int w, h;
    bool sane;
  } cases[] = {
      {1240, 1755, true},    // A4 at 150 dpi
      {4967, 7022, true},    // A0 at 150 dpi
      {9921, 14031, true},   // A4 at 1200 dpi
      {10240, 16384, true},  // exactly the pixel cap
      {10241, 16384, false},
      {30000, 30000, false},  // a 200 x 200 inch page at 150 dpi
      {65500, 1, true},
      {65501, 1, false},      // beyond what JPEG can encode
      {1, 65501, false},
      {0, 10, false},
      {10, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qc::isSanePageSize(c.w, c.h), c.sane) << c.w << " x " << c.h;
  }
}

// ---------------------------------------------------------------------------------------------
// Encoder

TEST(JpegEncoder, WritesABaselineQuality100StreamThatDecodes) {
  // Odd sizes (not multiples of the 16-pixel MCU), a smooth colour gradient.
  const int w = 37, h = 23;
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 6);
      p[1] = static_cast<std::uint8_t>(y * 10);
      p[2] = 128;
    }
  }
  Bytes jpeg;
  ASSERT_TRUE(qc::compressRgbToJpeg(rgb.data(), w, h, jpeg));
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg.back(), 0xD9);

  const jpegtest::Markers m = jpegtest::scanMarkers(jpeg);
  EXPECT_TRUE(m.baseline) << "SOF0 expected";
  EXPECT_FALSE(m.progressive);
  EXPECT_TRUE(m.jfif);
  ASSERT_EQ(m.quantTables.size(), 2u);  // luminance and chrominance
  for (const auto& table : m.quantTables) {
    for (int v : table) EXPECT_EQ(v, 1);  // quality 100: every divisor is 1
  }

  const jpegtest::Image img = jpegtest::decodeJpeg(jpeg);
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, w);
  EXPECT_EQ(img.height, h);
  EXPECT_GT(jpegtest::psnr(rgb, img.rgb), 40.0);
}

TEST(JpegEncoder, StreamsLongerThanTheWorkingBufferArriveWhole) {
  // Noise compresses badly: the stream spans many 4096-byte buffers plus a remainder.
  const int w = 160, h = 90;
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t s = 12345;
  for (auto& b : rgb) {
    s = s * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(s >> 24);
  }
  Bytes jpeg;
  ASSERT_TRUE(qc::compressRgbToJpeg(rgb.data(), w, h, jpeg));
  EXPECT_GT(jpeg.size(), 5 * qc::JpegMemoryDest::kBufferSize);
  EXPECT_EQ(jpeg.back(), 0xD9);
  const jpegtest::Image img = jpegtest::decodeJpeg(jpeg);
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, w);
  EXPECT_EQ(img.height, h);
}

TEST(JpegEncoder, LibjpegErrorsComeBackAsFailureInsteadOfExit) {
  // 70000 pixels is beyond the format; the standard error manager would end the process here.
  Bytes row(70000 * 3, 200);
  Bytes jpeg = {1, 2, 3};
  EXPECT_FALSE(qc::compressRgbToJpeg(row.data(), 70000, 1, jpeg));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_FALSE(qc::compressRgbToJpeg(nullptr, 4, 4, jpeg));
  EXPECT_FALSE(qc::compressRgbToJpeg(row.data(), 0, 1, jpeg));
  // The encoder is still usable afterwards.
  EXPECT_TRUE(qc::compressRgbToJpeg(row.data(), 100, 1, jpeg));
}

// ---------------------------------------------------------------------------------------------
// Replacing files

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            (std::string("quillon-replace-") + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::u16string path16(const std::string& name) const {
    return (m_dir / fs::path(platform::ToUtf16(name))).u16string();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_dir)) {
      out.push_back(platform::ToUtf8(e.path().filename().u16string()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path m_dir;
};

TEST_F(FileReplaceTest, ReplacesAnOlderLongerFileWholly) {
  const Bytes old(10000, 'o');
  {
    std::ofstream f(m_dir / fs::path(u"报告_页面_0001.jpg"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  }
  const Bytes data = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
  ASSERT_TRUE(qc::writeFileReplacing(path16("报告_页面_0001.jpg"), data.data(), data.size()));
  EXPECT_EQ(jpegtest::readFile(m_dir / fs::path(u"报告_页面_0001.jpg")), data);
  EXPECT_EQ(names(), std::vector<std::string>{"报告_页面_0001.jpg"});  // no temporary left
}

TEST_F(FileReplaceTest, FailuresLeaveNoFileAndNoTemporary) {
  const Bytes data(100, 7);
  // The final name is taken by a folder: the rename fails, the folder stays, the temporary goes.
  fs::create_directory(m_dir / "taken.jpg");
  EXPECT_FALSE(qc::writeFileReplacing(path16("taken.jpg"), data.data(), data.size()));
  EXPECT_TRUE(fs::is_directory(m_dir / "taken.jpg"));
  EXPECT_EQ(names(), std::vector<std::string>{"taken.jpg"});
  // The folder does not exist.
  EXPECT_FALSE(qc::writeFileReplacing(path16("missing/x.jpg"), data.data(), data.size()));
  EXPECT_FALSE(qc::writeFileReplacing(u"", data.data(), data.size()));
  EXPECT_EQ(names(), std::vector<std::string>{"taken.jpg"});
}

}  // namespace
