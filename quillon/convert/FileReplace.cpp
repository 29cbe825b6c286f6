// A whole file in one piece through TempOutput: the final name shows the old file or the new one,
// never a part.
#include "quillon/convert/FileReplace.h"

#include "quillon/convert/TempOutput.h"

namespace quillon::convert {

bool writeFileReplacing(const std::u16string& path, const std::uint8_t* data,
                        std::size_t size) noexcept {
  if (path.empty() || (data == nullptr && size != 0)) return false;
  TempOutput output;
  if (!output.Create(path)) return false;
  output.Append(data, size);
  return output.Commit();
}

}  // namespace quillon::convert
