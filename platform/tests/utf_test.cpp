// UTF-16 <-> UTF-8: round trips beyond the BMP and replacement of broken sequences.
#include <gtest/gtest.h>

#include "platform/utf.h"

namespace {

using platform::ToUtf16;
using platform::ToUtf8;

TEST(Utf, RoundTrips) {
  const std::u16string texts[] = {u"", u"plain", u"报告_页面", u"\U0001F600 emoji", u"é\u0000x"};
  for (const auto& t : texts) EXPECT_EQ(ToUtf16(ToUtf8(t)), t);
  EXPECT_EQ(ToUtf8(u"中"), "\xE4\xB8\xAD");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf, BrokenInputBecomesReplacementCharacters) {
  const struct {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},          // stray continuation
      {"\xE4\xB8", u"\uFFFD\uFFFD"},     // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},     // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf16(c.in), c.out);
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf, BoundedLength) {
  const char16_t full[4] = {u'a', u'b', u'c', u'd'};
  EXPECT_EQ(platform::BoundedLength(full, 4), 4u);
  EXPECT_EQ(platform::BoundedLength(u"ab", 260), 2u);
  EXPECT_EQ(platform::BoundedLength(nullptr, 10), 0u);
}

}  // namespace
