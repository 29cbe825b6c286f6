// UTF-16 <-> UTF-8 conversion. The system keeps paths and interface texts as UTF-16 (char16_t);
// the operating system wants UTF-8 bytes. Invalid sequences become U+FFFD, never an error.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Length of a zero-terminated UTF-16 text, reading at most `capacity` code units.
std::size_t BoundedLength(const char16_t* text, std::size_t capacity);

}  // namespace platform
