// Why pieces of 256 KiB: deflate at level 6 takes about 2 ms for a piece of document XML here, so
// the pieces interleave finely with the conversion, and the two a helper may have waiting bound
// the memory it holds; when it is further behind, the caller deflates the piece itself. What is
// left when the last page is converted is at most a few small pieces, so saving waits about half
// as long on them as with pieces of 1 MiB. Each piece starts from the 32 KiB of text before it,
// so the stream is within 0.1 % of one deflated whole.
#include "scriba/PartDeflater.h"

#include <zlib.h>

#include <new>

namespace scriba {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
constexpr std::size_t kWindowBytes = 32 * 1024;  // RFC 1951: distances reach 32 KiB back
constexpr std::size_t kQueuedPieces = 2;
constexpr int kLevel = 6;  // zlib's default, as libzip deflates the other parts

// One stream per thread, reset for every piece: a reset stream deflates exactly as a new one,
// without allocating and clearing its quarter megabyte of tables again. A Word document deflates
// a dozen small parts and pieces, so a small file paid that a dozen times.
class ThreadStream {
 public:
  ThreadStream() = default;
  ~ThreadStream() {
    if (m_ready) deflateEnd(&m_z);
  }
  ThreadStream(const ThreadStream&) = delete;
  ThreadStream& operator=(const ThreadStream&) = delete;

  // The stream ready for a new piece; throws std::bad_alloc when it cannot be made.
  z_stream& fresh() {
    if (m_ready && deflateReset(&m_z) == Z_OK) return m_z;
    if (m_ready) {
      deflateEnd(&m_z);
      m_ready = false;
    }
    m_z = z_stream{};
    if (deflateInit2(&m_z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
    m_ready = true;
    return m_z;
  }

 private:
  z_stream m_z{};
  bool m_ready = false;
};

}  // namespace

std::string DeflatePiece(std::string_view text, std::string_view dictionary, bool last) {
#ifdef _WIN32
  // A thread_local with a destructor in a MinGW DLL can hang its thread's exit: there each piece
  // makes its own stream (the same bytes, a little slower).
  ThreadStream stream;
#else
  thread_local ThreadStream stream;
#endif
  z_stream& z = stream.fresh();
  if (!dictionary.empty()) {
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  std::size_t produced = 0;
  std::string_view rest = text;
  for (;;) {
    // zlib counts in 32-bit units: feed at most 1 GiB a call.
    const std::size_t feed = std::min<std::size_t>(rest.size(), std::size_t{1} << 30);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
    z.avail_in = static_cast<uInt>(feed);
    const bool more = feed < rest.size();
    const int flush = more ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    do {
      if (out.size() - produced < 64) out.resize(out.size() * 2);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      z.avail_out =
          static_cast<uInt>(std::min<std::size_t>(out.size() - produced, std::size_t{1} << 30));
      const uInt room = z.avail_out;
      rc = ::deflate(&z, flush);
      produced += room - z.avail_out;
      if (rc == Z_STREAM_ERROR) throw std::bad_alloc();
    } while (flush == Z_FINISH ? rc != Z_STREAM_END : (z.avail_in != 0 || z.avail_out == 0));
    rest.remove_prefix(feed);
    if (!more) break;
  }
  out.resize(produced);
  return out;
}

PartDeflater::~PartDeflater() {
  // A document dropped unsaved: what is still queued will never be read.
  {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
  }
  stopHelper();
}

void PartDeflater::stopHelper() {
  if (!m_helper.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    m_closing = true;
  }
  m_changed.notify_all();
  m_helper.join();
}

bool PartDeflater::useHelperThread() {
  if (m_helper.joinable()) return true;
  try {
    m_helper = std::thread([this] { run(); });
  } catch (...) {
    return false;
  }
  return true;
}

void PartDeflater::append(std::string_view text) {
  if (m_pending.empty()) m_pending.reserve(kPieceBytes + kPieceBytes / 8);  // no doubling
  m_pending.append(text);
  m_size += text.size();
  if (m_pending.size() < kPieceBytes) return;
  Piece piece{m_pieces++, std::move(m_pending), m_window};
  m_pending.clear();
  const std::size_t keep = std::min(kWindowBytes, piece.text.size());
  m_window.assign(piece.text, piece.text.size() - keep, keep);
  submit(std::move(piece));
}

bool PartDeflater::finish() {
  if (!m_pending.empty()) {
    Piece piece{m_pieces++, std::move(m_pending), m_window};
    m_pending.clear();
    submit(std::move(piece));
  }
  // What the helper has not begun, the caller deflates too.
  for (Piece piece; takeQueued(piece);) publish(piece.number, deflate(piece));
  stopHelper();
  return !m_failed && m_written == m_pieces && !m_out.failed();
}

void PartDeflater::submit(Piece piece) {
  if (m_helper.joinable()) {
    std::unique_lock lock(m_mutex);
    if (m_queue.size() < kQueuedPieces) {
      m_queue.push_back(std::move(piece));
      lock.unlock();
      m_changed.notify_all();
      return;
    }
  }
  const std::uint64_t number = piece.number;
  publish(number, deflate(piece));
}

bool PartDeflater::takeQueued(Piece& piece) {
  std::lock_guard lock(m_mutex);
  if (m_queue.empty()) return false;
  piece = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

void PartDeflater::run() {
  for (;;) {
    Piece piece;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
      if (m_queue.empty()) return;
      piece = std::move(m_queue.front());
      m_queue.pop_front();
    }
    publish(piece.number, deflate(piece));
  }
}

PartDeflater::Deflated PartDeflater::deflate(const Piece& piece) noexcept {
  Deflated out;
  try {
    out.bytes = DeflatePiece(piece.text, piece.dictionary, false);
    out.crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(piece.text.data()), piece.text.size()));
    out.size = piece.text.size();
    out.ok = true;
  } catch (...) {
    out.ok = false;
  }
  return out;
}

void PartDeflater::publish(std::uint64_t number, Deflated result) noexcept {
  // Under the lock from either thread, so the spool is written by one at a time, in order.
  std::lock_guard lock(m_mutex);
  try {
    m_finished.emplace(number, std::move(result));
  } catch (...) {
    m_failed = true;
  }
  for (auto next = m_finished.find(m_written); next != m_finished.end();
       next = m_finished.find(m_written)) {
    const Deflated& done = next->second;
    if (!done.ok) m_failed = true;
    if (!m_failed) {
      m_crc = static_cast<std::uint32_t>(
          crc32_combine(m_crc, done.crc, static_cast<z_off_t>(done.size)));
      try {
        m_out.append(done.bytes);
      } catch (...) {
        m_failed = true;  // no memory for the spool's buffer; on the helper, nothing may escape
      }
    }
    m_finished.erase(next);
    ++m_written;
  }
}

}  // namespace scriba
