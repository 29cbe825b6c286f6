// List texts hold their items one a line (TextList); an item is read from a fresh lookup of the
// whole text, which is short, so no copy of the pack's texts is kept on the windows' side.
#include "quillon/app/ResText.h"

#include "quillon/services/TextList.h"

std::u16string ResListItem(std::int32_t id, int index) {
  const std::u16string text = ResText(id, 1024);
  TextList list{};
  SplitTextList(text.c_str(), list);
  char16_t item[1024] = {};
  GetTextListItem(list, index, item, sizeof item);
  return item;
}
