// Why pieces of 1 MiB: deflate at level 6 keeps up with 30-40 MB of XML a second here, so a
// piece is a few tens of milliseconds of work, and two pieces waiting bound the memory a slow
// helper can hold. Each piece starts with a fresh dictionary of the text before it, so the
// stream is 0.1-0.2 % larger than one deflated whole.
#include "scriba/PartDeflater.h"

#include <zlib.h>

#include <new>

namespace scriba {
namespace {

constexpr std::size_t kPieceBytes = 1 << 20;
constexpr std::size_t kWindowBytes = 32 * 1024;  // RFC 1951: distances reach 32 KiB back
constexpr std::size_t kQueuedPieces = 2;
constexpr int kLevel = 6;  // zlib's default, as libzip deflates the other parts

}  // namespace

std::string DeflatePiece(std::string_view text, std::string_view dictionary, bool last) {
  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream* z;
    ~End() { deflateEnd(z); }
  } end{&z};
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
      z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, std::size_t{1} << 30));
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
  if (m_helper.joinable()) {
    {
      std::lock_guard lock(m_mutex);
      m_closing = true;
    }
    m_changed.notify_all();
    m_helper.join();
  }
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
  m_pending.append(text);
  m_size += text.size();
  if (m_pending.size() < kPieceBytes) return;
  Piece piece{std::move(m_pending), m_window};
  m_pending.clear();
  const std::size_t keep = std::min(kWindowBytes, piece.text.size());
  m_window.assign(piece.text, piece.text.size() - keep, keep);
  submit(std::move(piece));
}

bool PartDeflater::finish() {
  if (!m_pending.empty()) {
    Piece piece{std::move(m_pending), m_window};
    m_pending.clear();
    submit(std::move(piece));
  }
  if (m_helper.joinable()) {
    {
      std::lock_guard lock(m_mutex);
      m_closing = true;
    }
    m_changed.notify_all();
    m_helper.join();
  }
  return !m_failed && !m_out.failed();
}

void PartDeflater::submit(Piece piece) {
  if (!m_helper.joinable()) {
    deflate(piece);
    return;
  }
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.size() < kQueuedPieces; });
  m_queue.push_back(std::move(piece));
  lock.unlock();
  m_changed.notify_all();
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
    m_changed.notify_all();
    deflate(piece);
  }
}

void PartDeflater::deflate(const Piece& piece) noexcept {
  if (m_failed) return;
  try {
    const std::string bytes = DeflatePiece(piece.text, piece.dictionary, false);
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(piece.text.data()), piece.text.size());
    m_crc = static_cast<std::uint32_t>(
        crc32_combine(m_crc, crc, static_cast<z_off_t>(piece.text.size())));
    m_out.append(bytes);
  } catch (...) {
    m_failed = true;
  }
}

}  // namespace scriba
