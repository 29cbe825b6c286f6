// The text of one recognised line as a reader writes it: words joined by a space, except where
// the script uses none (between two Chinese or Japanese characters, and around their full-width
// punctuation), which the engine still reports as separate words.
#pragma once

#include <string>

#include "lector/Recognizer.h"

namespace lector {

std::u16string LineText(const Line& line);

// Whether `c` belongs to a script written without spaces between words (Han, Kana, Hangul is not
// among them) or is a full-width punctuation mark.
bool IsUnspacedChar(char16_t c);

}  // namespace lector
