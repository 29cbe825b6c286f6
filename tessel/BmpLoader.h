// Reads Windows BMP files into platform bitmaps. The parser takes a byte span and trusts nothing
// in it: every header field is checked against the span's real length before it is used, so a
// truncated file or one whose headers lie about sizes and offsets is refused instead of read out
// of bounds. It is a pure function, which is what the fuzz target and the tests drive.
//
// Accepted: the 12-byte core header and the 40-byte (or longer) information header; uncompressed
// pixels of 1, 4, 8, 16, 24 or 32 bits; bottom-up or top-down rows. Refused: compressed or
// bit-field pixels, widths or heights above kMaxBmpSide, images above kMaxBmpBytes of pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/bitmap.h"

namespace tessel {

constexpr int kMaxBmpSide = 16384;
constexpr std::size_t kMaxBmpBytes = 64u << 20;

// The bitmap (rows bottom-up, palette padded to 2^bpp entries for bpp <= 8 so that every index a
// pixel can hold has a colour), or nothing when the data is not a well-formed BMP file.
std::optional<platform::DibBitmap> ParseBmp(std::span<const std::uint8_t> file);

// Reads the regular file at `path` (refusing anything larger than a BMP can legally be here) and
// parses it. Nothing when the file is missing, unreadable or not a well-formed BMP file.
std::optional<platform::DibBitmap> LoadBmpFile(const std::u16string& path);

}  // namespace tessel
