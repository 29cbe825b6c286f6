// The program's named marker that other processes can look up while it runs: a file named by a
// fixed GUID string in $XDG_RUNTIME_DIR (or, without one, in the per-user data folder). Every
// running copy opens the same file and keeps it open; nothing is locked, so any number of copies
// share it, and nothing inside the program reacts to it. On Windows the marker is a named event
// of that name in the session ("Local\<GUID>"), which is what outside programs look for there.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// The two fixed names: the marker file's and the hidden window's title. Outside programs that look
// for a running copy use exactly these.
inline constexpr char16_t kInstanceEventName[] = u"5C1E8A3F-7B2D-4E69-9A1C-3D8F6B2E4A71";
inline constexpr char16_t kInstanceWindowTitle[] = u"A9D4F2C7-1E6B-4C83-8F5A-6B2D9E1C7F30";

class InstanceMarker {
 public:
  // Creates, or opens when it exists, the marker named `name`. Never throws; a failure leaves the
  // marker closed (IsOpen false), and the program runs on without it.
  explicit InstanceMarker(std::u16string name);
  ~InstanceMarker();
  InstanceMarker(const InstanceMarker&) = delete;
  InstanceMarker& operator=(const InstanceMarker&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  const std::u16string& Path() const { return m_path; }

  // The folder markers live in: $XDG_RUNTIME_DIR when it is an absolute path, else the data folder
  // <application data>/Wrenfield/Quillon (created when missing). Empty when neither is known.
  static std::u16string Folder();

 private:
  std::u16string m_path;
  std::intptr_t m_fd = -1;  // a descriptor, or the event HANDLE on Windows
};

}  // namespace quillon
