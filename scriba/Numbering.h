// The document's lists, as numbering.xml holds them: one abstract numbering per list (its label
// format at nine levels) and one numbering instance that paragraphs name. Each list counts from
// its own start, so two numbered lists of a document do not run on into each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scriba/scriba.h"

namespace scriba {

class Numbering {
 public:
  static constexpr std::int32_t kLevels = 9;
  // The new list's id (1 or more). May throw std::bad_alloc.
  std::int32_t add(const stListFormat& format);
  bool empty() const { return m_lists.empty(); }
  bool has(std::int32_t id) const {
    return id >= 1 && id <= static_cast<std::int32_t>(m_lists.size());
  }
  // The whole numbering part.
  std::string xml() const;

 private:
  std::vector<stListFormat> m_lists;
};

}  // namespace scriba
