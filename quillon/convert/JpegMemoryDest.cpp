// Callbacks of the in-memory destination. They run inside libjpeg's C frames, so nothing may
// throw through them: a failed append is turned into libjpeg's own error exit after the C++ work
// has finished.
#include "quillon/convert/JpegMemoryDest.h"

#include <jerror.h>

#include <type_traits>

namespace quillon::convert {

// libjpeg holds the address of m_pub, the first member; in a standard-layout class that is the
// address of the object itself.
static_assert(std::is_standard_layout_v<JpegMemoryDest>);

JpegMemoryDest* JpegMemoryDest::self(j_compress_ptr cinfo) {
  return reinterpret_cast<JpegMemoryDest*>(cinfo->dest);
}

JpegMemoryDest::JpegMemoryDest(std::vector<std::uint8_t>& out) : m_out(&out) {
  m_pub.init_destination = &JpegMemoryDest::initDestination;
  m_pub.empty_output_buffer = &JpegMemoryDest::emptyOutputBuffer;
  m_pub.term_destination = &JpegMemoryDest::termDestination;
}

void JpegMemoryDest::attach(jpeg_compress_struct& cinfo) { cinfo.dest = &m_pub; }

bool JpegMemoryDest::append(std::size_t count) noexcept {
  try {
    m_out->insert(m_out->end(), m_buffer, m_buffer + count);
  } catch (...) {
    return false;
  }
  m_written += count;
  return true;
}

void JpegMemoryDest::initDestination(j_compress_ptr cinfo) {
  JpegMemoryDest* d = self(cinfo);
  d->m_written = 0;
  d->m_pub.next_output_byte = d->m_buffer;
  d->m_pub.free_in_buffer = kBufferSize;
}

boolean JpegMemoryDest::emptyOutputBuffer(j_compress_ptr cinfo) {
  JpegMemoryDest* d = self(cinfo);
  // libjpeg calls this only with the buffer full, whatever free_in_buffer says.
  if (!d->append(kBufferSize)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  d->m_pub.next_output_byte = d->m_buffer;
  d->m_pub.free_in_buffer = kBufferSize;
  return TRUE;
}

void JpegMemoryDest::termDestination(j_compress_ptr cinfo) {
  JpegMemoryDest* d = self(cinfo);
  if (!d->append(kBufferSize - d->m_pub.free_in_buffer)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

}  // namespace quillon::convert
