// Why libzip: it is Debian's maintained general zip library (libzip4), writes Zip64 when parts
// grow past 4 GB, takes custom read callbacks as entry sources (so spooled parts are streamed,
// not copied into memory), and commits archives through a temporary file and rename. minizip is a
// contrib sample of zlib with a thinner API, and libarchive has no atomic commit.
#include "scriba/ZipPackage.h"

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include "platform/fd.h"
#include "scriba/PartDeflater.h"

namespace scriba {
namespace {

// pread, which Windows' C runtime lacks.
std::int64_t readAt(int fd, char* dest, std::uint64_t size, std::uint64_t offset) {
#ifdef _WIN32
  return platform::PositionalRead(fd, dest, size, offset);
#else
  return pread(fd, dest, size, static_cast<off_t>(offset));
#endif
}

// A zip source that concatenates the pieces of one part.
struct PieceSource {
  std::vector<PartPiece> pieces;
  std::uint64_t total = 0;
  std::uint64_t pos = 0;
  std::optional<DeflatedText> deflated;  // the pieces are a deflate stream of this text
  std::time_t mtime = 0;
  zip_error_t error;

  zip_int64_t read(char* dest, zip_uint64_t len) {
    zip_uint64_t done = 0;
    std::uint64_t start = 0;  // offset of the current piece within the part
    for (const PartPiece& p : pieces) {
      const std::uint64_t plen = p.fd < 0 ? p.text.size() : p.length;
      if (done == len) break;
      if (pos >= start + plen) {
        start += plen;
        continue;
      }
      const std::uint64_t within = pos - start;
      const std::uint64_t n = std::min<std::uint64_t>(plen - within, len - done);
      if (p.fd < 0) {
        std::copy_n(p.text.data() + within, n, dest + done);
      } else {
        std::uint64_t got = 0;
        while (got < n) {
          const std::int64_t r = readAt(p.fd, dest + done + got, n - got, p.offset + within + got);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) {
            zip_error_set(&error, ZIP_ER_READ, r < 0 ? errno : EIO);
            return -1;
          }
          got += static_cast<std::uint64_t>(r);
        }
      }
      done += n;
      pos += n;
      start += plen;
    }
    return static_cast<zip_int64_t>(done);
  }
};

zip_int64_t PieceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<PieceSource*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: s->pos = 0; return 0;
    case ZIP_SOURCE_READ: return s->read(static_cast<char*>(data), len);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
      if (!st) return -1;
      zip_stat_init(st);
      st->size = s->total;
      st->mtime = s->mtime;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      if (s->deflated) {
        // libzip copies data whose stated method is the entry's without recompressing it.
        st->size = s->deflated->size;
        st->comp_size = s->total;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = s->deflated->crc;
        st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      }
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

ZipPackage::~ZipPackage() {
  if (m_zip) zip_discard(m_zip);
}

bool ZipPackage::open(const std::string& path) {
  int err = 0;
  // ZIP_TRUNCATE: an existing file at the path is replaced on commit, never read.
  m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  return m_zip != nullptr;
}

bool ZipPackage::addPart(const std::string& name, std::vector<PartPiece> pieces,
                         Compression compression) {
  const bool inMemory =
      std::all_of(pieces.begin(), pieces.end(), [](const PartPiece& p) { return p.fd < 0; });
  if (compression == Compression::Deflate && inMemory) {
    // Deflated here on the thread's reused stream (DeflatePiece): libzip would allocate and clear
    // a stream's tables for every part, most of the work for a part of a few hundred bytes.
    DeflatedText deflated;
    std::vector<PartPiece> stream(1);
    try {
      std::string text;
      for (const PartPiece& p : pieces) text += p.text;
      deflated.size = text.size();
      deflated.crc = static_cast<std::uint32_t>(
          crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
      stream[0].text = DeflatePiece(text, {}, true);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return add(name, std::move(stream), Compression::Deflate, &deflated);
  }
  return add(name, std::move(pieces), compression, nullptr);
}

bool ZipPackage::addDeflatedPart(const std::string& name, std::vector<PartPiece> pieces,
                                 DeflatedText text) {
  return add(name, std::move(pieces), Compression::Deflate, &text);
}

bool ZipPackage::add(const std::string& name, std::vector<PartPiece> pieces,
                     Compression compression, const DeflatedText* deflated) {
  if (!m_zip) return false;
  auto state = std::make_unique<PieceSource>();
  if (deflated != nullptr) state->deflated = *deflated;
  zip_error_init(&state->error);
  for (const PartPiece& p : pieces) state->total += p.fd < 0 ? p.text.size() : p.length;
  state->pieces = std::move(pieces);
  state->mtime = std::time(nullptr);
  zip_source_t* src = zip_source_function(m_zip, PieceCallback, state.get());
  if (!src) {
    zip_error_fini(&state->error);
    return false;
  }
  state.release();  // owned by the source from here: freed by ZIP_SOURCE_FREE
  const zip_int64_t index =
      zip_file_add(m_zip, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(src);
    return false;
  }
  zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index),
                           compression == Compression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6);
  return true;
}

bool ZipPackage::commit() {
  if (!m_zip) return false;
  if (zip_close(m_zip) != 0) {
    zip_discard(m_zip);
    m_zip = nullptr;
    return false;
  }
  m_zip = nullptr;
  return true;
}

}  // namespace scriba
