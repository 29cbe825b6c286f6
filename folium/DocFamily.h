// What the copies of one open document share (CloneDoc): the memory ceiling, so that a document
// read by several threads at once still takes no more than one document may, the abort, so
// that stopping the document stops every copy at the next point MuPDF checks, and the size of
// each member's store, so that a copy keeps what the document keeps.
// Owned through shared pointers by every member; the account is closed when the last one goes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "folium/MemoryAccount.h"

namespace folium {

class DocFamily {
 public:
  // `limit` bytes for all members together; 0: no ceiling. account() is null when even the
  // account could not be allocated. `storeBytes`: MuPDF's store of each member.
  DocFamily(std::uint64_t limit, std::uint64_t storeBytes)
      : m_account(MemoryAccount::open(limit)), m_storeBytes(storeBytes) {}
  ~DocFamily() {
    if (m_account != nullptr) m_account->close();
  }
  DocFamily(const DocFamily&) = delete;
  DocFamily& operator=(const DocFamily&) = delete;

  MemoryAccount* account() const { return m_account; }
  std::uint64_t storeBytes() const { return m_storeBytes; }

  // A member's cookie joins the family; one that joins after an abort starts aborted.
  void join(fz_cookie* cookie) {
    std::lock_guard lock(m_mutex);
    if (m_aborted) cookie->abort = 1;
    m_cookies.push_back(cookie);
  }
  void leave(fz_cookie* cookie) {
    std::lock_guard lock(m_mutex);
    std::erase(m_cookies, cookie);
  }
  // Any thread. MuPDF polls each member's cookie while it runs a page.
  void abort() {
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    for (fz_cookie* cookie : m_cookies) cookie->abort = 1;
  }

 private:
  MemoryAccount* m_account;
  const std::uint64_t m_storeBytes;
  std::mutex m_mutex;
  std::vector<fz_cookie*> m_cookies;
  bool m_aborted = false;
};

}  // namespace folium
