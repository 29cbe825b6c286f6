// Size texts use strict limits (exactly 1024 bytes is still "Bytes") and single precision, so
// the texts match what the program has always shown.
#include "common/format.h"

#include <cstdio>
#include <random>

int FormatFileSize(char16_t* dest, std::uint64_t size) {
  const char* unit = "Bytes";
  double value = static_cast<double>(size);
  if (size >= (std::uint64_t{1} << 32) || size > 1073741824u) {
    unit = "GB";
    value /= 1073741824.0;
  } else if (size > 1048576u) {
    unit = "MB";
    value /= 1048576.0;
  } else if (size > 1024u) {
    unit = "KB";
    value /= 1024.0;
  }
  char text[130];
  std::snprintf(text, sizeof text, "%.2f%s", static_cast<double>(static_cast<float>(value)), unit);
  int i = 0;
  for (; text[i] != 0 && i < 129; ++i) dest[i] = static_cast<char16_t>(text[i]);
  dest[i] = 0;
  return 1;
}

char16_t* RandomAlnumString(char16_t* dest, int count) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
  thread_local std::mt19937 engine{std::random_device{}()};
  if (dest == nullptr || count <= 0) return dest;
  for (int i = 0; i < count; ++i) dest[i] = 0;
  const int n = count < 62 ? count : 62;
  for (int i = 0; i < n; ++i) dest[i] = static_cast<char16_t>(kAlphabet[engine() % 62]);
  return dest;
}
