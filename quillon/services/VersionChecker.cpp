// The version page carries its values between tags, in any letter case, anywhere in the raw
// reply (headers included, since the client does not separate them).
#include "quillon/services/VersionChecker.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/utf.h"

namespace {

// Runs one version check from start to finish. StartVersionCheck fills the checker and launches a
// detached thread; there RunVersionCheck fetches the page, ReadVersionReply copies the tagged
// values into the checker's buffers, and the sink is told the number last. Nothing here locks, so
// the checker's fields belong to the check thread until the sink has been called. A failed fetch
// and a page without a version both end as version 0.
constexpr std::size_t kValueBytes = 5120;

bool isHexDigit(char c, std::uint32_t* value) {
  if (c >= '0' && c <= '9')
    *value = static_cast<std::uint32_t>(c - '0');
  else if (c >= 'a' && c <= 'f')
    *value = static_cast<std::uint32_t>(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F')
    *value = static_cast<std::uint32_t>(c - 'A' + 10);
  else
    return false;
  return true;
}

}  // namespace

const TaggedPattern& VersionPattern() {
  static const TaggedPattern pair = MakeTaggedPattern("<ver>*", "</ver>*");
  return pair;
}
const TaggedPattern& DownloadPattern() {
  static const TaggedPattern pair = MakeTaggedPattern("<dwn>*", "</dwn>*");
  return pair;
}
const TaggedPattern& DigestPattern() {
  static const TaggedPattern pair = MakeTaggedPattern("<md5>*", "</md5>*");
  return pair;
}

std::int32_t ParseHexVersion(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t digit = 0;
  // "0x" counts as a prefix only when a hexadecimal digit follows it; "0xg" reads as 0.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      isHexDigit(text[i + 2], &digit)) {
    // Without the skip, "0x10002" would stop at the 'x' and read as 0; with it the result is
    // 0x00010002, major 1 and minor 2.
    i += 2;
  }
  // Capping at 2^31 on every step keeps value * 16 + 15 well inside 64 bits however many digits
  // follow. The cap is one above the largest positive result, so "-80000000" can reach -2147483648
  // while "80000000" is lowered to 2147483647 at the end.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (; i < text.size() && isHexDigit(text[i], &digit); ++i) {
    value = std::min<std::int64_t>(value * 16 + digit, kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

void ReadVersionReply(VersionChecker& checker, std::string_view response) {
  std::vector<char> value(kValueBytes, '\0');
  checker.nVersion = 0;
  int length = ExtractTagged(VersionPattern(), response, value.data(), kValueBytes);
  if (length > 0) checker.nVersion = ParseHexVersion(std::string_view(value.data(), length));

  length = ExtractTagged(DownloadPattern(), response, value.data(), sizeof checker.szDownload);
  if (length > 0) {
    // Clearing the whole field first keeps the tail of a longer earlier address from showing
    // behind a shorter new one.
    std::memset(checker.szDownload, 0, sizeof checker.szDownload);
    std::memcpy(checker.szDownload, value.data(), static_cast<std::size_t>(length));
    checker.nDownloadLen = length;
  }
  // The limit is the size of the destination, not of the larger scratch buffer, because the memcpy
  // below copies length bytes without a check of its own.
  length = ExtractTagged(DigestPattern(), response, value.data(), sizeof checker.szMd5);
  if (length > 0) {
    std::memset(checker.szMd5, 0, sizeof checker.szMd5);
    std::memcpy(checker.szMd5, value.data(), static_cast<std::size_t>(length));
    checker.nMd5Len = length;
  }
}

void RunVersionCheck(VersionChecker& checker, const HttpLimits& limits) {
  // Needed here too, since a failed fetch skips ReadVersionReply and its reset.
  checker.nVersion = 0;
  const std::u16string_view address(checker.szAddress,
                                    platform::BoundedLength(checker.szAddress, 1024));
  if (const auto response = HttpGet(address, limits)) {
    ReadVersionReply(checker, std::string_view(response->pData.get(), response->nLength));
  }
  if (checker.pSink) checker.pSink->OnVersionChecked(checker.nVersion);
}

void StartVersionCheck(VersionChecker* checker, std::u16string_view address, vel_IVerSink* sink,
                       std::shared_ptr<void> keepAlive, HttpLimits limits) {
  // Stopping at 1023 leaves the last unit zero, so the stored address stays terminated.
  const std::size_t units = std::min<std::size_t>(address.size(), 1023);
  std::fill(std::begin(checker->szAddress), std::end(checker->szAddress), u'\0');
  std::copy_n(address.begin(), units, checker->szAddress);
  checker->pSink = sink;
  try {
    // The closure owns limits and keepAlive for the life of the thread, but holds the checker only
    // as a raw pointer.
    std::thread([checker, limits, keepAlive = std::move(keepAlive)] {
      RunVersionCheck(*checker, limits);
    }).detach();
  } catch (const std::system_error&) {
    // No thread, no check: the sink hears nothing, as when the program starts without a network.
  }
}
