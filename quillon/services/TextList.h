// TextList: a list text cut at its delimiter. Every item ends with a delimiter, so text after the
// last delimiter is not an item, and items may be empty: "a\n\nb\n" holds "a", "" and "b".
// Resource list texts use the line feed.
#pragma once

#include <cstdint>

struct TextList {
  char16_t text[1024];  // copy of the list text, zero-terminated (at most 1023 units)
  char16_t delimiter;   // U+000A for resource texts
  std::int32_t count;   // number of delimiters in the text, which is the number of items
};

// Copies `text` (null reads as empty; at most 1023 units are kept) into `list`, sets the line-feed
// delimiter and returns the item count.
int SplitTextList(const char16_t* text, TextList& list);

// Clears `capacityBytes` bytes of `dest`, then copies item `index` (without its delimiter) and a
// terminating zero. Returns 1 when the item exists, else 0 (dest stays cleared). An item longer
// than the destination holds is cut to capacityBytes / 2 - 1 units; nothing is written past it.
int GetTextListItem(const TextList& list, int index, char16_t* dest, int capacityBytes);
