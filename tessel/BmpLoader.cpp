// BMP parsing. Layout: BITMAPFILEHEADER (14 bytes: "BM", file size, two reserved words, pixel
// offset), then BITMAPCOREHEADER (12 bytes) or BITMAPINFOHEADER (40 bytes, possibly extended to
// 52/56/108/124), then the colour table, then the pixel rows at the pixel offset.
#include "tessel/BmpLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fd.h"
#include "platform/utf.h"

namespace tessel {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kBiRgb = 0;

// Bounds-checked little-endian reads: every read states its offset and fails past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : m_data(data) {}
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= m_data.size() && count <= m_data.size() - offset;
  }
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(m_data[at] | (m_data[at + 1] << 8));
  }
  std::uint32_t u32(std::size_t at) const {
    return static_cast<std::uint32_t>(m_data[at]) |
           (static_cast<std::uint32_t>(m_data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(m_data[at + 2]) << 16) |
           (static_cast<std::uint32_t>(m_data[at + 3]) << 24);
  }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  const std::uint8_t* at(std::size_t offset) const { return m_data.data() + offset; }

 private:
  std::span<const std::uint8_t> m_data;
};

}  // namespace

std::optional<platform::DibBitmap> ParseBmp(std::span<const std::uint8_t> file) {
  const Reader r(file);
  if (!r.has(0, kFileHeaderBytes + 4)) return std::nullopt;
  if (file[0] != 'B' || file[1] != 'M') return std::nullopt;
  // The file-size field is not trusted: the span's length is what bounds every read.
  const std::uint32_t pixelOffset = r.u32(10);
  const std::uint32_t headerBytes = r.u32(kFileHeaderBytes);

  std::int64_t width = 0;
  std::int64_t height = 0;
  int bpp = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t paletteUsed = 0;
  std::size_t paletteEntryBytes = 4;
  if (headerBytes == kCoreHeaderBytes) {
    if (!r.has(kFileHeaderBytes, kCoreHeaderBytes)) return std::nullopt;
    width = r.u16(18);
    height = r.u16(20);
    if (r.u16(22) != 1) return std::nullopt;
    bpp = r.u16(24);
    paletteEntryBytes = 3;
  } else if (headerBytes >= kInfoHeaderBytes && headerBytes <= 4096) {
    if (!r.has(kFileHeaderBytes, headerBytes)) return std::nullopt;
    width = r.i32(18);
    height = r.i32(22);
    if (r.u16(26) != 1) return std::nullopt;
    bpp = r.u16(28);
    compression = r.u32(30);
    paletteUsed = r.u32(46);
  } else {
    return std::nullopt;
  }

  if (compression != kBiRgb) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxBmpSide || height > kMaxBmpSide) return std::nullopt;

  const std::size_t stride = platform::DibStride(static_cast<int>(width), bpp);
  const std::size_t pixelBytes = stride * static_cast<std::size_t>(height);
  if (pixelBytes > kMaxBmpBytes) return std::nullopt;

  platform::DibBitmap bmp;
  bmp.width = static_cast<int>(width);
  bmp.height = static_cast<int>(height);
  bmp.bitsPerPixel = bpp;

  const std::size_t paletteStart = kFileHeaderBytes + headerBytes;
  if (bpp <= 8) {
    const std::uint32_t full = 1u << bpp;
    std::uint32_t entries = paletteUsed == 0 ? full : paletteUsed;
    if (entries > full) return std::nullopt;
    if (!r.has(paletteStart, static_cast<std::size_t>(entries) * paletteEntryBytes)) {
      return std::nullopt;
    }
    bmp.palette.assign(full, 0);  // indices past the stored table draw black, never out of range
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = r.at(paletteStart + i * paletteEntryBytes);
      bmp.palette[i] =
          (static_cast<std::uint32_t>(e[2]) << 16) | (static_cast<std::uint32_t>(e[1]) << 8) | e[0];
    }
  }

  // Pixels start at the stated offset, which may not point back into the headers.
  if (pixelOffset < paletteStart || !r.has(pixelOffset, pixelBytes)) return std::nullopt;
  bmp.bits.resize(pixelBytes);
  if (!topDown) {
    std::memcpy(bmp.bits.data(), r.at(pixelOffset), pixelBytes);
  } else {
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
      const std::size_t dest = (static_cast<std::size_t>(height) - 1 - y) * stride;
      std::memcpy(bmp.bits.data() + dest, r.at(pixelOffset + y * stride), stride);
    }
  }
  return bmp;
}

std::optional<platform::DibBitmap> LoadBmpFile(const std::u16string& path) {
  const std::string bytesPath = platform::ToUtf8(path);
  const int fd = ::open(bytesPath.c_str(), O_RDONLY | platform::kOpenPrivate);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> data;
  struct stat st {};
  constexpr std::size_t kMaxFile = kMaxBmpBytes + (1u << 20);  // pixels plus generous headers
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::size_t>(st.st_size) <= kMaxFile;
  if (ok) {
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);  // a file that shrank meanwhile is parsed as what was read
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return ParseBmp(data);
}

}  // namespace tessel
