// Cutting list texts at their delimiter: every item ends with one, so the count is the number of
// delimiters and a trailing remainder is not an item.
#include "quillon/services/TextList.h"

#include <cstring>

int SplitTextList(const char16_t* text, TextList& list) {
  std::memset(list.text, 0, sizeof(list.text));
  std::size_t n = 0;
  if (text != nullptr) {
    while (n < 1023 && text[n] != 0) ++n;
    std::memcpy(list.text, text, n * sizeof(char16_t));
  }
  list.delimiter = u'\n';
  list.count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (list.text[i] == list.delimiter) ++list.count;
  }
  return list.count;
}

int GetTextListItem(const TextList& list, int index, char16_t* dest, int capacityBytes) {
  if (dest == nullptr || capacityBytes <= 0) return 0;
  std::memset(dest, 0, static_cast<std::size_t>(capacityBytes));
  const std::size_t maxUnits = static_cast<std::size_t>(capacityBytes) / 2;
  if (index < 0 || maxUnits == 0) return 0;
  int seen = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < 1024 && list.text[i] != 0; ++i) {
    if (list.text[i] != list.delimiter) continue;
    if (seen == index) {
      std::size_t len = i - start;
      if (len > maxUnits - 1) len = maxUnits - 1;
      std::memcpy(dest, list.text + start, len * sizeof(char16_t));
      return 1;
    }
    ++seen;
    start = i + 1;
  }
  return 0;
}
