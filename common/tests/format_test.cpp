// Size texts at the unit limits, and random names of letters and digits.
#include <gtest/gtest.h>

#include <string>

#include "common/format.h"

namespace {

// Checks the size formatter against exact texts, and the random string writer through a buffer
// filled with a marker. A larger unit takes over only above its limit: 1024 stays 1024.00Bytes,
// while 1025 / 1024 = 1.0009 reads 1.00KB. GB is the largest unit expected, so 5 << 40 gives
// 5120.00GB.
TEST(FormatFileSize, StrictLimitsAndTwoDecimals) {
  const struct {
    std::uint64_t size;
    const char16_t* text;
  } cases[] = {
      {0, u"0.00Bytes"},
      {1024, u"1024.00Bytes"},
      {1025, u"1.00KB"},
      {1048576, u"1024.00KB"},
      {1048577, u"1.00MB"},
      {1073741824, u"1024.00MB"},
      {1073741825, u"1.00GB"},
      {std::uint64_t{1} << 32, u"4.00GB"},
      {std::uint64_t{5} << 40, u"5120.00GB"},
  };
  for (const auto& c : cases) {
    char16_t out[130];
    EXPECT_EQ(FormatFileSize(out, c.size), 1);
    EXPECT_EQ(std::u16string(out), c.text) << c.size;
  }
}

TEST(RandomAlnumString, WritesAtMostSixtyTwoAlphabetCharacters) {
  for (int count : {1, 10, 62, 100}) {
    std::u16string buf(static_cast<std::size_t>(count) + 1, u'#');
    RandomAlnumString(buf.data(), count);
    const int written = std::min(count, 62);
    for (int i = 0; i < written; ++i) {
      const char16_t c = buf[static_cast<std::size_t>(i)];
      EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
          << count;
    }
    // Only count 100 enters this loop: units 62 to 99 must be zero, not the '#' they started with.
    for (int i = written; i < count; ++i) EXPECT_EQ(buf[static_cast<std::size_t>(i)], 0) << count;
    EXPECT_EQ(buf[static_cast<std::size_t>(count)], u'#') << "nothing past count is touched";
  }
  // Writing 32 characters leaves the last, zero-initialised unit as the terminator the string
  // comparison needs.
  char16_t a[33] = {}, b[33] = {};
  RandomAlnumString(a, 32);
  RandomAlnumString(b, 32);
  EXPECT_NE(std::u16string(a), std::u16string(b));
}

}  // namespace
