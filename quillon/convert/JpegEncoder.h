// Baseline JPEG encoding of packed RGB rows through libjpeg's IJG 6b calls: standard error
// manager, compression object, the in-memory destination, default parameters, quality 100 with
// baseline tables, one scan line at a time. libjpeg's fatal errors (a side beyond 65500 pixels,
// memory exhaustion) come back as a false result instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon::convert {

constexpr int kJpegQuality = 100;

// Compresses `height` rows of 3 * `width` bytes (red, green, blue; top row first) at `rgb`, each
// `stride` bytes after the one before (0: packed, 3 * `width`).
// On success `jpeg` holds exactly the compressed stream; on failure it is empty. Never throws.
bool compressRgbToJpeg(const std::uint8_t* rgb, int width, int height,
                       std::vector<std::uint8_t>& jpeg, std::ptrdiff_t stride = 0) noexcept;

}  // namespace quillon::convert
