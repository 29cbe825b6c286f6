// libjpeg reports fatal errors through error_exit, whose standard form prints and calls exit().
// Ours jumps back to compressRgbToJpeg instead. Everything between setjmp and a possible longjmp
// is plain C state or lives in the caller, so the jump skips no destructor.
#include "quillon/convert/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "quillon/convert/JpegMemoryDest.h"

namespace quillon::convert {
namespace {

struct ErrorTrap {
  jpeg_error_mgr pub;  // first member: libjpeg's err pointer is its address
  std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// The program keeps no log; warnings (none are expected when encoding) stay quiet.
void dropMessage(j_common_ptr) {}

bool compress(const std::uint8_t* rgb, int width, int height, std::size_t rowBytes,
              jpeg_compress_struct& cinfo, ErrorTrap& trap, JpegMemoryDest& dest) {
  cinfo.err = jpeg_std_error(&trap.pub);
  trap.pub.error_exit = jumpOnError;
  trap.pub.output_message = dropMessage;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.attach(cinfo);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row pointer is not const-qualified but the rows are only read.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool compressRgbToJpeg(const std::uint8_t* rgb, int width, int height,
                       std::vector<std::uint8_t>& jpeg, std::ptrdiff_t stride) noexcept {
  jpeg.clear();
  if (rgb == nullptr || width <= 0 || height <= 0) return false;
  const std::size_t packed = static_cast<std::size_t>(width) * 3;
  if (stride != 0 && static_cast<std::size_t>(stride) < packed) return false;
  const std::size_t rowBytes = stride != 0 ? static_cast<std::size_t>(stride) : packed;
  jpeg_compress_struct cinfo{};
  ErrorTrap trap{};
  JpegMemoryDest dest(jpeg);
  if (!compress(rgb, width, height, rowBytes, cinfo, trap, dest) || dest.written() != jpeg.size()) {
    jpeg.clear();
    return false;
  }
  return true;
}

}  // namespace quillon::convert
