// UTF-16 <-> UTF-8: round trips beyond the BMP and replacement of broken sequences; the code-point
// steps leave an unpaired surrogate to their caller and never write one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
      {"a\x80z", u"a\uFFFDz"},                            // stray continuation
      {"\xE4\xB8", u"\uFFFD\uFFFD"},                      // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf16(c.in), c.out);
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// The callers differ on an unpaired surrogate (the XML writer drops it, the layout keeps it for
// the reading order), so decoding hands it back unchanged; encoding replaces what UTF-16 cannot
// hold.
TEST(Utf, CodePointSteps) {
  const std::u16string text = u"a\U0001F600" + std::u16string(1, char16_t(0xDC00)) + u"b" +
                              std::u16string(1, char16_t(0xD800));
  std::vector<char32_t> decoded;
  for (std::size_t i = 0; i < text.size();) decoded.push_back(platform::NextCodePoint(text, &i));
  EXPECT_EQ(decoded, (std::vector<char32_t>{U'a', 0x1F600, 0xDC00, U'b', 0xD800}));

  const struct {
    char32_t in;
    std::u16string out;
  } cases[] = {{U'x', u"x"},
               {0x1F600, u"\U0001F600"},
               {0xD800, u"\uFFFD"},
               {0x110000, u"\uFFFD"},
               {static_cast<char32_t>(-1), u"\uFFFD"}};
  for (const auto& c : cases) {
    std::u16string out;
    platform::AppendUtf16(out, c.in);
    EXPECT_EQ(out, c.out) << std::hex << static_cast<std::uint32_t>(c.in);
  }
}

TEST(Utf, BoundedLength) {
  const char16_t full[4] = {u'a', u'b', u'c', u'd'};
  EXPECT_EQ(platform::BoundedLength(full, 4), 4u);
  EXPECT_EQ(platform::BoundedLength(u"ab", 260), 2u);
  EXPECT_EQ(platform::BoundedLength(nullptr, 10), 0u);
}

}  // namespace
