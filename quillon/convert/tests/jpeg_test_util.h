// Test helpers for JPEG output: decoding with libjpeg (errors trapped), listing the stream's
// markers and quantisation tables, reading binary PPM renders and comparing images by PSNR.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace jpegtest {

using Bytes = std::vector<std::uint8_t>;

// Gives tests a second look at JPEG bytes: decodeJpeg runs libjpeg over a stream in memory,
// scanMarkers reads the header segments without decoding, readPpm loads a render into the same
// Image, and psnr scores two pixel buffers. Test ok before using an Image's pixels; error says
// what went wrong. A file that cannot be opened reads as no bytes here, which decodeJpeg reports
// as an empty stream and readPpm as not P6.
inline Bytes readFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// With ok false the sizes and part of rgb may still be filled, because decode sets them before the
// scanlines that can fail.
struct Image {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  // The count in the file, not in rgb: a grey JPEG gives 1 here while rgb still has three bytes
  // for each pixel.
  int components = 0;
  Bytes rgb;  // top-down packed RGB
};

namespace detail {
// pub must stay the first member, since onError casts libjpeg's error manager pointer back to a
// Trap.
struct Trap {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
[[noreturn]] inline void onError(j_common_ptr c) {
  Trap* t = reinterpret_cast<Trap*>(c->err);
  (*c->err->format_message)(c, t->message);
  // libjpeg does not expect error_exit to return, so control jumps back to the setjmp in decode,
  // which then yields 1.
  std::longjmp(t->jump, 1);
}
// The decoding itself, kept free of C++ objects with destructors between setjmp and longjmp.
inline bool decode(const Bytes& data, jpeg_decompress_struct& d, Trap& t, Image& img) {
  d.err = jpeg_std_error(&t.pub);
  // Set after jpeg_std_error, which fills in a default handler that ends the process.
  t.pub.error_exit = onError;
  // Must come before the first libjpeg call that can fail. decodeJpeg passes a zeroed struct, so
  // destroying it is valid even if creation itself failed.
  if (setjmp(t.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  // Goes between the two calls: reading the header resets the output colour space to a default,
  // and starting the decompression fixes it.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  img.width = static_cast<int>(d.output_width);
  img.height = static_cast<int>(d.output_height);
  img.components = d.num_components;
  const std::size_t rowBytes = static_cast<std::size_t>(d.output_width) * 3;
  img.rgb.resize(rowBytes * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = img.rgb.data() + d.output_scanline * rowBytes;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}
}  // namespace detail

inline Image decodeJpeg(const Bytes& data) {
  Image img;
  if (data.empty()) {
    img.error = "empty stream";
    return img;
  }
  jpeg_decompress_struct d{};
  detail::Trap t{};
  img.ok = detail::decode(data, d, t, img);
  if (!img.ok) img.error = t.message;
  return img;
}

struct Markers {
  bool baseline = false;     // SOF0
  bool progressive = false;  // SOF2
  bool jfif = false;         // APP0 "JFIF"
  // One entry of 64 values for each table, in the zigzag order of the stream.
  std::vector<std::vector<int>> quantTables;
};

// Walks the marker segments up to the start of scan.
inline Markers scanMarkers(const Bytes& j) {
  Markers m;
  // Skips the two bytes of the start marker without checking them.
  std::size_t i = 2;
  while (i + 4 <= j.size() && j[i] == 0xFF) {
    const int marker = j[i + 1];
    // The length counts its own two bytes, so the body has len - 2. An APP0 at 2 with length 16
    // has its body at 6 and the next marker at 20.
    const std::size_t len = (static_cast<std::size_t>(j[i + 2]) << 8) | j[i + 3];
    const std::size_t body = i + 4;
    if (body + len - 2 > j.size()) break;
    if (marker == 0xC0) m.baseline = true;
    if (marker == 0xC2) m.progressive = true;
    // Compares five bytes, the closing zero of the string included; with the two length bytes that
    // makes the 7.
    if (marker == 0xE0 && len >= 7 && std::equal(j.begin() + body, j.begin() + body + 5, "JFIF")) {
      m.jfif = true;
    }
    if (marker == 0xDB) {
      std::size_t p = body;
      // One segment may hold several tables: with 8-bit values each takes 65 bytes, so a length of
      // 132 means two.
      while (p < body + len - 2) {
        const bool wide = (j[p] >> 4) != 0;
        ++p;
        std::vector<int> table;
        for (int k = 0; k < 64; ++k) {
          table.push_back(wide ? (j[p] << 8 | j[p + 1]) : j[p]);
          p += wide ? 2 : 1;
        }
        m.quantTables.push_back(table);
      }
    }
    // Compressed data follows the scan header and has no segment lengths to walk by.
    if (marker == 0xDA) break;
    i = body + len - 2;
  }
  return m;
}

// Reads a binary PPM (P6, maxval 255), as `mutool draw -o x.ppm` writes it.
inline Image readPpm(const std::filesystem::path& path) {
  Image img;
  const Bytes data = readFile(path);
  std::size_t pos = 0;
  // Returns the next word of the header and leaves pos on the whitespace that ended it, which is
  // why one more step is needed before the pixels. At the end of the data it returns an empty
  // string.
  auto token = [&]() {
    std::string t;
    while (pos < data.size()) {
      const char c = static_cast<char>(data[pos]);
      if (c == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!t.empty()) break;
        ++pos;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  if (token() != "P6") {
    img.error = "not P6";
    return img;
  }
  img.width = std::stoi(token());
  img.height = std::stoi(token());
  if (token() != "255") {
    img.error = "maxval";
    return img;
  }
  ++pos;  // the single whitespace after maxval
  const std::size_t need = static_cast<std::size_t>(img.width) * img.height * 3;
  if (data.size() - pos < need) {
    img.error = "short";
    return img;
  }
  img.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                 data.begin() + static_cast<std::ptrdiff_t>(pos + need));
  img.components = 3;
  img.ok = true;
  return img;
}

// Peak signal-to-noise ratio in dB of two equally sized 8-bit buffers; infinity when equal,
// 0 for different sizes.
inline double psnr(const Bytes& a, const Bytes& b) {
  // Two empty buffers also give 0, not infinity, so a comparison of nothing fails a minimum.
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  const double mse = sum / static_cast<double>(a.size());
  // An error of 1 in every byte gives a mean square of 1 and about 48.1 dB.
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace jpegtest
