// The order rule lives in Next: rows appear in the order given, except that a slow file, once
// it shows as opening, no longer holds back the files behind it.
#include "quillon/app/OpeningFiles.h"

#include <algorithm>

#include "folium/folium.h"

std::uint64_t OpeningFiles::Add(std::u16string path, Clock::time_point now) {
  File f;
  f.id = m_nextId++;
  f.path = std::move(path);
  f.since = now;
  m_files.push_back(std::move(f));
  return m_files.back().id;
}

OpeningFiles::File* OpeningFiles::Find(std::uint64_t id) {
  const auto it =
      std::find_if(m_files.begin(), m_files.end(), [id](const File& f) { return f.id == id; });
  return it == m_files.end() ? nullptr : &*it;
}

bool OpeningFiles::Resolve(std::uint64_t id, std::int32_t status, std::int32_t pageCount) {
  File* f = Find(id);
  if (f == nullptr || f->state != State::Opening) return false;
  if (status == kFoliumOk && pageCount > 0) {
    f->state = State::Opened;
    f->pageCount = pageCount;
  } else {
    f->state = status == kFoliumPassword ? State::NeedsPassword : State::Failed;
  }
  return true;
}

void OpeningFiles::Reopen(std::uint64_t id, Clock::time_point now) {
  if (File* f = Find(id)) {
    f->state = State::Opening;
    f->since = now;
  }
}

void OpeningFiles::Remove(std::uint64_t id) {
  m_files.erase(
      std::remove_if(m_files.begin(), m_files.end(), [id](const File& f) { return f.id == id; }),
      m_files.end());
}

OpeningFiles::File* OpeningFiles::Next() {
  for (File& f : m_files) {
    if (f.state != State::Opening) return &f;
    if (!f.shown) return nullptr;
  }
  return nullptr;
}

std::vector<std::uint64_t> OpeningFiles::TakeDueToShow(Clock::time_point now,
                                                       Clock::duration after) {
  std::vector<std::uint64_t> due;
  for (File& f : m_files) {
    if (f.state == State::Opening && !f.shown && now - f.since >= after) {
      f.shown = true;
      due.push_back(f.id);
    }
  }
  return due;
}
