// The opener's thread and queue rules, apart from how helpers are started and spoken to: which
// waiting file goes to which helper, when the pool grows past a stuck file, what a reply or a
// helper's end means for the file it held, and how the helpers end with the object. Each system's
// file supplies the helpers' start, their pipe or socket and the wait on them.
#include <algorithm>

#include "folium/folium.h"
#include "quillon/app/opener/DocOpener.h"

namespace opener {

void DocOpener::Submit(std::uint64_t id, std::string path, std::optional<std::string> password) {
  OpenRequest request{id, std::move(path), std::move(password)};
  if (EncodeRequest(request).empty()) {
    m_onReply(OpenReply{id, kFoliumNoFile, 0});
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(std::move(request));
  }
  wake();
}

void DocOpener::Cancel(std::uint64_t id) {
  {
    std::lock_guard lock(m_mutex);
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                      [id](const OpenRequest& r) { return r.id == id; });
    if (waiting != m_waiting.end()) {
      m_waiting.erase(waiting);
      return;
    }
    m_cancelled.insert(id);
  }
  wake();
}

std::size_t DocOpener::HelperCount() const {
  std::lock_guard lock(m_mutex);
  return m_helpers.size();
}

std::vector<DocOpener::Helper> DocOpener::takeCancelled() {
  std::vector<Helper> ended;
  std::lock_guard lock(m_mutex);
  // Files no longer wanted: their helpers go (MuPDF cannot be interrupted otherwise).
  for (auto it = m_helpers.begin(); it != m_helpers.end();) {
    if (it->busyWith && m_cancelled.count(*it->busyWith) != 0) {
      ended.push_back(std::move(*it));
      it = m_helpers.erase(it);
    } else {
      ++it;
    }
  }
  m_cancelled.clear();
  return ended;
}

void DocOpener::handOut(std::chrono::steady_clock::time_point now,
                        std::vector<OpenReply>& replies) {
  // Idle helpers first, then new ones while every busy helper has held its file for long.
  for (;;) {
    std::unique_lock lock(m_mutex);
    if (m_waiting.empty()) break;
    auto idle = std::find_if(m_helpers.begin(), m_helpers.end(),
                             [](const Helper& h) { return !h.busyWith; });
    if (idle == m_helpers.end()) {
      const bool allStuck = std::all_of(m_helpers.begin(), m_helpers.end(), [&](const Helper& h) {
        return now - h.since >= kStuckAfter;
      });
      const std::size_t count = m_helpers.size();
      if (count >= kMaxHelpers || (count >= kBaseHelpers && !allStuck)) break;
      lock.unlock();
      if (!spawn()) {
        // No helper can run: every waiting file is reported as unreadable rather than kept
        // waiting for ever.
        std::lock_guard relock(m_mutex);
        for (const OpenRequest& r : m_waiting) replies.push_back({r.id, kFoliumNoFile, 0});
        m_waiting.clear();
        break;
      }
      continue;
    }
    OpenRequest request = std::move(m_waiting.front());
    m_waiting.pop_front();
    const std::vector<std::uint8_t> frame = EncodeRequest(request);
    if (request.password) std::fill(request.password->begin(), request.password->end(), '\0');
    send(*idle, frame);
    idle->busyWith = request.id;
    idle->since = now;
  }
}

void DocOpener::takeBytes(Helper& h, const std::uint8_t* bytes, std::size_t size,
                          std::vector<OpenReply>& replies) {
  h.inbox.insert(h.inbox.end(), bytes, bytes + size);
  while (h.inbox.size() >= kReplyBytes) {
    std::optional<OpenReply> reply = DecodeReply(h.inbox.data(), kReplyBytes);
    h.inbox.erase(h.inbox.begin(), h.inbox.begin() + kReplyBytes);
    if (reply && h.busyWith && reply->id == *h.busyWith) replies.push_back(*reply);
    h.busyWith.reset();
  }
}

std::vector<DocOpener::Helper>::iterator DocOpener::retire(std::unique_lock<std::mutex>& lock,
                                                           std::vector<Helper>::iterator h,
                                                           std::vector<OpenReply>& replies) {
  // The helper ended (a crash inside the PDF library): its file is damaged.
  if (h->busyWith && m_cancelled.count(*h->busyWith) == 0) {
    replies.push_back({*h->busyWith, kFoliumDamaged, 0});
  }
  Helper gone = std::move(*h);
  // Only this thread changes the list, so the position stays good while the lock is let go.
  const auto next = m_helpers.erase(h);
  lock.unlock();
  end(gone);
  lock.lock();
  return next;
}

void DocOpener::deliver(std::vector<OpenReply>& replies) {
  for (const OpenReply& r : replies) m_onReply(r);
  replies.clear();
}

void DocOpener::stopThread() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  wake();
  m_thread.join();
}

void DocOpener::run() {
  std::vector<OpenReply> replies;
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_stop) break;
    }
    for (Helper& h : takeCancelled()) end(h);
    handOut(std::chrono::steady_clock::now(), replies);
    if (!waitAndRead(replies)) break;
    deliver(replies);
  }
  std::vector<Helper> helpers;
  {
    std::lock_guard lock(m_mutex);
    helpers.swap(m_helpers);
  }
  // Every helper is told to go before any is waited for: a helper deep in a repair frees a lot
  // of memory as it ends, and those ends overlap instead of adding up.
  for (Helper& h : helpers) kill(h);
  for (Helper& h : helpers) end(h);
}

}  // namespace opener
