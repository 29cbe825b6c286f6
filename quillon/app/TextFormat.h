// Formatting of the resource pack's message texts. The texts are data read at run time, so they
// are never handed to printf: this formatter fills %s, %d and %f placeholders (with optional width
// and precision, e.g. %4.2f) from a typed argument list, in order. A placeholder whose argument is
// missing or of another kind produces nothing, "%%" gives '%', and any other '%' is copied as it
// is. The result is cut to the capacity of the buffer it stands for (terminator included), never
// inside a surrogate pair.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "common/paths.h"

using TextArg = std::variant<std::u16string_view, int, double>;

// capacity: code units of the destination buffer, terminator included (kMaxPath for the program's
// short texts); 0 means no limit.
std::u16string FormatText(std::u16string_view format, std::initializer_list<TextArg> args,
                          std::size_t capacity = kMaxPath);

// Cuts `text` to at most capacity - 1 code units without splitting a surrogate pair.
std::u16string CutToBuffer(std::u16string text, std::size_t capacity);
