// MD5 against the RFC 1321 test suite, fed whole and in uneven pieces (block boundaries).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/md5.h"
#include "platform/utf.h"

namespace {

// Compares digests of known texts, and of a file, with expected values. Both tests go through
// digestOf, which feeds a fresh context piece by piece; the piece size must be above zero or the
// loop would not advance. An empty text makes no MD5Update call, so MD5Final alone yields the
// digest of the empty message.
std::string digestOf(const std::string& text, std::size_t piece) {
  MD5_CTX ctx;
  for (std::size_t i = 0; i < text.size(); i += piece) {
    ctx.MD5Update(text.data() + i, std::min(piece, text.size() - i));
  }
  std::uint8_t d[16];
  ctx.MD5Final(d);
  return Md5Hex(d);
}

TEST(Md5, Rfc1321Suite) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
      EXPECT_EQ(digestOf(c.input, piece), c.digest)
          << '"' << c.input << "\" in pieces of " << piece;
    }
  }
}

TEST(Md5, FileDigestMatchesAndMissingFileIsEmpty) {
  // mkstemp replaces the X's in place, so the name has to be a writable array.
  char name[] = "/tmp/md5test-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string data(200000, 'q');
  ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  close(fd);
  EXPECT_EQ(Md5OfFile(platform::ToUtf16(name)), digestOf(data, 4096));
  // Removing the file lets the same path serve as the missing one.
  std::remove(name);
  EXPECT_EQ(Md5OfFile(platform::ToUtf16(name)), "");
}

}  // namespace
