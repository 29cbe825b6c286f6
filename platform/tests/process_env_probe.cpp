// The program process_env_test runs: it asks for QUILLON_PROBE=restarted, then prints what it
// has, its arguments, and how many times it started (counted in the file named by its first
// argument, so a restart shows as a second start).
#include <cstdio>
#include <cstdlib>

#include "platform/process_env.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::FILE* count = std::fopen(argv[1], "a")) {
    std::fputs("start\n", count);
    std::fclose(count);
  }
  platform::RestartWithVariable("QUILLON_PROBE", "restarted", argv);
  const char* value = std::getenv("QUILLON_PROBE");
  std::printf("%s", value != nullptr ? value : "(none)");
  for (int i = 2; i < argc; ++i) std::printf(" %s", argv[i]);
  return 0;
}
