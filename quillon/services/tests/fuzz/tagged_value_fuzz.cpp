// Arbitrary replies through the version page reader, and arbitrary patterns through the wildcard
// matcher: the input up to its first newline is the pattern, the rest the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillon/services/TaggedValue.h"
#include "quillon/services/VersionChecker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  VersionChecker checker;
  ReadVersionReply(checker, input);
  if (checker.nDownloadLen < 0 || checker.nDownloadLen > 5120 || checker.nMd5Len < 0 ||
      checker.nMd5Len > kTaggedFieldBytes) {
    std::abort();
  }

  const std::size_t newline = input.find('\n');
  const std::string_view pattern = input.substr(0, newline);
  const std::string_view text = newline == std::string_view::npos ? "" : input.substr(newline + 1);
  std::size_t end = 0;
  if (const auto at = WildcardFind(pattern, text, &end)) {
    if (*at > end || end > text.size()) std::abort();
  }
  return 0;
}
