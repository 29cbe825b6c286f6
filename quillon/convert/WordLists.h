// Which Word list each list item of the page model joins: items of one label kind and
// punctuation whose numbers run on share a list (across pages too); an item whose number does not
// follow the last one starts a new list counting from its own number. Bullets of one character
// share one list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "pagina/Page.h"
#include "scriba/scriba.h"

class WordLists {
 public:
  // The list id (scriba's AddList) for `block`, a list item; 0 when the document could not add one.
  std::int32_t listFor(const pagina::Block& block, vel_IDocx& docx);

 private:
  struct Open {
    std::int32_t id = 0;
    std::int32_t next = 0;  // the number the next item of this list would carry
  };
  using Key = std::tuple<int, std::u16string, std::u16string, std::u16string, std::int32_t>;
  std::map<Key, Open> m_open;
};
