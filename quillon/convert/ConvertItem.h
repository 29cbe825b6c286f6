// One queued PDF file: its full path and the page range to convert. The queue keeps copies.
#pragma once

#include <cstdint>

#include "common/paths.h"

struct ConvertItem {
  char16_t path[kMaxPath] = {};  // full path, zero-terminated
  std::int32_t pageCount = 0;    // pages of the document when it was queued
  std::int32_t firstPage = 1;    // 1-based, inclusive
  std::int32_t lastPage = 0;     // inclusive; pageCount when queued
};
