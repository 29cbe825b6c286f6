// Accents drawn apart: TeX and some other producers draw an accented letter as two glyphs, the
// letter (often a dotless i) and a spacing accent placed over it, so the text reads "na¨ıve". The
// letter and its accent are put back together here as the one letter a reader sees ("naïve").
// Pure functions over characters and boxes; the layout builder calls them as it reads a line.
#pragma once

namespace folium::text {

// The combining accent a spacing accent glyph stands for (U+00A8 diaeresis -> U+0308, U+00B4
// acute -> U+0301, ...), or 0 for any other character.
char32_t combiningAccentOf(char32_t spacing);

// The letter `base` with the combining accent `accent` as Unicode composes it (a dotless i or j
// takes its dot back first: "ı" with U+0308 is "ï"), or 0 when Unicode has no such letter.
char32_t composeAccent(char32_t base, char32_t accent);

// Whether an accent drawn in the box (left, right, top, bottom) stands on the letter drawn in
// the other: its middle lies over the letter (give or take a sixth of the letter's width) and it
// touches the letter's height or the space just above or below it.
bool accentStandsOn(float accentLeft, float accentRight, float accentTop, float accentBottom,
                    float letterLeft, float letterRight, float letterTop, float letterBottom);

}  // namespace folium::text
