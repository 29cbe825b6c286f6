// The JPEG encoder's destination: libjpeg writes compressed bytes into a 4096-byte working
// buffer, and each full buffer (and the remainder at the end) is appended to a caller's vector.
// The object must outlive the compression that uses it; it borrows the vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <vector>

#include <jpeglib.h>

namespace quillon::convert {

class JpegMemoryDest {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  // Appends to `out`, which keeps what it held before.
  explicit JpegMemoryDest(std::vector<std::uint8_t>& out);
  JpegMemoryDest(const JpegMemoryDest&) = delete;
  JpegMemoryDest& operator=(const JpegMemoryDest&) = delete;

  // Installs this object as `cinfo`'s destination (before jpeg_start_compress). A failure to grow
  // the vector is reported through libjpeg's error_exit as JERR_OUT_OF_MEMORY.
  void attach(jpeg_compress_struct& cinfo);

  // Bytes appended by the finished compression.
  std::size_t written() const { return m_written; }

 private:
  static JpegMemoryDest* self(j_compress_ptr cinfo);
  static void initDestination(j_compress_ptr cinfo);
  static boolean emptyOutputBuffer(j_compress_ptr cinfo);
  static void termDestination(j_compress_ptr cinfo);
  bool append(std::size_t count) noexcept;

  // First member: libjpeg sees only this part and hands it back to the callbacks.
  jpeg_destination_mgr m_pub{};
  std::vector<std::uint8_t>* m_out;
  std::size_t m_written = 0;
  std::uint8_t m_buffer[kBufferSize];
};

}  // namespace quillon::convert
