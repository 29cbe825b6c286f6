// One pass over the pipe-separated pairs; a pair missing either half is dropped rather than shown
// as an empty choice.
#include "quillon/app/FileFilter.h"

#include <vector>

std::u16string QtFilterFromPipeFilter(std::u16string_view pipeFilter) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= pipeFilter.size()) {
    const std::size_t bar = pipeFilter.find(u'|', start);
    const std::size_t end = bar == std::u16string_view::npos ? pipeFilter.size() : bar;
    parts.push_back(pipeFilter.substr(start, end - start));
    if (bar == std::u16string_view::npos) break;
    start = bar + 1;
  }
  std::u16string out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::u16string_view name = parts[i];
    std::u16string patterns(parts[i + 1]);
    if (name.empty() || patterns.empty()) break;  // "||" ends the list
    for (char16_t& ch : patterns) {
      if (ch == u';') ch = u' ';
    }
    if (!out.empty()) out += u";;";
    const std::u16string shown = u"(" + patterns + u")";
    if (name.find(shown) != std::u16string_view::npos) {
      out += name;
    } else {
      out += std::u16string(name) + u" " + shown;
    }
  }
  return out;
}
