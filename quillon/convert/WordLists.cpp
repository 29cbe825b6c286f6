// A list's numbering indents are a fallback only: every item paragraph carries its own indent,
// measured on the page.
#include "quillon/convert/WordLists.h"

#include <algorithm>
#include <cstring>

#include "pagina/LineRules.h"

namespace {

constexpr std::int32_t kLevelIndentTwips = 360;
constexpr std::int32_t kHangingTwips = 360;

void copyField(char16_t* to, std::size_t capacity, const std::u16string& from) {
  const std::size_t n = std::min(from.size(), capacity - 1);
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
  to[n] = 0;
}

}  // namespace

std::int32_t WordLists::listFor(const pagina::Block& block, vel_IDocx& docx) {
  const pagina::ListMark& mark = block.list;
  const bool bullet = mark.label == pagina::ListLabel::Bullet;
  const Key key{static_cast<int>(mark.label), mark.prefix, mark.suffix, mark.bullet, block.level};
  Open& open = m_open[key];
  if (open.id != 0 && (bullet || mark.value == open.next)) {
    ++open.next;
    return open.id;
  }
  stListFormat format{};
  std::strncpy(format.szFormat, pagina::labelFormat(mark.label), sizeof format.szFormat - 1);
  format.nStart = bullet ? 1 : mark.value;
  copyField(format.szPrefix, 8, mark.prefix);
  copyField(format.szSuffix, 8, mark.suffix);
  copyField(format.szBullet, 4, mark.bullet);
  format.nIndent = kLevelIndentTwips;
  format.nHanging = kHangingTwips;
  open.id = docx.AddList(&format);
  open.next = mark.value + 1;
  return open.id;
}
