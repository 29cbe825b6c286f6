// The bitmap resources carried inside tessel.dat, by resource number. Each is the complete BMP
// file of tessel/art/bmp, linked into the component's read-only data.
#pragma once

#include <cstdint>
#include <span>

namespace tessel {

// The bytes of bitmap resource `number` (its low 16 bits are used); empty when there is none.
std::span<const std::uint8_t> FindBitmapResource(std::int32_t number);

}  // namespace tessel
