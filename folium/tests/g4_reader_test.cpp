// The Group 4 reader against MuPDF: bitmaps encoded by MuPDF's own Group 4 encoder read back as
// exactly the pixels MuPDF's decoder gives, and damaged or unusual streams make the reader give
// up (its caller then leaves the image to MuPDF).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "folium/fax/G4Reader.h"
#include "folium/tests/MupdfDecode.h"

namespace {

using folium::test::context;

using Bitmap = std::vector<std::uint8_t>;  // packed rows, 1 = black, (w + 7) / 8 bytes each

struct Image {
  int w = 0;
  int h = 0;
  Bitmap bits;
  std::size_t stride() const { return (static_cast<std::size_t>(w) + 7) / 8; }
  bool at(int x, int y) const { return (bits[y * stride() + x / 8] >> (7 - x % 8)) & 1; }
  void set(int x, int y) {
    bits[y * stride() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
};

Image blank(int w, int h) { return Image{w, h, Bitmap((static_cast<std::size_t>(w) + 7) / 8 * h)}; }

std::vector<std::uint8_t> encodeG4(const Image& image) {
  fz_context* ctx = context();
  Bitmap whiteAsOne = image.bits;  // MuPDF's encoder takes 0 as black
  for (std::uint8_t& b : whiteAsOne) b = static_cast<std::uint8_t>(~b);
  fz_buffer* buf = fz_compress_ccitt_fax_g4(ctx, whiteAsOne.data(), image.w, image.h);
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buf, &data);
  std::vector<std::uint8_t> out(data, data + size);
  fz_drop_buffer(ctx, buf);
  return out;
}

// MuPDF's decoding, black as 1.
Bitmap decodeWithMupdf(const std::vector<std::uint8_t>& g4, int w, int h) {
  fz_context* ctx = context();
  Bitmap out((static_cast<std::size_t>(w) + 7) / 8 * h);
  fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, g4.data(), g4.size());
  fz_stream* raw = fz_open_buffer(ctx, buf);
  fz_stream* fax = fz_open_faxd(ctx, raw, -1, 0, 0, w, h, 1, 1);
  const std::size_t got = fz_read(ctx, fax, out.data(), out.size());
  fz_drop_stream(ctx, fax);
  fz_drop_stream(ctx, raw);
  fz_drop_buffer(ctx, buf);
  if (got != out.size()) out.clear();
  return out;
}

// The reader's rows painted into a bitmap; empty when it gave up before `h` rows.
Bitmap decodeWithReader(const std::vector<std::uint8_t>& g4, int w, int h) {
  folium::fax::G4Reader reader(g4, static_cast<std::uint32_t>(w));
  Image image = blank(w, h);
  for (int y = 0; y < h; ++y) {
    const std::vector<std::uint32_t>* changes = reader.nextRow();
    if (changes == nullptr) return {};
    for (std::size_t k = 0; k < changes->size(); k += 2) {
      const std::uint32_t to =
          k + 1 < changes->size() ? (*changes)[k + 1] : static_cast<std::uint32_t>(w);
      for (std::uint32_t x = (*changes)[k]; x < to; ++x) image.set(static_cast<int>(x), y);
    }
  }
  return image.bits;
}

// Rows like a scanned page: strokes that drift a few pixels from row to row (vertical modes),
// appear and end (pass mode), and long runs between them (make-up codes).
Image scanLike(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Image image = blank(w, h);
  struct Stroke {
    int x, width;
  };
  std::vector<Stroke> strokes;
  for (int y = 0; y < h; ++y) {
    if (rng() % 3 == 0)
      strokes.push_back({static_cast<int>(rng() % w), 1 + static_cast<int>(rng() % 12)});
    for (Stroke& s : strokes) {
      s.x += static_cast<int>(rng() % 7) - 3;
      s.width = std::max(1, s.width + static_cast<int>(rng() % 5) - 2);
      for (int x = std::max(0, s.x); x < std::min(w, s.x + s.width); ++x) image.set(x, y);
    }
    std::erase_if(strokes, [&](const Stroke&) { return rng() % 9 == 0; });
  }
  return image;
}

}  // namespace

TEST(G4Reader, ReadsWhatMupdfsEncoderWritesAsMupdfDecodesIt) {
  struct Case {
    const char* name;
    Image image;
  };
  std::mt19937 rng(7);
  const auto noise = [&](int w, int h, unsigned percent) {
    Image image = blank(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (rng() % 100 < percent) image.set(x, y);
      }
    }
    return image;
  };
  // Black and white runs of every length up to twice the longest make-up code.
  const auto longRuns = [&](int w, int h) {
    Image image = blank(w, h);
    for (int y = 0; y < h; ++y) {
      bool black = y % 2 == 1;
      for (int x = 0; x < w;) {
        const int run = 1 + static_cast<int>(rng() % 5200);
        for (int i = x; i < std::min(w, x + run); ++i) {
          if (black) image.set(i, y);
        }
        x += run;
        black = !black;
      }
    }
    return image;
  };
  Image allBlack = blank(1728, 5);
  for (auto& b : allBlack.bits) b = 0xFF;
  Image edges = blank(9, 4);  // black only in the first and the last column
  for (int y = 0; y < 4; ++y) {
    edges.set(0, y);
    edges.set(8, y);
  }
  const Case cases[] = {
      {"all white", blank(1728, 6)},
      {"all black", allBlack},
      {"one column", noise(1, 40, 50)},
      {"black at both edges", edges},
      {"noise 7 wide", noise(7, 30, 50)},
      {"noise 65 wide", noise(65, 30, 30)},
      {"sparse noise 2561 wide", noise(2561, 12, 2)},
      {"long runs 11000 wide", longRuns(11000, 40)},
      {"scan-like 1728 x 300", scanLike(1728, 300, 1)},
      {"scan-like 64 x 200", scanLike(64, 200, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> g4 = encodeG4(c.image);
    const Bitmap want = decodeWithMupdf(g4, c.image.w, c.image.h);
    ASSERT_EQ(want, c.image.bits);  // the round trip itself, and black as 1 on both sides
    EXPECT_EQ(decodeWithReader(g4, c.image.w, c.image.h), want);
  }
}

TEST(G4Reader, GivesUpOnDamageAndOnCodesItLeavesToMupdf) {
  const Image page = scanLike(300, 80, 3);
  const std::vector<std::uint8_t> g4 = encodeG4(page);
  ASSERT_EQ(decodeWithReader(g4, 300, 80), page.bits);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    int w, h;
  };
  const Case cases[] = {
      {"cut in half",
       {g4.begin(), g4.begin() + static_cast<std::ptrdiff_t>(g4.size() / 2)},
       300,
       80},
      {"no data", {}, 8, 1},
      {"an end-of-line code first", {0x00, 0x10}, 8, 1},
      {"uncompressed mode", {0x02, 0x00, 0x00}, 8, 1},
      // horizontal mode, white 10, black 0: a row of 8 overrun
      {"runs past the row's end", {0x27, 0x0D, 0xC0}, 8, 1},
      // VL1 on the first row: a change left of the imaginary white row's end, then VL3 before it
      {"a change left of the one before", {0x40, 0x80}, 8, 1},
      {"no columns", g4, 0, 80},
      {"the end of the block before the last row", encodeG4(blank(16, 2)), 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(decodeWithReader(c.data, c.w, c.h).empty());
  }
  // Once given up, it stays so.
  const std::vector<std::uint8_t> none;
  folium::fax::G4Reader reader(none, 8);
  EXPECT_EQ(reader.nextRow(), nullptr);
  EXPECT_EQ(reader.nextRow(), nullptr);
}
