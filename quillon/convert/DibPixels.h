// The pixel path of the JPEG page convertor, free of any window system: a rendered page arrives as
// a device-independent bitmap (rows bottom-up, padded to 4 bytes, blue-green-red, a colour table
// for 8 bits per pixel or fewer); the encoder wants packed top-down red-green-blue rows. These
// functions do the two steps between: depth conversion to 24 bits, then row reversal with the
// blue-red swap. Nothing here throws except std::bad_alloc; bad geometry is a false result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace quillon::convert {

// Largest page image the convertor accepts, in pixels per side and in total. A side beyond the
// JPEG format's limit cannot be encoded; the pixel cap (480 MB per 24-bit copy) keeps the two
// copies of a page that exist at a time to about a gigabyte. It admits A0 at 300 dpi (140 Mpx) and
// A4 or Letter at 1200 dpi (139 and 135 Mpx), and refuses a 200-inch square (the largest page PDF
// allows) at 150 dpi, which is 900 Mpx.
constexpr int kMaxJpegSide = 65500;
constexpr std::int64_t kMaxPagePixels = 160LL * 1024 * 1024;

// True when a width x height page image is within the bounds above.
bool isSanePageSize(int width, int height);

// Converts `source` of 1, 4, 8, 16, 24 or 32 bits per pixel into a 24-bit bitmap of the same
// size, as a plain block copy into a 24-bit section would: palette indices are looked up in the
// colour table (an index past its end gives black), 16-bit pixels are 5-5-5 with the top bit
// unused and each 5-bit channel widened by bit replication (31 -> 255), 32-bit pixels lose their
// fourth byte. A 24-bit source is copied unchanged. False for a malformed source (size not
// positive, unknown depth, too few pixel bytes); `target` is then left empty.
bool convertTo24Bits(const platform::DibBitmap& source, platform::DibBitmap& target);

// Builds packed RGB rows from a 24-bit bitmap: `height` rows of 3 * `width` bytes, top row first,
// bytes red-green-blue. `width` and `height` are the size the renderer reported; false (and `rgb`
// empty) when they are not positive, exceed the bitmap, or the bitmap is not 24 bits per pixel.
bool dibToRgbRows(const platform::DibBitmap& dib24, int width, int height,
                  std::vector<std::uint8_t>& rgb);

}  // namespace quillon::convert
