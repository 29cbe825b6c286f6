// Accents drawn apart, on bare characters and boxes: which spacing accents stand for which
// combining ones, what they compose, and when an accent stands on a letter.
#include <gtest/gtest.h>

#include "folium/text/Accents.h"

using namespace folium::text;

TEST(Accents, SpacingAccentsAndTheLettersTheyCompose) {
  const struct {
    char32_t base;
    char32_t spacing;
    char32_t composed;  // 0: nothing composes
  } cases[] = {
      {0x0131, 0x00A8, U'\u00EF'},     // dotless i + diaeresis: ï (TeX's \"{\i})
      {U'e', 0x00B4, U'\u00E9'},       // é
      {U'E', 0x0060, U'\u00C8'},       // È
      {U'o', 0x02C6, U'\u00F4'},       // ô
      {U'n', 0x02DC, U'\u00F1'},       // ñ
      {U'c', 0x00B8, U'\u00E7'},       // ç: cedilla under its letter
      {U'z', 0x02C7, U'\u017E'},       // ž
      {U'o', 0x02DD, U'\u0151'},       // ő
      {U'a', 0x02DA, U'\u00E5'},       // å
      {U'a', 0x02DB, U'\u0105'},       // ą
      {U'u', 0x02D8, U'\u016D'},       // ŭ
      {U'z', 0x02D9, U'\u017C'},       // ż
      {U'a', 0x00AF, U'\u0101'},       // ā
      {0x0237, 0x02C7, U'\u01F0'},     // dotless j + caron: ǰ
      {U'\u03B1', 0x00B4, U'\u03AC'},  // Greek alpha + acute (tonos form)
      {U'q', 0x00A8, 0},               // no q with diaeresis in Unicode
      {U'1', 0x00B4, 0},
      {U'e', U'x', 0},  // not an accent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.spacing));
    const char32_t accent = combiningAccentOf(c.spacing);
    if (c.spacing == U'x') {
      EXPECT_EQ(accent, 0u);
      continue;
    }
    ASSERT_NE(accent, 0u);
    EXPECT_EQ(composeAccent(c.base, accent), c.composed);
  }
}

TEST(Accents, AnAccentStandsOnTheLetterItsMiddleLiesOver) {
  // A letter 5 wide and 10 high at x 100..105, y 0..10.
  const struct {
    const char* name;
    float left, right, top, bottom;
    bool stands;
  } cases[] = {
      {"centred over it, as TeX places it", 99.5f, 105.5f, 0, 10, true},
      {"a little off centre", 100.0f, 106.5f, 0, 10, true},
      {"beside it: the next character", 105.5f, 110.5f, 0, 10, false},
      {"before it: the previous character", 94.0f, 99.5f, 0, 10, false},
      {"raised over a capital", 99.5f, 105.5f, -8, 2, true},
      {"on the line below", 99.5f, 105.5f, 20, 30, false},
      {"on the line above", 99.5f, 105.5f, -25, -15, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accentStandsOn(c.left, c.right, c.top, c.bottom, 100, 105, 0, 10), c.stands)
        << c.name;
  }
  EXPECT_FALSE(accentStandsOn(99, 105, 0, 10, 100, 100, 0, 10));  // a letter without width
}
