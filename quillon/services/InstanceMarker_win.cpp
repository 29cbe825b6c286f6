// On Windows the marker is what outside programs look for there: a named event in the session's
// namespace ("Local\<name>"). Every copy opens the same event; nothing waits on it or signals it.
#include <windows.h>

#include "common/paths.h"
#include "platform/win_text.h"
#include "quillon/services/InstanceMarker.h"

namespace quillon {

std::u16string InstanceMarker::Folder() {
  const std::u16string data = ProgramDataFolder();
  if (data.empty()) return {};
  CreateFolderPath(data.c_str());
  return data;
}

InstanceMarker::InstanceMarker(std::u16string name) {
  try {
    if (name.empty()) return;
    m_path = u"Local\\" + name;
    const std::wstring wide = platform::Wide(m_path);
    // CreateEventW opens the event when another copy made it first: both run.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, wide.c_str());
    if (event != nullptr) m_fd = reinterpret_cast<std::intptr_t>(event);
  } catch (...) {
    m_fd = -1;
  }
}

InstanceMarker::~InstanceMarker() {
  if (m_fd >= 0) CloseHandle(reinterpret_cast<HANDLE>(m_fd));
}

}  // namespace quillon
