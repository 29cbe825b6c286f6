// The page range of --pages: "3-10", "7" (one page), "5-" (to the last page). Pages are 1-based
// and inclusive, as in the queue's page columns.
#pragma once

#include <climits>
#include <cstdint>
#include <string_view>

struct PageRange {
  std::int32_t first = 1;
  std::int32_t last = INT32_MAX;  // past the end: up to the document's last page

  bool operator==(const PageRange&) const = default;
};

// Spaces around the numbers and the dash are allowed ("3 - 10"). False for anything else,
// for page 0, and for a range that runs backwards.
bool ParsePageRange(std::string_view text, PageRange* range);
