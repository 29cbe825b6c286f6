// Rows are filtered into one small line buffer and fed to deflate at once; compressed bytes leave
// in IDAT chunks of kIdatSize, so memory stays at a few rows plus the compressed image.
#include "folium/png/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace folium::png {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIdatSize = 64 * 1024;
constexpr std::uint32_t kMaxDimension = 0x7FFFFFFFu;  // ISO/IEC 15948 §11.2.2

int channels(ColourType type) {
  switch (type) {
    case ColourType::Grey: return 1;
    case ColourType::GreyAlpha: return 2;
    case ColourType::Rgb: return 3;
    case ColourType::Rgba: return 4;
  }
  return 0;
}

bool validHeader(const ImageHeader& h) {
  if (h.width == 0 || h.height == 0 || h.width > kMaxDimension || h.height > kMaxDimension) {
    return false;
  }
  if (channels(h.colourType) == 0) return false;
  if (h.bitDepth != 1 && h.bitDepth != 8) return false;
  if (h.bitDepth == 1 && h.colourType != ColourType::Grey) return false;
  if (h.transparentGrey >= 0) {
    if (h.colourType != ColourType::Grey) return false;
    if (h.transparentGrey >= (1 << h.bitDepth)) return false;
  }
  return true;
}

void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// §9.4: the neighbour nearest to left + above - upper left, ties going left, then above.
// §9.4: the Paeth filter from byte `bpp` of the row on (`bpp` < `n`): each byte less the
// neighbour (left a, above b, above-left c) nearest to a + b - c. Written without branches in
// 16-bit lanes and built for AVX2 as well as the baseline (chosen when the program loads), so that
// it is vectorised: it was the costliest step of photos and of shrunk scans. Windows executables
// have no load-time choice (ifunc): there only the baseline is built.
#ifdef __ELF__
#define FOLIUM_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FOLIUM_AVX2_CLONES
#endif
FOLIUM_AVX2_CLONES __attribute__((optimize("tree-vectorize"))) void paethTail(
    const std::uint8_t* __restrict row, const std::uint8_t* __restrict prev,
    std::uint8_t* __restrict out, std::size_t n, std::size_t bpp) {
  for (std::size_t i = bpp; i < n; ++i) {
    const std::int16_t a = row[i - bpp];
    const std::int16_t b = prev[i];
    const std::int16_t c = prev[i - bpp];
    const std::int16_t ab = static_cast<std::int16_t>(b - c);
    const std::int16_t ac = static_cast<std::int16_t>(a - c);
    const std::int16_t pa = ab < 0 ? static_cast<std::int16_t>(-ab) : ab;
    const std::int16_t pb = ac < 0 ? static_cast<std::int16_t>(-ac) : ac;
    const std::int16_t abc = static_cast<std::int16_t>(ab + ac);
    const std::int16_t pc = abc < 0 ? static_cast<std::int16_t>(-abc) : abc;
    const std::int16_t bc = pb <= pc ? b : c;
    const std::int16_t predictor = (pa <= pb && pa <= pc) ? a : bc;
    out[i] = static_cast<std::uint8_t>(row[i] - predictor);
  }
}

}  // namespace

// Run-length deflate (Z_RLE) favours time over the last bytes, since the pictures of a Word file
// are written while its pages wait. Bitonal scans: no filter helps 1-bit rows, and unfiltered
// Z_RLE is both faster and smaller than plain deflate at level 1, while level 6 saves under a
// tenth of the bytes for six times the time. 8-bit images: Paeth rows with Z_RLE come within a
// few percent of the size of Sub at level 6 (MuPDF's own writer's choice) in two thirds of its
// time; Up is a little faster and larger, lower levels of Sub are slower and larger.
Compression defaultCompression(const ImageHeader& header) {
  if (header.bitDepth == 1) return Compression{RowFilter::None, 1, Z_RLE};
  return Compression{RowFilter::Paeth, 1, Z_RLE};
}

std::size_t rowBytes(const ImageHeader& header) {
  if (!validHeader(header)) return 0;
  const std::size_t bits = static_cast<std::size_t>(header.width) *
                           static_cast<std::size_t>(channels(header.colourType)) *
                           static_cast<std::size_t>(header.bitDepth);
  return (bits + 7) / 8;
}

struct PngWriter::Stream {
  z_stream z{};
  bool open = false;
  ~Stream() {
    if (open) deflateEnd(&z);
  }
};

PngWriter::PngWriter() = default;
PngWriter::~PngWriter() = default;

void PngWriter::appendChunk(const char type[4], const std::uint8_t* data, std::size_t size) {
  // ISO/IEC 15948 §5.3: length, type, data, CRC over type and data.
  std::uint8_t head[8];
  putBe32(head, static_cast<std::uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  m_out.insert(m_out.end(), head, head + 8);
  if (size > 0) m_out.insert(m_out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, head + 4, 4);
  if (size > 0) crc = crc32_z(crc, data, size);
  std::uint8_t tail[4];
  putBe32(tail, static_cast<std::uint32_t>(crc));
  m_out.insert(m_out.end(), tail, tail + 4);
}

bool PngWriter::begin(const ImageHeader& header, Compression compression) noexcept {
  if (m_begun || m_failed || !validHeader(header)) {
    m_failed = true;
    return false;
  }
  m_begun = true;
  m_rowBytes = rowBytes(header);
  m_pixelBytes = header.bitDepth == 1 ? 1 : static_cast<std::size_t>(channels(header.colourType));
  m_rowsLeft = header.height;
  m_filter = compression.filter;
  if (m_rowBytes > std::numeric_limits<std::size_t>::max() / 2 - 2) {
    m_failed = true;
    return false;
  }
  try {
    m_stream = std::make_unique<Stream>();
    if (deflateInit2(&m_stream->z, compression.level, Z_DEFLATED, 15, 8, compression.strategy) !=
        Z_OK) {
      m_failed = true;
      return false;
    }
    m_stream->open = true;
    const bool needsPrevious =
        m_filter == RowFilter::Up || m_filter == RowFilter::Average || m_filter == RowFilter::Paeth;
    // [previous raw row (zeros above the first)][filter byte + filtered row]
    m_rows.assign((needsPrevious ? m_rowBytes : 0) + 1 + m_rowBytes, 0);
    m_idat.resize(kIdatSize);
    m_stream->z.next_out = m_idat.data();
    m_stream->z.avail_out = static_cast<uInt>(m_idat.size());

    m_out.reserve(4096);
    m_out.insert(m_out.end(), kSignature, kSignature + 8);
    std::uint8_t ihdr[13];
    putBe32(ihdr, header.width);
    putBe32(ihdr + 4, header.height);
    ihdr[8] = static_cast<std::uint8_t>(header.bitDepth);
    ihdr[9] = static_cast<std::uint8_t>(header.colourType);
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering (filter types 0-4 per row)
    ihdr[12] = 0;  // no interlace
    appendChunk("IHDR", ihdr, sizeof ihdr);
    if (header.transparentGrey >= 0) {
      // §11.3.2.1: for grey, a two-byte sample value, whatever the bit depth.
      const std::uint8_t trns[2] = {0, static_cast<std::uint8_t>(header.transparentGrey)};
      appendChunk("tRNS", trns, sizeof trns);
    }
  } catch (...) {
    m_failed = true;
    return false;
  }
  return true;
}

bool PngWriter::flushIdat() noexcept {
  const std::size_t used = m_idat.size() - m_stream->z.avail_out;
  if (used > 0) {
    try {
      appendChunk("IDAT", m_idat.data(), used);
    } catch (...) {
      m_failed = true;
      return false;
    }
  }
  m_stream->z.next_out = m_idat.data();
  m_stream->z.avail_out = static_cast<uInt>(m_idat.size());
  return true;
}

bool PngWriter::deflateInto(const std::uint8_t* data, std::size_t size, bool last) noexcept {
  z_stream& z = m_stream->z;
  // deflate takes at most 4 GB per call: very wide rows go in slices.
  constexpr std::size_t kSlice = 1u << 30;
  do {
    const std::size_t slice = size < kSlice ? size : kSlice;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(slice);
    data += slice;
    size -= slice;
    const int flush = (last && size == 0) ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      const int rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        m_failed = true;
        return false;
      }
      if (z.avail_out == 0) {
        if (!flushIdat()) return false;
        continue;
      }
      if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0) break;
    }
  } while (size > 0);
  return true;
}

bool PngWriter::writeRow(const std::uint8_t* row) noexcept {
  if (m_failed || !m_begun || m_finished || m_rowsLeft == 0 || row == nullptr) {
    m_failed = true;
    return false;
  }
  const std::size_t n = m_rowBytes;
  const std::size_t bpp = m_pixelBytes;
  const bool keepsPrevious = m_rows.size() > n + 1;
  std::uint8_t* prev = m_rows.data();
  std::uint8_t* line = m_rows.data() + (keepsPrevious ? n : 0);
  std::uint8_t* out = line + 1;
  line[0] = static_cast<std::uint8_t>(m_filter);
  // §9.2: filters work on bytes; "left" is the byte bpp back, zero before the row starts.
  switch (m_filter) {
    case RowFilter::None: std::memcpy(out, row, n); break;
    case RowFilter::Sub:
      for (std::size_t i = 0; i < n && i < bpp; ++i) out[i] = row[i];
      for (std::size_t i = bpp; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
      break;
    case RowFilter::Up:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      break;
    case RowFilter::Average:
      for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(row[i] - ((left + prev[i]) >> 1));
      }
      break;
    case RowFilter::Paeth: {
      // With nothing to the left the predictor is the byte above.
      const std::size_t head = n < bpp ? n : bpp;
      for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
      if (head < n) paethTail(row, prev, out, n, bpp);
      break;
    }
    default: m_failed = true; return false;
  }
  if (!deflateInto(line, n + 1, false)) return false;
  if (keepsPrevious) std::memcpy(prev, row, n);
  --m_rowsLeft;
  return true;
}

bool PngWriter::finish() noexcept {
  if (m_failed || !m_begun || m_finished || m_rowsLeft != 0) {
    m_failed = true;
    return false;
  }
  if (!deflateInto(nullptr, 0, true) || !flushIdat()) return false;
  try {
    appendChunk("IEND", nullptr, 0);
  } catch (...) {
    m_failed = true;
    return false;
  }
  m_stream.reset();
  m_finished = true;
  return true;
}

std::vector<std::uint8_t> PngWriter::take() noexcept {
  if (!m_finished || m_failed) return {};
  std::vector<std::uint8_t> out;
  out.swap(m_out);
  return out;
}

std::vector<std::uint8_t> encodePng(const ImageHeader& header, const std::uint8_t* rows,
                                    std::size_t stride, Compression compression) {
  PngWriter png;
  if (!png.begin(header, compression)) return {};
  for (std::uint32_t y = 0; y < header.height; ++y) {
    if (!png.writeRow(rows + static_cast<std::size_t>(y) * stride)) return {};
  }
  if (!png.finish()) return {};
  return png.take();
}

}  // namespace folium::png
