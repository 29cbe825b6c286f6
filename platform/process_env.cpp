// /proc/self/exe is the program itself even when argv[0] is a bare name found through PATH or a
// path relative to a folder the program has since left.
#include "platform/process_env.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

void RestartWithVariable(const char* name, const char* value, char** argv) {
  if (std::getenv(name) != nullptr || argv == nullptr || argv[0] == nullptr) return;
  if (::setenv(name, value, 1) != 0) return;
  ::execv("/proc/self/exe", argv);
}

}  // namespace platform
