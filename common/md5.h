// MD5 message digest (RFC 1321). Used to check a downloaded update against the digest its server
// announced. A context computes one digest: Final clears it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MD5_CTX {
 public:
  MD5_CTX();
  virtual ~MD5_CTX();
  MD5_CTX(const MD5_CTX&) = delete;
  MD5_CTX& operator=(const MD5_CTX&) = delete;

  void MD5Update(const void* input, std::size_t length);
  // Writes the 16-byte digest and wipes the context.
  void MD5Final(std::uint8_t digest[16]);

 private:
  void transform(const std::uint8_t block[64]);

  std::uint32_t m_state[4];
  std::uint32_t m_count[2];  // bit count, low word first
  std::uint8_t m_buffer[64];
  std::uint8_t m_padding[64];
};

// The digest as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::uint8_t digest[16]);
// Digest of a whole file as 32 lowercase hex digits; empty when the file cannot be read.
std::string Md5OfFile(const std::u16string& path);
