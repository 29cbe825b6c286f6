// A page's lines as one compact byte string, for pages held long before they are read: each font
// name once per page, characters one byte each when they all fit, no pointers. About half the
// caller-visible records, which cost a pointer, an item and a 32-byte font name per run.
#pragma once

#include <cstddef>
#include <vector>

#include "folium/PageRecord.h"

namespace folium {

// Throws std::bad_alloc only.
std::vector<std::byte> packLines(const std::vector<LayoutLine>& lines);
// The lines packLines was given, exactly. Throws std::bad_alloc only.
std::vector<LayoutLine> unpackLines(const std::vector<std::byte>& packed);

}  // namespace folium
