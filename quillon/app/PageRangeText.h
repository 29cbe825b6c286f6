// The text of a queued file's page range as the queue's range column shows it ("3 - 10") and as
// a person types it when editing that column. Parsing is lenient about what an input method
// produces (full-width digits and dashes, spaces anywhere between the parts) and strict about
// the numbers: a range must lie within the document and must not run backwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PageRange {
  std::int32_t first = 1;
  std::int32_t last = 0;
};

// "first - last", the column's form.
std::u16string FormatPageRange(std::int32_t first, std::int32_t last);

// Reads "a - b" or a single page "a" for a document of `pageCount` pages. True and `range` set
// when 1 <= a <= b <= pageCount; false (range untouched) for anything else.
bool ParsePageRange(std::u16string_view text, std::int32_t pageCount, PageRange& range);
