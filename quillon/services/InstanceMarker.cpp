// The runtime folder is preferred: it is private to the user and emptied at log-out, so a marker
// left by a killed copy does not outlive the session.
#include "quillon/services/InstanceMarker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "common/paths.h"
#include "platform/fd.h"
#include "platform/utf.h"

namespace quillon {

std::u16string InstanceMarker::Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return platform::ToUtf16(runtime);
  const std::u16string data = ProgramDataFolder();
  if (data.empty()) return {};
  CreateFolderPath(data.c_str());
  return data;
}

InstanceMarker::InstanceMarker(std::u16string name) {
  try {
    const std::u16string folder = Folder();
    if (folder.empty() || name.empty()) return;
    m_path = folder + u"/" + name;
    // No O_EXCL and no lock: a second copy opens the first one's marker and both run.
    m_fd =
        ::open(platform::ToUtf8(m_path).c_str(), O_RDWR | O_CREAT | platform::kOpenPrivate, 0600);
  } catch (...) {
    m_fd = -1;
  }
}

InstanceMarker::~InstanceMarker() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace quillon
