// TextList: counting items by their line feeds and fetching them into byte-sized destinations.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "quillon/services/TextList.h"

namespace {

struct Item {
  int result;
  std::u16string text;
};

Item item(const TextList& list, int index, int capacityBytes = 1024) {
  char16_t dest[600];
  std::memset(dest, 0xAB, sizeof(dest));
  const int r = GetTextListItem(list, index, dest, capacityBytes);
  // Exactly capacityBytes were cleared or written; the byte after stays as it was.
  const auto* bytes = reinterpret_cast<const unsigned char*>(dest);
  EXPECT_EQ(bytes[capacityBytes], 0xAB) << "wrote past the capacity";
  for (int i = 0; i < capacityBytes; ++i) {
    if (bytes[i] == 0xAB) ADD_FAILURE() << "byte " << i << " not cleared";
  }
  return {r, std::u16string(dest, std::char_traits<char16_t>::length(dest))};
}

}  // namespace

TEST(TextList, CountsAndItemsOfListTexts) {
  struct Case {
    const char16_t* text;
    int count;
    std::vector<std::u16string> items;
  };
  const Case cases[] = {
      {u"Word文件(.docx)\n文本文件(.txt)\n图片文件(.jpg)\n",
       3,
       {u"Word文件(.docx)", u"文本文件(.txt)", u"图片文件(.jpg)"}},
      {u"文件名\n文件大小\n页数\n转换范围\n转换状态\n",
       5,
       {u"文件名", u"文件大小", u"页数", u"转换范围", u"转换状态"}},
      {u"a\n\nb\n", 3, {u"a", u"", u"b"}},
      {u"one\ntwo", 1, {u"one"}},  // text after the last line feed is not an item
      {u"no delimiter at all", 0, {}},
      {u"\n", 1, {u""}},
      {u"", 0, {}},
      {nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    TextList list;
    std::memset(&list, 0x55, sizeof(list));
    EXPECT_EQ(SplitTextList(c.text, list), c.count);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(list.delimiter, u'\n');
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const Item got = item(list, static_cast<int>(i));
      EXPECT_EQ(got.result, 1) << i;
      EXPECT_EQ(got.text, c.items[i]) << i;
    }
    // The item after the last one does not exist, and its destination is still cleared.
    const Item past = item(list, c.count);
    EXPECT_EQ(past.result, 0);
    EXPECT_EQ(past.text, u"");
    EXPECT_EQ(item(list, -1).result, 0);
  }
}

TEST(TextList, LongTextsAndSmallDestinations) {
  // A text longer than 1023 units keeps its first 1023; a delimiter beyond is lost.
  std::u16string longText(1023, u'x');
  longText += u"\n";
  TextList list;
  EXPECT_EQ(SplitTextList(longText.c_str(), list), 0);
  EXPECT_EQ(list.text[1023], 0);

  SplitTextList(u"abcdef\nxy\n", list);
  // Capacity 8 bytes = 4 units: the item is cut to 3 units plus the terminator.
  Item cut = item(list, 0, 8);
  EXPECT_EQ(cut.result, 1);
  EXPECT_EQ(cut.text, u"abc");
  cut = item(list, 1, 6);
  EXPECT_EQ(cut.text, u"xy");
  // An odd byte count clears all its bytes but holds only whole units.
  cut = item(list, 1, 5);
  EXPECT_EQ(cut.text, u"x");
  EXPECT_EQ(GetTextListItem(list, 0, nullptr, 100), 0);
  char16_t one = u'z';
  EXPECT_EQ(GetTextListItem(list, 0, &one, 1), 0);
}
