// The JPEG convertor's platform-free parts: the page size it accepts, the libjpeg encoder with its
// in-memory destination (checked by decoding with libjpeg), and replacing files.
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
#include "quillon/convert/CP2JConvertor.h"
#include "quillon/convert/FileReplace.h"
#include "quillon/convert/JpegEncoder.h"
#include "quillon/convert/JpegMemoryDest.h"
#include "quillon/convert/tests/jpeg_test_util.h"

namespace qc = quillon::convert;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

TEST(JpegPageSize, SanePageSizes) {
  struct Case {
    int w, h;
    bool sane;
  } cases[] = {
      {1240, 1755, true},                            // A4 at 150 dpi
      {4967, 7022, true},                            // A0 at 150 dpi
      {9921, 14031, true},                           // A4 at 1200 dpi
      {10240, 16384, true},                          // exactly the pixel cap
      {10241, 16384, false}, {30000, 30000, false},  // a 200 x 200 inch page at 150 dpi
      {65500, 1, true},      {65501, 1, false},      // beyond what JPEG can encode
      {1, 65501, false},     {0, 10, false},        {10, -1, false},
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
