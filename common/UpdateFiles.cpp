#include "common/UpdateFiles.h"

#include "platform/known_folders.h"

std::u16string UpdateFolder() {
  const std::u16string data = platform::AppDataFolder();
  if (data.empty()) return {};
  return data + u"/Wrenfield/Quillon/Update/";
}

std::u16string UpdateIniPath() {
  const std::u16string folder = UpdateFolder();
  return folder.empty() ? folder : folder + std::u16string(kUpdateIniName);
}

bool IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c == u'/' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}
