// OpeningFiles: the files given to the queue that are still being opened, in the order they were
// given. The window takes them out in that order as they open, so rows appear in the order the
// user chose; a file that takes long is shown as opening in a row of its own and stops holding up
// the files after it. Qt-free: only the order and the states, no opening and no rows.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class OpeningFiles {
 public:
  using Clock = std::chrono::steady_clock;
  enum class State {
    Opening,        // asked of the opener, no answer yet
    Opened,         // page count known: to be queued
    Failed,         // cannot be queued: dropped without a word
    NeedsPassword,  // encrypted: the user is to be asked
  };
  struct File {
    std::uint64_t id = 0;
    std::u16string path;
    State state = State::Opening;
    std::int32_t pageCount = 0;
    Clock::time_point since;     // when it was (last) given to the opener
    bool shown = false;          // a row shows it as opening
    bool passwordTried = false;  // the answer came for a password the user gave
  };

  // Appends a file; returns its id (never 0).
  std::uint64_t Add(std::u16string path, Clock::time_point now);
  File* Find(std::uint64_t id);
  // Records the opener's answer (folium's status, the page count). False when `id` is unknown.
  bool Resolve(std::uint64_t id, std::int32_t status, std::int32_t pageCount);
  // Back to opening, as when a password is tried.
  void Reopen(std::uint64_t id, Clock::time_point now);
  void Remove(std::uint64_t id);
  void Clear() { m_files.clear(); }

  // The first file the window has to deal with now: in order, files shown as opening are passed
  // over and a file still opening without a row stops the search. Null when there is none.
  File* Next();
  // Files opening for `after` or longer and not yet shown, in order: each one gets its row now.
  std::vector<std::uint64_t> TakeDueToShow(Clock::time_point now, Clock::duration after);

  bool Empty() const { return m_files.empty(); }
  std::size_t Size() const { return m_files.size(); }
  const std::deque<File>& Files() const { return m_files; }

 private:
  std::deque<File> m_files;
  std::uint64_t m_nextId = 1;
};
