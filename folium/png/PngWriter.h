// A small PNG encoder over zlib, free of MuPDF and of any window system: the image goes in row by
// row and only its compressed form is kept, so a 100-megapixel scan never exists as raw pixels.
// Writes 1- and 8-bit grey, grey with one transparent grey value (tRNS), grey+alpha, RGB and
// RGBA (PNG, ISO/IEC 15948:2003).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace folium::png {

// ISO/IEC 15948 §11.2.2, colour types.
enum class ColourType : std::uint8_t { Grey = 0, Rgb = 2, GreyAlpha = 4, Rgba = 6 };

// ISO/IEC 15948 §9.2, the filter a row is written with (one filter for the whole image).
enum class RowFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

struct ImageHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 8;  // 1 (grey only) or 8
  ColourType colourType = ColourType::Grey;
  // For ColourType::Grey: the sample value shown fully transparent (a tRNS chunk), or -1 for none.
  int transparentGrey = -1;
};

struct Compression {
  RowFilter filter = RowFilter::Sub;
  int level = 6;     // zlib level 0..9
  int strategy = 0;  // zlib strategy (Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ...)
};

// The compression chosen for this kind of image (PngWriter.cpp says why).
Compression defaultCompression(const ImageHeader& header);

// Bytes in one row of samples as writeRow takes them (no filter byte): samples packed MSB first,
// a row padded to whole bytes. 0 if the header is not one this writer accepts.
std::size_t rowBytes(const ImageHeader& header);

// Writes one PNG into a buffer it owns. Calls after a failure keep failing; none of them throws.
//   PngWriter png;
//   png.begin(header, defaultCompression(header));
//   for each row: png.writeRow(row);
//   png.finish(); bytes = png.take();
class PngWriter {
 public:
  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Writes signature, IHDR and tRNS. False on a header this writer does not accept (zero or
  // over 2^31-1 size, bit depth other than 1/8, 1 bit with other than grey, tRNS value out of
  // range) or when memory runs out.
  bool begin(const ImageHeader& header, Compression compression) noexcept;
  // One row of rowBytes(header) bytes, top row first. False after failure or past the last row.
  bool writeRow(const std::uint8_t* row) noexcept;
  // Flushes the compressed stream and writes IEND. False unless every row was written.
  bool finish() noexcept;
  // The finished PNG (empty unless finish() succeeded); the writer is empty afterwards.
  std::vector<std::uint8_t> take() noexcept;

  bool failed() const { return m_failed; }

 private:
  bool deflateInto(const std::uint8_t* data, std::size_t size, bool last) noexcept;
  bool flushIdat() noexcept;
  void appendChunk(const char type[4], const std::uint8_t* data, std::size_t size);

  struct Stream;
  std::unique_ptr<Stream> m_stream;
  std::vector<std::uint8_t> m_out;
  std::vector<std::uint8_t> m_rows;  // [filter byte + previous row][filter byte + this row]
  std::vector<std::uint8_t> m_idat;  // compressed bytes not yet in a chunk
  std::size_t m_rowBytes = 0;
  std::size_t m_pixelBytes = 1;
  std::uint32_t m_rowsLeft = 0;
  RowFilter m_filter = RowFilter::None;
  bool m_begun = false;
  bool m_finished = false;
  bool m_failed = false;
};

// One-call form: `rows` holds header.height rows of rowBytes(header) bytes each, `stride` apart.
// Empty on failure.
std::vector<std::uint8_t> encodePng(const ImageHeader& header, const std::uint8_t* rows,
                                    std::size_t stride, Compression compression);

}  // namespace folium::png
