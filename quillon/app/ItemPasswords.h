// The passwords of the queued encrypted files, kept in memory only and only while their item is
// queued. Keyed by the item's path, which the queue holds once.
//
// Threads: the window changes the store while no conversion runs; the conversion's item threads
// read it through the document opener (DocumentOpenerFor), possibly after the window's job is
// gone (an abandoned item), hence the shared ownership and the lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "quillon/convert/ItemConversion.h"

class ItemPasswords {
 public:
  ItemPasswords() = default;
  ~ItemPasswords();
  ItemPasswords(const ItemPasswords&) = delete;
  ItemPasswords& operator=(const ItemPasswords&) = delete;

  // `password` is UTF-8, as the PDF library takes it.
  void Set(const std::u16string& path, const std::string& password);
  std::optional<std::string> Find(const std::u16string& path) const;
  void Erase(const std::u16string& path);
  void Clear();
  bool Empty() const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::u16string, std::string> m_passwords;
};

// Overwrites a password's characters before it is dropped, so that it does not linger in freed
// memory; leaves `password` empty.
void WipePassword(std::string& password);

// Opens an item with its stored password, or as LoadDoc does when it has none.
quillon::convert::DocumentOpener DocumentOpenerFor(std::shared_ptr<const ItemPasswords> passwords);
