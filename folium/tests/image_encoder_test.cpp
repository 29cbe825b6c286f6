// The PNG writer and the image encoder, read back by MuPDF's own PNG decoder: every PNG the
// writer makes decodes to the samples it was given, and every image of real and hand-made PDFs
// decodes to the picture MuPDF paints from the PDF (compared over white, so a stencil as 1-bit
// grey with a transparent value equals the stencil as alpha).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "folium/ImageEncoder.h"
#include "folium/png/PngWriter.h"
#include "folium/tests/MupdfDecode.h"
#include "folium/tests/TestPdf.h"

namespace {

using folium::test::context;
using folium::test::decodePng;

using folium::png::ColourType;
using folium::png::Compression;
using folium::png::ImageHeader;
using folium::png::PngWriter;
using folium::png::RowFilter;

const std::string kCorpus = QUILLON_CORPUS_DIR;

struct PngInfo {
  int bitDepth = -1;
  int colourType = -1;
  bool trns = false;
  int idatChunks = 0;
};

// Walks the chunks, checking each CRC.
PngInfo pngInfo(const std::vector<std::uint8_t>& png) {
  PngInfo info;
  if (png.size() < 8 + 25 || std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return info;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t len =
        (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (at + 12 + len > png.size()) return PngInfo{};
    const std::uint8_t* type = &png[at + 4];
    const std::uint32_t crc = (png[at + 8 + len] << 24) | (png[at + 9 + len] << 16) |
                              (png[at + 10 + len] << 8) | png[at + 11 + len];
    if (crc32(0, type, 4 + len) != crc) return PngInfo{};
    if (std::memcmp(type, "IHDR", 4) == 0) {
      info.bitDepth = type[4 + 8];
      info.colourType = type[4 + 9];
    }
    if (std::memcmp(type, "tRNS", 4) == 0) info.trns = true;
    if (std::memcmp(type, "IDAT", 4) == 0) ++info.idatChunks;
    at += 12 + len;
  }
  return info;
}

// ---------------------------------------------------------------------------------------------
// PngWriter on its own.

struct WriterCase {
  const char* name;
  ImageHeader header;
  RowFilter filter;
};

// Samples that exercise every filter: gradients, noise and flat runs.
std::vector<std::uint8_t> testRows(std::size_t rowBytes, std::uint32_t height, unsigned seed) {
  std::vector<std::uint8_t> rows(rowBytes * height);
  unsigned state = seed;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::size_t i = 0; i < rowBytes; ++i) {
      state = state * 1103515245u + 12345u;
      std::uint8_t v;
      switch ((y / 3) % 3) {
        case 0: v = static_cast<std::uint8_t>(i * 7 + y * 3); break;
        case 1: v = static_cast<std::uint8_t>(state >> 16); break;
        default: v = static_cast<std::uint8_t>(y & 1 ? 0xFF : 0x00); break;
      }
      rows[y * rowBytes + i] = v;
    }
  }
  return rows;
}

// What MuPDF should decode sample (x, y) to, channel by channel, after it premultiplies alpha
// and expands 1-bit grey to 0/255 (with tRNS adding an alpha channel).
std::vector<int> expectedPixel(const ImageHeader& h, const std::uint8_t* row, std::uint32_t x) {
  if (h.bitDepth == 1) {
    const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
    if (h.transparentGrey < 0) return {bit ? 255 : 0};
    const bool clear = bit == h.transparentGrey;
    return {clear ? 0 : (bit ? 255 : 0), clear ? 0 : 255};
  }
  switch (h.colourType) {
    case ColourType::Grey:
      if (h.transparentGrey >= 0) {
        const bool clear = row[x] == h.transparentGrey;
        return {clear ? 0 : row[x], clear ? 0 : 255};
      }
      return {row[x]};
    case ColourType::Rgb: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case ColourType::GreyAlpha: return {fz_mul255(row[2 * x], row[2 * x + 1]), row[2 * x + 1]};
    case ColourType::Rgba: {
      const std::uint8_t* p = row + 4 * x;
      return {fz_mul255(p[0], p[3]), fz_mul255(p[1], p[3]), fz_mul255(p[2], p[3]), p[3]};
    }
  }
  return {};
}

TEST(PngWriter, MupdfDecodesEveryKindToTheSamplesWritten) {
  auto header = [](std::uint32_t w, std::uint32_t h, int depth, ColourType type, int trns = -1) {
    ImageHeader hd;
    hd.width = w;
    hd.height = h;
    hd.bitDepth = depth;
    hd.colourType = type;
    hd.transparentGrey = trns;
    return hd;
  };
  const WriterCase cases[] = {
      {"1-bit grey, width 13", header(13, 9, 1, ColourType::Grey), RowFilter::None},
      {"1-bit grey + tRNS 1, width 1", header(1, 5, 1, ColourType::Grey, 1), RowFilter::None},
      {"1-bit grey + tRNS 0, Sub", header(21, 7, 1, ColourType::Grey, 0), RowFilter::Sub},
      {"8-bit grey, Paeth", header(17, 12, 8, ColourType::Grey), RowFilter::Paeth},
      {"8-bit grey + tRNS, Up", header(9, 9, 8, ColourType::Grey, 0x80), RowFilter::Up},
      {"grey+alpha, Average", header(11, 10, 8, ColourType::GreyAlpha), RowFilter::Average},
      {"RGB, Sub", header(15, 11, 8, ColourType::Rgb), RowFilter::Sub},
      {"RGB, Up", header(15, 11, 8, ColourType::Rgb), RowFilter::Up},
      {"RGB, Paeth", header(15, 11, 8, ColourType::Rgb), RowFilter::Paeth},
      {"RGBA, None", header(6, 13, 8, ColourType::Rgba), RowFilter::None},
      {"RGBA, Paeth", header(6, 13, 8, ColourType::Rgba), RowFilter::Paeth},
      // Rows long enough for the vectorised Paeth loop and its remainder, of noise so that every
      // neighbour gets chosen.
      {"grey+alpha 203 wide, Paeth", header(203, 9, 8, ColourType::GreyAlpha), RowFilter::Paeth},
      {"RGB 101 wide, Paeth", header(101, 7, 8, ColourType::Rgb), RowFilter::Paeth},
      // Noise of ~600 KB: the compressed stream spans many IDAT chunks.
      {"RGB, many IDAT chunks", header(500, 400, 8, ColourType::Rgb), RowFilter::Sub},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t rowBytes = folium::png::rowBytes(c.header);
    ASSERT_GT(rowBytes, 0u);
    std::vector<std::uint8_t> rows = testRows(rowBytes, c.header.height, c.header.width);
    if (c.header.width > 100) {
      unsigned s = 7;
      for (auto& b : rows) b = static_cast<std::uint8_t>((s = s * 69069u + 1u) >> 24);
    }
    const std::vector<std::uint8_t> png =
        folium::png::encodePng(c.header, rows.data(), rowBytes, Compression{c.filter, 6, 0});
    ASSERT_FALSE(png.empty());
    const PngInfo info = pngInfo(png);
    EXPECT_EQ(info.bitDepth, c.header.bitDepth);
    EXPECT_EQ(info.colourType, static_cast<int>(c.header.colourType));
    EXPECT_EQ(info.trns, c.header.transparentGrey >= 0);
    if (c.header.width == 500) {
      EXPECT_GT(info.idatChunks, 4);
    }

    fz_pixmap* pix = decodePng(png);
    ASSERT_NE(pix, nullptr);
    ASSERT_EQ(static_cast<std::uint32_t>(pix->w), c.header.width);
    ASSERT_EQ(static_cast<std::uint32_t>(pix->h), c.header.height);
    int mismatches = 0;
    for (std::uint32_t y = 0; y < c.header.height; ++y) {
      for (std::uint32_t x = 0; x < c.header.width; ++x) {
        const std::vector<int> want = expectedPixel(c.header, rows.data() + y * rowBytes, x);
        ASSERT_EQ(static_cast<int>(want.size()), pix->n);
        const unsigned char* got = pix->samples + y * pix->stride + x * pix->n;
        for (int k = 0; k < pix->n; ++k) mismatches += got[k] != want[k];
      }
    }
    EXPECT_EQ(mismatches, 0);
    fz_drop_pixmap(context(), pix);
  }
}

TEST(PngWriter, RefusesWhatItCannotWriteAndMisuse) {
  const struct {
    const char* name;
    ImageHeader header;
  } bad[] = {
      {"zero width", {0, 4, 8, ColourType::Grey, -1}},
      {"zero height", {4, 0, 8, ColourType::Grey, -1}},
      {"too wide", {0x80000000u, 1, 8, ColourType::Grey, -1}},
      {"16 bit", {4, 4, 16, ColourType::Grey, -1}},
      {"1-bit RGB", {4, 4, 1, ColourType::Rgb, -1}},
      {"tRNS on RGB", {4, 4, 8, ColourType::Rgb, 3}},
      {"tRNS 2 at 1 bit", {4, 4, 1, ColourType::Grey, 2}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    PngWriter png;
    EXPECT_FALSE(png.begin(b.header, Compression{}));
    EXPECT_EQ(folium::png::rowBytes(b.header), 0u);
    EXPECT_TRUE(png.take().empty());
  }

  const ImageHeader ok{3, 2, 8, ColourType::Rgb, -1};
  const std::uint8_t row[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  {
    PngWriter png;  // one row short
    ASSERT_TRUE(png.begin(ok, Compression{}));
    EXPECT_TRUE(png.writeRow(row));
    EXPECT_FALSE(png.finish());
    EXPECT_TRUE(png.take().empty());
  }
  {
    PngWriter png;  // one row too many
    ASSERT_TRUE(png.begin(ok, Compression{}));
    EXPECT_TRUE(png.writeRow(row));
    EXPECT_TRUE(png.writeRow(row));
    EXPECT_FALSE(png.writeRow(row));
    EXPECT_FALSE(png.finish());
  }
  {
    PngWriter png;  // rows before begin
    EXPECT_FALSE(png.writeRow(row));
    EXPECT_FALSE(png.begin(ok, Compression{}));
  }
}

// ---------------------------------------------------------------------------------------------
// The encoder against MuPDF's own decoding of the same image.

// The colour MuPDF paints for pixel (x, y) over a white page, as RGB.
struct Painted {
  fz_pixmap* rgb = nullptr;    // colour, RGB, maybe with premultiplied alpha; null for a stencil
  fz_pixmap* alpha = nullptr;  // stencil alpha or soft mask (nearest sample), or null
  void rgbAt(int x, int y, int w, int h, int out[3]) const {
    int a = 255;
    if (alpha != nullptr) {
      const int ax = static_cast<int>(static_cast<long long>(x) * alpha->w / w);
      const int ay = static_cast<int>(static_cast<long long>(y) * alpha->h / h);
      a = alpha->samples[ay * alpha->stride + ax * alpha->n];
    }
    if (rgb == nullptr) {  // stencil: black where it paints
      for (int k = 0; k < 3; ++k) out[k] = 255 - a;
      return;
    }
    const unsigned char* p = rgb->samples + y * rgb->stride + x * rgb->n;
    for (int k = 0; k < 3; ++k) {
      if (alpha != nullptr) {
        out[k] = fz_mul255(p[k], a) + 255 - a;  // a soft mask over opaque colour
      } else {
        out[k] = p[k] + 255 - (rgb->alpha ? p[3] : 255);  // premultiplied over white
      }
    }
  }
};

fz_pixmap* toRgb(fz_pixmap* pix) {
  fz_context* ctx = context();
  if (pix->colorspace == nullptr) return nullptr;
  return fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params,
                           pix->alpha);
}

struct Outcome {
  bool encoded = false;
  bool decoded = false;
  PngInfo info;
  long long mismatches = 0;
  int maxDiff = 0;
};

// Encodes `image`, decodes the PNG with MuPDF and compares it over white with MuPDF's pixmap of
// the image (and its soft mask).
Outcome checkImage(fz_image* image) {
  fz_context* ctx = context();
  Outcome out;
  const std::vector<std::uint8_t> bytes = folium::encodeImage(ctx, image).bytes;
  out.encoded = !bytes.empty();
  if (!out.encoded) return out;
  if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {  // a JPEG passed unchanged
    out.decoded = true;
    return out;
  }
  out.info = pngInfo(bytes);
  fz_pixmap* got = decodePng(bytes);
  if (got == nullptr) return out;
  out.decoded = true;
  fz_pixmap* gotRgb = toRgb(got);
  fz_pixmap* ref = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
  Painted want;
  want.rgb = toRgb(ref);
  if (ref->colorspace == nullptr) {
    want.alpha = fz_keep_pixmap(ctx, ref);
  } else if (image->mask != nullptr) {
    want.alpha = fz_get_pixmap_from_image(ctx, image->mask, nullptr, nullptr, nullptr, nullptr);
  }
  Painted have;
  have.rgb = gotRgb;
  const int w = ref->w;
  const int h = ref->h;
  if (got->w != w || got->h != h) {
    out.mismatches = -1;
  } else {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int a[3];
        int b[3];
        want.rgbAt(x, y, w, h, a);
        have.rgbAt(x, y, w, h, b);
        for (int k = 0; k < 3; ++k) {
          const int d = std::abs(a[k] - b[k]);
          if (d != 0) ++out.mismatches;
          if (d > out.maxDiff) out.maxDiff = d;
        }
      }
    }
  }
  fz_drop_pixmap(ctx, want.alpha);
  fz_drop_pixmap(ctx, want.rgb);
  fz_drop_pixmap(ctx, ref);
  fz_drop_pixmap(ctx, gotRgb);
  fz_drop_pixmap(ctx, got);
  return out;
}

// Runs `fn(image)` for every image block of the given pages (1-based; empty = all pages).
template <typename Fn>
void forEachImage(fz_document* doc, const std::vector<int>& pages, Fn fn) {
  fz_context* ctx = context();
  std::vector<int> list = pages;
  if (list.empty()) {
    for (int i = 1; i <= fz_count_pages(ctx, doc); ++i) list.push_back(i);
  }
  for (int number : list) {
    fz_page* page = fz_load_page(ctx, doc, number - 1);
    fz_stext_options options{};
    options.flags = FZ_STEXT_PRESERVE_IMAGES;
    fz_stext_page* text = fz_new_stext_page_from_page(ctx, page, &options);
    for (fz_stext_block* b = text->first_block; b != nullptr; b = b->next) {
      if (b->type == FZ_STEXT_BLOCK_IMAGE && b->u.i.image != nullptr) fn(number, b->u.i.image);
    }
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, page);
  }
}

fz_document* openMemory(const std::string& pdf) {
  fz_context* ctx = context();
  fz_buffer* buf = fz_new_buffer_from_copied_data(
      ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
  fz_stream* stm = fz_open_buffer(ctx, buf);
  fz_document* doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
  fz_drop_stream(ctx, stm);
  fz_drop_buffer(ctx, buf);
  return doc;
}

std::string deflated(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            raw.size(), 9);
  out.resize(size);
  return out;
}

// RunLength (ISO 32000-1 §7.4.5) as literal runs only.
std::string runLength(const std::string& raw) {
  std::string out;
  for (std::size_t at = 0; at < raw.size(); at += 128) {
    const std::size_t n = std::min<std::size_t>(128, raw.size() - at);
    out += static_cast<char>(n - 1);
    out += raw.substr(at, n);
  }
  return out + static_cast<char>(128);
}

// An inline image drawn over the page: `dict` without BI/ID, `data` as stored.
std::string inlineImage(const std::string& dict, const std::string& data) {
  return "q 200 0 0 200 72 500 cm BI " + dict + " ID " + data + "\nEI Q\n";
}

// A pattern of `rowBytes` x `h` bytes with no two rows alike.
std::string pattern(int rowBytes, int h) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int i = 0; i < rowBytes; ++i)
      s += static_cast<char>((y * 37 + i * 11 + (y * i) % 7) & 0xFF);
  }
  return s;
}

// A one-page PDF drawing image XObject 5 (dictionary entries `image`, stream `data`), with
// `mask` (entries and stream) as its /SMask 6 when given.
std::string xobjectPdf(const std::string& image, const std::string& data,
                       const std::string& mask = {}, const std::string& maskData = {}) {
  const std::string content = "q 200 0 0 200 72 500 cm /Im Do Q";
  std::vector<std::string> objects = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Count 1/Kids[3 0 R]>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</XObject<</Im 5 0 R>>>>"
      "/Contents 4 0 R>>",
      "<</Length " + std::to_string(content.size()) + ">>stream\n" + content + "\nendstream",
      "<</Type/XObject/Subtype/Image " + image + (mask.empty() ? "" : "/SMask 6 0 R") + "/Length " +
          std::to_string(data.size()) + ">>stream\n" + data + "\nendstream",
  };
  if (!mask.empty()) {
    objects.push_back("<</Type/XObject/Subtype/Image " + mask + "/Length " +
                      std::to_string(maskData.size()) + ">>stream\n" + maskData + "\nendstream");
  }
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

struct HandCase {
  const char* name;
  std::string content;
  int bitDepth;  // the PNG the encoder is expected to make
  int colourType;
  bool trns;
};

TEST(ImageEncoder, HandMadeImagesDecodeToWhatMupdfPaints) {
  const std::string row13 = pattern(2, 11);  // 13 x 11 at 1 bit: two bytes a row
  const HandCase cases[] = {
      // Stencils: 1-bit grey, white transparent, whatever the /Decode and the width.
      {"stencil, default decode, width 13", inlineImage("/IM true /W 13 /H 11 /BPC 1", row13), 1, 0,
       true},
      {"stencil, /Decode [1 0]", inlineImage("/IM true /W 13 /H 11 /BPC 1 /D [1 0]", row13), 1, 0,
       true},
      {"stencil, Flate", inlineImage("/IM true /W 40 /H 30 /F /Fl", deflated(pattern(5, 30))), 1, 0,
       true},
      {"stencil, RunLength", inlineImage("/IM true /W 40 /H 30 /F /RL", runLength(pattern(5, 30))),
       1, 0, true},
      // Plain grey and RGB keep their depth and colour type.
      {"1-bit grey, width 13", inlineImage("/W 13 /H 11 /CS /G /BPC 1", row13), 1, 0, false},
      {"8-bit grey, Flate",
       inlineImage("/W 31 /H 9 /CS /G /BPC 8 /F /Fl", deflated(pattern(31, 9))), 8, 0, false},
      {"8-bit RGB, Flate",
       inlineImage("/W 7 /H 5 /CS /RGB /BPC 8 /F /Fl", deflated(pattern(21, 5))), 8, 2, false},
      // Left to MuPDF's decoding: a grey /Decode stays grey, CMYK becomes RGB, 4-bit grey
      // becomes 8-bit grey.
      {"8-bit grey, /Decode [1 0]",
       inlineImage("/W 31 /H 9 /CS /G /BPC 8 /D [1 0] /F /Fl", deflated(pattern(31, 9))), 8, 0,
       false},
      {"CMYK", inlineImage("/W 5 /H 4 /CS /CMYK /BPC 8 /F /Fl", deflated(pattern(20, 4))), 8, 2,
       false},
      {"4-bit grey", inlineImage("/W 9 /H 6 /CS /G /BPC 4 /F /Fl", deflated(pattern(5, 6))), 8, 0,
       false},
      // Short streams: MuPDF pads them; the encoder leaves them to MuPDF (grey+alpha stencil).
      {"stencil, stream 3 rows short",
       inlineImage("/IM true /W 40 /H 30 /F /Fl", deflated(pattern(5, 27))), 8, 4, false},
      {"RGB, stream half a row short",
       inlineImage("/W 7 /H 5 /CS /RGB /BPC 8 /F /Fl", deflated(pattern(21, 5).substr(0, 95))), 8,
       2, false},
  };
  // Soft masks become the alpha channel, whether their rows pass as they are (same size, 8 bits,
  // no /Decode) or MuPDF decodes them (other size, /Decode, a short stream).
  const std::string rgb =
      "/Width 9/Height 7/ColorSpace/DeviceRGB/BitsPerComponent 8/Filter/FlateDecode";
  const std::string grey =
      "/Width 9/Height 7/ColorSpace/DeviceGray/BitsPerComponent 8/Filter/FlateDecode";
  const std::string mask =
      "/Width 9/Height 7/ColorSpace/DeviceGray/BitsPerComponent 8/Filter/FlateDecode";
  const HandCase masked[] = {
      {"RGB + soft mask", xobjectPdf(rgb, deflated(pattern(27, 7)), mask, deflated(pattern(9, 7))),
       8, 6, false},
      {"grey + soft mask",
       xobjectPdf(grey, deflated(pattern(9, 7)), mask, deflated(pattern(9, 7) + "")), 8, 4, false},
      {"RGB + soft mask of another size",
       xobjectPdf(rgb, deflated(pattern(27, 7)),
                  "/Width 4/Height 3/ColorSpace/DeviceGray/BitsPerComponent 8/Filter/FlateDecode",
                  deflated(pattern(4, 3))),
       8, 6, false},
      {"RGB + soft mask with /Decode [1 0]",
       xobjectPdf(rgb, deflated(pattern(27, 7)), mask + "/Decode[1 0]", deflated(pattern(9, 7))), 8,
       6, false},
      {"RGB + soft mask two rows short",
       xobjectPdf(rgb, deflated(pattern(27, 7)), mask, deflated(pattern(9, 5))), 8, 6, false},
      {"RGB two rows short + soft mask",
       xobjectPdf(rgb, deflated(pattern(27, 5)), mask, deflated(pattern(9, 7))), 8, 6, false},
      // A soft mask with a /Matte colour (MuPDF takes the matte out of the colours).
      {"RGB + soft mask with /Matte",
       xobjectPdf(rgb, deflated(pattern(27, 7)), mask + "/Matte[1 1 1]", deflated(pattern(9, 7))),
       8, 6, false},
      // A colour key (premultiplied alpha in MuPDF's pixmap) gives an alpha channel too.
      {"RGB + colour key", xobjectPdf(rgb + "/Mask[0 120 0 255 0 255]", deflated(pattern(27, 7))),
       8, 6, false},
      {"grey + colour key", xobjectPdf(grey + "/Mask[40 90]", deflated(pattern(9, 7))), 8, 4,
       false},
  };
  // Damage in the middle of a Flate stream: MuPDF decodes what it can and pads the rest.
  std::string damaged = deflated(pattern(120, 43));
  for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 8; ++i) damaged[i] ^= 0x5A;
  const HandCase broken = {
      "stencil, damaged Flate",
      xobjectPdf("/ImageMask true/Width 960/Height 43/Filter/FlateDecode", damaged), 8, 4, false};
  std::vector<HandCase> all(std::begin(cases), std::end(cases));
  all.push_back(broken);
  all.insert(all.end(), std::begin(masked), std::end(masked));
  for (const HandCase& c : all) {
    SCOPED_TRACE(c.name);
    const bool whole = c.content.rfind("%PDF", 0) == 0;
    fz_document* doc = openMemory(whole ? c.content : testpdf::Build({testpdf::Page{c.content}}));
    ASSERT_NE(doc, nullptr);
    int images = 0;
    forEachImage(doc, {1}, [&](int, fz_image* image) {
      ++images;
      const Outcome out = checkImage(image);
      ASSERT_TRUE(out.encoded);
      ASSERT_TRUE(out.decoded);
      EXPECT_EQ(out.mismatches, 0) << "largest difference " << out.maxDiff;
      EXPECT_EQ(out.info.bitDepth, c.bitDepth);
      EXPECT_EQ(out.info.colourType, c.colourType);
      EXPECT_EQ(out.info.trns, c.trns);
    });
    EXPECT_EQ(images, 1);
    fz_drop_document(context(), doc);
  }
}

// Over white, each sample of a one-channel pixmap of MuPDF's (a stencil's alpha: black where it
// paints; else grey) averaged over blocks of f x f (fewer at the right and bottom edges).
std::vector<int> blockAverageOverWhite(fz_pixmap* full, int f) {
  const bool stencil = full->colorspace == nullptr;
  const int w = (full->w + f - 1) / f;
  const int h = (full->h + f - 1) / f;
  std::vector<int> out;
  for (int by = 0; by < h; ++by) {
    for (int bx = 0; bx < w; ++bx) {
      int sum = 0;
      int count = 0;
      for (int y = by * f; y < std::min(full->h, by * f + f); ++y) {
        for (int x = bx * f; x < std::min(full->w, bx * f + f); ++x) {
          const int v = full->samples[y * full->stride + x * full->n];
          sum += stencil ? 255 - v : v;
          ++count;
        }
      }
      out.push_back((sum + count / 2) / count);
    }
  }
  return out;
}

// A bitonal image asked to shrink becomes the average of each block of f x f of the samples
// MuPDF paints (narrower blocks at the right and bottom edges), as grey, or for a stencil as the
// alpha of black; any other image keeps its pixels.
// Group 4 (or one-dimensional Group 3) fax data of `rows` (packed, 1 = white as a fax decoder
// gives it by default).
std::string faxData(const std::string& rows, int w, int h, int group) {
  fz_context* ctx = context();
  const auto* bits = reinterpret_cast<const unsigned char*>(rows.data());
  fz_buffer* buf = group == 3 ? fz_compress_ccitt_fax_g3(ctx, bits, w, h)
                              : fz_compress_ccitt_fax_g4(ctx, bits, w, h);
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buf, &data);
  std::string out(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(ctx, buf);
  return out;
}

TEST(ImageEncoder, ABitonalImageShrinksToTheAverageOfItsBlocks) {
  struct ShrinkCase {
    const char* name;
    std::string pdf;
    int shrink;
    int width, height;  // expected of the PNG
    int colourType;
  };
  const auto onPage = [](const std::string& content) {
    return testpdf::Build({testpdf::Page{content}});
  };
  const std::string row13 = pattern(2, 11);
  // Fax images go through the Group 4 reader, or with parameters it leaves alone, through MuPDF.
  const auto fax = [](const std::string& entries, int w, int h, const std::string& parms) {
    return xobjectPdf("/Width " + std::to_string(w) + "/Height " + std::to_string(h) + entries +
                          "/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns " + std::to_string(w) +
                          parms + ">>",
                      faxData(pattern((w + 7) / 8, h), w, h, 4));
  };
  const ShrinkCase cases[] = {
      {"stencil 40 x 30 by 4",
       onPage(inlineImage("/IM true /W 40 /H 30 /F /Fl", deflated(pattern(5, 30)))), 4, 10, 8, 4},
      {"stencil 13 x 11 by 4, /Decode [1 0]",
       onPage(inlineImage("/IM true /W 13 /H 11 /BPC 1 /D [1 0]", row13)), 4, 4, 3, 4},
      {"1-bit grey 13 x 11 by 2", onPage(inlineImage("/W 13 /H 11 /CS /G /BPC 1", row13)), 2, 7, 6,
       0},
      {"stencil 960 x 43 by 32",
       onPage(inlineImage("/IM true /W 960 /H 43 /F /Fl", deflated(pattern(120, 43)))), 32, 30, 2,
       4},
      {"8-bit grey is not shrunk",
       onPage(inlineImage("/W 31 /H 9 /CS /G /BPC 8 /F /Fl", deflated(pattern(31, 9)))), 4, 31, 9,
       0},
      {"fax stencil 300 x 203 by 8", fax("/ImageMask true", 300, 203, ""), 8, 38, 26, 4},
      {"fax stencil 300 x 203 by 8, /Decode [1 0]",
       fax("/ImageMask true/Decode[1 0]", 300, 203, ""), 8, 38, 26, 4},
      {"fax grey 301 x 97 by 4, /BlackIs1",
       fax("/ColorSpace/DeviceGray/BitsPerComponent 1", 301, 97, "/BlackIs1 true"), 4, 76, 25, 0},
      {"one-dimensional fax, left to MuPDF",
       xobjectPdf(
           "/Width 64/Height 40/ImageMask true/Filter/CCITTFaxDecode/DecodeParms<</Columns 64>>",
           faxData(pattern(8, 40), 64, 40, 3)),
       4, 16, 10, 4},
  };
  fz_context* ctx = context();
  for (const ShrinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    fz_document* doc = openMemory(c.pdf);
    ASSERT_NE(doc, nullptr);
    int images = 0;
    forEachImage(doc, {1}, [&](int, fz_image* image) {
      ++images;
      const folium::EncodedImage encoded = folium::encodeImage(ctx, image, c.shrink);
      EXPECT_EQ(encoded.width, c.width);
      EXPECT_EQ(encoded.height, c.height);
      EXPECT_EQ(pngInfo(encoded.bytes).colourType, c.colourType);
      fz_pixmap* got = decodePng(encoded.bytes);
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(got->w, c.width);
      ASSERT_EQ(got->h, c.height);
      fz_pixmap* full = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
      const int f = c.width == image->w ? 1 : c.shrink;
      const std::vector<int> want = blockAverageOverWhite(full, f);
      int maxDiff = 0;
      for (int y = 0; y < got->h; ++y) {
        for (int x = 0; x < got->w; ++x) {
          // MuPDF's PNG pixmap has premultiplied alpha: grey 0 over white is 255 - alpha.
          const unsigned char* p = got->samples + y * got->stride + x * got->n;
          const int have = got->alpha ? p[0] + 255 - p[got->n - 1] : p[0];
          maxDiff = std::max(maxDiff, std::abs(have - want[y * got->w + x]));
        }
      }
      // A stencil's alpha is rounded, and 255 minus it may round a tie the other way.
      EXPECT_LE(maxDiff, 1);
      fz_drop_pixmap(ctx, full);
      fz_drop_pixmap(ctx, got);
    });
    EXPECT_EQ(images, 1);
    fz_drop_document(ctx, doc);
  }
}

struct CorpusCase {
  const char* file;
  std::vector<int> pages;  // empty: all
  int minImages;
  // How many of the PNGs should be 1-bit grey with tRNS (stencils from their stored rows) and
  // 1-bit grey without (bitonal grey images from their stored rows).
  int stencils;
  int bitonal;
};

TEST(ImageEncoder, CorpusImagesDecodeToWhatMupdfPaints) {
  const CorpusCase cases[] = {
      {"freeculture.pdf", {171, 255}, 2, 2, 0},  // CCITT stencils of 93 and 113 megapixels
      {"freeculture.pdf", {1}, 1, 0, 0},         // a JPEG with a soft mask of its size
      {"issue5747.pdf", {1}, 1, 0, 1},           // CCITT 1-bit CalGray
      {"issue12963.pdf", {1}, 1, 0, 0},          // a page-sized Flate RGB image
      {"images.pdf", {1}, 5, 0, 0},              // Flate RGB with soft masks
      {"issue840.pdf", {1}, 3, 0, 0},            // small grey and RGB Flate images
      {"S2.pdf", {1}, 9, 0, 0},                  // indexed Flate, JPX
      {"cmykjpeg.pdf", {1}, 1, 0, 0},            // CMYK JPEG
      {"issue5481.pdf", {1}, 1, 0, 0},           // a JPX stencil (decoded by MuPDF)
      {"tracemonkey.pdf", {2, 11}, 2, 0, 0},     // ICC Flate images
  };
  for (const CorpusCase& c : cases) {
    SCOPED_TRACE(c.file);
    fz_document* doc = fz_open_document(context(), (kCorpus + "/" + c.file).c_str());
    ASSERT_NE(doc, nullptr);
    int images = 0;
    int stencils = 0;
    int bitonal = 0;
    forEachImage(doc, c.pages, [&](int page, fz_image* image) {
      SCOPED_TRACE("page " + std::to_string(page) + ", " + std::to_string(image->w) + "x" +
                   std::to_string(image->h));
      ++images;
      const Outcome out = checkImage(image);
      ASSERT_TRUE(out.encoded);
      ASSERT_TRUE(out.decoded);
      EXPECT_EQ(out.mismatches, 0) << "largest difference " << out.maxDiff;
      if (out.info.bitDepth == 1) (out.info.trns ? stencils : bitonal) += 1;
    });
    EXPECT_GE(images, c.minImages);
    EXPECT_EQ(stencils, c.stencils);
    EXPECT_EQ(bitonal, c.bitonal);
    fz_drop_document(context(), doc);
  }
}

}  // namespace
