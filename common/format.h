// Small text helpers: a file size as "%.2f" plus unit, and a random name of letters and digits.
#pragma once

#include <cstdint>

// Writes the size text into `dest` (130 code units). Returns 1.
int FormatFileSize(char16_t* dest, std::uint64_t size);

// Clears `count` characters of `dest`, then writes min(count, 62) random letters and digits.
// `dest` must hold count + 1 cleared characters for the result to be zero-terminated.
char16_t* RandomAlnumString(char16_t* dest, int count);
