// The one running copy per user and display: the first copy of the program listens on a local
// socket named from the instance GUID in the user's private runtime folder; a later start hands
// its files to it over that socket and ends. What crosses is a length-checked list of absolute
// paths and one byte of receipt; only a peer whose credentials (SO_PEERCRED) name this same user
// is heard, and a copy only hands files to a listener of its own user. Qt-free.
//
// Folder: $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user that no one else
// may enter; otherwise /tmp/quillon-<uid>, created with mode 0700 and used only when it is a real
// folder of this user with that mode. The marker files (InstanceMarker) are not touched.
//
// Windows: one named pipe per user and session instead of the socket,
// \\.\pipe\<GUID>-<user SID>-<session id>, open to this user only (its access list names
// nobody else), refusing remote clients, with the peer's process token checked against this
// user's on both ends. A copy that holds the name but does not answer keeps it: a later start then
// runs on alone instead of taking the name over.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

// The frame: "QLH1", u32 count, then per path u32 length and the bytes; little-endian.
inline constexpr std::size_t kMaxHandoverPaths = 4096;
inline constexpr std::size_t kMaxHandoverPathBytes = 4096;
inline constexpr std::size_t kMaxHandoverBytes = 1u << 20;

// Empty when the list breaks a limit or a path is not absolute or holds a NUL.
std::vector<std::uint8_t> EncodeHandover(const std::vector<std::string>& paths);
enum class FrameState { Incomplete, Complete, Invalid };
// Complete: `paths` holds the list. Incomplete: more bytes are needed. Invalid: refuse the peer.
FrameState DecodeHandover(const std::uint8_t* data, std::size_t size,
                          std::vector<std::string>& paths);

// The private folder described above; empty when none can be had.
std::string InstanceChannelFolder();
// <folder>/<GUID>-<display>.sock for the display of $DISPLAY (or $WAYLAND_DISPLAY); empty when
// there is no folder. On Windows the pipe's name (the folder is "\\.\pipe").
std::string InstanceSocketPath();

enum class HandoverResult {
  Delivered,      // a running copy of this user took the list
  NoRunningCopy,  // none listens, or it did not answer within the wait
};
// Connects to `socketPath`, sends `paths` (may be empty: the running copy only raises its
// window) and waits up to `wait` for the receipt.
HandoverResult HandOver(const std::string& socketPath, const std::vector<std::string>& paths,
                        std::chrono::milliseconds wait);

class InstanceListener {
 public:
  // Called on the listener's own thread with each list a peer of this user sent. True when the
  // program took the list: only then does the peer get its receipt (a program whose window hangs
  // answers false, and the peer starts on its own).
  using OnPaths = std::function<bool(std::vector<std::string>)>;

  // Listens on `socketPath`, replacing what is there (a socket left by a copy that is gone, or
  // one of a copy that did not answer). IsListening is false when that fails; the program then
  // runs on alone.
  InstanceListener(std::string socketPath, OnPaths onPaths);
  // Stops listening and removes the socket when it is still this listener's.
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

#ifdef _WIN32
  bool IsListening() const { return m_pipe != nullptr; }
#else
  bool IsListening() const { return m_fd >= 0; }
#endif
  const std::string& Path() const { return m_path; }

  // A peer must finish its list within this time.
  static constexpr std::chrono::milliseconds kPeerDeadline{2000};

 private:
  void run();

  std::string m_path;
  OnPaths m_onPaths;
#ifdef _WIN32
  void* m_pipe = nullptr;  // HANDLE: the pipe's one instance, served one peer at a time
  void* m_stop = nullptr;  // HANDLE: an event that ends the listener's thread
#else
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  std::uint64_t m_inode = 0;
#endif
  std::thread m_thread;
};

}  // namespace quillon
