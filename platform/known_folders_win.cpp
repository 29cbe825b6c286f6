// Known folders on Windows: the shell's known-folder identifiers, with '/' separators like every
// other path of the program ("C:/Users/ann/Documents").
#include <windows.h>
// windows.h first: the shell headers need its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/known_folders.h"
#include "platform/win_module.h"
#include "platform/win_text.h"

namespace platform {
namespace {

std::u16string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::u16string result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr) {
    result = ForwardSlashes(FromWide(path));
  }
  CoTaskMemFree(path);
  while (result.size() > 3 && result.back() == u'/') result.pop_back();
  return result;
}

}  // namespace

std::u16string AppDataFolder() { return KnownFolder(FOLDERID_RoamingAppData); }

std::u16string DocumentsFolder() { return KnownFolder(FOLDERID_Documents); }

std::u16string ExecutablePath() { return ModuleFilePath(nullptr); }

}  // namespace platform
