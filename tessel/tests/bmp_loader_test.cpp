// The BMP parser: good files of every accepted shape, and an array of files that must fail
// cleanly — truncated, lying about sizes and offsets, unsupported — plus a seeded mutation run
// that the sanitizer build turns into an out-of-bounds detector.
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tessel/BmpLoader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as BMP fields are stored. at() throws on an offset outside the file,
// so a mistyped offset fails the test.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = v & 0xFF;
  b.at(at + 1) = v >> 8;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = (v >> (8 * i)) & 0xFF;
}

// A BMP file with a 40-byte header; pixel bytes are a running counter so flips are visible.
Bytes makeBmp(int w, int h, int bpp, std::uint32_t paletteEntries = 0) {
  // Rounds each row up to whole 32-bit words: 13 pixels at 24 bits are 312 bits, so (312 + 31) /
  // 32 = 10 words, or 40 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  // A negative height means top-down rows. Only the row count uses the absolute value; the header
  // field keeps the sign.
  const std::size_t rows = static_cast<std::size_t>(h < 0 ? -h : h);
  const std::size_t offset = 14 + 40 + paletteEntries * 4;
  Bytes b(offset + stride * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size()));
  put32(b, 10, static_cast<std::uint32_t>(offset));
  put32(b, 14, 40);
  put32(b, 18, static_cast<std::uint32_t>(w));
  put32(b, 22, static_cast<std::uint32_t>(h));
  put16(b, 26, 1);
  put16(b, 28, static_cast<std::uint16_t>(bpp));
  // At 8 bits or fewer, a count of zero stands for a full palette, although none is stored then;
  // the "palette past end" case builds on that.
  put32(b, 46, paletteEntries);
  for (std::uint32_t i = 0; i < paletteEntries; ++i) put32(b, 54 + i * 4, 0x00102030u + i);
  // Because 7 is odd, the byte values repeat only after 256 bytes, so neighbouring short rows
  // differ.
  for (std::size_t i = offset; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

const std::string kArt = std::string(QUILLON_SOURCE_DIR) + "/tessel/art/bmp/";

}  // namespace

TEST(BmpParse, AcceptsEveryUncompressedShape) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    // At width 13 the rows need padding at every depth but 32 bits, so a stride without rounding
    // would show.
    const Bytes file = makeBmp(13, 7, bpp, bpp <= 8 ? 2 : 0);
    const auto bmp = tessel::ParseBmp(file);
    ASSERT_TRUE(bmp) << bpp;
    EXPECT_EQ(bmp->width, 13);
    EXPECT_EQ(bmp->height, 7);
    EXPECT_EQ(bmp->bitsPerPixel, bpp);
    EXPECT_EQ(bmp->bits.size(), platform::DibStride(13, bpp) * 7);
    if (bpp <= 8) {
      // Two stored entries, the rest padded so every index a pixel can hold has a colour.
      ASSERT_EQ(bmp->palette.size(), 1u << bpp);
      EXPECT_EQ(bmp->palette[1], 0x00102031u);
      // At 1 bit the two stored entries fill the palette and the last is entry 1; at 4 and 8 bits
      // the last is padding.
      EXPECT_EQ(bmp->palette.back(), bpp == 1 ? 0x00102031u : 0u);
    }
  }
}

TEST(BmpParse, TopDownRowsAreStoredBottomUp) {
  const Bytes down = makeBmp(3, -4, 24);
  const auto bmp = tessel::ParseBmp(down);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->height, 4);
  const std::size_t stride = platform::DibStride(3, 24);
  // File row 0 (top) becomes stored row 3 (bottom-up: last row is the top).
  EXPECT_EQ(std::memcmp(bmp->bits.data() + 3 * stride, down.data() + 54, stride), 0);
  EXPECT_EQ(std::memcmp(bmp->bits.data(), down.data() + 54 + 3 * stride, stride), 0);
}

TEST(BmpParse, CoreHeaderFiles) {
  Bytes b(14 + 12 + 2 * 3 + 4, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, 14 + 12 + 6);
  put32(b, 14, 12);
  put16(b, 18, 5);
  put16(b, 20, 1);
  put16(b, 22, 1);
  put16(b, 24, 1);
  b[26] = 0x11;      // entry 0: blue 0x11
  b[29 + 2] = 0x22;  // entry 1: red 0x22
  const auto bmp = tessel::ParseBmp(b);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->palette.size(), 2u);
  EXPECT_EQ(bmp->palette[0], 0x11u);
  EXPECT_EQ(bmp->palette[1], 0x220000u);
}

TEST(BmpParse, RefusesBrokenAndLyingFiles) {
  const Bytes good = makeBmp(10, 10, 24);
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"signature only", {'B', 'M'}},
      {"wrong signature", with([](Bytes& b) { b[0] = 'M'; })},
      {"header cut", Bytes(good.begin(), good.begin() + 30)},
      {"last row cut", Bytes(good.begin(), good.end() - 1)},
      {"no pixels", Bytes(good.begin(), good.begin() + 54)},
      {"height lies", with([](Bytes& b) { put32(b, 22, 11); })},
      {"width lies", with([](Bytes& b) { put32(b, 18, 11); })},
      {"huge height", with([](Bytes& b) { put32(b, 22, 0x7FFFFFFF); })},
      {"huge negative height", with([](Bytes& b) { put32(b, 22, 0x80000000u); })},
      {"huge width", with([](Bytes& b) { put32(b, 18, 1u << 20); })},
      {"zero width", with([](Bytes& b) { put32(b, 18, 0); })},
      {"negative width", with([](Bytes& b) { put32(b, 18, 0xFFFFFFF6u); })},
      {"zero height", with([](Bytes& b) { put32(b, 22, 0); })},
      {"pixel offset past end", with([](Bytes& b) { put32(b, 10, 0xFFFFFFF0u); })},
      {"pixel offset into headers", with([](Bytes& b) { put32(b, 10, 20); })},
      {"pixel offset shifted", with([](Bytes& b) { put32(b, 10, 55); })},
      {"header size 20", with([](Bytes& b) { put32(b, 14, 20); })},
      {"header size past end", with([](Bytes& b) { put32(b, 14, 4000); })},
      {"header size huge", with([](Bytes& b) { put32(b, 14, 0xFFFFFFFFu); })},
      {"two planes", with([](Bytes& b) { put16(b, 26, 2); })},
      {"7 bits", with([](Bytes& b) { put16(b, 28, 7); })},
      {"0 bits", with([](Bytes& b) { put16(b, 28, 0); })},
      {"run-length", with([](Bytes& b) { put32(b, 30, 1); })},
      {"bit fields", with([](Bytes& b) { put32(b, 30, 3); })},
      {"palette larger than depth",
       [] {
         Bytes b = makeBmp(4, 4, 1, 2);
         put32(b, 46, 3);
         return b;
       }()},
      {"palette past end",
       [] {
         Bytes b = makeBmp(4, 4, 8, 0);  // 256 entries implied, none stored
         return Bytes(b.begin(), b.begin() + 54 + 16);
       }()},
  };
  for (const Case& c : cases) EXPECT_FALSE(tessel::ParseBmp(c.file)) << c.name;
}

TEST(BmpParse, EveryTruncationOfAShippedBitmapIsRefused) {
  const Bytes file = readFile(kArt + "ibtn_openfolder.bmp");
  ASSERT_GT(file.size(), 1000u);
  ASSERT_TRUE(tessel::ParseBmp(file));
  // Tries each length up to 64, which covers the headers, then steps by 97. That shares no factor
  // with the 392-byte stride, so the cuts fall at varying places in a row.
  for (std::size_t n = 0; n < file.size(); n += (n < 64 ? 1 : 97)) {
    EXPECT_FALSE(tessel::ParseBmp(std::span(file.data(), n))) << n;
  }
  // Trailing bytes after the pixels are allowed (the file-size field is not trusted either way).
  Bytes longer = file;
  longer.resize(file.size() + 10, 0xEE);
  EXPECT_TRUE(tessel::ParseBmp(longer));
}

// Seeded mutations of small files: each result is either refused or internally consistent.
TEST(BmpParse, MutatedFilesNeverReadOrPromiseTooMuch) {
  // The fixed seed repeats the same mutations on each run, so a failing round can be reproduced.
  std::mt19937 rng(20261216);
  // The seeds cover five depths, one top-down file, and one whose palette is implied but not
  // stored.
  const std::vector<Bytes> seeds = {makeBmp(7, 5, 24), makeBmp(9, -3, 8, 16), makeBmp(33, 2, 1, 2),
                                    makeBmp(4, 4, 32), makeBmp(5, 3, 4, 0)};
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes b = seeds[round % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % b.size();
      switch (rng() % 4) {
        case 0: b[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2: b.resize(at); break;
        default: b[at] = (rng() % 2) ? 0xFF : 0x00; break;
      }
      // A cut at offset 0 empties the file, and the next rng() % b.size() would divide by zero.
      if (b.empty()) break;
    }
    const auto bmp = tessel::ParseBmp(b);
    if (!bmp) continue;
    ++accepted;
    ASSERT_GT(bmp->width, 0);
    ASSERT_GT(bmp->height, 0);
    ASSERT_EQ(bmp->bits.size(), platform::DibStride(bmp->width, bmp->bitsPerPixel) *
                                    static_cast<std::size_t>(bmp->height));
    if (bmp->bitsPerPixel <= 8) {
      ASSERT_EQ(bmp->palette.size(), 1u << bmp->bitsPerPixel);
    }
  }
  // If every mutant were refused, the checks above would not have run at all.
  EXPECT_GT(accepted, 0) << "the mutations should leave some files intact";
}

TEST(BmpFile, MissingFoldersAndSpecialFilesAreRefused) {
  EXPECT_FALSE(tessel::LoadBmpFile(u"/nonexistent/x.bmp"));
  EXPECT_FALSE(tessel::LoadBmpFile(u"/tmp"));
  // This device has no end of file, so a loader that reads until the end would not return.
  EXPECT_FALSE(tessel::LoadBmpFile(u"/dev/zero"));
  EXPECT_FALSE(tessel::LoadBmpFile(u""));
  // The u"" prefix turns the joined literal, path macro included, into char16_t text.
  const auto bmp = tessel::LoadBmpFile(u"" QUILLON_SOURCE_DIR "/tessel/art/bmp/btn_ok.bmp");
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width, 425);
}
