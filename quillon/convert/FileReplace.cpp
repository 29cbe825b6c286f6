// The temporary name is the final name plus a random tag, so two programs writing the same page
// never share a temporary file. A rename within one folder replaces the target atomically.
#include "quillon/convert/FileReplace.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/shared_file.h"
#include "platform/utf.h"

namespace quillon::convert {
namespace {

std::u16string temporaryName(const std::u16string& path) {
  static constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::u16string name = path;
  name += u".~";
  std::uint64_t r = random();
  for (int i = 0; i < 10; ++i, r /= 36) name += kDigits[r % 36];
  name += u".part";
  return name;
}

}  // namespace

bool writeFileReplacing(const std::u16string& path, const std::uint8_t* data,
                        std::size_t size) noexcept {
  try {
    if (path.empty() || (data == nullptr && size != 0)) return false;
    const std::u16string temp = temporaryName(path);
    platform::File file;
    if (file.Open(temp, platform::FileAccess::ReadWrite, platform::ShareMode::Exclusive,
                  platform::Disposition::CreateAlways) != platform::OpenStatus::Ok) {
      return false;
    }
    const bool written = size == 0 || file.WriteAt(0, data, size);
    file.Close();
    std::error_code ec;
    if (written) {
      std::filesystem::rename(std::filesystem::path(platform::ToUtf8(temp)),
                              std::filesystem::path(platform::ToUtf8(path)), ec);
      if (!ec) return true;
    }
    platform::DeleteFileAt(temp);
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace quillon::convert
