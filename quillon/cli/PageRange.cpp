// Numbers are read strictly: digits only, and a value too large for a page number is refused
// rather than wrapped into a small page.
#include "quillon/cli/PageRange.h"

#include <charconv>

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool parsePage(std::string_view text, std::int32_t* page) {
  text = trimmed(text);
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *page);
  return ec == std::errc() && ptr == end && *page >= 1;
}

}  // namespace

bool ParsePageRange(std::string_view text, PageRange* range) {
  PageRange parsed;
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!parsePage(text, &parsed.first)) return false;
    parsed.last = parsed.first;
  } else {
    if (!parsePage(text.substr(0, dash), &parsed.first)) return false;
    const std::string_view tail = trimmed(text.substr(dash + 1));
    if (!tail.empty() && (!parsePage(tail, &parsed.last) || parsed.last < parsed.first)) {
      return false;
    }
  }
  *range = parsed;
  return true;
}
