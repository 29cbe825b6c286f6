#include "quillon/app/ResText.h"

#include <vector>

#include "quillon/services/ResourceClient.h"
#include "quillon/services/TextList.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinImg.h"

std::u16string ResText(std::int32_t id, std::int32_t capacity) {
  std::vector<char16_t> buffer(static_cast<std::size_t>(capacity > 0 ? capacity : 1), u'\0');
  ResourceClient::QueryText(id, buffer.data(), static_cast<std::int32_t>(buffer.size()));
  return std::u16string(buffer.data());
}

QString ResQText(std::int32_t id, std::int32_t capacity) {
  return QString::fromStdU16String(ResText(id, capacity));
}

std::u16string ResListItem(std::int32_t id, int index) {
  const std::u16string text = ResText(id, 1024);
  TextList list{};
  SplitTextList(text.c_str(), list);
  char16_t item[1024] = {};
  GetTextListItem(list, index, item, sizeof item);
  return item;
}

