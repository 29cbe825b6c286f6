// The password store and the document opener that reads it on the conversion's threads.
#include "quillon/app/ItemPasswords.h"

#include "common/paths.h"
#include "folium/folium.h"
#include "platform/utf.h"

void WipePassword(std::string& password) {
  // Volatile writes: the compiler may not drop stores to memory that is about to be freed.
  volatile char* p = password.data();
  // The loop is bounded by size(), so it has to run before clear(); afterwards the size is 0 and
  // nothing would be overwritten.
  for (std::size_t i = 0; i < password.size(); ++i) p[i] = 0;
  password.clear();
}

ItemPasswords::~ItemPasswords() { Clear(); }

void ItemPasswords::Set(const std::u16string& path, const std::string& password) {
  std::lock_guard lock(m_mutex);
  std::string& slot = m_passwords[path];
  // Assigning a longer password may free the old buffer, so the old characters are wiped first.
  // For a new path the slot is empty and this does nothing.
  WipePassword(slot);
  slot = password;
}

std::optional<std::string> ItemPasswords::Find(const std::u16string& path) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_passwords.find(path);
  if (it == m_passwords.end()) return std::nullopt;
  // The caller gets a copy made under the lock, which stays valid after a later Erase or Clear.
  return it->second;
}

void ItemPasswords::Erase(const std::u16string& path) {
  std::lock_guard lock(m_mutex);
  const auto it = m_passwords.find(path);
  if (it == m_passwords.end()) return;
  WipePassword(it->second);
  m_passwords.erase(it);
}

void ItemPasswords::Clear() {
  std::lock_guard lock(m_mutex);
  for (auto& [path, password] : m_passwords) WipePassword(password);
  m_passwords.clear();
}

bool ItemPasswords::Empty() const {
  std::lock_guard lock(m_mutex);
  return m_passwords.empty();
}

quillon::convert::DocumentOpener DocumentOpenerFor(std::shared_ptr<const ItemPasswords> passwords) {
  // Capturing the shared pointer by value keeps the store alive as long as the opener exists.
  return [passwords](const ConvertItem& item) -> vel_IPdfDoc* {
    const std::u16string path(item.path, platform::BoundedLength(item.path, kMaxPath));
    vel_IPdfDoc* doc = nullptr;
    std::optional<std::string> password = passwords->Find(path);
    // Presence decides, not content: a stored empty password still goes to LoadDocEx.
    const int ok = password ? LoadDocEx(item.path, password->c_str(), &doc, nullptr)
                            : LoadDoc(item.path, &doc);
    // Only this call's copy is wiped; the stored one remains for another opening.
    if (password) WipePassword(*password);
    return ok != 0 ? doc : nullptr;
  };
}
