// Arbitrary bytes as an INI file: decoded as the reader decodes a file, then looked up with the
// sections and keys the programs use. A value is one line: it can never hold a line feed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text =
      IniFile::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string_view lookups[][2] = {
      {u"update", u"file"}, {u"update", u"md5"}, {u"run", u"file"}, {u"PubInfo", u"src"}};
  for (const auto& lookup : lookups) {
    if (const auto value = IniFile::FindValue(text, lookup[0], lookup[1])) {
      if (value->find(u'\n') != std::u16string::npos) std::abort();
    }
  }
  return 0;
}
