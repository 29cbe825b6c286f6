// RFC 1321 MD5, written from the algorithm in section 3: four rounds of sixteen operations on a
// 64-byte block, state and length encoded little-endian.
#include "common/md5.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/utf.h"

namespace {

// `n` must stay within 1 to 31, since a shift by 32 is undefined for a 32-bit value; kShift holds
// 4 to 23.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-operation shift amounts and the sine-derived constants T[i] = floor(2^32 * |sin(i + 1)|).
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Writes 4 * words bytes, low byte first whatever the host's byte order: 0x67452301 becomes 01 23
// 45 67.
void encode(std::uint8_t* out, const std::uint32_t* in, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) {
    out[4 * i] = static_cast<std::uint8_t>(in[i]);
    out[4 * i + 1] = static_cast<std::uint8_t>(in[i] >> 8);
    out[4 * i + 2] = static_cast<std::uint8_t>(in[i] >> 16);
    out[4 * i + 3] = static_cast<std::uint8_t>(in[i] >> 24);
  }
}

}  // namespace

MD5_CTX::MD5_CTX()
    : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, m_count{0, 0}, m_buffer{} {
  // The padding is a single 1 bit followed by zeros; MD5Final takes between 1 and 64 bytes from
  // its front.
  std::memset(m_padding, 0, sizeof m_padding);
  m_padding[0] = 0x80;
}

MD5_CTX::~MD5_CTX() = default;

// Mixes one block into m_state. Words are assembled byte by byte, so `block` needs no alignment
// and MD5Update can pass pointers straight into the caller's data.
void MD5_CTX::transform(const std::uint8_t block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = static_cast<std::uint32_t>(block[4 * i]) |
           (static_cast<std::uint32_t>(block[4 * i + 1]) << 8) |
           (static_cast<std::uint32_t>(block[4 * i + 2]) << 16) |
           (static_cast<std::uint32_t>(block[4 * i + 3]) << 24);
  }
  std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      // Each round reads all sixteen words once in its own order: this one starts 1, 6, 11, 0, the
      // third 5, 8, 11, 14 and the fourth 0, 7, 14, 5.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const std::uint32_t next = b + rotl(a + f + kT[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the earlier state, modulo 2^32, which chains each block to
  // those before it.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

void MD5_CTX::MD5Update(const void* input, std::size_t length) {
  const auto* in = static_cast<const std::uint8_t*>(input);
  // m_count is the length in bits, low word first. Divided by 8 and taken modulo 64 it gives the
  // bytes waiting in m_buffer, so it must be read before the count is advanced.
  std::size_t index = (m_count[0] >> 3) & 0x3F;
  // Adding in 64 bits carries from the low word into the high one.
  const std::uint64_t bits = (static_cast<std::uint64_t>(m_count[1]) << 32 | m_count[0]) +
                             (static_cast<std::uint64_t>(length) << 3);
  m_count[0] = static_cast<std::uint32_t>(bits);
  m_count[1] = static_cast<std::uint32_t>(bits >> 32);
  const std::size_t partLen = 64 - index;
  std::size_t i = 0;
  // With 10 bytes waiting and 150 arriving, 54 complete the buffered block, the next 64 are
  // transformed in place, and the last 32 go to the start of m_buffer.
  if (length >= partLen) {
    std::memcpy(&m_buffer[index], in, partLen);
    transform(m_buffer);
    for (i = partLen; i + 63 < length; i += 64) transform(&in[i]);
    index = 0;
  }
  // The test also keeps an empty input, whose pointer may be null, away from memcpy.
  if (length > i) std::memcpy(&m_buffer[index], &in[i], length - i);
}

void MD5_CTX::MD5Final(std::uint8_t digest[16]) {
  std::uint8_t bits[8];
  // The length has to be saved before padding, because MD5Update counts the padding bytes too.
  encode(bits, m_count, 2);
  const std::size_t index = (m_count[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, always by at least one byte: index 55 takes 1, index 56 takes 64.
  // The eight length bytes then complete the final block, so nothing is left waiting when the
  // state is encoded.
  const std::size_t padLen = index < 56 ? 56 - index : 120 - index;
  MD5Update(m_padding, padLen);
  MD5Update(bits, 8);
  encode(digest, m_state, 4);
  // The context serves one digest; leave nothing of the input behind.
  std::memset(m_state, 0, sizeof m_state);
  std::memset(m_count, 0, sizeof m_count);
  std::memset(m_buffer, 0, sizeof m_buffer);
}

std::string Md5Hex(const std::uint8_t digest[16]) {
  std::string out;
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    // Two digits per byte, with a leading zero where needed, keep the text at 32 characters: 0x0a
    // gives "0a".
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    out += hex;
  }
  return out;
}

// An empty string means the file could not be opened or read; an empty file still gets a real
// digest.
std::string Md5OfFile(const std::u16string& path) {
  std::ifstream in(platform::ToUtf8(path), std::ios::binary);
  if (!in) return {};
  MD5_CTX ctx;
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    if (in.gcount() > 0) ctx.MD5Update(buf, static_cast<std::size_t>(in.gcount()));
  }
  // A read error must not pass for the end of the file, or the digest of a partial file would be
  // returned.
  if (in.bad()) return {};
  std::uint8_t digest[16];
  ctx.MD5Final(digest);
  return Md5Hex(digest);
}
