// The rules that read lines as a document: where a line ends its paragraph, which line is a
// heading, which begins a list item and with what label. They work on bare line facts (boxes,
// sizes, text), so hand-built cases test them directly; PageBuilder.h measures the facts from the
// page record. Distances are page units (points).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pagina/Page.h"

namespace pagina {

// A line starting this many ems right of the paragraph's left starts a new paragraph.
constexpr float kFirstLineIndentEms = 0.5f;
// Baselines further apart than this share of the block's usual distance are a paragraph's gap.
constexpr float kGapRatio = 1.3f;
// Sizes further apart than this (points) are a change of style.
constexpr float kStyleSizeStep = 1.0f;
// A line ends short when the room left before the right margin holds the next line's first word
// and a space, plus this share of an em (what a justified line's spacing can leave).
constexpr float kRoomSlackEms = 0.3f;
// A heading holds at most this many lines and characters.
constexpr std::int32_t kHeadingMaxLines = 3;
constexpr std::int32_t kHeadingMaxChars = 160;

struct LineFacts {
  float left = 0, top = 0, right = 0, bottom = 0;
  float size = 0;
  bool bold = false;
  bool monospaced = false;
  float firstWord = 0;  // the width its first word takes
  std::u16string text;  // its characters, items joined in order
};

// The paragraph the lines stand in: its left and right edges and the usual distance from one
// baseline to the next (0 when unknown).
struct Frame {
  float left = 0;
  float right = 0;
  float pitch = 0;
};

// Whether `line` ends its paragraph when `next` follows it inside one block.
bool endsParagraph(const LineFacts& line, const LineFacts& next, const Frame& frame);

// A list label at the start of `text`, and how many code units it takes with the spaces after it
// (0: none). Bullets: • ◦ ▪ ‣ – * · and their kin; labels: 1. 2) a. (iv) A. and the like, each
// followed by a space or by the end of the text (a label drawn as an item of its own).
struct LabelMatch {
  std::int32_t length = 0;
  ListMark mark;
};
LabelMatch matchLabel(std::u16string_view text);

// The number a label's letters stand for: "iv" as roman is 4, "c" as a letter is 3.
std::int32_t romanValue(std::u16string_view letters);

// Whether a line in the given document level (DocumentFonts::headingLevel) reads as a heading:
// a level above 0 and a short text that does not run on like a sentence.
bool looksLikeHeading(const LineFacts& line, std::int32_t level);

// Word's text for a label kind: "bullet", "decimal", "lowerLetter", ...
const char* labelFormat(ListLabel label);

}  // namespace pagina
