// Compresses a part's text while the document is still being built, so that saving only copies
// bytes. The text is cut into pieces of at least 256 KiB at the ends of appends; each piece is
// deflated (RFC 1951) on its own with the 32 KiB of text before it as dictionary and ends with a
// sync flush, so the pieces one after another are one deflate stream (the scheme of pigz). The
// cuts depend only on the text, so the bytes are the same whether the pieces are deflated on the
// caller's thread or on a helper thread beside it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "scriba/Spool.h"

namespace scriba {

// A piece of a deflate stream holding `text`, after `dictionary` (at most 32 KiB, may be empty):
// ended by a sync flush, or when `last` by the stream's final block. Throws std::bad_alloc.
std::string DeflatePiece(std::string_view text, std::string_view dictionary, bool last);

class PartDeflater {
 public:
  // Compressed bytes are appended to `out`, which must outlive the deflater.
  explicit PartDeflater(Spool& out) : m_out(out) {}
  ~PartDeflater();  // drops what is queued and waits for the helper thread, if any
  PartDeflater(const PartDeflater&) = delete;
  PartDeflater& operator=(const PartDeflater&) = delete;

  // From now on pieces are deflated on a thread of the deflater's own; when it falls behind,
  // the caller deflates a piece itself rather than wait. False (and nothing changes) when the
  // thread cannot be started.
  bool useHelperThread();
  // May throw std::bad_alloc; a failed deflate or spool write shows in finish().
  void append(std::string_view text);
  // Deflates what is left (helping the helper) and waits for it: the stream so far, not final
  // (the part's tail follows in a piece of its own). False when any piece or spool write failed.
  bool finish();

  std::uint32_t crc() const { return m_crc; }  // CRC-32 of the text appended; read after finish
  std::uint64_t size() const { return m_size; }

 private:
  struct Piece {
    std::uint64_t number = 0;
    std::string text;
    std::string dictionary;
  };
  struct Deflated {
    std::string bytes;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    bool ok = false;
  };
  static Deflated deflate(const Piece& piece) noexcept;
  // Keeps a piece's result and writes out every result that is next in order.
  void publish(std::uint64_t number, Deflated result) noexcept;
  void submit(Piece piece);
  bool takeQueued(Piece& piece);  // under no lock; false when the queue is empty
  void run();
  void stopHelper();

  Spool& m_out;
  std::string m_pending;
  std::string m_window;  // the last 32 KiB of text handed over
  std::uint64_t m_size = 0;
  std::uint64_t m_pieces = 0;  // pieces handed over

  std::thread m_helper;
  std::mutex m_mutex;  // guards everything below, and m_out once there is a helper
  std::condition_variable m_changed;
  std::deque<Piece> m_queue;
  bool m_closing = false;
  std::map<std::uint64_t, Deflated> m_finished;  // results waiting for an earlier one
  std::uint64_t m_written = 0;                   // pieces written to m_out
  std::uint32_t m_crc = 0;
  bool m_failed = false;
};

}  // namespace scriba
