// A name read from update.ini or from an address becomes part of a path: only names that cannot
// climb out of the Update folder or break the INI line they are read back from are plain.
#include "common/UpdateFiles.h"

#include "common/paths.h"

std::u16string UpdateFolder() {
  const std::u16string folder = ProgramDataFolder();
  return folder.empty() ? folder : folder + u"/Update/";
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
