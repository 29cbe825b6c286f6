// The default models follow the interface language with or without an engine to read them.
#include <string>

#include "lector/Recognizer.h"

namespace lector {

std::string DefaultLanguages(const std::string& locale) {
  auto starts = [&](const char* prefix) { return locale.rfind(prefix, 0) == 0; };
  if (locale.empty() || locale == "C" || starts("C.") || locale == "POSIX") return {};
  if (starts("zh_TW") || starts("zh_HK") || starts("zh_MO") || starts("zh-Hant")) {
    return "chi_tra+eng";
  }
  if (starts("zh")) return "chi_sim";
  return "eng";
}

}  // namespace lector
