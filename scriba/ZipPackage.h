// The zip container of a document (ECMA-376-2 Annex C), over libzip. Parts are added as lists of
// pieces (in-memory text or byte ranges of a Spool) and read only while the archive is written, so
// a part is never held in memory whole. libzip writes the archive to "<path>.XXXXXX" in the same
// folder and renames it to the path only after the last byte is written; on any failure the
// temporary file is removed and nothing appears at the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zip;

namespace scriba {

struct PartPiece {
  std::string text;  // used when fd < 0
  int fd = -1;       // a Spool's file, read with pread
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

enum class Compression { Deflate, Store };

// What a part given already deflated holds: its length and CRC-32 before compression.
struct DeflatedText {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

class ZipPackage {
 public:
  ZipPackage() = default;
  ~ZipPackage();  // discards an archive not committed
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool open(const std::string& path);
  bool addPart(const std::string& name, std::vector<PartPiece> pieces, Compression compression);
  // A part whose pieces together are one raw deflate stream (RFC 1951) of `text`: written as
  // they are, with the method, size and CRC of the text.
  bool addDeflatedPart(const std::string& name, std::vector<PartPiece> pieces, DeflatedText text);
  // Writes the archive and renames it into place. False on any failure; nothing is left then.
  bool commit();

 private:
  bool add(const std::string& name, std::vector<PartPiece> pieces, Compression compression,
           const DeflatedText* deflated);

  zip* m_zip = nullptr;
};

}  // namespace scriba
