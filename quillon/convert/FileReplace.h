// Writing an output file so that its name only ever shows a complete file: the bytes go to a
// temporary name in the same folder, which is renamed over the final name once every byte is
// written. A failure leaves the final name as it was (an older file stays) and no temporary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon::convert {

// Writes `size` bytes to `path` (UTF-16), replacing an existing file of that name, through a
// TempOutput. False when any step fails. Never throws.
bool writeFileReplacing(const std::u16string& path, const std::uint8_t* data,
                        std::size_t size) noexcept;

}  // namespace quillon::convert
