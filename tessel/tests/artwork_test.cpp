// The fifteen shipped skin bitmaps: file format, sizes, strip frames, the corner key pixels of the
// backgrounds, and that the strips blend into the backgrounds at the places the windows put them.
// Also checks that the component carries exactly the committed files.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrel/Kestrel.h"
#include "platform/bitmap.h"
#include "platform/utf.h"
#include "tessel/BmpLoader.h"
#include "tessel/ResourceTables.h"

namespace com = platform::com;

namespace {

// The trailing slash lets file names be appended directly. The component test cuts it off again,
// because the base folder given to Init gets a separator of its own.
const std::string kArt = std::string(QUILLON_SOURCE_DIR) + "/tessel/art/bmp/";

// One expected row per bitmap. frameWidth also picks the checks: with 0 a bitmap must have key
// pixels at its corners, with any other value it must have none and is compared frame by frame.
struct Expected {
  std::int32_t id;
  const char* file;
  int width;
  int height;
  int frameWidth;  // 0 for a background
};

// Kept in the order of tessel::BitmapRows(), because the first test pairs both tables by index.
// Strip widths are five frames, so 175 goes with 35.
const Expected kBitmaps[] = {
    {0x10000001, "mwnd.bmp", 700, 450, 0},
    {0x10000002, "sbtn_help.bmp", 150, 18, 30},
    {0x10000003, "sbtn_min.bmp", 150, 18, 30},
    {0x10000004, "sbtn_close.bmp", 175, 18, 35},
    {0x10000005, "ibtn_load.bmp", 600, 100, 120},
    {0x10000006, "ibtn_conv.bmp", 600, 100, 120},
    {0x10000007, "ibtn_del.bmp", 325, 55, 65},
    {0x10000008, "ibtn_empty.bmp", 325, 55, 65},
    {0x10000009, "ibtn_setting.bmp", 325, 55, 65},
    {0x1000000a, "ibtn_mansv.bmp", 325, 55, 65},
    {0x1000000c, "ibtn_openfolder.bmp", 130, 24, 26},
    {0x1000000d, "ndlg_w500h230.bmp", 500, 230, 0},
    {0x1000000e, "ndlg_w500h350.bmp", 500, 350, 0},
    {0x1000000f, "btn_ok.bmp", 425, 25, 85},
    {0x10000010, "btn_cancel.bmp", 425, 25, 85},
};

// A file that cannot be opened gives an empty vector, not an error, so callers notice it through a
// size check or a refused parse.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// 0xRRGGBB of pixel (x, y), y counted from the top.
std::uint32_t pixel(const platform::DibBitmap& bmp, int x, int y) {
  const std::size_t stride = platform::DibStride(bmp.width, 24);
  const std::uint8_t* p =
      bmp.bits.data() + static_cast<std::size_t>(bmp.height - 1 - y) * stride + x * 3;
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

// Uses EXPECT_TRUE because the ASSERT macros need a void function. A refused file is recorded as a
// failure and a default bitmap is returned.
platform::DibBitmap load(const char* file) {
  auto bmp = tessel::ParseBmp(readFile(kArt + file));
  EXPECT_TRUE(bmp) << file;
  return bmp ? *bmp : platform::DibBitmap{};
}

// Red and blue are equal here, so a key comparison alone would not reveal swapped channels in
// pixel().
constexpr std::uint32_t kKey = 0xFF00FF;

}  // namespace

// Reads the raw header bytes instead of calling ParseBmp, since the parser also accepts top-down
// files, other depths and trailing bytes, which the shipped art must not have.
TEST(Artwork, FilesAreUncompressed24BitBottomUpAtTheirSizes) {
  // Must be fatal: the loop indexes BitmapRows() with positions taken from kBitmaps.
  ASSERT_EQ(tessel::BitmapRowCount(), std::size(kBitmaps));
  for (std::size_t i = 0; i < std::size(kBitmaps); ++i) {
    const Expected& e = kBitmaps[i];
    const stResInfo& row = tessel::BitmapRows()[i];
    EXPECT_EQ(row.nResId, e.id);
    EXPECT_EQ(platform::ToUtf8(row.szResPathName), e.file);
    const auto bytes = readFile(kArt + e.file);
    ASSERT_GE(bytes.size(), 54u) << e.file;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(le32(bytes, 14), 40u) << e.file;
    EXPECT_EQ(static_cast<std::int32_t>(le32(bytes, 18)), e.width) << e.file;
    EXPECT_EQ(static_cast<std::int32_t>(le32(bytes, 22)), e.height) << e.file << " (bottom-up)";
    EXPECT_EQ(bytes[28], 24) << e.file;
    EXPECT_EQ(le32(bytes, 30), 0u) << e.file << " compression";
    const std::size_t stride = platform::DibStride(e.width, 24);
    EXPECT_EQ(le32(bytes, 10), 54u);
    EXPECT_EQ(bytes.size(), 54 + stride * e.height) << e.file;
    EXPECT_EQ(le32(bytes, 2), bytes.size()) << e.file;
  }
}

TEST(Artwork, BackgroundsHaveExactlyThreeKeyPixelsPerCorner) {
  for (const Expected& e : kBitmaps) {
    const auto bmp = load(e.file);
    std::set<std::pair<int, int>> keys;
    for (int y = 0; y < bmp.height; ++y) {
      for (int x = 0; x < bmp.width; ++x) {
        if (pixel(bmp, x, y) == kKey) keys.insert({x, y});
      }
    }
    if (e.frameWidth != 0) {
      EXPECT_TRUE(keys.empty()) << e.file << ": a strip has no shape";
      continue;
    }
    const int w = e.width, h = e.height;
    const std::set<std::pair<int, int>> expected = {
        {0, 0},     {1, 0},     {0, 1},     {w - 1, 0},     {w - 2, 0},     {w - 1, 1},
        {0, h - 1}, {1, h - 1}, {0, h - 2}, {w - 1, h - 1}, {w - 2, h - 1}, {w - 1, h - 2}};
    EXPECT_EQ(keys, expected) << e.file;
  }
}

TEST(Artwork, StripsHoldFiveDistinctStateFrames) {
  for (const Expected& e : kBitmaps) {
    if (e.frameWidth == 0) continue;
    EXPECT_EQ(e.width / 5, e.frameWidth) << e.file;
    const auto bmp = load(e.file);
    auto frameDiffers = [&](int a, int b) {
      for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < e.frameWidth; ++x) {
          if (pixel(bmp, a * e.frameWidth + x, y) != pixel(bmp, b * e.frameWidth + x, y))
            return true;
        }
      }
      return false;
    };
    // Normal, hover, pressed and disabled all look different from one another.
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b)
        EXPECT_TRUE(frameDiffers(a, b)) << e.file << " " << a << "/" << b;
    }
  }
}

// A strip's normal frame is opaque: where its edge meets the window, it must carry the window's
// colour, or a visible box appears around the button.
TEST(Artwork, ButtonEdgesMatchTheBackgroundsTheySitOn) {
  struct Placement {
    const char* strip;
    const char* background;
    int x;
    int y;
  };
  const Placement placements[] = {
      {"ibtn_load.bmp", "mwnd.bmp", 10, 40},
      {"ibtn_conv.bmp", "mwnd.bmp", 145, 40},
      {"ibtn_del.bmp", "mwnd.bmp", 305, 85},
      {"ibtn_empty.bmp", "mwnd.bmp", 385, 85},
      {"ibtn_setting.bmp", "mwnd.bmp", 465, 85},
      {"ibtn_mansv.bmp", "mwnd.bmp", 545, 85},
      {"sbtn_help.bmp", "mwnd.bmp", 700 - 95, 0},
      {"sbtn_min.bmp", "mwnd.bmp", 700 - 66, 0},
      {"sbtn_close.bmp", "mwnd.bmp", 700 - 37, 0},
      {"sbtn_close.bmp", "ndlg_w500h230.bmp", 463, 0},
      {"sbtn_close.bmp", "ndlg_w500h350.bmp", 463, 0},
      {"btn_cancel.bmp", "ndlg_w500h230.bmp", 392, 182},
      {"ibtn_openfolder.bmp", "ndlg_w500h350.bmp", 425, 48},
      {"btn_ok.bmp", "ndlg_w500h350.bmp", 289, 300},
      {"btn_cancel.bmp", "ndlg_w500h350.bmp", 387, 300},
  };
  for (const Placement& p : placements) {
    const auto strip = load(p.strip);
    const auto back = load(p.background);
    const int fw = strip.width / 5, fh = strip.height;
    // The four corners of frame 0 (outside any rounded outline) and the left edge's middle.
    const std::pair<int, int> probes[] = {
        {0, 1}, {fw - 1, 1}, {0, fh - 1}, {fw - 1, fh - 1}, {0, fh / 2}};
    for (const auto& [px, py] : probes) {
      EXPECT_EQ(pixel(strip, px, py), pixel(back, p.x + px, p.y + py))
          << p.strip << " on " << p.background << " at " << px << "," << py;
    }
  }
}

// The component's embedded bitmaps (load type 2) are the committed files (load type 1).
TEST(Artwork, ComponentCarriesTheCommittedFiles) {
  ComMgrInit();
  const std::u16string path = platform::ToUtf16(std::string(QUILLON_BIN_DIR) + "/tessel.dat");
  ComRegSvr(path.c_str(), tessel::CLSID_ResMgr);
  com::Ref<vel_IResMgr> embedded, files;
  ASSERT_EQ(
      ComCreateInst(tessel::CLSID_ResMgr, nullptr, 1, tessel::IID_vel_IResMgr, embedded.put()),
      com::kOk);
  ASSERT_EQ(ComCreateInst(tessel::CLSID_ResMgr, nullptr, 1, tessel::IID_vel_IResMgr, files.put()),
            com::kOk);
  embedded->Init(2, nullptr);
  const std::u16string art = platform::ToUtf16(kArt.substr(0, kArt.size() - 1));
  files->Init(1, art.c_str());
  for (const Expected& e : kBitmaps) {
    std::uint32_t a = 0, b = 0;
    embedded->LoadRes(e.id, 1, &a);
    files->LoadRes(e.id, 1, &b);
    ASSERT_NE(a, 0u) << e.file;
    ASSERT_NE(b, 0u) << e.file;
    const auto ba = platform::BitmapObject(a);
    const auto bb = platform::BitmapObject(b);
    EXPECT_EQ(ba->width, e.width);
    EXPECT_EQ(ba->height, e.height);
    EXPECT_TRUE(ba->bits == bb->bits)
        << e.file << ": rebuild tessel.dat after regenerating the art";
    embedded->FreeRes(a);
    files->FreeRes(b);
  }
  embedded.reset();
  files.reset();
  ComUnregSvr(tessel::CLSID_ResMgr);
  ComMgrUninit();
}
