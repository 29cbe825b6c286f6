// Reading order of one line of right-to-left text (Arabic, Hebrew). PDF files draw such text as
// positioned glyphs, and the lines folium reads keep the glyphs' left-to-right drawing order: the
// words of an Arabic line come out back to front. This turns a line's visual order into the
// order it is read in, with the embedding rules of a two-level bidirectional line: a base
// direction, and runs of the other direction (Latin words and numbers inside Arabic, Arabic words
// inside Latin) that keep their own order. Pure logic over code points, no MuPDF.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace folium::text {

struct LogicalOrder {
  // Index into the visual sequence of each character in reading order; empty when the line holds
  // no right-to-left character and stays as it is.
  std::vector<std::size_t> order;
  // Per reading-order position: the character sits in right-to-left text and is a paired bracket,
  // so the glyph drawn shows its mirror image ("(" drawn for a closing parenthesis).
  std::vector<bool> mirrored;
  bool rightToLeft = false;  // the line's base direction
};

LogicalOrder logicalOrder(std::u32string_view visual);

// False when the UTF-16 text surely holds no right-to-left character: a quick test that spares
// the reordering its work on the lines of every other script.
bool mayHoldRightToLeft(std::u16string_view text);

// The other half of a mirrored pair ("(" <-> ")"), or the character itself.
char32_t mirrorOf(char32_t c);

// The line in reading order, mirrored brackets swapped: a convenience for callers and tests.
std::u32string toLogical(std::u32string_view visual);

// The letters a Hebrew or Arabic presentation form stands for ("\uFEFB" lam-alef ligature ->
// lam, alef), or an empty view for any other character. PDF files of such text often map their
// glyphs to presentation forms: they are shapes, not letters, and a document made of them cannot
// be searched, spell-checked or reshaped by a word processor, and needs fonts that carry them.
std::u32string_view lettersOfPresentationForm(char32_t c);

}  // namespace folium::text
