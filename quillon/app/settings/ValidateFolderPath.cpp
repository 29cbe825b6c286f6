// The folder check with its two questions. The name rules and creation are common/paths'; this
// file adds the user's say and the rule that the path must end up naming a folder.
#include "quillon/app/settings/ValidateFolderPath.h"

#include "common/paths.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/services/ResourceClient.h"

namespace {

constexpr int kNeedsCreating = 1;

// A path whose names are valid but which names no folder yet is "to be created"; one that names
// a file or device can never become the output folder, so it is invalid outright (every
// conversion into it would fail).
int checkNow(const char16_t* path) {
  const int r = CheckFolderPath(path, false);
  if (r != kPathOk) return r;
  switch (GetPathKind(path)) {
    case PathKind::Folder: return kPathOk;
    case PathKind::Missing: return kNeedsCreating;
    case PathKind::Other: return kPathInvalid;
  }
  return kPathInvalid;
}

}  // namespace

std::u16string CreateFolderQuestion(const std::u16string& path) {
  return path + u"\n\nThe directory not exist,are you want to create it?";
}

std::u16string InvalidPathMessage(const std::u16string& path) {
  return path + u"\n\nThe path is invalidate,please input again! ";
}

std::u16string AppMessageCaption() {
  char16_t title[kMaxPath] = {};
  ResourceClient::QueryText(res::kTextProductName, title, kMaxPath);
  return title;
}

int ValidateFolderPath(const char16_t* path) {
  const std::u16string text = path != nullptr ? path : u"";
  int r = checkNow(text.c_str());
  if (r == kNeedsCreating) {
    const int answer = platform::ShowMessageBox(CreateFolderQuestion(text), AppMessageCaption(),
                                                platform::mb::kYesNo | platform::mb::kIconQuestion);
    if (answer == platform::mb::kIdYes) {
      CheckFolderPath(text.c_str(), true);
      r = checkNow(text.c_str());
    }
  }
  if (r != kPathOk) {
    platform::ShowMessageBox(InvalidPathMessage(text), AppMessageCaption(),
                             platform::mb::kOk | platform::mb::kIconWarning);
  }
  return r;
}
